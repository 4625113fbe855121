// DLLs through LoadLibrary.
#include "component_library_backend.h"

#include "platform/win32.h"

namespace vuveza::platform::backend {

// Wraps the Windows module calls behind an opaque pointer, which is the HMODULE itself. A handle
// from OpenLibrary goes to FindExport for lookups and finally to CloseLibrary; error is written
// only when loading fails.
void* OpenLibrary(const std::string& path, std::string* error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr && error != nullptr)
        *error = path + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(library);
}

void* FindExport(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace vuveza::platform::backend
