// Copies into caller memory: the kernel-checked copy and the mappings check it falls back on
// agree on what may be written.
#include "platform/caller_memory.h"
#include "platform/linux/writable_mappings.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CallerMemory, OnlyWritableRangesAreWritten) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // writable | read-only | unmapped
    auto* base = static_cast<std::uint8_t*>(
        mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    mprotect(base + page, page, PROT_READ);
    munmap(base + 2 * page, page);
    const std::vector<std::uint8_t> source(64, 0x5C);

    struct Case {
        const char* name;
        void* destination;
        std::size_t bytes;
        bool writable;
    };
    // The wrapping row starts 8 below the highest address. Adding 64 overflows to 55, so an end
    // computed that way lies below its start and must not pass for a small valid range.
    const Case cases[] = {
        {"inside the writable page", base + 100, 64, true},
        {"ending exactly at its end", base + page - 64, 64, true},
        {"crossing into the read-only page", base + page - 32, 64, false},
        {"read-only", base + page, 64, false},
        {"unmapped", base + 2 * page, 64, false},
        {"null", nullptr, 64, false},
        {"wrapping around the address space", reinterpret_cast<void*>(~std::uintptr_t{0} - 8), 64,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vuveza::platform::MappingsAllowWriting(c.destination, c.bytes), c.writable);
        EXPECT_EQ(vuveza::platform::CopyToCallerMemory(c.destination, source.data(), c.bytes),
                  c.writable);
        if (c.writable) {
            // The last byte shows that the copy reached the end of the range.
            EXPECT_EQ(static_cast<std::uint8_t*>(c.destination)[c.bytes - 1], 0x5C);
        }
    }
    // Copying nothing succeeds even to null, unlike the 64 bytes to null above.
    EXPECT_TRUE(vuveza::platform::CopyToCallerMemory(nullptr, source.data(), 0));
    // The third page was unmapped earlier, so two remain.
    munmap(base, 2 * page);
}

} // namespace
