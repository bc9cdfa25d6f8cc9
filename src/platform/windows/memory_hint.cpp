#include "platform/memory_hint.hpp"

namespace quarvel {

void prefer_large_pages(const void*, std::size_t) {}

}  // namespace quarvel
