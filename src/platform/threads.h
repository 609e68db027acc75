#pragma once
// Threads the program starts for work it could do on the calling thread:
// the system may refuse one (no thread to be had, or no memory for it), and
// the work then goes on with fewer.
//
//   start_thread    a thread started, or false with nothing started

#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zk {

// Starts `work` on `thread` (which holds none). False when the system
// refused the thread or the memory for it; nothing runs then, and the
// caller does the work itself or goes without. `work` must not let an
// exception out: one ends the program.
template <class F>
bool start_thread(std::thread& thread, F&& work) noexcept {
    try {
        thread = std::thread(std::forward<F>(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace zk
