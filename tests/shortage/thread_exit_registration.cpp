// The first use of a thread_local that has a destructor registers that
// destructor with the C library, which takes memory for it (calloc) and ends
// the program when none is left ("failed to register TLS destructor"): no
// exception, no emergency copy. In this program the registration counts as
// one allocation of the counted seam, and the one armed to fail ends the
// program the way the C library does. (This stands in front of the program's
// own registration, which takes a refused entry from its pool instead:
// test_platform's ThreadExitRegistration. Here a command whose thread
// registers a destructor is seen as the end it would be without that.)

#include <cstdio>
#include <cstdlib>

#include "counted_allocation.h"

extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso);

extern "C" int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso) noexcept {
    if (zk::test::counted_allocation::refuse_now()) {
        std::fputs("Fatal glibc error: failed to register TLS destructor: out of memory\n", stderr);
        std::abort();
    }
    return __cxa_thread_atexit_impl(destructor, object, dso);
}
