#pragma once
// The exact bits of a position's three coordinates, for small tables of
// positions met lately: positions are told apart as their texts are (-0.0 is
// not 0.0). A brush's corner is a corner of three faces or more, each with a
// corner record of its own, so such a table finds most positions again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quarvel {

struct PositionBits {
  std::array<std::uint64_t, 3> bits{};

  static PositionBits of(const double* xyz) {
    PositionBits p;
    std::memcpy(p.bits.data(), xyz, sizeof p.bits);
    return p;
  }
  // (Spelled out: the array's comparison calls memcmp for 24 bytes.)
  bool operator==(const PositionBits& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
  // The slot of a table of 2^table_bits entries: the high bits of a mix.
  std::size_t slot(int table_bits) const {
    const std::uint64_t mixed = (bits[0] * 0x9E3779B97F4A7C15ULL) ^
                                (bits[1] * 0xC2B2AE3D27D4EB4FULL) ^
                                (bits[2] * 0x165667B19E3779F9ULL);
    return static_cast<std::size_t>(mixed >> (64 - table_bits));
  }
};

// A table of 2^kBits positions met lately, each with a Value: a position
// takes its slot from whatever held it.
template <class Value, int kBits>
class RecentPositions {
 public:
  // The value kept for the position, or nullptr.
  Value* find(const PositionBits& position) {
    Entry& entry = entries_[position.slot(kBits)];
    return entry.used && entry.position == position ? &entry.value : nullptr;
  }
  // The value of the position, kept in its slot from now on.
  Value& keep(const PositionBits& position) {
    Entry& entry = entries_[position.slot(kBits)];
    entry.position = position;
    entry.used = true;
    return entry.value;
  }

 private:
  struct Entry {
    PositionBits position;
    bool used = false;
    Value value{};
  };
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t{1} << kBits);
};

}  // namespace quarvel
