// The portable half of the component loader; the backends open, look up and close.
#include "platform/component_library.h"

#include "component_library_backend.h"

namespace vuveza::platform {

// Loads a COM component library and keeps its handle together with its two activation exports.
// Open hands out an object only when the handle and both function pointers are set, so the methods
// test handle_ alone before calling through either pointer. Close nulls all three together, which
// keeps that rule after unloading, and the destructor unloads only if the component agrees.
std::unique_ptr<ComponentLibrary> ComponentLibrary::Open(const std::string& path,
                                                         std::string* error, Failure* failure) {
    std::unique_ptr<ComponentLibrary> library(new ComponentLibrary);
    library->handle_ = backend::OpenLibrary(path, error);
    if (library->handle_ == nullptr) {
        if (failure != nullptr)
            *failure = Failure::NotLoadable;
        return nullptr;
    }
    library->getClassObject_ = reinterpret_cast<decltype(library->getClassObject_)>(
        backend::FindExport(library->handle_, "DllGetClassObject"));
    library->canUnloadNow_ = reinterpret_cast<decltype(library->canUnloadNow_)>(
        backend::FindExport(library->handle_, "DllCanUnloadNow"));
    if (library->getClassObject_ == nullptr || library->canUnloadNow_ == nullptr) {
        if (error != nullptr)
            *error = path + ": not a component library (DllGetClassObject or DllCanUnloadNow "
                            "missing)";
        if (failure != nullptr)
            *failure = Failure::NotAComponent;
        // Closes here because the destructor would otherwise call canUnloadNow_, which may be null
        // at this point; with handle_ cleared it does nothing.
        library->Close();
        return nullptr;
    }
    return library;
}

// If the component still reports objects in use, the library stays loaded after this object is
// gone, so that their code remains mapped.
ComponentLibrary::~ComponentLibrary() {
    UnloadIfUnused();
}

HRESULT ComponentLibrary::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    if (handle_ == nullptr)
        return E_UNEXPECTED;
    return getClassObject_(clsid, iid, object);
}

HRESULT ComponentLibrary::CanUnloadNow() const {
    return handle_ == nullptr ? S_OK : canUnloadNow_();
}

bool ComponentLibrary::UnloadIfUnused() {
    if (handle_ == nullptr)
        return true;
    if (canUnloadNow_() != S_OK)
        return false;
    Close();
    return true;
}

void* ComponentLibrary::Export(const char* name) const {
    return handle_ == nullptr ? nullptr : backend::FindExport(handle_, name);
}

void ComponentLibrary::Close() {
    backend::CloseLibrary(handle_);
    handle_ = nullptr;
    getClassObject_ = nullptr;
    canUnloadNow_ = nullptr;
}

} // namespace vuveza::platform
