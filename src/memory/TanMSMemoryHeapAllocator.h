// One private Win32 heap per kind of object: created with the first block, destroyed with the
// last, so a component that has released all its objects holds no heap memory at all.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <stdexcept>

namespace nalloc {

// Process-wide state of one allocator instance (one block size).
struct HeapInstanceState {
    HANDLE heap;
    LONG users;        // live allocator objects + live blocks
    LONG creationLock; // spin lock held while an allocator object is being created
};

// Acquire/release of the heap of one instance; shared by every block size.
void AcquireHeap(HeapInstanceState& state);
void ReleaseHeap(HeapInstanceState& state);
void* AllocateFrom(HeapInstanceState& state, std::size_t bytes);
void FreeTo(HeapInstanceState& state, void* block);

// An allocator object is a short-lived handle that keeps the heap alive while it exists.
// BlockSize 0 serves blocks of varying size, each allocation naming its size.
template <std::size_t BlockSize> class TanMSMemoryHeapAllocator {
public:
    // Raises runtime_error("bad-allocation") when the heap cannot be created.
    TanMSMemoryHeapAllocator() { AcquireHeap(state_); }
    ~TanMSMemoryHeapAllocator() { ReleaseHeap(state_); }
    TanMSMemoryHeapAllocator(const TanMSMemoryHeapAllocator&) = delete;
    TanMSMemoryHeapAllocator& operator=(const TanMSMemoryHeapAllocator&) = delete;

    // A zero-filled block, or null when the heap cannot supply it.
    void* Allocate() requires(BlockSize != 0) { return AllocateFrom(state_, BlockSize); }
    void* Allocate(std::size_t bytes) requires(BlockSize == 0) {
        return AllocateFrom(state_, bytes);
    }
    void Free(void* block) { FreeTo(state_, block); }

    // For tests: whether the heap exists and how many users hold it.
    static bool HeapExists() { return InterlockedExchangeAdd(&state_.users, 0) > 0; }
    static LONG UserCount() { return InterlockedExchangeAdd(&state_.users, 0); }

private:
    static inline HeapInstanceState state_{};
};

// Allocates one T from its private heap and constructs it; the block goes back to the heap
// when the constructor raises. Returns null when the heap gives no block.
template <typename T, typename... Args> T* NewInPrivateHeap(Args&&... args) {
    void* block;
    {
        TanMSMemoryHeapAllocator<sizeof(T)> allocator;
        block = allocator.Allocate();
    }
    if (block == nullptr)
        return nullptr;
    try {
        return new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        TanMSMemoryHeapAllocator<sizeof(T)> allocator;
        allocator.Free(block);
        throw;
    }
}

template <typename T> void DeleteInPrivateHeap(T* object) {
    if (object == nullptr)
        return;
    object->~T();
    TanMSMemoryHeapAllocator<sizeof(T)> allocator;
    allocator.Free(object);
}

} // namespace nalloc
