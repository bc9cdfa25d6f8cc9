#include "geometry/coplanar_merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/convex_polygon.hpp"
#include "platform/worker_pool.hpp"
#include "geometry/texture_mapping.hpp"

namespace quarvel {

namespace {

constexpr std::uint32_t kNone = 0xffffffffu;

std::uint64_t mixed(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

// x on a grid of 1 / scale, to the nearest line (values beyond any level's
// clamped: their cells are shared, and joins look at the positions).
std::uint64_t on_grid(double x, double scale) {
  const double s = std::clamp(x * scale, -4e18, 4e18);
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(s < 0.0 ? s - 0.5 : s + 0.5));
}

// A position's key: on a grid of 1/256 unit. Corners that meet lie far
// inside one cell (levels place corners on whole units or fine fractions of
// them), so the edges of neighbours that share one get one key.
std::uint64_t position_key(const Vector3D& p) {
  return mixed(on_grid(p[0], 256.0) * 0x9e3779b97f4a7c15ull ^ on_grid(p[1], 256.0) * 0xc2b2ae3d27d4eb4full,
               on_grid(p[2], 256.0));
}

// The unit vector along v (not zero), without the checked division.
Vector3D unit(const Vector3D& v) {
  const double scale = 1.0 / std::sqrt(dot(v, v));
  return v * scale;
}

bool same_point(const Vector3D& a, const Vector3D& b) {
  const Vector3D d = a - b;
  return dot(d, d) <= kOnPlane * kOnPlane;
}

// How far the corner b lies left of the line from a to c, seen from the tip
// of the unit vector facing (positive: the outline turns counter-clockwise
// there). Zero when a and c coincide.
double left_of(const Vector3D& a, const Vector3D& b, const Vector3D& c, const Vector3D& facing) {
  const double chord = mag(c - a);
  if (chord == 0.0) return 0.0;
  return dot(cross(b - a, c - b), facing) / chord;
}

// The key of an outline's texture and facing (on a fine grid).
std::uint64_t facing_key(const MeshOutline& outline) {
  const Vector3D facing = unit(outline.winding);
  return mixed(mixed(mixed(mixed(2, outline.texture), on_grid(facing[0], 1e6)), on_grid(facing[1], 1e6)),
               on_grid(facing[2], 1e6));
}

// An outline that may join others: one normal record, some area, no corner
// twice in a row.
bool flat(const MeshStore& mesh, const MeshOutlines& outlines, const MeshOutline& outline) {
  if (outline.corners < 3 || dot(outline.winding, outline.winding) == 0.0) return false;
  const MeshIndex* corners = outlines.corners.data() + outline.first_corner;
  const MeshIndex normal = mesh.allpolypoints[corners[0]].n;
  for (std::size_t k = 0; k < outline.corners; ++k) {
    const MeshCorner& c = mesh.allpolypoints[corners[k]];
    if (c.n != normal || same_point(c.v, mesh.allpolypoints[corners[(k + 1) % outline.corners]].v))
      return false;
  }
  return true;
}

// The outline an outline's joins are measured against: its plane, facing,
// normal record and texture mapping.
struct Reference {
  Vector3D facing;  // unit
  double d = 0.0;
  MeshIndex normal = 0;
  TextureMapping mapping;
};

// The outlines of one part (by plane: outlines of different parts never
// join), with local numbers: k is the part's k-th, outline ids[k].
class Merger {
 public:
  // plane_keys: each outline's facing_key; corner_keys: each corner's
  // position_key (by outlines.corners).
  Merger(const MeshStore& mesh, const MeshOutlines& outlines, const std::vector<std::uint32_t>& ids,
         const std::vector<std::uint64_t>& plane_keys, const std::vector<std::uint64_t>& corner_keys)
      : mesh_(mesh), outlines_(outlines), ids_(ids), plane_keys_(plane_keys), corner_keys_(corner_keys) {}

  // Joins the part's outlines; afterwards joined() and the shapes tell what
  // became of each. Returns the joins.
  std::size_t run() {
    const std::size_t count = ids_.size();
    take_shapes();
    find_neighbours();
    owner_.resize(count);
    last_member_.resize(count);
    next_member_.assign(count, kNone);
    for (std::uint32_t o = 0; o < count; ++o) owner_[o] = last_member_[o] = o;
    dirty_.assign(count, 1);
    joined_any_.assign(count, 0);
    std::vector<char> now(count, 0);
    std::size_t joined = 0;
    for (bool more = true; more;) {
      more = false;
      std::fill(now.begin(), now.end(), 0);
      for (std::uint32_t o = 0; o < count; ++o) {
        if (owner_[o] != o) continue;
        const std::size_t made = grow(o, now);
        joined += made;
        more = more || made > 0;
      }
      std::swap(dirty_, now);
    }
    return joined;
  }

  // The part's k-th outline was joined into an earlier one.
  bool absorbed(std::size_t k) const { return owner_[k] != k; }

  // The corners of the k-th outline when others were joined into it, with
  // every corner on a straight run dropped, appended to corners; false (and
  // nothing appended) when it stays as it was.
  bool joined_corners(std::size_t k, std::vector<MeshIndex>& corners) const {
    if (!joined_any_[k]) return false;
    const Shape s = shapes_[k];
    std::vector<MeshIndex> shape(store_.begin() + static_cast<std::ptrdiff_t>(s.first),
                                 store_.begin() + static_cast<std::ptrdiff_t>(s.first + s.count));
    const Vector3D facing = outline(k).winding / mag(outline(k).winding);
    for (std::size_t i = 0; i < shape.size();)
      if (!drop_if_straight(shape, i, facing)) ++i;
    corners.insert(corners.end(), shape.begin(), shape.end());
    return true;
  }

 private:
  struct Shape {
    std::size_t first = 0;  // into store_
    std::size_t count = 0;
  };

  const Vector3D& position(MeshIndex corner) const { return mesh_.allpolypoints[corner].v; }

  const MeshOutline& outline(std::size_t k) const { return outlines_.outlines[ids_[k]]; }

  // The part's outlines' corners in store_, with their positions' keys.
  void take_shapes() {
    const std::size_t count = ids_.size();
    shapes_.resize(count);
    std::size_t corners = 0;
    for (std::size_t k = 0; k < count; ++k) corners += outline(k).corners;
    store_.reserve(corners);
    keys_.reserve(corners);
    for (std::size_t k = 0; k < count; ++k) {
      const MeshOutline& o = outline(k);
      shapes_[k] = {store_.size(), o.corners};
      store_.insert(store_.end(), outlines_.corners.begin() + static_cast<std::ptrdiff_t>(o.first_corner),
                    outlines_.corners.begin() + static_cast<std::ptrdiff_t>(o.first_corner + o.corners));
      keys_.insert(keys_.end(), corner_keys_.begin() + static_cast<std::ptrdiff_t>(o.first_corner),
                   corner_keys_.begin() + static_cast<std::ptrdiff_t>(o.first_corner + o.corners));
    }
  }

  // The outlines each one shares an edge with (by key: the join checks the
  // positions), as lists of one array.
  void find_neighbours() {
    const std::size_t count = ids_.size();
    struct Edge {
      std::uint64_t key;
      std::uint32_t outline;
    };
    std::vector<Edge> edges;
    edges.reserve(store_.size());
    for (std::uint32_t o = 0; o < count; ++o) {
      const Shape& s = shapes_[o];
      for (std::size_t k = 0; k < s.count; ++k)
        edges.push_back({mixed(mixed(plane_keys_[ids_[o]], keys_[s.first + k]), keys_[s.first + (k + 1) % s.count]), o});
    }
    std::size_t size = 16;
    while (size < 2 * edges.size()) size *= 2;
    std::vector<std::uint32_t> slots(size, kNone);
    for (std::uint32_t e = 0; e < edges.size(); ++e) {
      std::size_t at = edges[e].key & (size - 1);
      while (slots[at] != kNone) at = (at + 1) & (size - 1);
      slots[at] = e;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::size_t e = 0;
    for (std::uint32_t o = 0; o < count; ++o) {
      const Shape& s = shapes_[o];
      for (std::size_t k = 0; k < s.count; ++k, ++e) {
        const std::uint64_t back =
            mixed(mixed(plane_keys_[ids_[o]], keys_[s.first + (k + 1) % s.count]), keys_[s.first + k]);
        for (std::size_t at = back & (size - 1); slots[at] != kNone; at = (at + 1) & (size - 1)) {
          const Edge& other = edges[slots[at]];
          if (other.key == back && other.outline != o) pairs.emplace_back(o, other.outline);
        }
      }
    }
    first_neighbour_.assign(count + 1, 0);
    for (const auto& pair : pairs) ++first_neighbour_[pair.first + 1];
    for (std::size_t o = 0; o < count; ++o) first_neighbour_[o + 1] += first_neighbour_[o];
    neighbours_.resize(pairs.size());
    std::vector<std::size_t> filled(first_neighbour_.begin(), first_neighbour_.end() - 1);
    for (const auto& pair : pairs) neighbours_[filled[pair.first]++] = pair.second;
  }

  std::uint32_t root(std::uint32_t o) {
    while (owner_[o] != o) {
      owner_[o] = owner_[owner_[o]];
      o = owner_[o];
    }
    return o;
  }

  Reference reference(std::uint32_t o) const {
    const MeshOutline& outline = this->outline(o);
    const MeshIndex* corners = outlines_.corners.data() + outline.first_corner;
    const Vector3D facing = outline.winding / mag(outline.winding);
    const MeshCorner& first = mesh_.allpolypoints[corners[0]];
    return {facing, dot(facing, first.v), first.n,
            TextureMapping(outline.corners, [&](std::size_t k) -> const MeshCorner& {
              return mesh_.allpolypoints[corners[k]];
            })};
  }

  // True when the corner lies in the reference's plane and carries its
  // normal and mapping.
  bool follows(const Reference& r, const MeshCorner& c) const {
    if (std::abs(dot(r.facing, c.v) - r.d) > kOnPlane) return false;
    if (!(mesh_.normals[c.n] == mesh_.normals[r.normal])) return false;
    const Vector3D t = r.mapping.at(c.v);
    return std::abs(t[0] - c.t[0]) <= kSameMapping && std::abs(t[1] - c.t[1]) <= kSameMapping;
  }

  // True when every corner of the shape follows the reference and the
  // shape faces its way.
  bool fits(const Reference& r, std::uint32_t o) const {
    if (dot(outline(o).winding, r.facing) <= 0.0) return false;
    const Shape& s = shapes_[o];
    for (std::size_t k = 0; k < s.count; ++k)
      if (!follows(r, mesh_.allpolypoints[store_[s.first + k]])) return false;
    return true;
  }

  // Convex, with no corner twice in a row, no spike and no fold.
  bool convex(const std::vector<MeshIndex>& shape, const Vector3D& facing) const {
    const std::size_t n = shape.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Vector3D& prev = position(shape[(i + n - 1) % n]);
      const Vector3D& next = position(shape[(i + 1) % n]);
      if (same_point(position(shape[i]), next) || same_point(prev, next)) return false;
      if (left_of(prev, position(shape[i]), next, facing) < -kOnPlane) return false;
      // Out along a line and back (outlines whose corners along a shared
      // line lie at different places beyond the run they share): no turn,
      // yet the union is not what the shape says.
      if (dot(position(shape[i]) - prev, next - position(shape[i])) < 0.0 &&
          left_of(prev, position(shape[i]), next, facing) <= kOnPlane)
        return false;
    }
    return true;
  }

  // Drops the corner at i when it lies on a straight run; true when it did.
  bool drop_if_straight(std::vector<MeshIndex>& shape, std::size_t i, const Vector3D& facing) const {
    const std::size_t n = shape.size();
    if (n <= 3) return false;
    if (std::abs(left_of(position(shape[(i + n - 1) % n]), position(shape[i]),
                         position(shape[(i + 1) % n]), facing)) > kOnPlane)
      return false;
    shape.erase(shape.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }

  // The union of the shapes of a and b into joined, when they share a run
  // of edges (run the other way in b) and the union is convex. Corners on
  // straight runs stay: a later join may need them to match its edges.
  bool try_join(std::uint32_t a, std::uint32_t b, const Vector3D& facing) {
    const Shape sa = shapes_[a];
    const Shape sb = shapes_[b];
    const std::size_t na = sa.count, nb = sb.count;
    const auto pa = [&](std::size_t k) { return position(store_[sa.first + k % na]); };
    const auto pb = [&](std::size_t k) { return position(store_[sb.first + k % nb]); };
    const std::size_t longest = std::min(na, nb) - 1;
    for (std::size_t i = 0; i < na; ++i)
      for (std::size_t j = 0; j < nb; ++j) {
        if (!same_point(pb(j), pa(i + 1)) || !same_point(pb(j + 1), pa(i))) continue;
        // The run: a's corners start .. start + run, b's from at down to
        // at - run (the same positions).
        std::size_t start = i, at = j + 1, run = 1;
        while (run < longest && same_point(pa(start + run + 1), pb(at + nb - run - 1))) ++run;
        while (run < longest && same_point(pa(start + na - 1), pb(at + 1))) {
          start = (start + na - 1) % na;
          at = (at + 1) % nb;
          ++run;
        }
        joined_.clear();
        for (std::size_t k = 0; k <= na - run; ++k)
          joined_.push_back(store_[sa.first + (start + run + k) % na]);
        for (std::size_t k = 1; k < nb - run; ++k) joined_.push_back(store_[sb.first + (at + k) % nb]);
        return convex(joined_, facing);
      }
    return false;
  }

  // Joins into the root o the roots after it that share an edge with it,
  // one after the other, pairs where neither changed since the last round
  // passed over; marks in now what changed. Returns the joins.
  std::size_t grow(std::uint32_t o, std::vector<char>& now) {
    std::optional<Reference> r;
    work_.clear();
    for (std::uint32_t m = o; m != kNone; m = next_member_[m])
      work_.insert(work_.end(), neighbours_.begin() + first_neighbour_[m],
                   neighbours_.begin() + first_neighbour_[m + 1]);
    std::size_t made = 0;
    for (std::size_t w = 0; w < work_.size(); ++w) {
      const std::uint32_t other = root(work_[w]);
      if (other <= o) continue;
      if (!dirty_[o] && !dirty_[other] && made == 0) continue;
      if (outline(other).texture != outline(o).texture) continue;
      if (!r) r.emplace(reference(o));
      if (!fits(*r, other) || !try_join(o, other, r->facing)) continue;
      shapes_[o] = {store_.size(), joined_.size()};
      store_.insert(store_.end(), joined_.begin(), joined_.end());
      owner_[other] = o;
      next_member_[last_member_[o]] = other;
      last_member_[o] = last_member_[other];
      for (std::uint32_t m = other; m != kNone; m = next_member_[m])
        work_.insert(work_.end(), neighbours_.begin() + first_neighbour_[m],
                     neighbours_.begin() + first_neighbour_[m + 1]);
      now[o] = 1;
      ++made;
    }
    if (made > 0) joined_any_[o] = 1;
    return made;
  }

  const MeshStore& mesh_;
  const MeshOutlines& outlines_;
  const std::vector<std::uint32_t>& ids_;
  const std::vector<std::uint64_t>& plane_keys_;
  const std::vector<std::uint64_t>& corner_keys_;
  std::vector<MeshIndex> store_;
  std::vector<std::uint64_t> keys_;  // of store_'s positions
  std::vector<Shape> shapes_;
  std::vector<std::size_t> first_neighbour_;
  std::vector<std::uint32_t> neighbours_;
  std::vector<std::uint32_t> owner_, next_member_, last_member_;
  std::vector<char> dirty_, joined_any_;
  std::vector<std::uint32_t> work_;
  std::vector<MeshIndex> joined_;
};

}  // namespace

std::size_t merge_coplanar(const MeshStore& mesh, MeshOutlines& outlines, WorkerPool* pool) {
  const std::size_t count = outlines.outlines.size();
  if (count >= kNone) return 0;
  // Outlines that may join (flat: one normal record, some area, no corner
  // twice in a row) by part: a fixed number of parts, by the key of the
  // texture, facing and plane (outlines of other planes never join), so
  // that the joins do not depend on the threads.
  constexpr std::size_t kParts = 64;
  std::vector<std::uint8_t> part_of(count, kParts);
  std::vector<std::uint64_t> plane_keys(count, 0);
  std::vector<std::uint64_t> corner_keys(outlines.corners.size(), 0);
  constexpr std::size_t kRun = 2048;  // outlines a thread looks at in one go
  const auto find_part = [&](std::size_t run) {
    for (std::size_t o = run * kRun; o < std::min(count, (run + 1) * kRun); ++o) {
      const MeshOutline& outline = outlines.outlines[o];
      if (!flat(mesh, outlines, outline)) continue;
      const Vector3D& first = mesh.allpolypoints[outlines.corners[outline.first_corner]].v;
      plane_keys[o] = facing_key(outline);
      const std::uint64_t key =
          mixed(plane_keys[o], on_grid(dot(unit(outline.winding), first), 256.0));
      part_of[o] = static_cast<std::uint8_t>(key % kParts);
      for (std::size_t c = outline.first_corner; c < outline.first_corner + outline.corners; ++c)
        corner_keys[c] = position_key(mesh.allpolypoints[outlines.corners[c]].v);
    }
  };
  const std::size_t runs = (count + kRun - 1) / kRun;
  if (pool != nullptr)
    pool->for_each(runs, find_part);
  else
    for (std::size_t r = 0; r < runs; ++r) find_part(r);
  std::vector<std::vector<std::uint32_t>> parts(kParts);
  for (std::uint32_t o = 0; o < count; ++o)
    if (part_of[o] < kParts) parts[part_of[o]].push_back(o);

  struct Done {
    std::vector<char> absorbed;
    std::vector<MeshIndex> corners;
    std::vector<std::size_t> ends;  // per outline of the part: its end in corners
    std::size_t joins = 0;
  };
  std::vector<Done> done(kParts);
  const auto merge_part = [&](std::size_t p) {
    if (parts[p].size() < 2) return;
    Merger merger(mesh, outlines, parts[p], plane_keys, corner_keys);
    Done& d = done[p];
    d.joins = merger.run();
    if (d.joins == 0) return;
    for (std::size_t k = 0; k < parts[p].size(); ++k) {
      d.absorbed.push_back(merger.absorbed(k) ? 1 : 0);
      merger.joined_corners(k, d.corners);
      d.ends.push_back(d.corners.size());
    }
  };
  if (pool != nullptr)
    pool->for_each(kParts, merge_part);
  else
    for (std::size_t p = 0; p < kParts; ++p) merge_part(p);

  // In place: a joined outline's corners go to the end of the corners, and
  // one joined into another is left without corners (it makes no triangle).
  std::size_t joins = 0;
  for (std::size_t p = 0; p < kParts; ++p) {
    const Done& d = done[p];
    joins += d.joins;
    for (std::size_t k = 0; k < d.absorbed.size(); ++k) {
      MeshOutline& outline = outlines.outlines[parts[p][k]];
      const std::size_t from = k == 0 ? 0 : d.ends[k - 1];
      if (d.absorbed[k]) {
        outline.corners = 0;
      } else if (d.ends[k] > from) {
        outline.first_corner = outlines.corners.size();
        outline.corners = d.ends[k] - from;
        outlines.corners.insert(outlines.corners.end(),
                                d.corners.begin() + static_cast<std::ptrdiff_t>(from),
                                d.corners.begin() + static_cast<std::ptrdiff_t>(d.ends[k]));
      } else {
        continue;
      }
      outline.first_triangle = 0;
      outline.triangles = 0;
    }
  }
  return joins;
}

}  // namespace quarvel
