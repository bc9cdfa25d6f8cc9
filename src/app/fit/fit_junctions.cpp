#include "app/fit/fit_junctions.hpp"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "geometry/convex_polygon.hpp"
#include "geometry/t_junctions.hpp"

namespace quarvel {

namespace {

using Position = std::array<double, 3>;

Vector3D vector_of(const Position& a) { return Vector3D(a[0], a[1], a[2]); }
Position array_of(const Vector3D& a) { return {a.x(), a.y(), a.z()}; }

// An outline edge of one compiler mesh, its ends in a fixed order, so that
// both faces sharing it find the same key.
struct EdgeKey {
  std::uint32_t group = 0;
  Position low, high;
  bool operator==(const EdgeKey& other) const = default;
};

EdgeKey edge_key(std::uint32_t group, const Position& a, const Position& b) {
  return b < a ? EdgeKey{group, b, a} : EdgeKey{group, a, b};
}

// The bits of the coordinates mixed (0 and -0 alike, as == holds them).
struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& key) const noexcept {
    std::uint64_t h = key.group;
    for (const Position* p : {&key.low, &key.high})
      for (const double x : *p) {
        const std::uint64_t bits = x == 0.0 ? 0 : std::bit_cast<std::uint64_t>(x);
        h = (h ^ bits) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
      }
    return static_cast<std::size_t>(h);
  }
};

// Per outline edge: the corners cuts made on its inside, each position once.
using EdgeCorners = std::unordered_map<EdgeKey, std::vector<Vector3D>, EdgeKeyHash>;

// A corner to put into edge k of piece (from its corner k to k + 1).
struct PieceInsert {
  std::size_t piece = 0;
  std::size_t edge = 0;
  double along = 0.0;
  Vector3D position;
  bool operator<(const PieceInsert& other) const {
    if (piece != other.piece) return piece < other.piece;
    if (edge != other.edge) return edge < other.edge;
    return along < other.along;
  }
};

std::uint32_t group_of(const FitMesh& mesh, const FitFace& face) {
  return mesh.texture_key[face.texture];
}

// The corners of the cut faces' pieces that lie on the inside of an edge of
// their face's outline, by that edge.
EdgeCorners cut_corners(const std::vector<FitFace>& faces, const std::vector<Position>& outlines,
                        const FitPieces& pieces, const FitMesh& mesh) {
  EdgeCorners made;
  for (const FitFace& face : faces) {
    if (!face.cut) continue;
    const std::size_t n = face.outline_end - face.outline_begin;
    const Position* outline = outlines.data() + face.outline_begin;
    for (std::size_t p = face.piece_begin; p < face.piece_end; ++p) {
      const FitCorner* corner = pieces.piece(p);
      for (std::size_t i = 0; i < pieces.corners_of(p); ++i) {
        const Position& at = corner[i].position;
        if (std::find(outline, outline + n, at) != outline + n) continue;
        const Vector3D point = vector_of(at);
        for (std::size_t k = 0; k < n; ++k) {
          double along = 0.0;
          const Position& a = outline[k];
          const Position& b = outline[(k + 1) % n];
          if (!on_edge_inside(point, vector_of(a), vector_of(b), along)) continue;
          std::vector<Vector3D>& on = made[edge_key(group_of(mesh, face), a, b)];
          if (std::find(on.begin(), on.end(), point) == on.end()) on.push_back(point);
          break;
        }
      }
    }
  }
  return made;
}

// The corners of made on the face's outline edges, each put into the edge
// of the face's piece it lies on the inside of.
void inserts_of(const FitFace& face, const std::vector<Position>& outlines,
                const FitPieces& pieces, const EdgeCorners& made, std::uint32_t group,
                std::vector<PieceInsert>& inserts) {
  const std::size_t n = face.outline_end - face.outline_begin;
  const Position* outline = outlines.data() + face.outline_begin;
  for (std::size_t k = 0; k < n; ++k) {
    const auto found = made.find(edge_key(group, outline[k], outline[(k + 1) % n]));
    if (found == made.end()) continue;
    for (const Vector3D& point : found->second) {
      bool placed = false;
      for (std::size_t p = face.piece_begin; p < face.piece_end && !placed; ++p) {
        const FitCorner* corner = pieces.piece(p);
        const std::size_t m = pieces.corners_of(p);
        for (std::size_t i = 0; i < m && !placed; ++i) {
          double along = 0.0;
          if (!on_edge_inside(point, vector_of(corner[i].position),
                              vector_of(corner[(i + 1) % m].position), along))
            continue;
          inserts.push_back({p, i, along, point});
          placed = true;
        }
      }
    }
  }
}

FitCorner corner_on(const FitCorner& a, const FitCorner& b, const PieceInsert& insert) {
  const double s = insert.along;
  FitCorner c;
  c.position = array_of(insert.position);
  c.u = a.u + (b.u - a.u) * s;
  c.v = a.v + (b.v - a.v) * s;
  c.normal = a.normal == b.normal
                 ? a.normal
                 : array_of(normalized(vector_of(a.normal) +
                                       (vector_of(b.normal) - vector_of(a.normal)) * s));
  return c;
}

// The piece with its inserts (first to last, all its own) put in, cut into
// triangles; a piece too thin to hold one off its straight runs as a fan
// of the triangles of any area.
void add_piece(const FitCorner* corner, std::size_t count, const PieceInsert* first,
               const PieceInsert* last, std::uint32_t texture, std::uint32_t face, FitMesh& out) {
  thread_local std::vector<FitCorner> corners;
  thread_local Polygon outline;
  thread_local std::vector<CornerTriangle> triangles;
  corners.clear();
  outline.clear();
  for (std::size_t i = 0; i < count; ++i) {
    corners.push_back(corner[i]);
    outline.push_back(vector_of(corner[i].position));
    for (; first != last && first->edge == i; ++first) {
      corners.push_back(corner_on(corner[i], corner[(i + 1) % count], *first));
      outline.push_back(first->position);
    }
  }
  const bool mended = corners.size() > count;
  if (mended) drop_repeated_corners(outline, corners);
  // Corners put in lie within the reach of the edge, not on it exactly.
  triangulate_convex(outline, polygon_normal(outline), triangles,
                     mended ? kJunctionReach : kOnPlane);
  if (triangles.empty()) {
    add_fan(corners.data(), corners.size(), texture, face, out);
    return;
  }
  for (const CornerTriangle& t : triangles)
    out.add_triangle(corners[t.a], corners[t.b], corners[t.c], texture, face);
}

}  // namespace

std::size_t triangulate_mended(const std::vector<FitFace>& faces,
                               const std::vector<Position>& outlines, const FitPieces& pieces,
                               FitMesh& out) {
  const EdgeCorners made = cut_corners(faces, outlines, pieces, out);
  // Only faces of a texture that was cut can take corners.
  std::vector<char> cut_group(out.key_count, 0);
  for (const auto& edge : made) cut_group[edge.first.group] = 1;
  std::vector<PieceInsert> inserts;
  std::size_t put_in = 0;
  for (const FitFace& face : faces) {
    inserts.clear();
    const std::uint32_t group = group_of(out, face);
    if (cut_group[group] != 0) inserts_of(face, outlines, pieces, made, group, inserts);
    std::sort(inserts.begin(), inserts.end());
    put_in += inserts.size();
    const PieceInsert* next = inserts.data();
    const PieceInsert* end = inserts.data() + inserts.size();
    for (std::size_t p = face.piece_begin; p < face.piece_end; ++p) {
      const PieceInsert* first = next;
      while (next != end && next->piece == p) ++next;
      const FitCorner* corner = pieces.piece(p);
      if (!face.cut && first == next) {
        out.add_triangle(corner[0], corner[1], corner[2], face.texture, face.face);
        continue;
      }
      add_piece(corner, pieces.corners_of(p), first, next, face.texture, face.face, out);
    }
  }
  return put_in;
}

}  // namespace quarvel
