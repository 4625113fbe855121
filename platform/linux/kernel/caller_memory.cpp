// The kernel does the copy: process_vm_writev into our own process reports a bad address as
// EFAULT instead of raising a signal. Where a seccomp profile forbids the call, the range is
// checked against the process's own mappings before a plain copy.
#include "platform/caller_memory.h"
#include "platform/linux/writable_mappings.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vuveza::platform {
namespace {

// Walks /proc/self/maps (sorted by address) and asks whether [begin, end) is covered by
// adjacent writable mappings.
bool RangeIsWritable(std::uintptr_t begin, std::uintptr_t end) {
    std::FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr)
        return false;
    std::uintptr_t covered = begin;
    char line[512];
    while (covered < end && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long low = 0;
        unsigned long long high = 0;
        char permissions[5] = {};
        if (std::sscanf(line, "%llx-%llx %4s", &low, &high, permissions) != 3)
            continue;
        if (high <= covered)
            continue;
        if (low > covered || permissions[1] != 'w')
            break;
        covered = static_cast<std::uintptr_t>(high);
    }
    std::fclose(maps);
    return covered >= end;
}

} // namespace

bool MappingsAllowWriting(const void* begin, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(begin);
    if (begin == nullptr || first + bytes < first)
        return false;
    return bytes == 0 || RangeIsWritable(first, first + bytes);
}

bool CopyToCallerMemory(void* destination, const void* source, std::size_t bytes) {
    if (bytes == 0)
        return true;
    const auto begin = reinterpret_cast<std::uintptr_t>(destination);
    if (destination == nullptr || begin + bytes < begin)
        return false;
    iovec local{const_cast<void*>(source), bytes};
    iovec remote{destination, bytes};
    const ssize_t written = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (written >= 0)
        return static_cast<std::size_t>(written) == bytes;
    if (errno != ENOSYS && errno != EPERM)
        return false;
    if (!MappingsAllowWriting(destination, bytes))
        return false;
    std::memcpy(destination, source, bytes);
    return true;
}

} // namespace vuveza::platform
