// Copying into memory a caller handed us without trusting the pointer: a host may pass a buffer
// that is too small, unmapped or read-only, and that must give an error, never a crash.
#pragma once

#include <cstddef>

#if defined(_WIN32)
#define VUVEZA_CALLER_MEMORY_API
#else
#define VUVEZA_CALLER_MEMORY_API __attribute__((visibility("default")))
#endif

namespace vuveza::platform {

// Copies bytes to destination and returns true when the whole range is writable memory of this
// process; returns false when any part of it is not. Nothing is ever written outside writable
// memory; on Linux the writable part before the first bad page may have been filled.
VUVEZA_CALLER_MEMORY_API bool CopyToCallerMemory(void* destination, const void* source,
                                                 std::size_t bytes);

} // namespace vuveza::platform
