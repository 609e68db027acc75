#pragma once
// Large blocks of memory for the store's tables: backed by transparent huge
// pages where the system offers them, so that filling a table of a million
// records does not take a page fault every four kilobytes. Sanitizer builds
// take them from the normal allocator instead (ZK_LARGE_BLOCKS_FROM_HEAP).
// Beside them the memory reserve, in two parts held from start-up: one given
// back to the system just before the emergency save, so that the copy of the
// drawing can still be written when memory has run out; and one the new
// handler gives back at the first refused allocation, so that the allocation
// is tried again and succeeds wherever it was made (inside Qt's own code too,
// which cannot pass a failure on). The shortage is marked; the program tells
// the user at its next safe point and takes that part again when it can.
//
//   allocate_large_block, free_large_block, LargeBlockAllocator
//   hold_memory_reserve, release_memory_reserve, memory_reserve_held
//   hold_shortage_reserve, release_shortage_reserve, shortage_reserve_held
//   watch_memory_shortages, memory_shortages   failed allocations counted, also those a library swallowed
//   take_memory_shortage          the shortage the handler's part covered, once
//   system_allocations_watched    the malloc family refused is covered as operator new is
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

// ---- the new handler's part of the reserve

inline constexpr size_t default_shortage_reserve = size_t(8) << 20;

// Takes the handler's part from the system; nothing when it is held already.
// False when the system has not that much to give.
bool hold_shortage_reserve(size_t bytes = default_shortage_reserve);
// Gives it back (the emergency save wants every byte); false when none was held.
bool release_shortage_reserve() noexcept;
bool shortage_reserve_held() noexcept;
size_t shortage_reserve_bytes() noexcept;

// ---- failed allocations

// Installs the new handler. It counts every allocation the system refused, so
// that a library that catches the failure and goes on (a stream that only sets
// its error bit, and the reader over it that takes the missing number as zero)
// cannot hide it: the caller compares the count before and after. While the
// handler's part of the reserve is held, the handler gives it back, marks the
// shortage and returns, and the allocation is tried again; once that part is
// spent, the failure goes on as std::bad_alloc.
void watch_memory_shortages();
// Refused allocations since the start.
unsigned long memory_shortages() noexcept;
// Whether a shortage the handler's part covered is waiting to be told; the
// taking clears the mark (the one who tells the user takes it).
bool memory_shortage_marked() noexcept;
bool take_memory_shortage() noexcept;
// Refusals the handler's part let through since the start (each one a
// command that must stop at its next safe point).
unsigned long memory_shortages_covered() noexcept;

// The program's plain allocations (the malloc family: Qt's text and array
// data, which Qt takes from it and whose failure most of its code cannot
// pass on, and the library's operator new beneath the new handler) are
// watched the same way: a refusal is counted, the handler's part of the
// reserve given back and the shortage marked, and the allocation tried
// again; once that part is spent, the caller gets the refusal. Every call is
// handed on to the allocator the process has (the C library's, or one
// preloaded, a heap profiler's among them). The entry the C library takes
// for a thread_local's destructor, which it cannot do without, comes from a
// small pool of the program's where the system refuses it. False in
// sanitizer builds, whose allocator is the sanitizer's own.
bool system_allocations_watched() noexcept;

// ---- test seam

// While a limit is set (not 0), a large block that would take the blocks held
// together with the reserve past it is refused with std::bad_alloc, as when
// the system's memory runs out.
void set_large_block_limit(size_t bytes) noexcept;
// Bytes held in large blocks now.
size_t large_block_bytes() noexcept;
// While set, the system has no memory for the reserve: neither part can be
// taken again, as under a shortage that lasts.
void set_reserve_refused(bool refused) noexcept;
// After refuse_system_allocation_after(n), n plain allocations of the calling
// thread go through and its next one is refused by the system, once (-1:
// none); other threads' allocations are not counted, so that the refused one
// does not move with what they do meanwhile. system_allocations_left() is
// what is left of n, system_allocation_refused() whether the armed one was
// refused (also once disarmed with -1), both for the calling thread. Only
// where they are watched.
void refuse_system_allocation_after(long n) noexcept;
long system_allocations_left() noexcept;
bool system_allocation_refused() noexcept;
// The same counted over every thread, as the system refuses: after
// refuse_any_thread_allocation_after(n), n plain allocations of any thread
// go through and the next one, whichever thread makes it, is refused once.
void refuse_any_thread_allocation_after(long n) noexcept;
// While on, every plain allocation of every thread is refused by the system,
// as under a shortage that lasts (the reserve still covers what it can),
// but the calling thread's where `spare_caller`; the memory reserve given
// back ends it (its pages are what the system then has to give).
void refuse_every_allocation(bool on, bool spare_caller = false) noexcept;
long any_thread_allocations_left() noexcept;
bool any_thread_allocation_refused() noexcept;

}  // namespace zk
