// Creates Info objects in their private heap; aggregation only through IUnknown.
#include "com/TanCOMVisualDICOMInfoObjectFactory.h"

#include "com/ServerState.h"
#include "com/TanCOMVisualDICOMInfoObject.h"
#include "memory/TanMSMemoryHeapAllocator.h"

namespace ORN_image_com_impl {

using vuveza::com::Server;

// Answers class-factory requests. CreateInstance builds an Info object, queries it for the
// interface asked for and then gives up its own reference, so the caller's pointer alone keeps it
// alive. The factory lives by its own counter, apart from the server-wide lock count that
// LockServer moves.
HRESULT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObjectFactory::QueryInterface(REFIID iid,
                                                                             void** object) {
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObjectFactory::AddRef() {
    return references_.Increment();
}

ULONG STDMETHODCALLTYPE TanCOMVisualDICOMInfoObjectFactory::Release() {
    const ULONG count = references_.Decrement();
    if (count == 0)
        delete this;
    return count;
}

HRESULT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObjectFactory::CreateInstance(IUnknown* outer,
                                                                             REFIID iid,
                                                                             void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    // Any other interface of the inner object forwards its reference counting to the outer one,
    // which would leave the outer object no way to release the inner one.
    if (outer != nullptr && !IsEqualGUID(iid, IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    try {
        auto* info = nalloc::NewInPrivateHeap<TanCOMVisualDICOMInfoObject>(outer);
        if (info == nullptr)
            return E_OUTOFMEMORY;
        // With an outer object, the delegating QueryInterface would ask that object instead of
        // handing out the inner unknown.
        const HRESULT result = info->NondelegatingQueryInterface(iid, object);
        // After a failed query this is the last reference, so the object is destroyed here.
        info->NondelegatingRelease();
        return result;
    } catch (...) {
        *object = nullptr;
        return E_OUTOFMEMORY;
    }
}

HRESULT STDMETHODCALLTYPE TanCOMVisualDICOMInfoObjectFactory::LockServer(BOOL lock) {
    InterlockedExchangeAdd(&Server().lockCount, lock ? 1 : -1);
    return S_OK;
}

} // namespace ORN_image_com_impl
