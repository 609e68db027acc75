#pragma once
// A counted failure of one allocation: after arm(n) the allocations of this
// program go through until n of them have been made, and the next one fails
// (std::bad_alloc), once. The program's operator new asks refuse_now()
// before it takes memory, for the allocations made outside Qt's own code
// (see take() in emergency_copy_test.cpp); a refused one goes through the
// new handler as the library's operator new does. The first use of a
// thread-local with a destructor counts too (thread_exit_registration.cpp).

#include <atomic>

namespace zk::test::counted_allocation {

inline std::atomic<long> countdown{-1};  // allocations still to let through; -1: off
inline std::atomic<bool> refused{false};

inline void arm(long n) {
    refused = false;
    countdown = n;
}
inline void disarm() { countdown = -1; }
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
