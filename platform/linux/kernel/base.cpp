// Thread error codes, Sleep and module handles.
#include "platform/win32.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
// Keeps the per-thread error code, and implements Sleep and module lookups through the dynamic
// linker. A module handle here is the load base address that ModuleFromAddress gets from dladdr;
// GetModuleFileNameA passes it back to dladdr to find the file name.
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

void Sleep(DWORD milliseconds) {
    // Zero only offers the processor to other threads; it does not wait.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HMODULE ModuleFromAddress(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// Like Windows: the full path, truncated to the buffer (and then ERROR_INSUFFICIENT_BUFFER),
// the number of characters written without the NUL; 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    Dl_info info;
    if (module == nullptr || dladdr(module, &info) == 0 || info.dli_fname == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    char resolved[PATH_MAX];
    const char* path = realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
    const std::size_t length = std::strlen(path);
    // length leaves out the NUL, so an exact fit is already too long: a 10-character path with
    // size 10 stores 9 characters and the NUL, and returns 10.
    if (length >= size) {
        std::memcpy(buffer, path, size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path, length + 1);
    return static_cast<DWORD>(length);
}
