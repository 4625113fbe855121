// The range is checked region by region with VirtualQuery: committed, writable and not a guard
// page, or nothing is written.
#include "platform/caller_memory.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace vuveza::platform {
namespace {

// Guard is a flag added to an ordinary protection, so it must be ruled out first: a guarded
// read-write page would pass the second test.
bool IsWritableProtection(DWORD protection) {
    if ((protection & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
        return false;
    return (protection & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE |
                          PAGE_EXECUTE_WRITECOPY)) != 0;
}

} // namespace

// A zero length succeeds even for a null destination.
bool CopyToCallerMemory(void* destination, const void* source, std::size_t bytes) {
    if (bytes == 0)
        return true;
    const auto begin = reinterpret_cast<std::uintptr_t>(destination);
    const std::uintptr_t end = begin + bytes;
    // The sum wraps round when the range runs past the top of the address space.
    if (destination == nullptr || end < begin)
        return false;
    // Each query describes one run of pages with equal attributes, and the next starts where it
    // ended. With 0x20 bytes at 0x1FF0 and a region ending at 0x2000, a second query at 0x2000
    // covers the rest.
    for (std::uintptr_t at = begin; at < end;) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<LPCVOID>(at), &region, sizeof region) == 0)
            return false;
        if (region.State != MEM_COMMIT || !IsWritableProtection(region.Protect))
            return false;
        const auto regionEnd =
            reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        // Stops the walk if the region end wraps or makes no progress.
        if (regionEnd <= at)
            return false;
        at = regionEnd;
    }
    std::memcpy(destination, source, bytes);
    return true;
}

} // namespace vuveza::platform
