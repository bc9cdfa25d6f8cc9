#include "app/fit/fit_junctions.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/fit/free_beside.hpp"
#include "geometry/convex_polygon.hpp"
#include "geometry/t_junctions.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

using Position = std::array<double, 3>;

Vector3D vector_of(const Position& a) { return Vector3D(a[0], a[1], a[2]); }
Position array_of(const Vector3D& a) { return {a.x(), a.y(), a.z()}; }

// The corners the cuts made (positions of the cut faces' pieces that are
// not corners of their outlines), each once per texture group, by cells of
// a grid: an edge looks only at the cells it passes.
class MadeCorners {
 public:
  static constexpr double kCell = 32.0;

  void add(std::uint32_t group, const Position& at) {
    const std::uint64_t key = cell_key(group, cell(at[0]), cell(at[1]), cell(at[2]));
    std::vector<Position>& in = cells_[key];
    if (std::find(in.begin(), in.end(), at) != in.end()) return;
    in.push_back(at);
    occupied_[(key & kOccupiedMask) >> 6] |= std::uint64_t{1} << (key & 63);
    if (group >= by_group_.size()) by_group_.resize(group + 1);
    by_group_[group].push_back(at);
  }
  bool empty() const { return cells_.empty(); }

  // Calls found(position) for every corner of the group lying on the inside
  // of the edge a-b (along: where).
  template <class Found>
  void on_edge(std::uint32_t group, const Position& a, const Position& b, Found&& found) const {
    std::int64_t low[3], high[3];
    for (int i = 0; i < 3; ++i) {
      low[i] = cell(std::min(a[i], b[i]) - kJunctionReach);
      high[i] = cell(std::max(a[i], b[i]) + kJunctionReach);
    }
    const Vector3D from = vector_of(a), to = vector_of(b);
    const auto look = [&](const std::vector<Position>& positions) {
      for (const Position& at : positions) {
        double along = 0.0;
        const Vector3D point = vector_of(at);
        if (on_edge_inside(point, from, to, along)) found(point, along);
      }
    };
    if (group >= by_group_.size()) return;
    // An edge across more cells than its group has corners looks at them
    // all instead.
    double cells = 1.0;
    for (int i = 0; i < 3; ++i) cells *= static_cast<double>(high[i] - low[i] + 1);
    if (!(cells <= static_cast<double>(by_group_[group].size()))) {
      look(by_group_[group]);
      return;
    }
    for (std::int64_t x = low[0]; x <= high[0]; ++x)
      for (std::int64_t y = low[1]; y <= high[1]; ++y)
        for (std::int64_t z = low[2]; z <= high[2]; ++z) {
          const std::uint64_t key = cell_key(group, x, y, z);
          if ((occupied_[(key & kOccupiedMask) >> 6] >> (key & 63) & 1) == 0) continue;
          const auto in = cells_.find(key);
          if (in != cells_.end()) look(in->second);
        }
  }

 private:
  static std::int64_t cell(double at) {
    // Far coordinates share the outermost cells.
    constexpr double kFar = 1e12;
    return static_cast<std::int64_t>(std::floor(std::clamp(at, -kFar, kFar) / kCell));
  }
  static std::uint64_t cell_key(std::uint32_t group, std::int64_t x, std::int64_t y,
                                std::int64_t z) {
    std::uint64_t h = group;
    for (const std::int64_t c : {x, y, z}) {
      h = (h ^ static_cast<std::uint64_t>(c)) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    return h;
  }
  // Cells told apart by a hash of their place: two that share one only
  // make the edges look at more corners.
  std::unordered_map<std::uint64_t, std::vector<Position>> cells_;
  std::vector<std::vector<Position>> by_group_;
  // One bit per cell key's hash: most cells an edge passes hold no corner,
  // and the bit says so without a look into the map.
  static constexpr std::uint64_t kOccupiedMask = (std::uint64_t{1} << 20) - 1;
  std::vector<std::uint64_t> occupied_ = std::vector<std::uint64_t>((kOccupiedMask + 1) / 64, 0);
};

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

MadeCorners made_corners(const std::vector<FitRun>& runs, const FitMesh& mesh) {
  MadeCorners made;
  for (const FitRun& run : runs)
    for (const FitFace& face : run.faces) {
      if (!face.cut) continue;
      const Position* outline = run.outlines.data() + face.outline_begin;
      const Position* outline_end = run.outlines.data() + face.outline_end;
      for (std::size_t p = face.piece_begin; p < face.piece_end; ++p) {
        const FitCorner* corner = run.pieces.piece(p);
        for (std::size_t i = 0; i < run.pieces.corners_of(p); ++i)
          if (std::find(outline, outline_end, corner[i].position) == outline_end)
            made.add(group_of(mesh, face), corner[i].position);
      }
    }
  return made;
}

// The made corners on the inside of the edges of the face's pieces.
void inserts_of(const FitFace& face, const FitPieces& pieces, const MadeCorners& made,
                std::uint32_t group, std::vector<PieceInsert>& inserts) {
  for (std::size_t p = face.piece_begin; p < face.piece_end; ++p) {
    const FitCorner* corner = pieces.piece(p);
    const std::size_t m = pieces.corners_of(p);
    for (std::size_t i = 0; i < m; ++i)
      made.on_edge(group, corner[i].position, corner[(i + 1) % m].position,
                   [&](const Vector3D& point, double along) {
                     inserts.push_back({p, i, along, point});
                   });
  }
}

FitCorner corner_on(const FitCorner& a, const FitCorner& b, const PieceInsert& insert) {
  const double s = insert.along;
  FitCorner c{};
  c.position = array_of(insert.position);
  c.u = a.u + (b.u - a.u) * s;
  c.v = a.v + (b.v - a.v) * s;
  c.normal = a.normal == b.normal
                 ? a.normal
                 : array_of(normalized(vector_of(a.normal) +
                                       (vector_of(b.normal) - vector_of(a.normal)) * s));
  return c;
}

// A thin piece's triangles may have an edge passing within reach of a
// corner of the piece they do not hold, or of a corner a cut made nearby:
// such an edge is split there, in both triangles that share it.
void split_at_near_corners(Polygon& outline, std::vector<FitCorner>& corners,
                           std::vector<CornerTriangle>& triangles, const MadeCorners& made,
                           std::uint32_t group) {
  // Each split puts one more corner into an edge; a piece takes a few.
  const std::size_t most = 4 * outline.size() + 16;
  std::size_t splits = 0;
  for (std::size_t t = 0; t < triangles.size() && splits < most;) {
    const CornerTriangle tri = triangles[t];
    const std::size_t corner[3] = {tri.a, tri.b, tri.c};
    bool split = false;
    for (int k = 0; k < 3 && !split; ++k) {
      const std::size_t a = corner[k], b = corner[(k + 1) % 3], c = corner[(k + 2) % 3];
      const auto split_at = [&](std::size_t p) {
        triangles[t] = {a, p, c};
        triangles.push_back({p, b, c});
        split = true;
        ++splits;
      };
      for (std::size_t p = 0; p < outline.size() && !split; ++p) {
        double along = 0.0;
        if (p != a && p != b && p != c && on_edge_inside(outline[p], outline[a], outline[b], along))
          split_at(p);
      }
      if (split || made.empty()) continue;
      made.on_edge(group, corners[a].position, corners[b].position,
                   [&](const Vector3D& point, double along) {
                     if (split || point == outline[c]) return;
                     if (std::find(outline.begin(), outline.end(), point) != outline.end()) return;
                     PieceInsert insert{0, 0, along, point};
                     corners.push_back(corner_on(corners[a], corners[b], insert));
                     outline.push_back(point);
                     split_at(outline.size() - 1);
                   });
    }
    if (!split) ++t;
  }
}

// The piece with its inserts (first to last, all its own) put in, cut into
// triangles; a piece too thin to hold one off its straight runs as a fan
// of the triangles of any area.
void add_piece(const FitCorner* corner, std::size_t count, const PieceInsert* first,
               const PieceInsert* last, const MadeCorners& made, std::uint32_t group,
               std::uint32_t texture, std::uint32_t face, FitMesh& out) {
  thread_local std::vector<FitCorner> corners;
  thread_local Polygon outline;
  thread_local std::vector<CornerTriangle> triangles;
  const auto take_corners = [&] {
    corners.clear();
    outline.clear();
    const PieceInsert* insert = first;
    for (std::size_t i = 0; i < count; ++i) {
      corners.push_back(corner[i]);
      outline.push_back(vector_of(corner[i].position));
      for (; insert != last && insert->edge == i; ++insert) {
        corners.push_back(corner_on(corner[i], corner[(i + 1) % count], *insert));
        outline.push_back(insert->position);
      }
    }
  };
  take_corners();
  // A repeat line a hair off a corner makes it twice (once as a crossing);
  // the cut below would take the pair for a straight run and leave out the
  // triangles beside it.
  const std::size_t taken = corners.size();
  drop_repeated_corners(outline, corners);
  if (corners.size() < taken && taken == count) {
    // Only the piece's own corners, two within reach of each other: the fan
    // of all of them covers the piece, the sliver between the two as well,
    // and keeps every triangle of the level.
    take_corners();
    add_fan(corners.data(), corners.size(), texture, face, out);
    return;
  }
  // Corners put in lie within the reach of the edge, not on it exactly; and
  // no triangle may pass within that reach of a corner it does not hold.
  triangulate_convex(outline, polygon_normal(outline), triangles, kJunctionReach);
  if (triangles.empty()) {
    // A piece whose corners all lie within reach of one another keeps them
    // all in its fan: a triangle of the level is never lost.
    if (corners.size() < 3) take_corners();
    add_fan(corners.data(), corners.size(), texture, face, out);
    return;
  }
  split_at_near_corners(outline, corners, triangles, made, group);
  for (const CornerTriangle& t : triangles)
    out.add_triangle(corners[t.a], corners[t.b], corners[t.c], texture, face);
}

}  // namespace

std::size_t triangulate_mended(const std::vector<FitRun>& runs, FitMesh& out, WorkerPool* pool) {
  const MadeCorners made = made_corners(runs, out);
  // Only faces of a texture that was cut can take corners.
  std::vector<char> cut_group(out.key_count, 0);
  for (const FitRun& run : runs)
    for (const FitFace& face : run.faces)
      if (face.cut) cut_group[group_of(out, face)] = 1;
  // The run's faces into `into`; the corners put in.
  const auto mend = [&](const FitRun& run, FitMesh& into) {
    thread_local std::vector<PieceInsert> inserts;
    const FitPieces& pieces = run.pieces;
    std::size_t put_in = 0;
    for (const FitFace& face : run.faces) {
      inserts.clear();
      const std::uint32_t group = group_of(out, face);
      if (cut_group[group] != 0) inserts_of(face, pieces, made, group, inserts);
      std::sort(inserts.begin(), inserts.end());
      put_in += inserts.size();
      const PieceInsert* next = inserts.data();
      const PieceInsert* last = inserts.data() + inserts.size();
      for (std::size_t p = face.piece_begin; p < face.piece_end; ++p) {
        const PieceInsert* first = next;
        while (next != last && next->piece == p) ++next;
        const FitCorner* corner = pieces.piece(p);
        if (!face.cut && first == next) {
          into.add_triangle(corner[0], corner[1], corner[2], face.texture, face.face);
          continue;
        }
        add_piece(corner, pieces.corners_of(p), first, next, made, group, face.texture, face.face,
                  into);
      }
    }
    return put_in;
  };
  std::size_t total = 0;
  if (pool == nullptr || pool->threads() <= 1 || runs.size() <= 1) {
    for (const FitRun& run : runs) total += mend(run, out);
    return total;
  }
  std::vector<FitMesh> mended(runs.size());
  std::vector<std::size_t> put_in(runs.size(), 0);
  pool->for_each(runs.size(), [&](std::size_t r) {
    // A piece of n corners makes n - 2 triangles, and a few more with the
    // corners put in.
    const FitPieces& pieces = runs[r].pieces;
    std::size_t fans = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p)
      fans += std::max<std::size_t>(pieces.corners_of(p), 2) - 2;
    mended[r].corners.reserve(3 * (fans + fans / 8));
    put_in[r] = mend(runs[r], mended[r]);
  });
  // The runs joined in their order, each copied into its place by the
  // pool's threads (the corners' room is made unset).
  std::vector<std::size_t> at(runs.size() + 1, out.triangle_count());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    at[r + 1] = at[r] + mended[r].triangle_count();
    total += put_in[r];
  }
  out.corners.resize(3 * at.back());
  out.texture_of.resize(at.back());
  out.face_of.resize(at.back());
  pool->for_each(runs.size(), [&](std::size_t r) {
    const FitMesh& m = mended[r];
    std::copy(m.corners.begin(), m.corners.end(), out.corners.begin() + 3 * at[r]);
    std::copy(m.texture_of.begin(), m.texture_of.end(), out.texture_of.begin() + at[r]);
    std::copy(m.face_of.begin(), m.face_of.end(), out.face_of.begin() + at[r]);
  });
  free_beside(pool, std::move(mended));
  return total;
}

}  // namespace quarvel
