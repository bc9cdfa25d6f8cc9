#include "platform/memory_hint.hpp"

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>

namespace quarvel {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

// Where a large block's mapping starts and how long it is, kept just before
// the block.
struct Mapping {
  void* start;
  std::size_t length;
};

}  // namespace

void prefer_large_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
  // Only a hint: a system without huge pages refuses it, and that is fine.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void prefer_large_heap_pages() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  // The heap of a large level's run holds some MiB of brush records, most
  // of them made by the planning thread. In 4 KiB pages every first touch
  // is a fault, and on virtual machines a fault costs microseconds: about a
  // thousand of them on a level of 4,000 brushes.
  constexpr std::size_t kHeapStep = std::size_t{64} << 20;
  // Threads share the main heap, which grows by moving the program break:
  // a second arena would be memory of its own in small pages.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHeapStep));
  // Blocks below half a step come from the heap too (by default those of
  // 128 KiB and more are mapped one by one, in small pages).
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapStep / 2));
  // A block the heap's free room cannot hold grows it now by a whole step;
  // the step is then marked for large pages. Pages are only memory once
  // touched, so the room left unused costs address space alone.
  auto* const before = static_cast<char*>(::sbrk(0));
  // (volatile: a block allocated and freed unused may be left out.)
  void* volatile probe = std::malloc(kLargeBlock);
  auto* const after = static_cast<char*>(::sbrk(0));
  std::free(probe);
  if (before != reinterpret_cast<char*>(-1) && after > before)
    prefer_large_pages(before, static_cast<std::size_t>(after - before));
#endif
}

void* allocate_large(std::size_t bytes) {
  if (bytes < kLargeBlock) {
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
  }
  // Room for the block on a large-page boundary with its Mapping before it.
  const std::size_t length = bytes + kLargePage + sizeof(Mapping);
  void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto after_header = reinterpret_cast<std::uintptr_t>(start) + sizeof(Mapping);
  auto* block = reinterpret_cast<unsigned char*>((after_header + kLargePage - 1) & ~(kLargePage - 1));
  reinterpret_cast<Mapping*>(block)[-1] = {start, length};
  prefer_large_pages(block, bytes);
  return block;
}

void free_large(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) return;
  if (bytes < kLargeBlock) {
    std::free(data);
    return;
  }
  const Mapping mapping = static_cast<Mapping*>(data)[-1];
  ::munmap(mapping.start, mapping.length);
}

}  // namespace quarvel
