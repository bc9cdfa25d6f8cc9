#pragma once
// The key of a cell of a grid over space, for hash tables of cells: 21 bits
// of each of the cell's three numbers (a grid's cells are clamped to that
// range by the grid that numbers them).

#include <cstdint>

namespace quarvel {

inline std::uint64_t grid_cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
  const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0x1fffff; };
  return part(x) << 42 | part(y) << 21 | part(z);
}

}  // namespace quarvel
