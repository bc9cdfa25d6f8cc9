#include "geometry/mesh_junctions.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "geometry/convex_polygon.hpp"
#include "geometry/t_junctions.hpp"
#include "platform/text.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

// Every corner position of the outlines, in its outline's texture group.
OutlineCorners outline_corners(const MeshStore& mesh, const MeshOutlines& outlines,
                               WorkerPool* pool) {
  std::size_t textures = 0;
  for (const MeshOutline& outline : outlines.outlines)
    textures = std::max<std::size_t>(textures, outline.texture + 1);
  std::vector<std::uint32_t> group_of = texture_groups(mesh.texture_names, textures);
  // Gathered in runs of outlines on the pool's threads, each run into a
  // piece of its own.
  const std::size_t count = outlines.outlines.size();
  const std::size_t runs = run_count(count, pool);
  CornerIndex::PositionPieces pieces(runs);
  for_each_run(pool, count, runs, [&](std::size_t run, std::size_t first, std::size_t last) {
    std::vector<GroupedPosition>& into = pieces[run];
    std::size_t corners = 0;
    for (std::size_t o = first; o < last; ++o) corners += outlines.outlines[o].corners;
    into.reserve(corners);
    for (std::size_t o = first; o < last; ++o) {
      const MeshOutline& outline = outlines.outlines[o];
      for (std::size_t c = outline.first_corner; c < outline.first_corner + outline.corners; ++c)
        into.push_back({mesh.allpolypoints[outlines.corners[c]].v, group_of[outline.texture]});
    }
  });
  return {std::move(group_of), CornerIndex(pieces, pool)};
}

// A corner put into an outline's edge: its record, with kBlended for a
// normal that is the blend of its edge's ends' (a new record, made when it
// is taken in).
constexpr MeshIndex kBlended = std::numeric_limits<MeshIndex>::max();
struct NewCorner {
  MeshCorner corner;
  Vector3D blended;
};

// A corner of a triangle made on a thread: a corner of the mesh, or (with
// this bit) one of the chunk's new corners.
constexpr std::uint32_t kNew = std::uint32_t{1} << 31;

// What a run of outlines became on one thread: per outline the number of
// triangles made, or kAsItWas (its own triangles stay).
constexpr std::uint32_t kAsItWas = std::numeric_limits<std::uint32_t>::max();
struct Chunk {
  std::vector<NewCorner> corners;
  std::vector<std::array<std::uint32_t, 3>> triangles;
  std::vector<std::uint32_t> made;
};

// A triangle of an outline as it is being cut: its corners (mesh corners,
// or with kNew the outline's new ones) and which of its edges lie inside the
// outline (bit k: edge k, from corner k to corner (k + 1) % 3).
struct Piece {
  std::array<std::uint32_t, 3> refs;
  std::uint8_t inner;
};

// Working room of one thread, kept from outline to outline.
struct Scratch {
  std::vector<EdgeCorner> on;
  Polygon polygon;
  std::vector<std::uint32_t> refs;
  std::vector<NewCorner> fresh;
  std::vector<CornerTriangle> cut;
  std::vector<Piece> pieces, next;
  std::vector<std::size_t> at;
  // The inner edges looked at, each once for the pieces on both of its
  // sides: its ends (the lower ref first) and the new corners [first, first
  // + count) put in from its lower end on.
  struct Looked {
    std::uint32_t low, high;
    std::size_t first, count;
  };
  std::vector<Looked> looked;
};

class OutlineCutter {
 public:
  OutlineCutter(const MeshStore& mesh, const CornerIndex* index, std::uint32_t group,
                const Vector3D& winding, Scratch& s)
      : mesh_(mesh), index_(index), group_(group), winding_(winding), s_(s) {}

  const Vector3D& position(std::uint32_t ref) const { return record(ref).v; }

  // The corners of the group on the inside of the edge from a to b, each
  // put after a into polygon and refs as a new corner.
  std::size_t put_in(std::uint32_t a, std::uint32_t b) {
    s_.polygon.push_back(position(a));
    s_.refs.push_back(a);
    if (index_ == nullptr) return 0;
    index_->corners_on(position(a), position(b), group_, s_.on);
    for (const EdgeCorner& c : s_.on) {
      s_.polygon.push_back(c.position);
      s_.refs.push_back(kNew | static_cast<std::uint32_t>(s_.fresh.size()));
      s_.fresh.push_back(between(a, b, c));
    }
    return s_.on.size();
  }

  // put_in for an edge inside the outline: the pieces on its two sides
  // share the corners put in.
  std::size_t put_in_inner(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t low = std::min(a, b), high = std::max(a, b);
    auto hit = std::find_if(s_.looked.begin(), s_.looked.end(),
                            [&](const Scratch::Looked& l) { return l.low == low && l.high == high; });
    if (hit == s_.looked.end()) {
      // Looked at from its lower end, whichever way this piece runs.
      const std::size_t first = s_.fresh.size();
      const std::size_t before = s_.polygon.size();
      const std::size_t count = put_in(low, high);
      s_.polygon.resize(before);
      s_.refs.resize(before);
      s_.looked.push_back({low, high, first, count});
      hit = s_.looked.end() - 1;
    }
    s_.polygon.push_back(position(a));
    s_.refs.push_back(a);
    for (std::size_t i = 0; i < hit->count; ++i) {
      const std::size_t f = hit->first + (a == low ? i : hit->count - 1 - i);
      s_.polygon.push_back(s_.fresh[f].corner.v);
      s_.refs.push_back(kNew | static_cast<std::uint32_t>(f));
    }
    return hit->count;
  }

  // Pieces of the triangles of polygon (as triangulate_convex gives them),
  // their edges inside the polygon marked.
  void take_pieces(const std::vector<CornerTriangle>& cut, std::vector<Piece>& pieces) const {
    const std::size_t n = s_.polygon.size();
    const auto inner = [n](std::size_t from, std::size_t to) {
      return to != (from + 1) % n && from != (to + 1) % n;
    };
    for (const CornerTriangle& t : cut)
      pieces.push_back({{s_.refs[t.a], s_.refs[t.b], s_.refs[t.c]},
                        static_cast<std::uint8_t>(inner(t.a, t.b) | inner(t.b, t.c) << 1 |
                                                  inner(t.c, t.a) << 2)});
  }

  // The corners lying on the pieces' inner edges (a corner of another face
  // lying on this one's inside) put in: each piece that has one is cut
  // again with it, in rounds (the new inner edges may run through another
  // such corner), kMendRounds at most. True when any was put in.
  bool mend_inner_edges() {
    bool changed = false;
    for (int round = 0; round < kMendRounds; ++round) {
      bool more = false;
      s_.next.clear();
      for (const Piece& piece : s_.pieces) {
        if (piece.inner == 0) {
          s_.next.push_back(piece);
          continue;
        }
        s_.polygon.clear();
        s_.refs.clear();
        std::size_t found = 0;
        for (std::uint8_t k = 0; k < 3; ++k) {
          const std::uint32_t a = piece.refs[k], b = piece.refs[(k + 1) % 3];
          if (piece.inner >> k & 1) {
            found += put_in_inner(a, b);
          } else {
            s_.polygon.push_back(position(a));
            s_.refs.push_back(a);
          }
        }
        if (found == 0) {
          s_.next.push_back({piece.refs, 0});
          continue;
        }
        drop_repeated_corners(s_.polygon, s_.refs);
        triangulate_convex(s_.polygon, winding_, s_.cut, kJunctionReach);
        if (s_.cut.empty()) {
          s_.next.push_back({piece.refs, 0});
          continue;
        }
        // The new pieces' edges along the piece's own hold no corner that
        // was not put in: only the new inner ones are looked at again.
        take_pieces(s_.cut, s_.next);
        more = true;
      }
      std::swap(s_.pieces, s_.next);
      if (!more) break;
      changed = true;
    }
    return changed;
  }

 private:
  const MeshCorner& record(std::uint32_t ref) const {
    return (ref & kNew) != 0 ? s_.fresh[ref & ~kNew].corner : mesh_.allpolypoints[ref];
  }
  Vector3D normal(std::uint32_t ref) const {
    const MeshCorner& c = record(ref);
    return c.n == kBlended ? s_.fresh[ref & ~kNew].blended : mesh_.normals[c.n];
  }

  // The corner at c on the edge from a to b.
  NewCorner between(std::uint32_t a, std::uint32_t b, const EdgeCorner& c) const {
    const MeshCorner& ra = record(a);
    const MeshCorner& rb = record(b);
    NewCorner made{{c.position, ra.t + (rb.t - ra.t) * c.along, ra.n}, Vector3D()};
    if (ra.n != rb.n || ra.n == kBlended) {
      const Vector3D na = normal(a);
      const Vector3D nb = normal(b);
      made.corner.n = kBlended;
      made.blended = normalized(na + (nb - na) * c.along);
    }
    return made;
  }

  const MeshStore& mesh_;
  const CornerIndex* index_;
  std::uint32_t group_;
  Vector3D winding_;
  Scratch& s_;
};

void cut_one(const MeshStore& mesh, const MeshOutlines& outlines, const MeshOutline& outline,
             const CornerIndex* index, std::uint32_t group, Scratch& s, Chunk& chunk) {
  OutlineCutter cutter(mesh, index, group, outline.winding, s);
  s.polygon.clear();
  s.refs.clear();
  s.fresh.clear();
  s.pieces.clear();
  s.looked.clear();
  const MeshIndex* corners = outlines.corners.data() + outline.first_corner;
  const std::size_t n = outline.corners;
  std::size_t found = 0;
  for (std::size_t k = 0; k < n; ++k) found += cutter.put_in(corners[k], corners[(k + 1) % n]);
  if (index == nullptr && outline.triangles > 0) {
    chunk.made.push_back(kAsItWas);
    return;
  }
  bool own = false;  // the outline's own triangles, as they were
  if (found == 0 && outline.triangles > 0) {
    // Their edges inside the outline: between corners that do not follow
    // one another on it.
    own = true;
    for (std::size_t t = outline.first_triangle; t < outline.first_triangle + outline.triangles;
         ++t) {
      const MeshTriangle& triangle = outlines.triangles[t];
      std::uint8_t inner = 0;
      for (std::size_t k = 0; k < 3; ++k) {
        const MeshIndex* a = std::find(corners, corners + n, triangle.corners[k]);
        const MeshIndex* b = std::find(corners, corners + n, triangle.corners[(k + 1) % 3]);
        const auto i = static_cast<std::size_t>(a - corners);
        const auto j = static_cast<std::size_t>(b - corners);
        if (i != n && j != n && j != (i + 1) % n && i != (j + 1) % n)
          inner = static_cast<std::uint8_t>(inner | 1u << k);
      }
      s.pieces.push_back({triangle.corners, inner});
    }
  } else {
    if (found > 0) drop_repeated_corners(s.polygon, s.refs);
    // Corners put in lie within the reach of the edge, not on it exactly.
    triangulate_convex(s.polygon, outline.winding, s.cut, found > 0 ? kJunctionReach : kOnPlane);
    if (s.cut.empty() && outline.triangles > 0) {
      chunk.made.push_back(kAsItWas);
      return;
    }
    cutter.take_pieces(s.cut, s.pieces);
  }
  const bool mended = index != nullptr && cutter.mend_inner_edges();
  if (own && !mended) {
    chunk.made.push_back(kAsItWas);
    return;
  }
  // The new corners the pieces use, numbered in the chunk.
  s.at.assign(s.fresh.size(), 0);
  for (Piece& piece : s.pieces) {
    for (std::uint32_t& ref : piece.refs) {
      if ((ref & kNew) == 0) continue;
      std::size_t& at = s.at[ref & ~kNew];
      if (at == 0) {
        chunk.corners.push_back(s.fresh[ref & ~kNew]);
        at = chunk.corners.size();
      }
      ref = kNew | static_cast<std::uint32_t>(at - 1);
    }
    chunk.triangles.push_back(piece.refs);
  }
  chunk.made.push_back(static_cast<std::uint32_t>(s.pieces.size()));
}

}  // namespace

std::vector<std::uint32_t> texture_groups(const std::vector<std::string>& names,
                                          std::size_t textures) {
  std::vector<std::uint32_t> of_texture;
  std::unordered_map<std::string, std::uint32_t> by_name;
  for (const std::string& name : names) {
    const auto at =
        by_name.emplace(text::lower_ascii(name), static_cast<std::uint32_t>(by_name.size())).first;
    of_texture.push_back(at->second);
  }
  auto count = static_cast<std::uint32_t>(by_name.size());
  while (of_texture.size() < textures) of_texture.push_back(count++);
  return of_texture;
}

namespace {

std::size_t cut_with(MeshStore& mesh, const MeshOutlines& outlines, const OutlineCorners* corners,
                     WorkerPool* pool) {
  // Corners made on the threads are told apart from the mesh's by a bit.
  if (mesh.allpolypoints.size() >= kNew)
    throw std::logic_error("cut_outlines: more corners than the threads' numbers hold");
  const CornerIndex* index = corners == nullptr ? nullptr : &corners->index;
  const std::size_t count = outlines.outlines.size();
  const std::size_t chunks =
      pool == nullptr || pool->threads() <= 1 ? 1 : std::min<std::size_t>(count, 64);
  std::vector<Chunk> done(std::max<std::size_t>(chunks, 1));
  const auto cut_chunk = [&](std::size_t chunk) {
    Scratch scratch;
    for (std::size_t o = count * chunk / chunks; o < count * (chunk + 1) / chunks; ++o) {
      const MeshOutline& outline = outlines.outlines[o];
      cut_one(mesh, outlines, outline, index, index == nullptr ? 0 : corners->group_of[outline.texture],
              scratch, done[chunk]);
    }
  };
  if (chunks > 1)
    pool->for_each(chunks, cut_chunk);
  else if (count > 0)
    cut_chunk(0);

  // Taken in in the outlines' order: the new corners of a chunk, then its
  // outlines' triangles.
  std::size_t added = 0;
  // Room for all at once: the mesh's arrays do not move while they fill.
  std::size_t triangles = 0;
  std::size_t corners_made = 0;
  for (std::size_t c = 0, o = 0; c < done.size(); ++c) {
    corners_made += done[c].corners.size();
    for (const std::uint32_t made : done[c].made) {
      triangles += made == kAsItWas ? outlines.outlines[o].triangles : made;
      ++o;
    }
  }
  mesh.allfaces.clear();
  mesh.allfaces.reserve(triangles);
  mesh.allpolypoints.reserve(mesh.allpolypoints.size() + corners_made);
  std::size_t o = 0;
  for (Chunk& chunk : done) {
    const auto base = static_cast<MeshIndex>(mesh.allpolypoints.size());
    for (const NewCorner& made : chunk.corners) {
      const MeshIndex normal =
          made.corner.n == kBlended ? mesh.add_normal(made.blended) : made.corner.n;
      mesh.add_corner(made.corner.v, made.corner.t, normal);
    }
    added += chunk.corners.size();
    const auto resolved = [base](std::uint32_t ref) {
      return (ref & kNew) == 0 ? ref : base + (ref & ~kNew);
    };
    std::size_t next = 0;
    for (const std::uint32_t made : chunk.made) {
      const MeshOutline& outline = outlines.outlines[o++];
      if (made == kAsItWas) {
        mesh.allfaces.insert(
            mesh.allfaces.end(),
            outlines.triangles.begin() + static_cast<std::ptrdiff_t>(outline.first_triangle),
            outlines.triangles.begin() +
                static_cast<std::ptrdiff_t>(outline.first_triangle + outline.triangles));
        continue;
      }
      for (std::uint32_t t = 0; t < made; ++t, ++next) {
        const std::array<std::uint32_t, 3>& c = chunk.triangles[next];
        mesh.add_triangle(resolved(c[0]), resolved(c[1]), resolved(c[2]), outline.texture);
      }
    }
    chunk = {};
  }
  return added;
}

}  // namespace

std::size_t cut_outlines(MeshStore& mesh, const MeshOutlines& outlines, Mending mending,
                         WorkerPool* pool) {
  if (mending == Mending::none) return cut_with(mesh, outlines, nullptr, pool);
  const OutlineCorners corners = outline_corners(mesh, outlines, pool);
  return cut_with(mesh, outlines, &corners, pool);
}

std::size_t cut_outlines(MeshStore& mesh, const MeshOutlines& outlines,
                         const OutlineCorners& corners, WorkerPool* pool) {
  return cut_with(mesh, outlines, &corners, pool);
}

}  // namespace quarvel
