// Readable means committed, neither a guard page nor without access, as VirtualQuery says.
#include "readable_memory.h"

#include <windows.h>

namespace vuveza::platform::backend {
namespace {

// Decides whether a span of addresses can be read by walking it region by region with
// VirtualQuery. Covers remembers the last region it accepted in begin_ and end_, and HoldsText
// leans on that: it asks for one byte at a time, and only a byte outside the remembered region
// costs another query.
bool IsReadableProtection(DWORD protection) {
    if ((protection & (PAGE_GUARD | PAGE_NOACCESS)) != 0)
        return false;
    return (protection & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                          PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

} // namespace

bool ReadableMemory::Covers(const void* at, std::size_t bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t end = begin + bytes;
    // A count too large wraps the sum round, which shows as an end below begin. Zero bytes at a
    // non-null address pass, as the loop never runs.
    if (at == nullptr || end < begin)
        return false;
    for (std::uintptr_t next = begin; next < end;) {
        if (next >= begin_ && next < end_) {
            next = end_;
            continue;
        }
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<LPCVOID>(next), &region, sizeof region) == 0 ||
            region.State != MEM_COMMIT || !IsReadableProtection(region.Protect))
            return false;
        begin_ = reinterpret_cast<std::uintptr_t>(region.BaseAddress);
        end_ = begin_ + region.RegionSize;
        if (end_ <= next)
            return false;
        next = end_;
    }
    return true;
}

bool ReadableMemory::HoldsText(const char* at, std::size_t most) {
    for (std::size_t i = 0; i < most; ++i) {
        if (!Covers(at + i, 1))
            return false;
        if (at[i] == '\0')
            return true;
    }
    return false;
}

} // namespace vuveza::platform::backend
