#include "geometry/t_junctions.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geometry/grid_key.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

constexpr double kCell = 16.0;
constexpr double kReach = 1e7;  // cells are clamped far beyond any level

// The cells' borders are set off the whole numbers: levels built on a grid
// put their edges on whole numbers, and an edge on a border (widened by the
// reach) would be looked for in the cells on both sides of it.
constexpr double kCellOffset = 7.3125;

// The cell key and group stirred (the finaliser of MurmurHash3): every bit
// of them moves the low bits, which pick the slot.
std::uint64_t mixed(std::uint64_t key, std::uint32_t group) {
  std::uint64_t h = key ^ (std::uint64_t{group} << 63 | std::uint64_t{group} * 0x9E3779B97F4A7C15ull);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

bool lexically_less(const Vector3D& x, const Vector3D& y) {
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The cells of the segment a-b's bounds widened by the reach, lowest and
// highest on each axis, and how many they are.
double bounds_cells(const Vector3D& a, const Vector3D& b, double low[3], double high[3]) {
  double count = 1.0;
  for (std::size_t i = 0; i < 3; ++i) {
    low[i] = static_cast<double>(CornerIndex::cell(std::min(a[i], b[i]) - kJunctionReach));
    high[i] = static_cast<double>(CornerIndex::cell(std::max(a[i], b[i]) + kJunctionReach));
    count *= high[i] - low[i] + 1.0;
  }
  return count;
}

// The segment a-b with its bounds widened by the reach.
struct Segment {
  Vector3D a, b;
  double low[3], high[3];
  Segment(const Vector3D& from, const Vector3D& to) : a(from), b(to) {
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(a[i], b[i]) - kJunctionReach;
      high[i] = std::max(a[i], b[i]) + kJunctionReach;
    }
  }
};

// The positions (first to last, in lexical order) on the inside of the
// segment put on. Those within the segment's bounds on the first axis are a
// stretch of the run, found by halving: an edge across that axis (most
// edges of a level lie along an axis) looks at a few positions of the cell,
// not at all of them.
void look_in(const Vector3D* first, const Vector3D* last, const Segment& s,
             std::vector<EdgeCorner>& on) {
  const double low0 = s.low[0], low1 = s.low[1], low2 = s.low[2];
  const double high0 = s.high[0], high1 = s.high[1], high2 = s.high[2];
  if (first == last || (*first)[0] > high0 || (*(last - 1))[0] < low0) return;
  if ((*first)[0] < low0)
    first = std::partition_point(first, last, [low0](const Vector3D& p) { return p[0] < low0; });
  for (const Vector3D* at = first; at != last; ++at) {
    const Vector3D& p = *at;
    if (p[0] > high0) break;
    if ((p[1] < low1) | (p[1] > high1) | (p[2] < low2) | (p[2] > high2)) continue;
    double along = 0.0;
    if (on_edge_inside(p, s.a, s.b, along)) on.push_back({0, 0, along, p});
  }
}

}  // namespace

std::int64_t CornerIndex::cell(double at) {
  // The floor of the clamped value, without a call to floor: the value is
  // far within the range of the integer.
  const double in_cells = (std::clamp(at, -kReach, kReach) + kCellOffset) / kCell;
  const auto whole = static_cast<std::int64_t>(in_cells);
  return whole - (static_cast<double>(whole) > in_cells ? 1 : 0);
}

bool on_edge_inside(const Vector3D& p, const Vector3D& a, const Vector3D& b, double& along) {
  const Vector3D edge = b - a;
  const double edge_squared = dot(edge, edge);
  const double reach_squared = kJunctionReach * kJunctionReach;
  if (edge_squared <= 4.0 * reach_squared) return false;
  const Vector3D from_a = p - a;
  const Vector3D from_b = p - b;
  if (dot(from_a, from_a) <= reach_squared || dot(from_b, from_b) <= reach_squared) return false;
  along = dot(from_a, edge) / edge_squared;
  if (along <= 0.0 || along >= 1.0) return false;
  const Vector3D off = from_a - edge * along;
  return dot(off, off) <= reach_squared;
}

namespace {

CornerIndex::PositionPieces gathered(std::size_t count, const CornerIndex::PositionSource& each) {
  CornerIndex::PositionPieces pieces(1);
  pieces[0].reserve(count);
  each([&](const Vector3D& p, std::uint32_t group) { pieces[0].push_back({p, group}); });
  return pieces;
}

}  // namespace

CornerIndex::CornerIndex(const std::vector<CornerPositions>& triangles)
    : CornerIndex(3 * triangles.size(), [&](const PositionVisit& visit) {
        for (const CornerPositions& triangle : triangles)
          for (const Vector3D& p : triangle) visit(p, 0);
      }) {}

CornerIndex::CornerIndex(const std::vector<Vector3D>& positions,
                         const std::vector<std::uint32_t>& groups)
    : CornerIndex(positions.size(), [&](const PositionVisit& visit) {
        if (positions.size() != groups.size())
          throw std::logic_error("CornerIndex: a group for each position");
        for (std::size_t i = 0; i < positions.size(); ++i) visit(positions[i], groups[i]);
      }) {}

CornerIndex::CornerIndex(std::size_t count, const PositionSource& each, WorkerPool* pool)
    : CornerIndex(gathered(count, each), pool) {}

CornerIndex::CornerIndex(const PositionPieces& pieces, WorkerPool* pool) {
  const std::size_t parts = pool == nullptr || pool->threads() <= 1 ? 1 : pool->threads();
  parts_.resize(parts);
  const auto build = [&](std::size_t part) { parts_[part].build(pieces, part, parts); };
  if (parts > 1)
    pool->for_each(parts, build);
  else
    build(0);
  count_distinct();
}

void CornerIndex::count_distinct() {
  distinct_ = 0;
  for (const Part& part : parts_)
    for (const Cell& c : part.cells) distinct_ += c.count;
}

namespace {

// The tag of a hash in its slot (the high half, never 0) tells most other
// cells apart without a look at their records.
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32) | 1u; }

// A cell's part, by its first number alone (slabs of cells shared out by a
// hash): a part's build passes over the positions of the others having
// worked out one of their numbers only.
std::size_t part_of(std::int64_t x, std::size_t parts) {
  const auto stirred = static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * 0x9E3779B1u);
  return static_cast<std::size_t>((std::uint64_t{stirred} * parts) >> 32);
}

}  // namespace

std::size_t CornerIndex::Part::slot_of(std::uint64_t key, std::uint32_t group,
                                       std::uint64_t hash) const {
  const std::uint32_t tag = tag_of(hash);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots[slot];
    if (at.tag == 0) return slot;
    if (at.tag == tag && cells[at.cell].key == key && cells[at.cell].group == group) return slot;
  }
}

void CornerIndex::Part::add_cell(std::size_t slot, std::uint64_t key, std::uint32_t group,
                                 std::uint64_t hash) {
  slots[slot] = {tag_of(hash), static_cast<std::uint32_t>(cells.size())};
  cells.push_back({key, group, 0, 0});
}

// A part is built in two passes over the positions: the first finds the
// cells of the part's positions and counts the positions of each (repeats
// too), the second puts each into its cell's run; then each run is sorted
// and its repeats dropped. The table starts with room for about a quarter
// as many cells as positions (levels have several corners in a cell) and
// grows to stay at most a quarter full: a cell looked for that holds
// nothing is mostly told by its first slot, and the table is small enough
// to stay in the cache.
void CornerIndex::Part::build(const PositionPieces& pieces, std::size_t part,
                              std::size_t parts) {
  std::size_t count = 0;
  for (const std::vector<GroupedPosition>& piece : pieces) count += piece.size();
  std::size_t room = 64;
  while (room < count / parts) room *= 2;
  slots.assign(room, Slot{});
  // The cell of each position of the part (0: another part's), from the
  // first pass to the second.
  std::vector<std::uint32_t> cell_of(count);
  std::size_t i = 0;
  for (const std::vector<GroupedPosition>& piece : pieces)
    for (const GroupedPosition& at : piece) {
      const std::size_t index = i++;
      const std::int64_t x = cell(at.position[0]);
      if (part_of(x, parts) != part) continue;
      const std::uint64_t key = grid_cell_key(x, cell(at.position[1]), cell(at.position[2]));
      const std::uint64_t hash = mixed(key, at.group);
      std::size_t slot = slot_of(key, at.group, hash);
      if (slots[slot].tag == 0) {
        if (4 * (cells.size() + 1) > slots.size()) {
          slots.assign(2 * slots.size(), Slot{});
          const std::vector<Cell> before = std::move(cells);
          cells.clear();
          for (const Cell& c : before) {
            const std::uint64_t h = mixed(c.key, c.group);
            add_cell(slot_of(c.key, c.group, h), c.key, c.group, h);
            cells.back().count = c.count;
          }
          slot = slot_of(key, at.group, hash);
        }
        add_cell(slot, key, at.group, hash);
      }
      const std::uint32_t c = slots[slot].cell;
      cell_of[index] = c + 1;
      ++cells[c].count;
    }
  std::uint32_t first = 0;
  for (Cell& c : cells) {
    c.first = first;
    first += c.count;
    c.count = 0;
  }
  positions.resize(first);
  i = 0;
  for (const std::vector<GroupedPosition>& piece : pieces)
    for (const GroupedPosition& at : piece) {
      const std::uint32_t in = cell_of[i++];
      if (in == 0) continue;
      Cell& c = cells[in - 1];
      positions[c.first + c.count++] = at.position;
    }
  std::size_t words = 1;
  while (64 * words < 32 * cells.size()) words *= 2;
  occupied.assign(words, 0);
  for (Cell& c : cells) {
    Vector3D* run = positions.data() + c.first;
    std::sort(run, run + c.count, lexically_less);
    c.count = static_cast<std::uint32_t>(std::unique(run, run + c.count) - run);
    const std::size_t bit =
        static_cast<std::size_t>(mixed(c.key, c.group) >> 12) & (64 * words - 1);
    occupied[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
}

CornerIndex::Run CornerIndex::cell_at(std::int64_t x, std::int64_t y, std::int64_t z,
                                     std::uint32_t group) const {
  const std::uint64_t key = grid_cell_key(x, y, z);
  const std::uint64_t hash = mixed(key, group);
  const Part& part = parts_[part_of(x, parts_.size())];
  if (!part.may_hold(hash)) return {nullptr, nullptr};
  const Slot& at = part.slots[part.slot_of(key, group, hash)];
  if (at.tag == 0) return {nullptr, nullptr};
  const Cell& c = part.cells[at.cell];
  return {part.positions.data() + c.first, part.positions.data() + c.first + c.count};
}

void CornerIndex::corners_on(const Vector3D& a, const Vector3D& b, std::uint32_t group,
                             std::vector<EdgeCorner>& on) const {
  on.clear();
  const Segment segment(a, b);
  const auto look = [&](const Run& run) { look_in(run.first, run.last, segment, on); };
  const double cells_along = mag(b - a) / kCell;
  if (!(cells_along <= static_cast<double>(distinct_))) {
    // An edge across more cells than there are corners (huge numbers in a
    // level) looks at every corner of the group instead.
    for (const Part& part : parts_)
      for (const Cell& c : part.cells)
        if (c.group == group)
          look({part.positions.data() + c.first, part.positions.data() + c.first + c.count});
  } else if (double bl[3], bh[3]; bounds_cells(a, b, bl, bh) <= cells_along + 2.0) {
    // An edge along an axis, or near one, meets each cell of its bounds:
    // they are visited once each.
    const auto at = [](double v) { return static_cast<std::int64_t>(v); };
    for (std::int64_t x = at(bl[0]); x <= at(bh[0]); ++x)
      for (std::int64_t y = at(bl[1]); y <= at(bh[1]); ++y)
        for (std::int64_t z = at(bl[2]); z <= at(bh[2]); ++z) look(cell_at(x, y, z, group));
  } else {
    // The edge through the slabs of cells across the axis it runs farthest
    // along: in each slab, the cells of the bounds (widened by the reach) of
    // the stretch of the edge within reach of the slab. The slabs part the
    // cells, so none is visited twice.
    std::size_t axis = 0;
    for (std::size_t i = 1; i < 3; ++i)
      if (std::abs(b[i] - a[i]) > std::abs(b[axis] - a[axis])) axis = i;
    const std::size_t j = (axis + 1) % 3, k = (axis + 2) % 3;
    const double from = a[axis], run = b[axis] - a[axis];
    // Twice the reach: a margin over the rounding of the stretches' ends.
    constexpr double kMargin = 2.0 * kJunctionReach;
    const std::int64_t first = cell(std::min(a[axis], b[axis]) - kMargin);
    const std::int64_t last = cell(std::max(a[axis], b[axis]) + kMargin);
    std::int64_t at[3];
    for (std::int64_t slab = first; slab <= last; ++slab) {
      // The first and last slabs reach to the edge's ends (cells are clamped
      // far out: there a slab's borders may lie short of them).
      constexpr double kEnd = std::numeric_limits<double>::infinity();
      const double slab_low =
          slab == first ? -kEnd : static_cast<double>(slab) * kCell - kCellOffset - kMargin;
      const double slab_high =
          slab == last ? kEnd : static_cast<double>(slab + 1) * kCell - kCellOffset + kMargin;
      // The edge's stretch over the slab, as parts of the way from a to b.
      double t0 = std::clamp((slab_low - from) / run, 0.0, 1.0);
      double t1 = std::clamp((slab_high - from) / run, 0.0, 1.0);
      if (t0 > t1) std::swap(t0, t1);
      const Vector3D p0 = a + (b - a) * t0;
      const Vector3D p1 = a + (b - a) * t1;
      const std::int64_t j_low = cell(std::min(p0[j], p1[j]) - kMargin);
      const std::int64_t j_high = cell(std::max(p0[j], p1[j]) + kMargin);
      const std::int64_t k_low = cell(std::min(p0[k], p1[k]) - kMargin);
      const std::int64_t k_high = cell(std::max(p0[k], p1[k]) + kMargin);
      at[axis] = slab;
      for (at[j] = j_low; at[j] <= j_high; ++at[j])
        for (at[k] = k_low; at[k] <= k_high; ++at[k]) look(cell_at(at[0], at[1], at[2], group));
    }
  }
  // Each cell is visited once and holds a position once: none comes twice.
  std::sort(on.begin(), on.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.along != y.along) return x.along < y.along;
    return lexically_less(x.position, y.position);
  });
}

std::vector<EdgeCorner> edge_corners(const std::vector<CornerPositions>& triangles,
                                     const CornerIndex& index, const std::vector<char>* only,
                                     Marks marks, WorkerPool* pool) {
  // Neighbouring faces share their edges' ends: each edge is looked at once,
  // from its lexically lower end, for every triangle that has it.
  struct EdgeOf {
    Vector3D low, high;
    std::uint32_t triangle;
    std::uint8_t edge;
    bool reversed;
  };
  std::vector<EdgeOf> edges;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (only != nullptr && !(*only)[t]) continue;
    for (std::uint8_t k = 0; k < 3; ++k) {
      if (only != nullptr && marks == Marks::edges && ((*only)[t] >> k & 1) == 0) continue;
      const Vector3D& a = triangles[t][k];
      const Vector3D& b = triangles[t][(k + 1) % 3];
      const bool reversed = lexically_less(b, a);
      edges.push_back({reversed ? b : a, reversed ? a : b, t, k, reversed});
    }
  }
  // Edges sorted by a hash of their ends bring each edge's copies together
  // (with the rare other edge of the same hash) faster than sorting by the
  // ends themselves.
  struct Keyed {
    std::uint64_t hash;
    std::uint32_t edge;
  };
  std::vector<Keyed> keyed(edges.size());
  const Vector3DHash hash;
  for (std::uint32_t e = 0; e < edges.size(); ++e)
    keyed[e] = {hash(edges[e].low) * 0x100000001B3ull ^ hash(edges[e].high), e};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
    return x.hash != y.hash ? x.hash < y.hash : x.edge < y.edge;
  });
  // The runs of one hash are looked at apart, in chunks on the pool's
  // threads; each (triangle, edge) gets its corners from one run, so the
  // result does not depend on the chunks.
  std::vector<std::size_t> runs;
  for (std::size_t i = 0; i < keyed.size(); ++i)
    if (i == 0 || keyed[i].hash != keyed[i - 1].hash) runs.push_back(i);
  runs.push_back(keyed.size());
  const std::size_t run_count = runs.size() - 1;
  const std::size_t chunks =
      pool == nullptr || pool->threads() <= 1 ? 1 : std::min<std::size_t>(run_count, 64);
  std::vector<std::vector<EdgeCorner>> found_in(std::max<std::size_t>(chunks, 1));
  const auto look_at_chunk = [&](std::size_t chunk) {
    std::vector<EdgeCorner>& found = found_in[chunk];
    std::vector<EdgeCorner> on;
    std::vector<char> done;
    for (std::size_t r = run_count * chunk / chunks; r < run_count * (chunk + 1) / chunks; ++r) {
      const std::size_t i = runs[r];
      const std::size_t j = runs[r + 1];
      done.assign(j - i, 0);
      for (std::size_t first = i; first < j; ++first) {
        if (done[first - i]) continue;
        const EdgeOf& looked = edges[keyed[first].edge];
        index.corners_on(looked.low, looked.high, 0, on);
        for (std::size_t e = first; e < j; ++e) {
          const EdgeOf& edge = edges[keyed[e].edge];
          if (done[e - i] || !(edge.low == looked.low) || !(edge.high == looked.high)) continue;
          done[e - i] = 1;
          if (!edge.reversed) {
            for (const EdgeCorner& c : on)
              found.push_back({edge.triangle, edge.edge, c.along, c.position});
          } else {
            for (auto c = on.rbegin(); c != on.rend(); ++c)
              found.push_back({edge.triangle, edge.edge, 1.0 - c->along, c->position});
          }
        }
      }
    }
  };
  if (chunks > 1)
    pool->for_each(chunks, look_at_chunk);
  else if (chunks == 1)
    look_at_chunk(0);
  std::vector<EdgeCorner> found = std::move(found_in[0]);
  for (std::size_t chunk = 1; chunk < found_in.size(); ++chunk)
    found.insert(found.end(), found_in[chunk].begin(), found_in[chunk].end());
  // Each edge's corners are in order along it already.
  std::stable_sort(found.begin(), found.end(), [](const EdgeCorner& x, const EdgeCorner& y) {
    if (x.triangle != y.triangle) return x.triangle < y.triangle;
    return x.edge < y.edge;
  });
  return found;
}

std::vector<SplitCorner> split_outline(const CornerPositions& triangle, const EdgeCorner* first,
                                       const EdgeCorner* last) {
  std::vector<SplitCorner> outline;
  for (std::uint8_t k = 0; k < 3; ++k) {
    outline.push_back({k, 0.0, triangle[k]});
    for (const EdgeCorner* corner = first; corner != last; ++corner)
      if (corner->edge == k) outline.push_back({k, corner->along, corner->position});
  }
  return outline;
}

}  // namespace quarvel
