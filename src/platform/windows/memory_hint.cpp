/*
 * Serves large blocks from malloc and free; both page preferences do nothing here.
 */
#include "platform/memory_hint.hpp"

#include <cstdlib>

namespace quarvel {

void prefer_large_pages(const void*, std::size_t) {}

void prefer_large_heap_pages() {}

void* allocate_large(std::size_t bytes) {
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
  throw std::bad_alloc();
}

void free_large(void* data, std::size_t) noexcept { std::free(data); }

}  // namespace quarvel
