// An allocator preloaded behind the program's malloc (the program finds it as
// its next allocator): it hands every call on to the C library's, but
// refuses allocations of the threads the program starts itself (through
// std::thread), as the system does when memory runs out there:
//   ZK_REFUSE_OWN_THREADS_FIRST=n   the first n allocations of each such thread
//   ZK_REFUSE_OWN_THREADS_ALL=1     every allocation of such a thread
// Threads Qt or the system start (QThread, glib) are left alone. It takes no
// memory of its own but a few bytes a thread, from the C library.

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

using Malloc = void* (*)(size_t);
using Calloc = void* (*)(size_t, size_t);
using Realloc = void* (*)(void*, size_t);
using Free = void (*)(void*);
using PosixMemalign = int (*)(void**, size_t, size_t);
using AlignedAlloc = void* (*)(size_t, size_t);
using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// -1: this thread is none of the program's own; else refusals still to come (a
// large number: all).
[[gnu::tls_model("initial-exec")]] thread_local long refusals_left = -1;

long first_refusals() {
    if (const char* all = std::getenv("ZK_REFUSE_OWN_THREADS_ALL"); all && *all == '1') return 1L << 60;
    const char* first = std::getenv("ZK_REFUSE_OWN_THREADS_FIRST");
    return first ? std::atol(first) : 0;
}

bool refuse() {
    if (__builtin_expect(refusals_left <= 0, 1)) return false;
    --refusals_left;
    errno = ENOMEM;
    return true;
}

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* own_thread(void* start) {
    const Start s = *static_cast<Start*>(start);
    next<Free>("free")(start);
    refusals_left = first_refusals();
    return s.routine(s.argument);
}

// Whether the caller lies in the C++ library (std::thread starting a thread).
bool from_std_thread(const void* caller) {
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "libstdc++");
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
    static const Malloc real = next<Malloc>("malloc");
    return refuse() ? nullptr : real(n);
}

void free(void* p) {
    static const Free real = next<Free>("free");
    real(p);
}

void* calloc(size_t n, size_t size) {
    static const Calloc real = next<Calloc>("calloc");
    return refuse() ? nullptr : real(n, size);
}

void* realloc(void* p, size_t n) {
    static const Realloc real = next<Realloc>("realloc");
    if (n != 0 && refuse()) return nullptr;
    return real(p, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
    static const PosixMemalign real = next<PosixMemalign>("posix_memalign");
    return refuse() ? ENOMEM : real(out, alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    static const AlignedAlloc real = next<AlignedAlloc>("aligned_alloc");
    return refuse() ? nullptr : real(alignment, n);
}

void* memalign(size_t alignment, size_t n) {
    static const AlignedAlloc real = next<AlignedAlloc>("memalign");
    return refuse() ? nullptr : real(alignment, n);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
    static const Create real = next<Create>("pthread_create");
    if (!from_std_thread(__builtin_return_address(0))) return real(thread, attributes, routine, argument);
    auto* start = static_cast<Start*>(next<Malloc>("malloc")(sizeof(Start)));
    if (!start) return EAGAIN;
    *start = Start{routine, argument};
    const int result = real(thread, attributes, own_thread, start);
    if (result != 0) next<Free>("free")(start);
    return result;
}

}  // extern "C"
