#include "platform/large_block.h"

#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
// The program's malloc, calloc and realloc stand in front of the C
// library's: every library of the process (Qt's among them) takes its
// memory through them. A sanitizer build keeps the sanitizer's own.

namespace {

std::atomic<long> system_countdown{-1};
std::atomic<bool> system_refused{false};

// The seam: true for exactly the allocation armed to fail.
bool refused_by_system() noexcept {
    long left = system_countdown.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (system_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left != 0) return false;
            system_refused = true;
            return true;
        }
    }
    return false;
}

}  // namespace

void refuse_system_allocation_after(long n) noexcept {
    if (n >= 0) system_refused = false;  // disarmed, it still says whether the armed one was refused
    system_countdown = n;
}

long system_allocations_left() noexcept { return system_countdown.load(); }

bool system_allocation_refused() noexcept { return system_refused.load(); }

#ifdef ZK_LARGE_BLOCKS_FROM_HEAP
bool system_allocations_watched() noexcept { return false; }
#else
bool system_allocations_watched() noexcept { return true; }
#endif

}  // namespace zk

#ifndef ZK_LARGE_BLOCKS_FROM_HEAP
extern "C" {

void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t bytes);

// A refusal is taken as the new handler takes one; a request no memory could
// meet (a size past the address space) is refused as the C library refuses
// it, and spends nothing.
void* malloc(size_t bytes) noexcept {
    void* p = zk::refused_by_system() ? nullptr : __libc_malloc(bytes);
    if (!p && bytes <= PTRDIFF_MAX && zk::cover_refusal()) p = __libc_malloc(bytes);
    return p;
}

void* calloc(size_t count, size_t size) noexcept {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) return __libc_calloc(count, size);
    void* p = zk::refused_by_system() ? nullptr : __libc_calloc(count, size);
    if (!p && bytes <= PTRDIFF_MAX && zk::cover_refusal()) p = __libc_calloc(count, size);
    return p;
}

// realloc(p, 0) frees and gives nothing back: no refusal.
void* realloc(void* block, size_t bytes) noexcept {
    void* p = zk::refused_by_system() ? nullptr : __libc_realloc(block, bytes);
    if (!p && bytes != 0 && bytes <= PTRDIFF_MAX && zk::cover_refusal()) p = __libc_realloc(block, bytes);
    return p;
}

}  // extern "C"
#endif

namespace zk {

size_t large_block_bytes() noexcept { return held_bytes.load(std::memory_order_relaxed); }

}  // namespace zk
