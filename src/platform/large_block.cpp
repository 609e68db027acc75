#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace zk {

#ifdef ZK_LARGE_BLOCKS_FROM_HEAP
// Sanitizer builds: mapped pages would be invisible to AddressSanitizer.
void* allocate_large_block(size_t bytes) { return ::operator new(bytes); }
void free_large_block(void* block, size_t) noexcept { ::operator delete(block); }
#else
namespace {
constexpr size_t huge_page = size_t(2) << 20;
constexpr size_t large_threshold = size_t(1) << 20;

size_t rounded(size_t bytes) { return (bytes + huge_page - 1) & ~(huge_page - 1); }
}  // namespace

void* allocate_large_block(size_t bytes) {
    if (bytes < large_threshold) return ::operator new(bytes);
    // Map one huge page more than needed and cut the block to a huge-page boundary.
    const size_t size = rounded(bytes);
    void* raw = mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + huge_page - 1) & ~uintptr_t(huge_page - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + size + huge_page;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, size, MADV_HUGEPAGE);
    return p;
}

void free_large_block(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (bytes < large_threshold) {
        ::operator delete(block);
        return;
    }
    munmap(block, rounded(bytes));
}
#endif

}  // namespace zk
