// Whether a range lies in writable mappings of this process, read from /proc/self/maps: the
// check CopyToCallerMemory falls back on where process_vm_writev is forbidden.
#pragma once

#include "platform/caller_memory.h"

#include <cstddef>

namespace vuveza::platform {

VUVEZA_CALLER_MEMORY_API bool MappingsAllowWriting(const void* begin, std::size_t bytes);

} // namespace vuveza::platform
