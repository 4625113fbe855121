// Shared objects through dlopen.
#include "component_library_backend.h"

#include <dlfcn.h>

namespace vuveza::platform::backend {

// Thin layer over dlopen, dlsym and dlclose, in which RTLD_NOW makes unresolved functions fail at
// load instead of at their first call.
void* OpenLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        // dlerror clears the pending message when read, so it is called just once.
        const char* reason = dlerror();
        *error = reason != nullptr ? reason : path + ": cannot be loaded";
    }
    return library;
}

void* FindExport(void* library, const char* name) {
    return dlsym(library, name);
}

void CloseLibrary(void* library) {
    dlclose(library);
}

} // namespace vuveza::platform::backend
