/*
 * Puts its own pthread_create in front of the C library's, so each call first consults a countdown
 * held per thread and is then either answered with EAGAIN or passed on.
 */
#include "thread_start_seam.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

namespace {

thread_local long starts_left = -1;
thread_local long started = 0;
thread_local long refused = 0;

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

namespace zk::test {

void refuse_thread_starts_after(long n) {
    starts_left = n;
    started = 0;
    refused = 0;
}

long threads_started() { return started; }

long thread_starts_refused() { return refused; }

}  // namespace zk::test

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
                              void* (*start)(void*), void* __restrict argument) noexcept {
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    // A negative count never reaches zero, so -1 refuses nothing. After n = 1 the first successful
    // start leaves 0 and the second is refused.
    if (starts_left == 0) {
        ++refused;
        return EAGAIN;
    }
    const int result = next(thread, attributes, start, argument);
    if (result == 0) {
        ++started;
        if (starts_left > 0) --starts_left;
    }
    return result;
}
