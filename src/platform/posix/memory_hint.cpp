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
  const auto top = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  // Nothing more when the heap did not grow: another allocator (a
  // sanitizer's) serves malloc.
  if (before == reinterpret_cast<char*>(-1) || after <= before) return;
  prefer_large_pages(before, static_cast<std::size_t>(after - before));
  // Large pages are only given to 2 MiB pieces not yet touched, and growing
  // the heap wrote the header of its free room just after the probe. So the
  // room up to the first boundary after that header would be had in small
  // pages. A block that is never used fills it, and the blocks of the run
  // start on the boundary: glibc placed the probe at the start of the free
  // room, with 16 bytes of header before it, and gives a request of r bytes
  // a chunk of (r + 8) rounded up to 16.
  constexpr std::uintptr_t kHeader = 16;
  const std::uintptr_t chunk = top - kHeader;
  const std::uintptr_t touched = top + kLargeBlock + kHeader;
  const std::uintptr_t boundary = (touched & ~(kLargePage - 1)) + kLargePage;
  if (boundary < reinterpret_cast<std::uintptr_t>(after)) {
    // Kept for the whole run on purpose: it is never touched.
    [[maybe_unused]] void* volatile room = std::malloc(boundary - chunk - kHeader / 2);
  }
#endif
}

void* allocate_large(std::size_t bytes) {
  if (bytes < kLargeBlock) {
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
  }
  // Room for the block on a large-page boundary with its Mapping before it,
  // and for the rest of its last large page: a block's tail in small pages
  // would cost a fault for every 4 KiB of it.
  const std::size_t whole_pages = (bytes + kLargePage - 1) & ~(kLargePage - 1);
  const std::size_t length = whole_pages + kLargePage + sizeof(Mapping);
  void* start = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto after_header = reinterpret_cast<std::uintptr_t>(start) + sizeof(Mapping);
  auto* block = reinterpret_cast<unsigned char*>((after_header + kLargePage - 1) & ~(kLargePage - 1));
  reinterpret_cast<Mapping*>(block)[-1] = {start, length};
  prefer_large_pages(block, whole_pages);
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
