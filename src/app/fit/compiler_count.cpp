#include "app/fit/compiler_count.hpp"

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace quarvel {

namespace {

// Grid of normal cells: two unit normals 2 degrees apart are less than
// 0.035 apart in each coordinate, under half a cell, so a match lies in the
// normal's cell or in the neighbouring one on the side of the cell's half
// the normal lies in: eight cells to search.
constexpr float kCell = 0.08f;
constexpr int kCellOffset = 64;

struct NearCells {
  std::int64_t own;    // the cell of the coordinate
  std::int64_t other;  // the neighbour on its side
};

NearCells near_cells(float x) {
  const float scaled = x / kCell;
  const float low = std::floor(scaled);
  const std::int64_t own = static_cast<std::int64_t>(low) + kCellOffset;
  return {own, scaled - low < 0.5f ? own - 1 : own + 1};
}

std::uint64_t cell_key(std::int64_t cx, std::int64_t cy, std::int64_t cz, std::uint32_t texture) {
  return (std::uint64_t{texture} << 21) | (static_cast<std::uint64_t>(cx) << 14) |
         (static_cast<std::uint64_t>(cy) << 7) | static_cast<std::uint64_t>(cz);
}

std::int32_t hundredths(float x) {
  const float h = x * 100.0f;
  // The compiler's (int) cast; values past the int range are kept apart.
  if (!(h > -2.0e9f && h < 2.0e9f)) return h > 0 ? 2000000000 : -2000000000;
  return static_cast<std::int32_t>(h);
}

std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

}  // namespace

float as_read(double written) {
  if (std::abs(written) < 1e15) written = std::nearbyint(written * 1e6) / 1e6;
  return static_cast<float>(written);
}

std::size_t CompilerCount::VertexKeyHash::operator()(const VertexKey& k) const noexcept {
  std::size_t h = static_cast<std::uint32_t>(k.x);
  h = mix(h, static_cast<std::uint32_t>(k.y));
  return mix(h, static_cast<std::uint32_t>(k.z));
}

std::size_t CompilerCount::ExactNormalHash::operator()(const ExactNormal& n) const noexcept {
  const auto bits = [](float f) {
    std::uint32_t b = 0;
    static_assert(sizeof b == sizeof f);
    std::memcpy(&b, &f, sizeof b);
    return std::size_t{b};
  };
  return mix(mix(mix(bits(n.x), bits(n.y)), bits(n.z)), n.texture);
}

namespace {
constexpr int kFirstVertexSlotBits = 10;
}  // namespace

CompilerCount::VertexSet::VertexSet()
    : slots_(std::size_t{1} << kFirstVertexSlotBits, kEmpty),
      mask_(slots_.size() - 1),
      shift_(64 - kFirstVertexSlotBits) {}

bool CompilerCount::VertexSet::insert(const VertexKey& key) {
  std::size_t i = home(key);
  while (!(slots_[i] == kEmpty)) {
    if (slots_[i] == key) return false;
    i = (i + 1) & mask_;
  }
  slots_[i] = key;
  // At most half full, so that runs stay short.
  if (++size_ * 2 > slots_.size()) grow();
  return true;
}

void CompilerCount::VertexSet::erase(const VertexKey& key) {
  std::size_t i = home(key);
  while (!(slots_[i] == key)) {
    if (slots_[i] == kEmpty) throw std::logic_error("VertexSet: erasing a key that is not in");
    i = (i + 1) & mask_;
  }
  // Each later key of the run moves into the hole unless its home lies
  // cyclically within (hole, its slot].
  for (std::size_t j = (i + 1) & mask_; !(slots_[j] == kEmpty); j = (j + 1) & mask_) {
    const std::size_t k = home(slots_[j]);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = kEmpty;
  --size_;
}

void CompilerCount::VertexSet::expect(std::size_t count) {
  int bits = 64 - shift_;
  while (count * 2 > (std::size_t{1} << bits)) ++bits;
  if (bits > 64 - shift_) rehash(bits);
}

void CompilerCount::VertexSet::grow() { rehash(64 - shift_ + 1); }

void CompilerCount::VertexSet::rehash(int bits) {
  std::vector<VertexKey> old(std::size_t{1} << bits, kEmpty);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  shift_ = 64 - bits;
  for (const VertexKey& key : old) {
    if (key == kEmpty) continue;
    std::size_t i = home(key);
    while (!(slots_[i] == kEmpty)) i = (i + 1) & mask_;
    slots_[i] = key;
  }
}

CompilerCount::CompilerCount(const FitMesh& mesh, const StudiomdlLimits& limits, double scale)
    : mesh_(mesh),
      scale_(static_cast<float>(scale)),
      merge_dot_(static_cast<float>(std::cos(limits.normal_merge_degrees * std::numbers::pi / 180.0))),
      texture_uses_(mesh.key_count, 0) {}

CompilerCount::VertexKey CompilerCount::vertex_key(const FitCorner& c) const {
  return {hundredths(as_read(c.position[0]) * scale_), hundredths(as_read(c.position[1]) * scale_),
          hundredths(as_read(c.position[2]) * scale_)};
}

CompilerCount::CellLists::CellLists()
    : keys_(std::size_t{1} << 10, kNoKey), list_of_(keys_.size()), shift_(64 - 10) {}

std::size_t CompilerCount::CellLists::slot(std::uint64_t key) const {
  const std::size_t mask = keys_.size() - 1;
  std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> shift_);
  while (keys_[i] != kNoKey && keys_[i] != key) i = (i + 1) & mask;
  return i;
}

const std::vector<std::uint32_t>* CompilerCount::CellLists::find(std::uint64_t key) const {
  const std::size_t i = slot(key);
  return keys_[i] == key ? &lists_[list_of_[i]] : nullptr;
}

std::vector<std::uint32_t>& CompilerCount::CellLists::at(std::uint64_t key) {
  std::size_t i = slot(key);
  if (keys_[i] == key) return lists_[list_of_[i]];
  if ((lists_.size() + 1) * 2 > keys_.size()) {
    // At most half full: the keys move into twice the slots.
    const std::vector<std::uint64_t> old_keys = std::move(keys_);
    const std::vector<std::uint32_t> old_lists = std::move(list_of_);
    keys_.assign(old_keys.size() * 2, kNoKey);
    list_of_.assign(keys_.size(), 0);
    --shift_;
    for (std::size_t k = 0; k < old_keys.size(); ++k) {
      if (old_keys[k] == kNoKey) continue;
      const std::size_t moved = slot(old_keys[k]);
      keys_[moved] = old_keys[k];
      list_of_[moved] = old_lists[k];
    }
    i = slot(key);
  }
  keys_[i] = key;
  list_of_[i] = static_cast<std::uint32_t>(lists_.size());
  return lists_.emplace_back();
}

void CompilerCount::add_normal(const FitCorner& corner, std::uint32_t texture) {
  float x = as_read(corner.normal[0]), y = as_read(corner.normal[1]), z = as_read(corner.normal[2]);
  const ExactNormal exact{x, y, z, texture};
  const auto still_valid = [&](const Remembered& r) {
    return r.index < normals_.size() && normals_[r.index].generation == r.generation;
  };
  Recent& recent = recent_[ExactNormalHash{}(exact) % recent_.size()];
  if (recent.exact == exact && still_valid(recent.remembered)) return;
  const auto known = remembered_.find(exact);
  if (known != remembered_.end() && still_valid(known->second)) {
    recent = {exact, known->second};
    return;
  }

  const float length = std::sqrt(x * x + y * y + z * z);
  if (length > 0.0f) {
    x /= length;
    y /= length;
    z /= length;
  }
  // A normal too long for a float has no direction left; like a zero one,
  // it matches nothing.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) x = y = z = 0.0f;
  const NearCells cx = near_cells(x), cy = near_cells(y), cz = near_cells(z);
  std::uint32_t first = UINT32_MAX;
  for (const std::int64_t ix : {cx.own, cx.other})
    for (const std::int64_t iy : {cy.own, cy.other})
      for (const std::int64_t iz : {cz.own, cz.other}) {
        const std::vector<std::uint32_t>* cell = cells_.find(cell_key(ix, iy, iz, texture));
        if (cell == nullptr) continue;
        for (const std::uint32_t index : *cell) {
          const Normal& n = normals_[index];
          if (index < first && n.x * x + n.y * y + n.z * z > merge_dot_) first = index;
        }
      }
  if (first == UINT32_MAX) {
    first = static_cast<std::uint32_t>(normals_.size());
    const std::uint64_t key = cell_key(cx.own, cy.own, cz.own, texture);
    normals_.push_back({x, y, z, key, next_generation_++});
    cells_.at(key).push_back(first);
  }
  remembered_[exact] = {first, normals_[first].generation};
  recent = {exact, {first, normals_[first].generation}};
}

void CompilerCount::add_triangle(std::size_t triangle) {
  const FitCorner* corners = mesh_.triangle(triangle);
  const std::uint32_t texture = mesh_.texture_key[mesh_.texture_of[triangle]];
  for (int i = 0; i < 3; ++i) {
    add_vertex(corners[i]);
    add_normal(corners[i], texture);
  }
  add_triangle_of(texture);
}

void CompilerCount::add_vertex(const FitCorner& corner) {
  const VertexKey key = vertex_key(corner);
  if (vertices_.insert(key)) vertex_log_.push_back(key);
}

void CompilerCount::add_triangle_of(std::uint32_t texture) {
  if (texture_uses_[texture]++ == 0) ++textures_;
  texture_log_.push_back(texture);
}

void CompilerCount::rollback(const Mark& mark) {
  while (vertex_log_.size() > mark.vertices) {
    vertices_.erase(vertex_log_.back());
    vertex_log_.pop_back();
  }
  while (normals_.size() > mark.normals) {
    // The last normal is the last entry of its cell.
    cells_.at(normals_.back().cell).pop_back();
    normals_.pop_back();
  }
  while (texture_log_.size() > mark.triangles) {
    if (--texture_uses_[texture_log_.back()] == 0) --textures_;
    texture_log_.pop_back();
  }
}

ModelCounts CompilerCount::counts() const {
  return {vertices_.size(), normals_.size(), texture_log_.size(), textures_};
}

bool CompilerCount::within(const StudiomdlLimits& limits) const {
  return vertices_.size() <= limits.vertices_per_model &&
         normals_.size() <= limits.normals_per_model &&
         texture_log_.size() <= limits.triangles_per_model &&
         textures_ <= limits.textures_per_model;
}

ModelCounts count_model(const FitMesh& mesh, const std::vector<std::uint32_t>& triangles,
                        const StudiomdlLimits& limits, double scale) {
  CompilerCount count(mesh, limits, scale);
  for (const std::uint32_t t : triangles) count.add_triangle(t);
  return count.counts();
}

}  // namespace quarvel
