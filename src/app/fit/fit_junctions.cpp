#include "app/fit/fit_junctions.hpp"

#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "geometry/convex_polygon.hpp"
#include "geometry/t_junctions.hpp"

namespace quarvel {

namespace {

Vector3D vector_of(const std::array<double, 3>& a) { return Vector3D(a[0], a[1], a[2]); }
std::array<double, 3> array_of(const Vector3D& a) { return {a.x(), a.y(), a.z()}; }

struct PositionHash {
  std::size_t operator()(const std::array<double, 3>& p) const noexcept {
    std::size_t h = 0;
    for (const double x : p) h = h * 1000003u ^ std::hash<double>{}(x);
    return h;
  }
};

// Positions of the mesh as it was read.
using Positions = std::unordered_set<std::array<double, 3>, PositionHash>;

// One round; fresh: the triangles to look at (all when empty), then those
// this round made. Cutting again puts no new position in: the index of the
// first round serves them all.

std::size_t mend_once(FitMesh& mesh, const Positions& read, std::vector<char>& fresh,
                      std::unique_ptr<CornerIndex>& index) {
  std::vector<CornerPositions> positions;
  positions.reserve(mesh.triangle_count());
  for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
    const FitCorner* c = mesh.triangle(t);
    positions.push_back({vector_of(c[0].position), vector_of(c[1].position), vector_of(c[2].position)});
  }
  if (!index) {
    // The index holds the corners the cuts made alone, each as a triangle
    // of one point: the edges walked find no other.
    std::vector<CornerPositions> made;
    for (const CornerPositions& triangle : positions)
      for (const Vector3D& p : triangle)
        if (read.count(array_of(p)) == 0) made.push_back({p, p, p});
    index = std::make_unique<CornerIndex>(made);
  }
  const std::vector<EdgeCorner> inserts =
      edge_corners(positions, *index, fresh.empty() ? nullptr : &fresh);
  fresh.clear();
  if (inserts.empty()) return 0;

  const std::size_t before = mesh.triangle_count();
  FitMesh out = mesh.empty_copy();
  out.corners.reserve(mesh.corners.size() + 6 * inserts.size());
  out.texture_of.reserve(before + 2 * inserts.size());
  out.face_of.reserve(before + 2 * inserts.size());
  std::vector<FitCorner> corners;
  Polygon outline;
  std::vector<CornerTriangle> cut;
  std::size_t next = 0;
  for (std::uint32_t t = 0; t < before; ++t) {
    const FitCorner* triangle = mesh.triangle(t);
    const std::uint32_t texture = mesh.texture_of[t], face = mesh.face_of[t];
    const std::size_t first = next;
    while (next < inserts.size() && inserts[next].triangle == t) ++next;
    const auto keep = [&] {
      out.add_triangle(triangle[0], triangle[1], triangle[2], texture, face);
      fresh.push_back(0);
    };
    if (first == next) {
      keep();
      continue;
    }
    corners.clear();
    outline.clear();
    for (const SplitCorner& s :
         split_outline(positions[t], inserts.data() + first, inserts.data() + next)) {
      outline.push_back(s.position);
      const FitCorner& a = triangle[s.edge];
      if (s.along == 0.0) {
        corners.push_back(a);
        continue;
      }
      const FitCorner& b = triangle[(s.edge + 1) % 3];
      FitCorner c;
      c.position = array_of(s.position);
      c.u = a.u + (b.u - a.u) * s.along;
      c.v = a.v + (b.v - a.v) * s.along;
      c.normal = a.normal == b.normal
                     ? a.normal
                     : array_of(normalized(vector_of(a.normal) +
                                           (vector_of(b.normal) - vector_of(a.normal)) * s.along));
      corners.push_back(c);
    }
    drop_repeated_corners(outline, corners);
    const CornerPositions& p = positions[t];
    // Corners put in lie within the reach of the edge, not on it exactly.
    triangulate_convex(outline, cross(p[1] - p[0], p[2] - p[1]), cut, kJunctionReach);
    if (cut.empty()) {
      keep();
      continue;
    }
    for (const CornerTriangle& piece : cut) {
      out.add_triangle(corners[piece.a], corners[piece.b], corners[piece.c], texture, face);
      fresh.push_back(1);
    }
  }
  mesh = std::move(out);
  return mesh.triangle_count() - before;
}

}  // namespace

std::size_t mend_fit_junctions(FitMesh& mesh, const FitMesh& before) {
  Positions read;
  read.reserve(before.corners.size());
  for (const FitCorner& c : before.corners) read.insert(c.position);
  std::unique_ptr<CornerIndex> index;
  return mend_in_rounds(
      [&](std::vector<char>& fresh) { return mend_once(mesh, read, fresh, index); });
}

}  // namespace quarvel
