// Every entry of the program's malloc family, refused once by the system:
// the new handler's part of the memory reserve goes back, the shortage is
// marked and the block comes, aligned as asked; with that part spent, the
// caller gets the refusal as the C library gives it.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <functional>
#include <vector>

#include "platform/large_block.h"

namespace zk {
namespace {

struct Entry {
    const char* name;
    size_t alignment;  // the block's start a multiple of it
    size_t bytes;      // at least this much usable
    std::function<void*()> take;
};

// Through pointers the compiler cannot see through, so that no call is
// folded away.
void* (*volatile take_malloc)(size_t) = malloc;
void* (*volatile take_calloc)(size_t, size_t) = calloc;
void* (*volatile take_realloc)(void*, size_t) = realloc;
void* (*volatile take_reallocarray)(void*, size_t, size_t) = reallocarray;
int (*volatile take_posix_memalign)(void**, size_t, size_t) = posix_memalign;
void* (*volatile take_aligned_alloc)(size_t, size_t) = aligned_alloc;
void* (*volatile take_memalign)(size_t, size_t) = memalign;
void* (*volatile take_valloc)(size_t) = valloc;
void* (*volatile take_pvalloc)(size_t) = pvalloc;

std::vector<Entry> entries() {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return {
        {"malloc", alignof(std::max_align_t), 100, [] { return take_malloc(100); }},
        {"calloc", alignof(std::max_align_t), 300, [] { return take_calloc(3, 100); }},
        {"realloc, new", alignof(std::max_align_t), 70, [] { return take_realloc(nullptr, 70); }},
        {"reallocarray, new", alignof(std::max_align_t), 120, [] { return take_reallocarray(nullptr, 4, 30); }},
        {"posix_memalign", 64, 200,
         [] {
             void* p = nullptr;
             const int error = take_posix_memalign(&p, 64, 200);
             if (error != 0) errno = error;
             return error == 0 ? p : nullptr;
         }},
        {"aligned_alloc", 256, 512, [] { return take_aligned_alloc(256, 512); }},
        {"memalign", 4096, 10, [] { return take_memalign(4096, 10); }},
        {"memalign, 48 raised to 64", 64, 10, [] { return take_memalign(48, 10); }},
        {"valloc", page, 10, [] { return take_valloc(10); }},
        {"pvalloc", page, page, [] { return take_pvalloc(1); }},
    };
}

TEST(MallocFamily, EveryEntryRefusedIsCoveredByTheReserveThenRefused) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    for (const Entry& e : entries()) {
        ASSERT_TRUE(hold_shortage_reserve()) << e.name;
        take_memory_shortage();
        const unsigned long refused_before = memory_shortages();
        refuse_system_allocation_after(0);
        void* p = e.take();
        const bool refused = system_allocation_refused();
        refuse_system_allocation_after(-1);
        EXPECT_TRUE(refused) << e.name;
        ASSERT_NE(p, nullptr) << e.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % e.alignment, 0u) << e.name;
        EXPECT_GE(malloc_usable_size(p), e.bytes) << e.name;
        EXPECT_EQ(memory_shortages(), refused_before + 1) << e.name;
        EXPECT_TRUE(take_memory_shortage()) << e.name;
        EXPECT_FALSE(shortage_reserve_held()) << e.name;
        free(p);

        // That part spent: refused.
        errno = 0;
        refuse_system_allocation_after(0);
        p = e.take();
        refuse_system_allocation_after(-1);
        EXPECT_EQ(p, nullptr) << e.name;
        EXPECT_EQ(errno, ENOMEM) << e.name;
        EXPECT_FALSE(take_memory_shortage()) << e.name;
        free(p);
    }
    ASSERT_TRUE(hold_shortage_reserve());
}

// An alignment the entry does not take is refused as the C library refuses
// it, before any memory is asked for: posix_memalign's must be a power of
// two and a multiple of a pointer's size (EINVAL, and no block).
TEST(MallocFamily, AnAlignmentSmallerThanAPointerIsNoBlockButEinval) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    for (const size_t alignment : {size_t(0), size_t(1), size_t(2), size_t(4), size_t(24), sizeof(void*) + 1}) {
        void* p = reinterpret_cast<void*>(uintptr_t(1));
        EXPECT_EQ(take_posix_memalign(&p, alignment, 32), EINVAL) << alignment;
        EXPECT_EQ(p, reinterpret_cast<void*>(uintptr_t(1))) << alignment;  // untouched
    }
    void* p = nullptr;
    ASSERT_EQ(take_posix_memalign(&p, sizeof(void*), 32), 0);
    free(p);
}

// A block that grows keeps what it held; one that shrinks to nothing is
// given back and is never a refusal.
TEST(MallocFamily, AReallocRefusedOnceKeepsTheBlockAndItsBytes) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    ASSERT_TRUE(hold_shortage_reserve());
    auto* p = static_cast<unsigned char*>(take_malloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) p[i] = static_cast<unsigned char>(i * 3);
    refuse_system_allocation_after(0);
    auto* grown = static_cast<unsigned char*>(take_realloc(p, 1 << 20));
    refuse_system_allocation_after(-1);
    ASSERT_NE(grown, nullptr);
    int same = 0;
    for (int i = 0; i < 64; ++i) same += grown[i] == static_cast<unsigned char>(i * 3);
    EXPECT_EQ(same, 64);
    EXPECT_TRUE(take_memory_shortage());
    ASSERT_TRUE(hold_shortage_reserve());
    refuse_system_allocation_after(0);
    EXPECT_EQ(take_realloc(grown, 0), nullptr);
    EXPECT_EQ(system_allocations_left(), 0);  // not counted: nothing was asked of the system
    refuse_system_allocation_after(-1);
    EXPECT_FALSE(take_memory_shortage());
    EXPECT_TRUE(shortage_reserve_held());
}

// A thread the program did not start (here named as Qt names its own),
// refused by the system with the reserve spent, gets a block of pages of
// its own for every entry, aligned as asked: Qt's threads end the program
// where their start gets none. Given back, the block goes where it came
// from, never to the allocator behind, which did not make it.
TEST(MallocFamily, AThreadOfAnotherGetsPagesOfItsOwnAndGivesThemBack) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    for (const Entry& e : entries()) {
        SCOPED_TRACE(e.name);
        bool served = false, aligned = false, usable = false;
        std::thread foreign([&] {
            pthread_setname_np(pthread_self(), "QThread");
            release_shortage_reserve();
            refuse_system_allocation_after(0);
            void* p = e.take();
            refuse_system_allocation_after(-1);
            served = p != nullptr;
            if (!p) return;
            aligned = reinterpret_cast<uintptr_t>(p) % e.alignment == 0;
            usable = malloc_usable_size(p) >= e.bytes;
            std::memset(p, 0x5A, e.bytes);
            free(p);
        });
        foreign.join();
        hold_shortage_reserve();
        take_memory_shortage();
        EXPECT_TRUE(served);
        EXPECT_TRUE(aligned);
        EXPECT_TRUE(usable);
    }
    // The program's own threads keep the process's name: they get the refusal.
    std::thread own([] {
        release_shortage_reserve();
        refuse_system_allocation_after(0);
        EXPECT_EQ(take_malloc(100), nullptr);
        refuse_system_allocation_after(-1);
    });
    own.join();
    hold_shortage_reserve();
    take_memory_shortage();
}

}  // namespace
}  // namespace zk
