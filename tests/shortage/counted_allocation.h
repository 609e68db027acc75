#pragma once
// A counted failure of one allocation: after arm(n) the allocations of this
// program go through until n of them have been made, and the next one fails,
// once. The program's operator new asks refuse_now() before it takes memory
// (see take() in emergency_copy_test.cpp) and refuses as the library's
// operator new does: the installed new handler runs, and where it returns
// the allocation is tried again; without a handler, std::bad_alloc.
// arm() counts the allocations made outside Qt's own code, with the new
// handler's part of the memory reserve spent first, so that the failure
// travels as std::bad_alloc through the program's own code (what is left
// once that part is gone); arm_all() counts Qt's own too (its widgets,
// models, events) and leaves the reserve as it is: the handler's part is
// what keeps a failure from throwing through code that cannot pass it on.
// The first use of a thread-local with a destructor counts too
// (thread_exit_registration.cpp). Only the allocations of the thread that
// armed it count: what other threads take meanwhile (Qt's, the program's
// helpers) would move the refused one from run to run.

#include <atomic>

#include "platform/large_block.h"

namespace zk::test::counted_allocation {

// Each thread's own.
inline thread_local std::atomic<long> countdown{-1};  // allocations still to let through; -1: off
inline thread_local std::atomic<bool> refused{false};
inline thread_local std::atomic<bool> qt_too{false};  // Qt's own allocations count as well

inline void arm(long n) {
    zk::release_shortage_reserve();
    refused = false;
    qt_too = false;
    countdown = n;
}
inline void arm_all(long n) {
    refused = false;
    qt_too = true;
    countdown = n;
}
inline void disarm() { countdown = -1; }
// A shortage that lasts: from begin_lasting_shortage() on, every allocation
// the program makes itself through its operator new is refused, but for the
// try again after the new handler gave back its part of the memory reserve,
// until end_lasting_shortage() (emergency_copy_test.cpp). reserve_refused:
// neither part of the reserve can be taken again meanwhile (else the system
// gives it, and the next refusal takes it back at once).
void begin_lasting_shortage(bool reserve_refused);
void end_lasting_shortage();
// Memory short on every thread but this one (the threads the program starts
// beside it): while set, each allocation another thread makes through the
// program's operator new is refused, Qt's own excepted (it cannot pass a
// failure on); a refusal the new handler covers is tried again once.
inline std::atomic<bool> others_short{false};
inline thread_local bool sets_others_short = false;
inline void refuse_on_other_threads(bool on) {
    sets_others_short = on;
    others_short = on;
}
inline bool short_on_this_thread() { return others_short.load(std::memory_order_relaxed) && !sets_others_short; }
// Whether the allocation armed for (on this thread) failed since arm().
inline bool fired() { return refused.load(); }

// True for exactly the allocation that was armed to fail.
inline bool refuse_now() {
    long left = countdown.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 0) {
                refused = true;
                return true;
            }
            return false;
        }
    }
    return false;
}

}  // namespace zk::test::counted_allocation
