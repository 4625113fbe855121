// The library's entry point and the two activation exports.
#include "com/ServerState.h"
#include "com/TanCOMVisualDICOMInfoObjectFactory.h"
#include "platform/dll_entry.h"
#include "vuveza/VisualDicomInfo.h"

#include <new>

namespace vuveza::com {

// Stores the module handle at process attach, hands out the class factory and tells COM whether
// the library may be unloaded. DllMain and DllCanUnloadNow share the one ServerState behind
// Server(), and registration reads the module handle from it.
ServerState& Server() {
    static ServerState state;
    return state;
}

} // namespace vuveza::com

using vuveza::com::Server;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        Server().module = module;
    return TRUE;
}

STDAPI VUVEZA_EXPORT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualGUID(clsid, CLSID_VisualDicomInfoObject))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ORN_image_com_impl::TanCOMVisualDICOMInfoObjectFactory;
    if (factory == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, object);
    // A successful QueryInterface has added the caller's reference, so this gives up only the one
    // from creation; after a failed query it lets the factory go.
    factory->Release();
    return result;
}

STDAPI VUVEZA_EXPORT DllCanUnloadNow() {
    // Adding 0 reads a counter atomically and leaves it unchanged.
    const bool inUse = InterlockedExchangeAdd(&Server().objectCount, 0) != 0 ||
                       InterlockedExchangeAdd(&Server().lockCount, 0) != 0;
    return inUse ? S_FALSE : S_OK;
}
