/*
 * Turns corners into integer vertex keys and per-texture normals and keeps running totals that can
 * be undone. Raw corners enter through add_triangle or its separate steps, corners converted
 * earlier by read_corner through add_read_triangle; both routes end in add_vertex_keys,
 * add_read_normal and add_triangle_of. These append to logs and lists that rollback shortens to
 * the sizes in a mark, so a mark is void once the counter has been rolled back past it. Remembered
 * normal look-ups survive a rollback and are checked before use.
 */
#include "app/fit/compiler_count.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace quarvel {

namespace {

// Grid of normal cells: two unit normals 2 degrees apart are less than
// 0.035 apart in each coordinate, under half a cell, so a match lies in the
// normal's cell or in the neighbouring one on the side of the cell's half
// the normal lies in: eight cells to search.
constexpr float kCell = 0.08f;
// Keeps cell numbers positive and within seven bits: a unit coordinate spans cells -13 to 12,
// neighbours reach -14 to 13, and the offset makes that 50 to 77.
constexpr int kCellOffset = 64;

struct NearCells {
  std::int64_t own;    // the cell of the coordinate
  std::int64_t other;  // the neighbour on its side
};

NearCells near_cells(float x) {
  const float scaled = x / kCell;
  // For x = 0.1 the scaled value is 1.25, so own is 65 and, 0.25 being in the lower half, other is
  // 64; x = 0.14 gives 1.75 and the pair 65 and 66.
  const float low = std::floor(scaled);
  const std::int64_t own = static_cast<std::int64_t>(low) + kCellOffset;
  return {own, scaled - low < 0.5f ? own - 1 : own + 1};
}

// Packs three seven-bit cell numbers below the texture, which starts at bit 21; a cell number of
// 128 or more would spill into the field above it.
std::uint64_t cell_key(std::int64_t cx, std::int64_t cy, std::int64_t cz, std::uint32_t texture) {
  return (std::uint64_t{texture} << 21) | (static_cast<std::uint64_t>(cx) << 14) |
         (static_cast<std::uint64_t>(cy) << 7) | static_cast<std::uint64_t>(cz);
}

// The compiler's (int) cast; values past the int range are kept apart.
std::int32_t truncated(double h) {
  // A negated range, so that NaN fails it too and becomes -2000000000; casting a value outside the
  // int range would be undefined.
  if (!(h > -2.0e9 && h < 2.0e9)) return h > 0 ? 2000000000 : -2000000000;
  return static_cast<std::int32_t>(h);
}

std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

}  // namespace

std::int32_t hundredths_of_float_product(float x) {
  // Rounding the product to a float can lift it to a whole number: 0.29f times 100 becomes 29
  // here, while the exact product, 28.9999992, truncates to 28.
  const float h = x * 100.0f;
  return truncated(h);
}

std::int32_t hundredths_of_exact_product(float x) {
  // A float's 24 bits times 100's 7 fit a double exactly.
  return truncated(static_cast<double>(x) * 100.0);
}

float as_read(double written) {
  // Six decimals are kept, so 0.1234567 becomes 0.123457; from 1e15 up, doubles lie at least 0.125
  // apart and have no such digits to round.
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

CompilerCount::CompilerCount(const FitMesh& mesh, const StudiomdlLimits& limits, double scale,
                             const OriginShift& origin, VertexRules rules)
    : mesh_(mesh),
      scale_(static_cast<float>(scale)),
      origin_{static_cast<float>(origin[0]), static_cast<float>(origin[1]),
              static_cast<float>(origin[2])},
      exact_too_(rules == VertexRules::BothProducts),
      merge_dot_(static_cast<float>(std::cos(limits.normal_merge_degrees * std::numbers::pi / 180.0))),
      texture_uses_(mesh.key_count, 0) {}

CompilerCount::VertexKey CompilerCount::vertex_key(const FitCorner& c) const {
  // The compiler keeps the position less $origin as a float, then scales it.
  const auto placed = [&](int axis) {
    const float shifted = as_read(c.position[axis]) - origin_[axis];
    return hundredths_of_float_product(shifted * scale_);
  };
  return {placed(0), placed(1), placed(2)};
}

CompilerCount::VertexKey CompilerCount::exact_vertex_key(const FitCorner& c) const {
  const auto placed = [&](int axis) {
    const float shifted = as_read(c.position[axis]) - origin_[axis];
    return hundredths_of_exact_product(shifted * scale_);
  };
  return {placed(0), placed(1), placed(2)};
}

void CompilerCount::add_normal(const FitCorner& corner, std::uint32_t texture) {
  add_read_normal(as_read(corner.normal[0]), as_read(corner.normal[1]), as_read(corner.normal[2]),
                  texture);
}

void CompilerCount::add_read_normal(float x, float y, float z, std::uint32_t texture) {
  const ExactNormal exact{x, y, z, texture};
  const Remembered* known = remembered_.find(exact);
  // The entry may point at a normal since taken back, or at an index reused by another, which the
  // generation reveals. If the normal is still there, so are those before it: it is still the
  // first match and the search can be skipped.
  if (known != nullptr && known->index < normals_.size() &&
      normals_[known->index].generation == known->generation)
    return;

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
  // Cells are visited in grid order, so the lowest index is picked to get the earliest match. Only
  // stored normals are compared: with a 2 degree limit, normals at 0, 1.5 and 3 degrees added in
  // that order leave two entries, but adding the middle one first leaves one.
  for (const std::int64_t ix : {cx.own, cx.other})
    for (const std::int64_t iy : {cy.own, cy.other})
      for (const std::int64_t iz : {cz.own, cz.other}) {
        const std::uint32_t* cell = cells_.find(cell_key(ix, iy, iz, texture));
        if (cell == nullptr) continue;
        for (const std::uint32_t index : cell_lists_[*cell]) {
          const Normal& n = normals_[index];
          if (index < first && n.x * x + n.y * y + n.z * z > merge_dot_) first = index;
        }
      }
  if (first == UINT32_MAX) {
    first = static_cast<std::uint32_t>(normals_.size());
    const std::uint64_t key = cell_key(cx.own, cy.own, cz.own, texture);
    normals_.push_back({x, y, z, key, next_generation_++});
    const auto [cell, made] = cells_.insert(key);
    if (made) {
      *cell = static_cast<std::uint32_t>(cell_lists_.size());
      cell_lists_.emplace_back();
    }
    // The normal is listed in its own cell alone, as the search covers the neighbours. Indices are
    // appended in rising order, which rollback relies on.
    cell_lists_[*cell].push_back(first);
  }
  *remembered_.insert(exact).first = {first, normals_[first].generation};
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
  add_vertex_keys(vertex_key(corner), exact_too_ ? exact_vertex_key(corner) : VertexKey{});
}

void CompilerCount::add_vertex_keys(const VertexKey& key, const VertexKey& exact) {
  // A key is logged just when it was new; logging a repeat would make rollback erase a vertex
  // counted before the mark.
  if (vertices_.insert(key).second) vertex_log_.push_back(key);
  if (exact_too_ && exact_vertices_.insert(exact).second) exact_log_.push_back(exact);
}

// Changes no state, so the result can be kept and added again after a rollback, but only to a
// counter with the same scale, origin and vertex rules.
CompilerCount::ReadCorner CompilerCount::read_corner(const FitCorner& corner) const {
  return {vertex_key(corner), exact_too_ ? exact_vertex_key(corner) : VertexKey{},
          {as_read(corner.normal[0]), as_read(corner.normal[1]), as_read(corner.normal[2])}};
}

void CompilerCount::add_read_triangle(std::size_t triangle, const ReadCorner* corners) {
  const std::uint32_t texture = mesh_.texture_key[mesh_.texture_of[triangle]];
  for (int i = 0; i < 3; ++i) {
    add_vertex_keys(corners[i].vertex, corners[i].exact);
    // The corners of a flat face share their normal: added again (the same
    // bits, as the look-up compares them), it would change nothing.
    const float* n = corners[i].normal;
    if (i > 0 && std::memcmp(n, corners[i - 1].normal, sizeof corners[i].normal) == 0) continue;
    add_read_normal(n[0], n[1], n[2], texture);
  }
  add_triangle_of(texture);
}

void CompilerCount::add_triangle_of(std::uint32_t texture) {
  // Uses are counted, not flagged, so rollback can tell when a texture's last triangle goes. The
  // key must be below the mesh's key_count.
  if (texture_uses_[texture]++ == 0) ++textures_;
  texture_log_.push_back(texture);
}

void CompilerCount::rollback(const Mark& mark) {
  while (vertex_log_.size() > mark.vertices) {
    vertices_.erase(vertex_log_.back());
    vertex_log_.pop_back();
  }
  while (exact_log_.size() > mark.exact_vertices) {
    exact_vertices_.erase(exact_log_.back());
    exact_log_.pop_back();
  }
  while (normals_.size() > mark.normals) {
    // The last normal is the last entry of its cell.
    cell_lists_[*cells_.find(normals_.back().cell)].pop_back();
    normals_.pop_back();
  }
  while (texture_log_.size() > mark.triangles) {
    if (--texture_uses_[texture_log_.back()] == 0) --textures_;
    texture_log_.pop_back();
  }
}

ModelCounts CompilerCount::counts() const {
  // Without the exact rule exact_vertices_ stays empty, and the maximum is the size of vertices_.
  return {std::max(vertices_.size(), exact_vertices_.size()), normals_.size(), texture_log_.size(),
          textures_};
}

bool CompilerCount::within(const StudiomdlLimits& limits) const {
  return vertices_.size() <= limits.vertices_per_model &&
         exact_vertices_.size() <= limits.vertices_per_model &&
         normals_.size() <= limits.normals_per_model &&
         texture_log_.size() <= limits.triangles_per_model &&
         textures_ <= limits.textures_per_model;
}

ModelCounts count_model(const FitMesh& mesh, const std::vector<std::uint32_t>& triangles,
                        const StudiomdlLimits& limits, double scale, const OriginShift& origin,
                        VertexRules rules) {
  CompilerCount count(mesh, limits, scale, origin, rules);
  for (const std::uint32_t t : triangles) count.add_triangle(t);
  return count.counts();
}

}  // namespace quarvel
