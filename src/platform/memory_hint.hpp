#pragma once
// Memory for large blocks about to be filled, in large pages where the
// system has them.
//
// Every first touch of a 4 KiB page is a page fault, and on virtual machines
// a fault costs microseconds: the mesh arrays and the level text of a large
// level took thousands of them. Where the system backs memory with 2 MiB
// pages on request (Linux transparent huge pages in "madvise" mode), such
// blocks are asked for that way. Elsewhere (Windows grants large pages only
// with a privilege) the hint does nothing and the memory is the heap's.

#include <cstddef>
#include <new>

namespace quarvel {

// Asks for large pages for the whole 2 MiB pieces inside the block.
void prefer_large_pages(const void* data, std::size_t bytes);

// Sets the C heap up for a run that reads large levels: one heap for every
// thread, grown in steps of tens of MiB held in large pages, and kept when
// freed rather than given back and faulted in again. Called once at the
// start, before any second thread. Where the C library offers no such
// control (or a sanitizer replaces the heap) nothing changes.
void prefer_large_heap_pages();

// Memory aligned to a large page for blocks of kLargeBlock bytes and more
// (smaller ones come from the heap); freed with the same size.
inline constexpr std::size_t kLargeBlock = std::size_t{1} << 20;
void* allocate_large(std::size_t bytes);
void free_large(void* data, std::size_t bytes) noexcept;

// An allocator giving the arrays of large containers large-page memory.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_large(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace quarvel
