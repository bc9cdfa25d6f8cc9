#pragma once
// Counting a model's vertices, normals, triangles and textures the way the
// model compiler counts them while it reads a mesh:
// - a vertex is a position read as 32-bit floats, scaled by $scale and
//   truncated to hundredths, (int)(x * 100); texture coordinates and normals
//   play no part;
// - a normal, normalised in single precision, is merged into the first
//   earlier normal of the same texture whose dot product with it passes
//   cos 2 degrees, so the count depends on the order of the triangles;
// - textures are compared without regard to letter case.
// Triangles are added one at a time in the order they will be written; a
// mark taken earlier lets the splitter take back what it added since.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/studiomdl_limits.hpp"

namespace quarvel {

struct ModelCounts {
  std::size_t vertices = 0;
  std::size_t normals = 0;
  std::size_t triangles = 0;
  std::size_t textures = 0;
};

class CompilerCount {
 public:
  CompilerCount(const FitMesh& mesh, const StudiomdlLimits& limits, double scale);

  // Room for about this many distinct vertices, made at once.
  void expect_vertices(std::size_t count) { vertices_.expect(count); }

  void add_triangle(std::size_t triangle);
  // A triangle of another mesh with the same texture table, in steps: the
  // position and the normal of each of its corners (with its texture's
  // case-insensitive key), then the triangle itself. A position, or a normal
  // with the same key, added again with nothing taken back since changes no
  // count, so a caller that knows one repeats may leave it out.
  void add_vertex(const FitCorner& corner);
  void add_normal(const FitCorner& corner, std::uint32_t texture_key);
  void add_triangle_of(std::uint32_t texture_key);
  ModelCounts counts() const;
  // Every count within the limits of one model.
  bool within(const StudiomdlLimits& limits) const;

  struct Mark {
    std::size_t vertices = 0;
    std::size_t normals = 0;
    std::size_t triangles = 0;
  };
  Mark mark() const { return {vertex_log_.size(), normals_.size(), texture_log_.size()}; }
  // Takes back every triangle added since the mark.
  void rollback(const Mark& mark);
  void clear() { rollback({}); }

 private:
  struct VertexKey {
    std::int32_t x, y, z;
    bool operator==(const VertexKey&) const = default;
  };
  struct VertexKeyHash {
    std::size_t operator()(const VertexKey& k) const noexcept;
  };
  // The distinct vertex keys: open addressing with linear probing in one
  // array, so that a vertex counted costs no allocation. Keys taken back
  // are removed by moving later keys of their run back (no tombstones).
  class VertexSet {
   public:
    VertexSet();
    bool insert(const VertexKey& key);  // false when already in
    void erase(const VertexKey& key);   // a key that is in
    void expect(std::size_t count);     // room for count keys at once
    std::size_t size() const { return size_; }

   private:
    // The high bits of the hash times the golden ratio: coordinates in
    // hundredths share their low bits.
    std::size_t home(const VertexKey& key) const {
      return static_cast<std::size_t>((VertexKeyHash{}(key) * 0x9E3779B97F4A7C15ULL) >> shift_);
    }
    void grow();
    void rehash(int bits);  // into 2^bits slots
    // Empty slots hold kEmpty, a key no coordinate makes (hundredths stop
    // at two billion either way).
    static constexpr VertexKey kEmpty{INT32_MIN, INT32_MIN, INT32_MIN};
    std::vector<VertexKey> slots_;
    std::size_t mask_;
    int shift_;  // 64 - log2 of the slot count
    std::size_t size_ = 0;
  };
  struct Normal {
    float x, y, z;
    std::uint64_t cell;
    std::uint64_t generation;  // tells a taken-back normal from its successor
  };
  struct Remembered {
    std::uint32_t index;
    std::uint64_t generation;
  };
  struct ExactNormal {
    float x, y, z;
    std::uint32_t texture;
    bool operator==(const ExactNormal&) const = default;
  };
  struct ExactNormalHash {
    std::size_t operator()(const ExactNormal& n) const noexcept;
  };
  // Grid cell key -> the normals in the cell, in file order: the keys in one
  // open-addressing array (no division to find a slot), a list per key.
  // A list made stays, emptied or not.
  class CellLists {
   public:
    CellLists();
    const std::vector<std::uint32_t>* find(std::uint64_t key) const;
    std::vector<std::uint32_t>& at(std::uint64_t key);  // made when new

   private:
    // The key's slot, or the empty one it would take.
    std::size_t slot(std::uint64_t key) const;
    static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};  // no cell key is that large
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> list_of_;  // per slot: its list in lists_
    std::vector<std::vector<std::uint32_t>> lists_;
    int shift_;  // 64 - log2 of the slot count
  };

  VertexKey vertex_key(const FitCorner& corner) const;

  const FitMesh& mesh_;
  float scale_;
  float merge_dot_;
  VertexSet vertices_;
  std::vector<VertexKey> vertex_log_;
  std::vector<Normal> normals_;
  CellLists cells_;
  // Exact normal values already looked up: most corners repeat one. The last
  // few are kept in front, found without the map's division.
  std::unordered_map<ExactNormal, Remembered, ExactNormalHash> remembered_;
  struct Recent {
    ExactNormal exact{};
    Remembered remembered{UINT32_MAX, 0};
  };
  std::array<Recent, 64> recent_{};
  std::uint64_t next_generation_ = 0;
  std::vector<std::uint32_t> texture_uses_;  // per case-insensitive texture
  std::size_t textures_ = 0;
  std::vector<std::uint32_t> texture_log_;  // per triangle added
};

// The counts of the given triangles written in that order.
ModelCounts count_model(const FitMesh& mesh, const std::vector<std::uint32_t>& triangles,
                        const StudiomdlLimits& limits, double scale);

// A coordinate as the compiler gets it: the six-digit text read as a float.
float as_read(double written);

}  // namespace quarvel
