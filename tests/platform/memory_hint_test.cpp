#include "platform/memory_hint.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quarvel {
namespace {

// Arrays growing through small and large blocks keep their values; a large
// block starts on a large-page boundary where the memory is the system's own.
TEST(LargePageAllocator, ArraysGrowThroughSmallAndLargeBlocks) {
  std::vector<std::uint64_t, LargePageAllocator<std::uint64_t>> values;
  for (std::uint64_t i = 0; i < 600000; ++i) values.push_back(i * 2654435761u);
  for (std::uint64_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 2654435761u) << i;
  ASSERT_GE(values.capacity() * sizeof(std::uint64_t), kLargeBlock);
#ifndef _WIN32
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t{2} << 20), 0u);
#endif
  values.shrink_to_fit();
  values.resize(3);
  values.shrink_to_fit();
  EXPECT_EQ(values[2], 2 * std::uint64_t{2654435761u});
}

}  // namespace
}  // namespace quarvel
