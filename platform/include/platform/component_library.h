// Loading the component as a viewer does: by the path of its library, through its two
// activation exports, closing it only when DllCanUnloadNow agrees.
#pragma once

#include "platform/win32.h"

#include <memory>
#include <string>

namespace vuveza::platform {

class VUVEZA_PLATFORM_API ComponentLibrary {
public:
    enum class Failure {
        NotLoadable,   // no such file, or the loader refused it
        NotAComponent, // loaded, but DllGetClassObject or DllCanUnloadNow is missing
    };
    // Null and a message in *error when the library or its exports cannot be found; *failure,
    // when given, says which.
    static std::unique_ptr<ComponentLibrary> Open(const std::string& path, std::string* error,
                                                  Failure* failure = nullptr);
    // Closes the library if it may be unloaded; otherwise leaves it loaded (as COM does).
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;
    HRESULT CanUnloadNow() const;
    // Closes the library when DllCanUnloadNow answers S_OK; true when it was closed.
    bool UnloadIfUnused();
    bool IsLoaded() const { return handle_ != nullptr; }
    // Looks up another export, for example the registration functions.
    void* Export(const char* name) const;

private:
    ComponentLibrary() = default;
    void Close();

    void* handle_ = nullptr;
    HRESULT(STDMETHODCALLTYPE* getClassObject_)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT(STDMETHODCALLTYPE* canUnloadNow_)() = nullptr;
};

} // namespace vuveza::platform
