#include "platform/memory_hint.hpp"

#include <sys/mman.h>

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
