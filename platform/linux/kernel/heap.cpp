// Private heaps on a standard pool resource. Each heap knows its live blocks, so HeapValidate
// and HeapFree can tell a block of this heap from anything else, and HeapDestroy returns all.
#include "platform/win32.h"

#include <memory_resource>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct PrivateHeap {
    std::mutex lock; // heaps are created serialised
    std::pmr::unsynchronized_pool_resource pool;
    std::unordered_map<void*, std::size_t> blocks;
};

constexpr std::size_t kAlignment = alignof(std::max_align_t);

PrivateHeap* AsHeap(HANDLE heap) {
    return static_cast<PrivateHeap*>(heap);
}

} // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
    if (vuveza::fault::ShouldFail(vuveza::fault::Site::HeapCreate)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* heap = new (std::nothrow) PrivateHeap;
    if (heap == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return heap;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
    PrivateHeap* heap = AsHeap(handle);
    if (heap == nullptr || vuveza::fault::ShouldFail(vuveza::fault::Site::HeapAlloc))
        return nullptr;
    std::lock_guard guard(heap->lock);
    try {
        const std::size_t size = bytes == 0 ? 1 : bytes;
        void* block = heap->pool.allocate(size, kAlignment);
        heap->blocks.emplace(block, size);
        if (flags & HEAP_ZERO_MEMORY)
            std::memset(block, 0, size);
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID block) {
    PrivateHeap* heap = AsHeap(handle);
    if (heap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (block == nullptr)
        return TRUE;
    std::lock_guard guard(heap->lock);
    const auto found = heap->blocks.find(block);
    if (found == heap->blocks.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    heap->pool.deallocate(block, found->second, kAlignment);
    heap->blocks.erase(found);
    return TRUE;
}

BOOL HeapValidate(HANDLE handle, DWORD, LPCVOID block) {
    PrivateHeap* heap = AsHeap(handle);
    if (heap == nullptr)
        return FALSE;
    if (block == nullptr)
        return TRUE;
    std::lock_guard guard(heap->lock);
    return heap->blocks.count(const_cast<void*>(block)) != 0 ? TRUE : FALSE;
}

SIZE_T HeapCompact(HANDLE handle, DWORD) {
    PrivateHeap* heap = AsHeap(handle);
    if (heap == nullptr)
        return 0;
    std::lock_guard guard(heap->lock);
    // The pool keeps its chunks for reuse; with no block left it can give them all back.
    if (heap->blocks.empty())
        heap->pool.release();
    return 0;
}

BOOL HeapDestroy(HANDLE handle) {
    PrivateHeap* heap = AsHeap(handle);
    if (heap == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete heap;
    return TRUE;
}
