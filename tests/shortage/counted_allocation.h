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
// (thread_exit_registration.cpp).

#include <atomic>

#include "platform/large_block.h"

namespace zk::test::counted_allocation {

inline std::atomic<long> countdown{-1};  // allocations still to let through; -1: off
inline std::atomic<bool> refused{false};
inline std::atomic<bool> qt_too{false};  // Qt's own allocations count as well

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
// Whether the allocation armed for failed since arm().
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
