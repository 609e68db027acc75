#pragma once
// Large blocks of memory for the store's tables: backed by transparent huge
// pages where the system offers them, so that filling a table of a million
// records does not take a page fault every four kilobytes. Sanitizer builds
// take them from the normal allocator instead (ZK_LARGE_BLOCKS_FROM_HEAP).

#include <cstddef>
#include <new>

namespace zk {

void* allocate_large_block(size_t bytes);  // throws std::bad_alloc
void free_large_block(void* block, size_t bytes) noexcept;

// Allocator for std::vector on large blocks; small requests use operator new.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocate_large_block(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { free_large_block(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};

}  // namespace zk
