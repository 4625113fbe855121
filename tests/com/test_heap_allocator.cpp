// Private heaps live exactly as long as their blocks; a failing heap leaves the counts alone.
#include "memory/TanMSMemoryHeapAllocator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Block sizes no other test uses, so each test sees a heap of its own.
using Heap48 = nalloc::TanMSMemoryHeapAllocator<48>;
using Heap56 = nalloc::TanMSMemoryHeapAllocator<56>;

// The allocator is destroyed on return, so afterwards only the block keeps the heap in use.
void* AllocateOne() {
    Heap48 allocator;
    return allocator.Allocate();
}

// Frees through a different allocator object than the one that allocated: the heap belongs to the
// block size, not to the object.
void FreeOne(void* block) {
    Heap48 allocator;
    allocator.Free(block);
}

// No allocator object is alive when the counts are read, so they equal the number of live blocks:
// 1, 2, then 0.
TEST(PrivateHeap, ExistsExactlyWhileItsBlocksLive) {
    EXPECT_FALSE(Heap48::HeapExists());
    void* first = AllocateOne();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Heap48::UserCount(), 1);
    void* second = AllocateOne();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Heap48::UserCount(), 2);
    const auto* bytes = static_cast<const unsigned char*>(second);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(bytes[i], 0) << "blocks are zero-filled";

    FreeOne(first);
    EXPECT_TRUE(Heap48::HeapExists());
    FreeOne(second);
    EXPECT_FALSE(Heap48::HeapExists());
    EXPECT_EQ(Heap48::UserCount(), 0);

    // A fresh heap after the last one was destroyed.
    void* again = AllocateOne();
    EXPECT_NE(again, nullptr);
    FreeOne(again);
    FreeOne(nullptr);
    EXPECT_EQ(Heap48::UserCount(), 0);
}

TEST(PrivateHeap, FreeingABlockItDidNotHandOutLeavesTheCountAlone) {
    void* own = AllocateOne();
    ASSERT_NE(own, nullptr);
    void* foreign;
    {
        Heap56 other;
        foreign = other.Allocate();
    }
    ASSERT_NE(foreign, nullptr);

    // The 48-byte heap must refuse the 56-byte heap's block. Both counts stay at 1, since neither
    // block has been freed.
    FreeOne(foreign);
    EXPECT_EQ(Heap48::UserCount(), 1) << "the foreign block took the live block's share";
    EXPECT_EQ(Heap56::UserCount(), 1);

    Heap56 other;
    other.Free(foreign);
    FreeOne(own);
    EXPECT_FALSE(Heap48::HeapExists());
}

TEST(PrivateHeap, FailuresRaiseOrGiveNoneWithTheCountUnchanged) {
    if (!vuveza::fault::Available)
        GTEST_SKIP() << "the fault seam exists in the Linux platform layer only";
    vuveza::fault::Reset();
    // The first heap creation fails inside the constructor. No destructor runs for such an object,
    // so the constructor itself must leave the count at 0.
    vuveza::fault::FailNth(vuveza::fault::Site::HeapCreate, 1);
    try {
        Heap56 allocator;
        FAIL() << "heap creation did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad-allocation");
    }
    EXPECT_EQ(Heap56::UserCount(), 0);

    // Now the heap is created and only the block fails. The allocator's own share makes the count
    // 1, and leaving the scope returns it to 0.
    vuveza::fault::FailNth(vuveza::fault::Site::HeapAlloc, 1);
    {
        Heap56 allocator;
        EXPECT_EQ(allocator.Allocate(), nullptr);
        EXPECT_EQ(Heap56::UserCount(), 1) << "only the allocator object holds the heap";
    }
    EXPECT_FALSE(Heap56::HeapExists());
    // Clears the planned failures so that they cannot reach a later test.
    vuveza::fault::Reset();
}

} // namespace
