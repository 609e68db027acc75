#pragma once
// Large blocks of memory for the store's tables: backed by transparent huge
// pages where the system offers them, so that filling a table of a million
// records does not take a page fault every four kilobytes. Sanitizer builds
// take them from the normal allocator instead (ZK_LARGE_BLOCKS_FROM_HEAP).
// Beside them the memory reserve: memory held from start-up and given back
// to the system just before the emergency save, so that the copy of the
// drawing can still be written when memory has run out.
//
//   allocate_large_block, free_large_block, LargeBlockAllocator
//   hold_memory_reserve, release_memory_reserve, memory_reserve_held
//   watch_memory_shortages, memory_shortages   failed allocations counted, also those a library swallowed
//   set_large_block_limit         test seam: memory that runs out at a chosen size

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

// ---- the memory reserve

inline constexpr size_t default_memory_reserve = size_t(32) << 20;

// Takes the reserve from the system (its pages touched, so that they are
// really held); nothing when one is held already. False when the system has
// not that much to give.
bool hold_memory_reserve(size_t bytes = default_memory_reserve);
// Gives the reserve back; false when none was held.
bool release_memory_reserve() noexcept;
bool memory_reserve_held() noexcept;
// The size of the reserve held (0 when none).
size_t memory_reserve_bytes() noexcept;

// ---- failed allocations

// Installs the new handler that counts every allocation the system refused
// before the failure goes on as std::bad_alloc. A library that catches the
// failure and goes on (a stream that only sets its error bit, and the reader
// over it that takes the missing number as zero) cannot hide it then: the
// caller compares the count before and after.
void watch_memory_shortages();
// Refused allocations since the start.
unsigned long memory_shortages() noexcept;

// ---- test seam

// While a limit is set (not 0), a large block that would take the blocks held
// together with the reserve past it is refused with std::bad_alloc, as when
// the system's memory runs out.
void set_large_block_limit(size_t bytes) noexcept;
// Bytes held in large blocks now.
size_t large_block_bytes() noexcept;

}  // namespace zk
