// A thread's first use of a thread_local that has a destructor registers the
// destructor with the C library, which takes memory for the entry and ends
// the program when it finds none. With the system refusing that memory and
// the memory reserve's part for such refusals spent, the thread goes on and
// the destructor still runs when the thread ends.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/large_block.h"

namespace zk {
namespace {

std::atomic<int> ended{0};

struct EndsWithItsThread {
    int uses = 0;
    ~EndsWithItsThread() { ++ended; }
};

TEST(ThreadExitRegistration, AnEntryTheSystemRefusesEndsNothingAndItsDestructorRuns) {
    if (!system_allocations_watched()) GTEST_SKIP() << "the sanitizer's allocator stands in front of the system's";
    release_shortage_reserve();
    ended = 0;
    bool refused = false;
    int uses = 0;
    std::thread([&] {
        refuse_system_allocation_after(0);
        thread_local EndsWithItsThread first_use;
        uses = ++first_use.uses;
        refused = system_allocation_refused();
        refuse_system_allocation_after(-1);
    }).join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(uses, 1);
    EXPECT_EQ(ended.load(), 1);
    EXPECT_FALSE(shortage_reserve_held());  // spent before: nothing to give back
    take_memory_shortage();
    EXPECT_TRUE(hold_shortage_reserve());
}

}  // namespace
}  // namespace zk
