#pragma once
// Counting a model's vertices, normals, triangles and textures the way the
// model compiler counts them while it reads a mesh:
// - a vertex is a position read as 32-bit floats, less $origin's x y z,
//   scaled by $scale and truncated to hundredths, (int)(x * 100); texture
//   coordinates and normals play no part. The original compiler is a 32-bit
//   x87 program, which truncates the exact product held in the FPU, where a
//   build with 32-bit float arithmetic truncates the product rounded to a
//   float (12.2899999 gives 12.28 by the first rule, 12.29 by the second);
//   both are counted, and a model's vertices are the larger of the two
//   counts;
// - a normal, normalised in single precision, is merged into the first
//   earlier normal of the same texture whose dot product with it passes
//   cos 2 degrees, so the count depends on the order of the triangles;
// - textures are compared without regard to letter case.
// Triangles are added one at a time in the order they will be written; a
// mark taken earlier lets the splitter take back what it added since.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/flat_map.hpp"
#include "app/fit/studiomdl_limits.hpp"

namespace quarvel {

// $origin's x y z, which the compiler subtracts from every position (each a
// 32-bit float) before it applies $scale.
using OriginShift = std::array<double, 3>;

struct ModelCounts {
  std::size_t vertices = 0;  // the larger of the two rules' counts
  std::size_t normals = 0;
  std::size_t triangles = 0;
  std::size_t textures = 0;
};

// Which truncations of (int)(x * 100) count vertices: the product rounded
// to a float alone (the report of an unfitted mesh, as it always counted), or
// that and the exact product, the larger count deciding (fitted pieces,
// which must compile under either).
enum class VertexRules { FloatProduct, BothProducts };

class CompilerCount {
 public:
  struct VertexKey {
    std::int32_t x, y, z;
    bool operator==(const VertexKey&) const = default;
  };
  // A corner as the compiler reads it: its vertex by each rule (the exact
  // product's only under BothProducts) and its normal as read floats. Worked
  // out once per corner (read_corner, on any thread), it is added again and
  // again at the cost of the look-ups alone.
  struct ReadCorner {
    VertexKey vertex, exact;
    float normal[3];
  };

  CompilerCount(const FitMesh& mesh, const StudiomdlLimits& limits, double scale,
                const OriginShift& origin = {},
                VertexRules rules = VertexRules::FloatProduct);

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
  ReadCorner read_corner(const FitCorner& corner) const;
  // Triangle t of the mesh, its three corners as read_corner read them.
  void add_read_triangle(std::size_t triangle, const ReadCorner* corners);
  ModelCounts counts() const;
  // Every count within the limits of one model.
  bool within(const StudiomdlLimits& limits) const;

  struct Mark {
    std::size_t vertices = 0;
    std::size_t exact_vertices = 0;
    std::size_t normals = 0;
    std::size_t triangles = 0;
  };
  Mark mark() const {
    return {vertex_log_.size(), exact_log_.size(), normals_.size(), texture_log_.size()};
  }
  // Takes back every triangle added since the mark.
  void rollback(const Mark& mark);
  void clear() { rollback({}); }

 private:
  struct VertexKeyHash {
    std::size_t operator()(const VertexKey& k) const noexcept;
  };
  struct Normal {
    float x, y, z;
    std::uint64_t cell;
    std::uint64_t generation;  // tells a taken-back normal from its successor
  };
  struct Remembered {
    std::uint32_t index = 0;
    std::uint64_t generation = 0;
  };
  struct ExactNormal {
    float x, y, z;
    std::uint32_t texture;
    bool operator==(const ExactNormal&) const = default;
  };
  struct ExactNormalHash {
    std::size_t operator()(const ExactNormal& n) const noexcept;
  };
  struct CellKeyHash {
    std::size_t operator()(std::uint64_t key) const noexcept { return key; }
  };

  // The position's hundredths by the product rounded to a float, and by
  // the exact product.
  VertexKey vertex_key(const FitCorner& corner) const;
  VertexKey exact_vertex_key(const FitCorner& corner) const;
  void add_vertex_keys(const VertexKey& key, const VertexKey& exact);
  // A normal read as floats, normalised here.
  void add_read_normal(float x, float y, float z, std::uint32_t texture_key);

  const FitMesh& mesh_;
  float scale_;
  std::array<float, 3> origin_;
  bool exact_too_;
  float merge_dot_;
  // The distinct vertex keys.
  struct Nothing {};
  FlatMap<VertexKey, Nothing, VertexKeyHash> vertices_, exact_vertices_;
  std::vector<VertexKey> vertex_log_, exact_log_;
  std::vector<Normal> normals_;
  // Grid cell key -> its list in cell_lists_: the normals in the cell, in
  // file order. A list made stays, emptied or not.
  FlatMap<std::uint64_t, std::uint32_t, CellKeyHash> cells_;
  std::vector<std::vector<std::uint32_t>> cell_lists_;
  // Exact normal values already looked up: most corners repeat one.
  FlatMap<ExactNormal, Remembered, ExactNormalHash> remembered_;
  std::uint64_t next_generation_ = 0;
  std::vector<std::uint32_t> texture_uses_;  // per case-insensitive texture
  std::size_t textures_ = 0;
  std::vector<std::uint32_t> texture_log_;  // per triangle added
};

// The counts of the given triangles written in that order.
ModelCounts count_model(const FitMesh& mesh, const std::vector<std::uint32_t>& triangles,
                        const StudiomdlLimits& limits, double scale,
                        const OriginShift& origin = {},
                        VertexRules rules = VertexRules::FloatProduct);

// A coordinate as the compiler gets it: the six-digit text read as a float.
float as_read(double written);

// (int)(x * 100) of a float by the two rules: the product rounded to a
// float, and the exact product (as the x87 compiler computes it).
std::int32_t hundredths_of_float_product(float x);
std::int32_t hundredths_of_exact_product(float x);

}  // namespace quarvel
