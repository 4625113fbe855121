// The Info object's frame: identity, reference counting, aggregation and the status text.
// Every method that needs the configuration answers "not-initialized" while no wrapper exists.
#include "com/TanCOMVisualDICOMInfoObject.h"

#include "com/ServerState.h"
#include "memory/TanMSMemoryHeapAllocator.h"

namespace ORN_image_com_impl {

using vuveza::com::Server;

TanCOMVisualDICOMInfoObject::TanCOMVisualDICOMInfoObject(IUnknown* outer)
    : outer_(outer != nullptr ? outer : &innerUnknown_) {
    InterlockedIncrement(&Server().objectCount);
}

// The wrapper goes before the count drops: once the count is 0 the host may unload the
// library, and no code of it may still be running then.
TanCOMVisualDICOMInfoObject::~TanCOMVisualDICOMInfoObject() {
    DestroyWrapper();
    InterlockedDecrement(&Server().objectCount);
}

HRESULT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::QueryInterface(REFIID iid, void** object) {
    return outer_->QueryInterface(iid, object);
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::AddRef() {
    return outer_->AddRef();
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::Release() {
    return outer_->Release();
}

HRESULT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::NondelegatingQueryInterface(REFIID iid,
                                                                                   void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) {
        *object = static_cast<IUnknown*>(&innerUnknown_);
        NondelegatingAddRef();
        return S_OK;
    }
    if (IsEqualGUID(iid, IID_IVisualDicomInfo) || IsEqualGUID(iid, IID_IVisualDicomInfoEx) ||
        IsEqualGUID(iid, IID_IVisualDicomInfoEx1)) {
        *object = static_cast<ORN_image_com::IVisualDicomInfoEx1*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::NondelegatingAddRef() {
    return references_.Increment();
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::NondelegatingRelease() {
    const ULONG count = references_.Decrement();
    if (count == 0)
        nalloc::DeleteInPrivateHeap(this);
    return count;
}

BOOL STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::IsInitialized() {
    return wrapper_ != nullptr ? TRUE : FALSE;
}

const char* STDMETHODCALLTYPE TanCOMVisualDICOMInfoObject::GetStatusText() {
    return statusText_.c_str();
}

} // namespace ORN_image_com_impl
