#include "platform/large_block.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <errno.h>

namespace zk {

namespace {

std::atomic<size_t> held_bytes{0};
std::atomic<size_t> block_limit{0};
std::atomic<bool> reserve_refused{false};
std::atomic<unsigned long> refused_allocations{0};

// A large block the system refused counts among the refused allocations; it
// goes on as std::bad_alloc (the store that cannot grow ends in the
// emergency copy).
[[noreturn]] void refuse_large_block() {
    refused_allocations.fetch_add(1, std::memory_order_relaxed);
    throw std::bad_alloc();
}

// The seam counted over every thread (see refused_by_system below): the
// allocations left before the refused one, -1 for none, or
// every_one_refused: every allocation of every thread, as under a shortage
// that lasts (but a thread spared, where it asked to be).
std::atomic<long> any_thread_countdown{-1};
constexpr long every_one_refused = -2;

void* reserve_block = nullptr;
size_t reserve_size = 0;

// The seam's shortage: what would be held with this block passes the limit.
void check_limit(size_t bytes) {
    const size_t limit = block_limit.load(std::memory_order_relaxed);
    if (limit != 0 && held_bytes.load(std::memory_order_relaxed) + reserve_size + bytes > limit)
        refuse_large_block();
}

}  // namespace

#ifdef ZK_LARGE_BLOCKS_FROM_HEAP
// Sanitizer builds: mapped pages would be invisible to AddressSanitizer.
void* allocate_large_block(size_t bytes) {
    check_limit(bytes);
    void* p = ::operator new(bytes);
    held_bytes += bytes;
    return p;
}
void free_large_block(void* block, size_t bytes) noexcept {
    if (!block) return;
    held_bytes -= bytes;
    ::operator delete(block);
}
#else
namespace {
constexpr size_t huge_page = size_t(2) << 20;
constexpr size_t large_threshold = size_t(1) << 20;

size_t rounded(size_t bytes) { return (bytes + huge_page - 1) & ~(huge_page - 1); }
}  // namespace

void* allocate_large_block(size_t bytes) {
    check_limit(bytes);
    if (bytes < large_threshold) {
        void* p = ::operator new(bytes);
        held_bytes += bytes;
        return p;
    }
    // Map one huge page more than needed and cut the block to a huge-page boundary.
    const size_t size = rounded(bytes);
    void* raw = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) refuse_large_block();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + huge_page - 1) & ~uintptr_t(huge_page - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + huge_page;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
    // Huge pages only where the block fills them: a huge page under the
    // block's end would hold up to 2 MB that nothing uses (a table of
    // 1.5 MB would take 2).
    if (const size_t whole = bytes & ~(huge_page - 1); whole > 0) madvise(p, whole, MADV_HUGEPAGE);
    held_bytes += bytes;
    return p;
}

void free_large_block(void* block, size_t bytes) noexcept {
    if (!block) return;
    held_bytes -= bytes;
    if (bytes < large_threshold) {
        ::operator delete(block);
        return;
    }
    munmap(block, rounded(bytes));
}
#endif

bool hold_memory_reserve(size_t bytes) {
    if (reserve_block) return true;
    if (bytes == 0 || reserve_refused.load()) return false;
    // Mapped directly, never from the heap: given back, the pages return to
    // the system at once and whatever allocator needs them can take them.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return false;
    reserve_block = p;
    reserve_size = bytes;
    return true;
}

bool release_memory_reserve() noexcept {
    if (!reserve_block) return false;
    // The seam's lasting shortage ends with it: the reserve's pages are what
    // the system then has to give (the emergency copy is written on them).
    long lasting = every_one_refused;
    any_thread_countdown.compare_exchange_strong(lasting, -1);
    munmap(reserve_block, reserve_size);
    reserve_block = nullptr;
    reserve_size = 0;
    return true;
}

bool memory_reserve_held() noexcept { return reserve_block != nullptr; }

size_t memory_reserve_bytes() noexcept { return reserve_size; }

namespace {

// The handler's part: given back by whichever thread meets the refusal, so
// the block changes hands by one exchange. Its size is set before the block
// is published and kept until the next hold.
std::atomic<void*> shortage_block{nullptr};
std::atomic<size_t> shortage_size{0};
std::atomic<bool> shortage_marked{false};
std::atomic<unsigned long> covered_refusals{0};

}  // namespace

bool hold_shortage_reserve(size_t bytes) {
    if (shortage_block.load()) return true;
    if (bytes == 0 || reserve_refused.load()) return false;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return false;
    shortage_size = bytes;
    void* none = nullptr;
    if (!shortage_block.compare_exchange_strong(none, p)) munmap(p, bytes);
    return true;
}

bool release_shortage_reserve() noexcept {
    void* block = shortage_block.exchange(nullptr);
    if (!block) return false;
    munmap(block, shortage_size.load());
    return true;
}

bool shortage_reserve_held() noexcept { return shortage_block.load() != nullptr; }

size_t shortage_reserve_bytes() noexcept { return shortage_block.load() ? shortage_size.load() : 0; }

namespace {

// Where the refusal came from is unknown (Qt's own code, a library's thread,
// a destructor): the only answer every caller can take is the memory. The
// handler's part goes back and the allocation is tried again; only when that
// part is spent does the failure travel as an exception.
// True when the handler's part went back for it: then try again.
bool cover_refusal() noexcept {
    refused_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!release_shortage_reserve()) return false;
    covered_refusals.fetch_add(1);
    shortage_marked.store(true);
    return true;
}

void count_refusal() {
    if (!cover_refusal()) throw std::bad_alloc();
}

}  // namespace

void watch_memory_shortages() { std::set_new_handler(&count_refusal); }

unsigned long memory_shortages() noexcept { return refused_allocations.load(std::memory_order_relaxed); }

bool memory_shortage_marked() noexcept { return shortage_marked.load(); }

bool take_memory_shortage() noexcept { return shortage_marked.exchange(false); }

unsigned long memory_shortages_covered() noexcept { return covered_refusals.load(); }

void set_large_block_limit(size_t bytes) noexcept { block_limit = bytes; }

void set_reserve_refused(bool refused) noexcept { reserve_refused = refused; }

// ---- the plain allocations
//
// The program's malloc family stands in front of whatever allocator the
// process has (the C library's, or one preloaded: a faster one, a heap
// profiler's): every library of the process (Qt's among them) takes its
// memory through it, and it hands every call on to that allocator, so that
// each block is given back to the allocator that made it. A sanitizer build
// keeps the sanitizer's own.

namespace {

// The seam, counted per thread: only the allocations of the thread that
// armed it, so that what the other threads do meanwhile cannot move the
// refused one. Initial-exec: no lookup (and no allocation) on the way.
[[gnu::tls_model("initial-exec")]] thread_local long system_countdown = -1;
[[gnu::tls_model("initial-exec")]] thread_local bool system_refused = false;

// The seam counted over every thread: the allocations of all threads, in the
// order they come (which moves from run to run).
std::atomic<bool> any_thread_refused{false};

[[gnu::tls_model("initial-exec")]] thread_local bool spared_thread = false;

bool refused_on_any_thread() noexcept {
    long left = any_thread_countdown.load(std::memory_order_relaxed);
    if (left == every_one_refused) return !spared_thread;
    while (left >= 0) {
        if (any_thread_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left != 0) return false;
            any_thread_refused.store(true, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// The seam: true for exactly the allocation armed to fail.
[[maybe_unused]] inline bool refused_by_system() noexcept {
    if (__builtin_expect(any_thread_countdown.load(std::memory_order_relaxed) != -1, 0) && refused_on_any_thread())
        return true;
    if (__builtin_expect(system_countdown < 0, 1)) return false;
    if (system_countdown-- != 0) return false;
    system_refused = true;
    return true;
}

}  // namespace

void refuse_system_allocation_after(long n) noexcept {
    if (n >= 0) system_refused = false;  // disarmed, it still says whether the armed one was refused
    system_countdown = n;
}

void refuse_any_thread_allocation_after(long n) noexcept {
    if (n >= 0) any_thread_refused.store(false);
    any_thread_countdown.store(n < 0 ? -1 : n);
}

void refuse_every_allocation(bool on, bool spare_caller) noexcept {
    spared_thread = on && spare_caller;
    any_thread_countdown.store(on ? every_one_refused : -1);
}

long any_thread_allocations_left() noexcept { return any_thread_countdown.load(); }

bool any_thread_allocation_refused() noexcept { return any_thread_refused.load(); }

long system_allocations_left() noexcept { return system_countdown; }

bool system_allocation_refused() noexcept { return system_refused; }

#ifdef ZK_LARGE_BLOCKS_FROM_HEAP
bool system_allocations_watched() noexcept { return false; }
#else
bool system_allocations_watched() noexcept { return true; }
#endif

}  // namespace zk

#ifndef ZK_LARGE_BLOCKS_FROM_HEAP
namespace {

// The allocator behind the program's: the next definition in the process's
// lookup order, found at the first call (the dynamic loader and the C
// library allocate before any constructor runs).
struct NextAllocator {
    std::atomic<void* (*)(size_t) noexcept> malloc{nullptr};
    std::atomic<void (*)(void*) noexcept> free{nullptr};
    std::atomic<void* (*)(size_t, size_t) noexcept> calloc{nullptr};
    std::atomic<void* (*)(void*, size_t) noexcept> realloc{nullptr};
    std::atomic<int (*)(void**, size_t, size_t) noexcept> posix_memalign{nullptr};
    // Those the allocator itself may lack (a profiler's, which hands on to
    // the C library): null where it does, made from posix_memalign then, so
    // that the block comes from the allocator that will be asked to free it.
    std::atomic<void* (*)(size_t, size_t) noexcept> aligned_alloc{nullptr};
    std::atomic<void* (*)(size_t, size_t) noexcept> memalign{nullptr};
    std::atomic<void* (*)(size_t) noexcept> valloc{nullptr};
    std::atomic<void* (*)(size_t) noexcept> pvalloc{nullptr};
    // Whoever answers it: a profiler that lacks it hands its blocks on from
    // the allocator that does.
    std::atomic<size_t (*)(void*) noexcept> usable_size{nullptr};
};
NextAllocator next;

// dlsym takes a little memory itself while the next allocator is being
// found (its error state): that comes from here and is never given back.
// So does the entry of a thread_local's destructor that the system refused
// (see __cxa_thread_atexit below). Each block has its size in the 16 bytes
// before it. What the pool cannot hold (a preloaded library whose dlsym
// takes more) comes from pages mapped for it.
constexpr size_t early_pool_bytes = 64 * 1024;
alignas(64) unsigned char early_pool[early_pool_bytes];
std::atomic<size_t> early_used{0};
[[gnu::tls_model("initial-exec")]] thread_local bool finding = false;
[[gnu::tls_model("initial-exec")]] thread_local bool registering_thread_exit = false;

// Blocks beyond the pool (an allocator whose own look-up takes more than
// the pool holds): each in pages mapped for it alone, on a list of their
// own, also never given back. Each region begins with its link and size.
struct ExtraRegion {
    ExtraRegion* next;
    size_t bytes;
};
std::atomic<ExtraRegion*> extra_regions{nullptr};

bool from_early_pool(const void* p) noexcept {
    if (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(early_pool) < early_pool_bytes) return true;
    // Free passes here with every block: the list is looked at only where there is one.
    ExtraRegion* r = extra_regions.load(std::memory_order_acquire);
    if (__builtin_expect(r == nullptr, 1)) return false;
    for (; r; r = r->next)
        if (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(r) < r->bytes) return true;
    return false;
}

void say_and_abort(const char* text) noexcept {
    ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
    std::abort();
}

// Null once the pool is used up.
void* from_pool(size_t bytes, size_t alignment) noexcept {
    alignment = std::max<size_t>(alignment, 16);
    size_t used = early_used.load(std::memory_order_relaxed);
    for (;;) {
        const size_t start = (used + 16 + alignment - 1) & ~(alignment - 1);
        if (bytes > early_pool_bytes || start > early_pool_bytes - bytes) return nullptr;
        if (early_used.compare_exchange_weak(used, start + bytes, std::memory_order_relaxed)) {
            std::memcpy(early_pool + start - 16, &bytes, sizeof bytes);
            return early_pool + start;
        }
    }
}

// A block in pages of its own, its size in the 16 bytes before it; null
// only when the system has no pages to give.
void* from_extra_region(size_t bytes, size_t alignment) noexcept {
    alignment = std::max<size_t>(alignment, 16);
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t head = (sizeof(ExtraRegion) + 16 + alignment - 1) & ~(alignment - 1);
    if (bytes > SIZE_MAX - head - page) return nullptr;
    const size_t total = (head + bytes + page - 1) & ~(page - 1);
    void* mapped = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* region = static_cast<ExtraRegion*>(mapped);
    region->bytes = total;
    region->next = extra_regions.load(std::memory_order_relaxed);
    while (!extra_regions.compare_exchange_weak(region->next, region, std::memory_order_release)) {
    }
    unsigned char* block = static_cast<unsigned char*>(mapped) + head;
    std::memcpy(block - 16, &bytes, sizeof bytes);
    return block;
}

void* early_allocation(size_t bytes, size_t alignment = 16) noexcept {
    void* p = from_pool(bytes, alignment);
    if (!p) p = from_extra_region(bytes, alignment);
    if (!p) errno = ENOMEM;
    return p;
}

size_t early_size(const void* p) noexcept {
    size_t bytes = 0;
    std::memcpy(&bytes, static_cast<const unsigned char*>(p) - 16, sizeof bytes);
    return bytes;
}

template <class F>
F symbol(const char* name) noexcept {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Where the symbol is defined: the object's load address.
const void* defined_in(void* symbol) noexcept {
    Dl_info info{};
    return symbol && dladdr(symbol, &info) ? info.dli_fbase : nullptr;
}

void find_next_allocator() noexcept {
    if (finding) return;  // dlsym allocating: the early pool serves
    finding = true;
    using Aligned = void* (*)(size_t, size_t) noexcept;
    using Sized = void* (*)(size_t) noexcept;
    const auto m = symbol<Sized>("malloc");
    const auto f = symbol<void (*)(void*) noexcept>("free");
    const auto c = symbol<void* (*)(size_t, size_t) noexcept>("calloc");
    const auto r = symbol<void* (*)(void*, size_t) noexcept>("realloc");
    const auto pm = symbol<int (*)(void**, size_t, size_t) noexcept>("posix_memalign");
    if (!m || !f || !c || !r || !pm) say_and_abort("zelkora: no allocator to hand on to\n");
    const void* home = defined_in(reinterpret_cast<void*>(m));
    const auto own = [home](auto fn) { return defined_in(reinterpret_cast<void*>(fn)) == home ? fn : nullptr; };
    next.aligned_alloc.store(own(symbol<Aligned>("aligned_alloc")), std::memory_order_relaxed);
    next.memalign.store(own(symbol<Aligned>("memalign")), std::memory_order_relaxed);
    next.valloc.store(own(symbol<Sized>("valloc")), std::memory_order_relaxed);
    next.pvalloc.store(own(symbol<Sized>("pvalloc")), std::memory_order_relaxed);
    next.usable_size.store(symbol<size_t (*)(void*) noexcept>("malloc_usable_size"), std::memory_order_relaxed);
    next.posix_memalign.store(pm, std::memory_order_relaxed);
    next.free.store(f, std::memory_order_relaxed);
    next.calloc.store(c, std::memory_order_relaxed);
    next.realloc.store(r, std::memory_order_relaxed);
    next.malloc.store(m, std::memory_order_release);
    finding = false;
}

// The next allocator's entry, found first where it is not yet; null only
// while it is being found (the early pool serves then).
template <class F>
inline F next_entry(std::atomic<F>& entry) noexcept {
    F fn = entry.load(std::memory_order_relaxed);
    if (__builtin_expect(fn != nullptr, 1)) return fn;
    if (next.malloc.load(std::memory_order_acquire) == nullptr) find_next_allocator();
    return entry.load(std::memory_order_relaxed);
}

bool found() noexcept { return next_entry(next.malloc) != nullptr; }

// A thread the program did not start (Qt's, a library's): the program's
// own keep the process's name, which Qt and the libraries rename theirs
// from; the first thread is the interface's. Such a thread cannot pass a
// refusal on (Qt ends the program when the start of its thread gets none).
[[gnu::tls_model("initial-exec")]] thread_local int8_t foreign_state = -1;

bool foreign_thread() noexcept {
    if (__builtin_expect(foreign_state >= 0, 1)) return foreign_state != 0;
    char name[17] = {};
    bool foreign = false;
    if (::gettid() != ::getpid() && ::prctl(PR_GET_NAME, name) == 0)
        foreign = std::strncmp(name, program_invocation_short_name, 15) != 0;
    foreign_state = foreign ? 1 : 0;
    return foreign;
}

// What a foreign thread gets where the system and the reserve refused it:
// pages of their own, up to this much in all (never given back, as the
// early pool's).
constexpr size_t most_foreign_bytes = size_t(64) << 20;
std::atomic<size_t> foreign_bytes{0};

void* for_foreign_thread(size_t bytes, size_t alignment) noexcept {
    if (!foreign_thread() || bytes > most_foreign_bytes) return nullptr;
    if (foreign_bytes.fetch_add(bytes) + bytes > most_foreign_bytes) {
        foreign_bytes.fetch_sub(bytes);
        return nullptr;
    }
    return from_extra_region(bytes, alignment);
}

// A refusal is taken as the new handler takes one: the handler's part of the
// reserve given back and the allocation tried again; a foreign thread gets
// pages of its own after that. A request no memory could meet (a size past
// the address space) is refused as the allocator refuses it, and spends
// nothing. `fresh`: a new block is wanted (not a block moved).
template <class Try>
inline void* covered(size_t bytes, Try attempt, bool fresh = true, size_t alignment = 16) noexcept {
    void* p = zk::refused_by_system() ? nullptr : attempt();
    if (__builtin_expect(p == nullptr, 0)) {
        if (bytes <= PTRDIFF_MAX && zk::cover_refusal()) p = attempt();
        if (!p && fresh && bytes <= PTRDIFF_MAX) p = for_foreign_thread(bytes, alignment);
        if (!p) errno = ENOMEM;
    }
    return p;
}

bool power_of_two(size_t n) noexcept { return n != 0 && (n & (n - 1)) == 0; }

size_t page_bytes() noexcept {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

// An aligned block from the next allocator's own entry, or else from its
// posix_memalign (the alignment then a power of two, at least a pointer's).
void* aligned_from_next(void* (*own)(size_t, size_t) noexcept, size_t alignment, size_t bytes) noexcept {
    if (own) return own(alignment, bytes);
    alignment = std::max(alignment, sizeof(void*));
    void* p = nullptr;
    return next_entry(next.posix_memalign)(&p, alignment, bytes) == 0 ? p : nullptr;
}

void* aligned_block(void* (*own)(size_t, size_t) noexcept, size_t alignment, size_t bytes) noexcept {
    if (!found()) return early_allocation(bytes, alignment);
    return covered(bytes, [&] { return aligned_from_next(own, alignment, bytes); }, true, alignment);
}

}  // namespace

extern "C" {

void* malloc(size_t bytes) noexcept {
    const auto next_malloc = next_entry(next.malloc);
    if (!next_malloc) return early_allocation(bytes);
    return covered(bytes, [&] { return next_malloc(bytes); });
}

void free(void* block) noexcept {
    if (from_early_pool(block)) return;
    // Straight on where the next allocator is known: every free passes here.
    if (const auto next_free = next.free.load(std::memory_order_relaxed); __builtin_expect(next_free != nullptr, 1))
        return next_free(block);
    if (const auto next_free = next_entry(next.free)) next_free(block);
}

void* calloc(size_t count, size_t size) noexcept {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    const auto next_calloc = next_entry(next.calloc);
    if (!next_calloc) return early_allocation(bytes);  // the pool is zero and never used twice
    void* p = covered(bytes, [&] { return next_calloc(count, size); });
    if (__builtin_expect(p == nullptr, 0) && registering_thread_exit) p = from_pool(bytes, 16);
    return p;
}

// realloc(p, 0) frees and gives nothing back: no refusal.
void* realloc(void* block, size_t bytes) noexcept {
    if (from_early_pool(block)) {
        void* moved = malloc(bytes);
        if (moved) std::memcpy(moved, block, std::min(bytes, early_size(block)));
        return moved;
    }
    const auto next_realloc = next_entry(next.realloc);
    if (!next_realloc) return early_allocation(bytes);
    if (bytes == 0) return next_realloc(block, 0);
    return covered(bytes, [&] { return next_realloc(block, bytes); }, block == nullptr);
}

void* reallocarray(void* block, size_t count, size_t size) noexcept {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

int posix_memalign(void** out, size_t alignment, size_t bytes) noexcept {
    if (!power_of_two(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    const int saved = errno;
    void* p = aligned_block(nullptr, alignment, bytes);
    if (!p) return ENOMEM;
    errno = saved;
    *out = p;
    return 0;
}

void* aligned_alloc(size_t alignment, size_t bytes) noexcept {
    if (!power_of_two(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return aligned_block(next_entry(next.aligned_alloc), alignment, bytes);
}

// As the C library takes it: an alignment not a power of two is raised to
// the next one.
void* memalign(size_t alignment, size_t bytes) noexcept {
    if (!power_of_two(alignment)) {
        if (alignment > PTRDIFF_MAX / 2 + 1) {
            errno = EINVAL;
            return nullptr;
        }
        alignment = std::bit_ceil(alignment);
    }
    return aligned_block(next_entry(next.memalign), alignment, bytes);
}

void* valloc(size_t bytes) noexcept {
    const auto own = next_entry(next.valloc);
    if (own) return covered(bytes, [&] { return own(bytes); }, true, page_bytes());
    return aligned_block(nullptr, page_bytes(), bytes);
}

// A whole number of pages, at least one.
void* pvalloc(size_t bytes) noexcept {
    const size_t page = page_bytes();
    if (bytes > PTRDIFF_MAX - page) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t whole = std::max(page, (bytes + page - 1) & ~(page - 1));
    const auto own = next_entry(next.pvalloc);
    if (own) return covered(whole, [&] { return own(bytes); }, true, page);
    return aligned_block(nullptr, page, whole);
}

size_t malloc_usable_size(void* block) noexcept {
    if (!block) return 0;
    if (from_early_pool(block)) return early_size(block);
    const auto next_usable = next_entry(next.usable_size);
    return next_usable ? next_usable(block) : 0;
}

// A thread's first use of a thread_local that has a destructor registers the
// destructor with the C library, which takes memory for the entry (calloc)
// and ends the program when none is left. Where the system refuses it even
// after the reserve, the entry comes from the pool above: the thread goes on,
// and the destructor runs when it ends. (Weak: a test program may stand its
// own in front.)
int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso) noexcept;

[[gnu::weak]] int __cxa_thread_atexit(void (*destructor)(void*), void* object, void* dso) noexcept {
    registering_thread_exit = true;
    const int result = __cxa_thread_atexit_impl(destructor, object, dso);
    registering_thread_exit = false;
    return result;
}

// Newer C libraries' sized releases: the size is a hint only.
void free_sized(void* block, size_t) noexcept { free(block); }
void free_aligned_sized(void* block, size_t, size_t) noexcept { free(block); }

}  // extern "C"
#endif

namespace zk {

size_t large_block_bytes() noexcept { return held_bytes.load(std::memory_order_relaxed); }

}  // namespace zk
