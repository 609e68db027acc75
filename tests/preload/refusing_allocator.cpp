// An allocator preloaded behind the program's malloc (the program finds it as
// its next allocator): it hands every call on to the C library's, but
// refuses allocations as the system does when memory runs out:
//   ZK_REFUSE_OWN_THREADS_FIRST=n   the first n allocations of each thread the
//                                   program starts itself (through std::thread)
//   ZK_REFUSE_OWN_THREADS_ALL=1     every allocation of such a thread
//   ZK_REFUSE_NTH=a,b,...           the a-th, b-th ... allocation of the process
//                                   (every thread counted; at most eight)
//   ZK_REFUSE_EVERY=n               every n-th allocation of the process
//   ZK_REFUSE_ON_SIGNAL=1           every allocation of every thread from a
//                                   SIGUSR1 on, until a SIGUSR2 (a shortage
//                                   that lasts)
// It takes no memory of its own but a few bytes a thread, from the C library.

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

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

// The process-wide rules, read once (the C library's getenv takes no memory).
struct Counted {
    long nth[8] = {};
    int nths = 0;
    long every = 0;
    bool on_signal = false;
};
const Counted& counted() {
    static const Counted c = [] {
        Counted k;
        if (const char* list = std::getenv("ZK_REFUSE_NTH")) {
            for (const char* p = list; *p && k.nths < 8;) {
                char* end = nullptr;
                const long v = std::strtol(p, &end, 10);
                if (end == p) break;
                k.nth[k.nths++] = v;
                p = *end == ',' ? end + 1 : end;
            }
        }
        if (const char* every = std::getenv("ZK_REFUSE_EVERY")) k.every = std::atol(every);
        if (const char* sig = std::getenv("ZK_REFUSE_ON_SIGNAL")) k.on_signal = *sig == '1';
        return k;
    }();
    return c;
}
std::atomic<long> allocations{0};
std::atomic<bool> lasting{false};

void start_lasting(int) { lasting.store(true); }
void end_lasting(int) { lasting.store(false); }

bool refuse() {
    if (__builtin_expect(refusals_left > 0, 0)) {
        --refusals_left;
        errno = ENOMEM;
        return true;
    }
    if (lasting.load(std::memory_order_relaxed)) {
        errno = ENOMEM;
        return true;
    }
    const Counted& c = counted();
    if (c.nths == 0 && c.every == 0) return false;
    const long n = allocations.fetch_add(1, std::memory_order_relaxed) + 1;
    bool refused = c.every > 0 && n % c.every == 0;
    for (int i = 0; i < c.nths; ++i) refused = refused || n == c.nth[i];
    if (refused) errno = ENOMEM;
    return refused;
}

// The signals of the lasting shortage, installed as the library is loaded.
__attribute__((constructor)) void install_signals() {
    if (!counted().on_signal) return;
    struct sigaction a {};
    a.sa_handler = &start_lasting;
    sigemptyset(&a.sa_mask);
    sigaction(SIGUSR1, &a, nullptr);
    a.sa_handler = &end_lasting;
    sigaction(SIGUSR2, &a, nullptr);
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
