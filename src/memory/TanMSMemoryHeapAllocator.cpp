// The heap lifetime protocol shared by every allocator instance.
#include "memory/TanMSMemoryHeapAllocator.h"

namespace nalloc {

void AcquireHeap(HeapInstanceState& state) {
    while (InterlockedExchange(&state.creationLock, 1) != 0)
        Sleep(0);
    bool failed = false;
    if (InterlockedExchangeAdd(&state.users, 1) == 0) {
        // A release that brought the count to 0 may still be destroying the previous heap.
        while (InterlockedCompareExchangePointer(&state.heap, nullptr, nullptr) != nullptr)
            Sleep(0);
        HANDLE heap = HeapCreate(0, 0, 0);
        InterlockedExchangePointer(&state.heap, heap);
        if (heap == nullptr) {
            InterlockedExchangeAdd(&state.users, -1);
            failed = true;
        }
    }
    InterlockedExchange(&state.creationLock, 0);
    if (failed)
        throw std::runtime_error("bad-allocation");
}

void ReleaseHeap(HeapInstanceState& state) {
    if (InterlockedExchangeAdd(&state.users, -1) == 1) {
        HANDLE heap = InterlockedExchangePointer(&state.heap, nullptr);
        if (heap != nullptr)
            HeapDestroy(heap);
    }
}

void* AllocateFrom(HeapInstanceState& state, std::size_t bytes) {
    void* block = HeapAlloc(state.heap, HEAP_ZERO_MEMORY, bytes);
    if (block != nullptr)
        InterlockedExchangeAdd(&state.users, 1);
    return block;
}

void FreeTo(HeapInstanceState& state, void* block) {
    // A block this heap did not hand out (or has taken back) is left alone: freeing it would
    // drop the count of a heap whose blocks are still live.
    if (block == nullptr || HeapValidate(state.heap, 0, block) == FALSE)
        return;
    HeapFree(state.heap, 0, block);
    HeapCompact(state.heap, 0);
    InterlockedExchangeAdd(&state.users, -1);
}

} // namespace nalloc
