#pragma once
// A hint to the system about a large block of memory about to be filled.
//
// Every first touch of a 4 KiB page is a page fault, and on virtual machines
// a fault costs microseconds: the mesh arrays and the level text of a large
// level took thousands of them. Where the system backs memory with 2 MiB
// pages on request (Linux transparent huge pages in "madvise" mode), the
// whole 2 MiB pieces inside the block are asked for that way. Elsewhere
// (Windows grants large pages only with a privilege) nothing happens.

#include <cstddef>

namespace quarvel {

void prefer_large_pages(const void* data, std::size_t bytes);

}  // namespace quarvel
