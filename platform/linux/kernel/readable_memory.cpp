// Linux hosts' records are the Itanium ABI's: only a null address is refused (see the header).
#include "readable_memory.h"

#include <cstring>

namespace vuveza::platform::backend {

bool ReadableMemory::Covers(const void* at, std::size_t) {
    return at != nullptr;
}

bool ReadableMemory::HoldsText(const char* at, std::size_t most) {
    return at != nullptr && strnlen(at, most) < most;
}

} // namespace vuveza::platform::backend
