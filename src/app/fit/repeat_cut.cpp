#include "app/fit/repeat_cut.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/fit/repeat_move.hpp"

namespace quarvel {

namespace {

// Set when a piece had more corners than a Polygon holds, which only
// rounding on a nearly degenerate triangle could bring about.
thread_local bool g_too_many_corners = false;

// A convex piece of a face, kept without allocation: a convex polygon of n
// corners cut to a strip between two lines on each axis has at most n + 4,
// and a strip left whole takes a few of its neighbours' corners.
class Polygon {
 public:
  Polygon() = default;
  Polygon(const Polygon& other) { *this = other; }
  // Copies only the corners in use.
  Polygon& operator=(const Polygon& other) {
    size_ = other.size_;
    std::copy(other.corners_.begin(), other.corners_.begin() + static_cast<std::ptrdiff_t>(size_),
              corners_.begin());
    return *this;
  }
  Polygon(const FitCorner* first, const FitCorner* last) {
    for (; first != last; ++first) push_back(*first);
  }
  void push_back(const FitCorner& c) {
    if (size_ == corners_.size()) {
      g_too_many_corners = true;
      return;
    }
    corners_[size_++] = c;
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const FitCorner& operator[](std::size_t i) const { return corners_[i]; }
  FitCorner& operator[](std::size_t i) { return corners_[i]; }
  const FitCorner& front() const { return corners_[0]; }
  const FitCorner& back() const { return corners_[size_ - 1]; }
  FitCorner* data() { return corners_.data(); }
  const FitCorner* begin() const { return corners_.data(); }
  const FitCorner* end() const { return corners_.data() + size_; }

 private:
  // Room for the corners of neighbouring strips' cuts too.
  std::array<FitCorner, kMostFaceCorners + 16> corners_{};
  std::size_t size_ = 0;
};

double coordinate(const FitCorner& c, bool along_u) { return along_u ? c.u : c.v; }

// The point of edge a-b where the coordinate equals line. The edge is taken
// from its lower end, so the two triangles sharing it get the same point.
FitCorner crossing(const FitCorner& a, const FitCorner& b, double line, bool along_u,
                   const std::array<double, 3>& normal) {
  const bool a_first = coordinate(a, along_u) < coordinate(b, along_u);
  const FitCorner& p = a_first ? a : b;
  const FitCorner& q = a_first ? b : a;
  const double t = (line - coordinate(p, along_u)) / (coordinate(q, along_u) - coordinate(p, along_u));
  FitCorner x{};
  for (int i = 0; i < 3; ++i) x.position[i] = p.position[i] + (q.position[i] - p.position[i]) * t;
  x.normal = normal;
  if (along_u) {
    x.u = line;
    x.v = p.v + (q.v - p.v) * t;
  } else {
    x.u = p.u + (q.u - p.u) * t;
    x.v = line;
  }
  return x;
}

// Splits a convex polygon at the line: the part at or below it and the part
// at or above it. Corners on the line go to both.
void split(const Polygon& polygon, double line, bool along_u, const std::array<double, 3>& normal,
           Polygon& below, Polygon& above) {
  below.clear();
  above.clear();
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FitCorner& a = polygon[i];
    const FitCorner& b = polygon[(i + 1) % n];
    const double da = coordinate(a, along_u) - line;
    const double db = coordinate(b, along_u) - line;
    if (da <= 0) below.push_back(a);
    if (da >= 0) above.push_back(a);
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const FitCorner x = crossing(a, b, line, along_u, normal);
      below.push_back(x);
      above.push_back(x);
    }
  }
}

double low_of(const Polygon& polygon, bool along_u) {
  double low = coordinate(polygon[0], along_u);
  for (const FitCorner& c : polygon) low = std::min(low, coordinate(c, along_u));
  return low;
}
double high_of(const Polygon& polygon, bool along_u) {
  double high = coordinate(polygon[0], along_u);
  for (const FitCorner& c : polygon) high = std::max(high, coordinate(c, along_u));
  return high;
}

// The cut lines of one axis across [low, high]. On the face's own grid
// (face_grid) each strip, from the lowest coordinate on, reaches as far as
// the window allows once moved by whole repeats, which cuts the span into
// the fewest strips; else they are the texture's fixed grid, lines
// low + k × step of the window, the same for every triangle.
void cut_lines(double low, double high, const RepeatAxis& axis, bool face_grid,
               std::vector<double>& lines) {
  lines.clear();
  if (repeat_shift(low, high, axis)) return;
  if (face_grid) {
    for (double start = low;;) {
      const double end = axis.high - std::ceil(axis.low - start - kRepeatTolerance);
      // Coordinates of 2^53 repeats and more: no further line can be told
      // from this one.
      if (end >= high - kRepeatTolerance || !(end > start)) return;
      lines.push_back(end);
      start = end;
    }
  }
  const double step = axis.step;
  double line = axis.low + (std::floor((low - axis.low + kRepeatTolerance) / step) + 1) * step;
  for (; line < high - kRepeatTolerance; line += step) {
    lines.push_back(line);
    if (!(line + step > line)) return;
  }
}

// Strips of the polygon between consecutive cut lines, when its span does
// not fit the window's axis as it is; with bounds, each strip's lines below
// and above it (NaN where the polygon's own outline bounds it).
void cut_along(const Polygon& polygon, const RepeatAxis& axis, const std::vector<double>& lines,
               bool along_u, const std::array<double, 3>& normal, std::vector<Polygon>& pieces,
               std::vector<std::array<double, 2>>* bounds = nullptr) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  const double low = low_of(polygon, along_u);
  const double high = high_of(polygon, along_u);
  if (repeat_shift(low, high, axis)) {
    pieces.push_back(polygon);
    if (bounds != nullptr) bounds->push_back({kNone, kNone});
    return;
  }
  Polygon rest = polygon, below, above;
  double last = kNone;
  for (const double line : lines) {
    if (line <= low + kRepeatTolerance) continue;
    if (line >= high - kRepeatTolerance) break;
    split(rest, line, along_u, normal, below, above);
    if (below.size() >= 3) {
      pieces.push_back(below);
      if (bounds != nullptr) bounds->push_back({last, line});
    }
    rest = above;
    last = line;
  }
  if (rest.size() >= 3) {
    pieces.push_back(rest);
    if (bounds != nullptr) bounds->push_back({last, kNone});
  }
}

// A strip left whole along v, with the corners its neighbours' cuts along v
// make on the u lines it shares with them put into its edges there: the
// crossings of the v lines, worked out as a neighbour's cut works them out
// (each from the one before, towards the edge's upper end), so that both
// hold the same corners.
Polygon with_neighbours_corners(const Polygon& strip, const std::array<double, 2>& u_lines,
                                const std::vector<double>& v_lines,
                                const std::array<double, 3>& normal) {
  Polygon out;
  std::vector<FitCorner> on;
  const std::size_t n = strip.size();
  for (std::size_t i = 0; i < n; ++i) {
    const FitCorner& a = strip[i];
    const FitCorner& b = strip[(i + 1) % n];
    out.push_back(a);
    if (!(a.u == b.u && (a.u == u_lines[0] || a.u == u_lines[1]))) continue;
    const bool up = a.v < b.v;
    const FitCorner& top = up ? b : a;
    FitCorner from = up ? a : b;
    on.clear();
    for (const double line : v_lines) {
      if (!(line > from.v && line < top.v)) continue;
      from = crossing(from, top, line, false, normal);
      on.push_back(from);
    }
    if (up) {
      for (const FitCorner& c : on) out.push_back(c);
    } else {
      for (auto c = on.rbegin(); c != on.rend(); ++c) out.push_back(*c);
    }
  }
  return out;
}

double pieces_needed(double low, double high, int step) {
  return std::ceil((high - low) / step) + 1;
}

bool same_corner(const FitCorner& a, const FitCorner& b) {
  return a.position == b.position && a.u == b.u && a.v == b.v;
}

bool has_area(const FitCorner& a, const FitCorner& b, const FitCorner& c) {
  const auto& p = a.position;
  const double e1[3] = {b.position[0] - p[0], b.position[1] - p[1], b.position[2] - p[2]};
  const double e2[3] = {c.position[0] - p[0], c.position[1] - p[1], c.position[2] - p[2]};
  return e1[1] * e2[2] - e1[2] * e2[1] != 0.0 || e1[2] * e2[0] - e1[0] * e2[2] != 0.0 ||
         e1[0] * e2[1] - e1[1] * e2[0] != 0.0;
}

bool cut_polygon(const FitCorner* outline, std::size_t count, const RepeatWindow& window,
                 bool face_grid, const std::array<double, 3>& face_normal, FitPieces& out) {
  if (count < 3 || count > kMostFaceCorners) return false;
  const Polygon whole(outline, outline + count);
  const double most = pieces_needed(low_of(whole, true), high_of(whole, true), window.u.step) *
                      pieces_needed(low_of(whole, false), high_of(whole, false), window.v.step);
  if (!(most <= kMostPiecesPerTriangle)) return false;

  // Reused from call to call: most triangles of a level are cut into a few pieces.
  thread_local std::vector<Polygon> strips, pieces;
  thread_local std::vector<double> u_lines, v_lines;
  strips.clear();
  pieces.clear();
  g_too_many_corners = false;
  cut_lines(low_of(whole, true), high_of(whole, true), window.u, face_grid, u_lines);
  cut_lines(low_of(whole, false), high_of(whole, false), window.v, face_grid, v_lines);
  thread_local std::vector<std::array<double, 2>> bounds;
  bounds.clear();
  cut_along(whole, window.u, u_lines, true, face_normal, strips, &bounds);
  for (std::size_t s = 0; s < strips.size(); ++s) {
    const Polygon& strip = strips[s];
    // A strip that fits along v beside one that is cut takes the corners
    // the cut makes on the line between them.
    if (strips.size() > 1 &&
        repeat_shift(low_of(strip, false), high_of(strip, false), window.v)) {
      pieces.push_back(with_neighbours_corners(strip, bounds[s], v_lines, face_normal));
      continue;
    }
    cut_along(strip, window.v, v_lines, false, face_normal, pieces);
  }
  if (g_too_many_corners) return false;

  for (Polygon& piece : pieces) {
    // A cut through a corner makes that corner twice.
    Polygon corners;
    for (const FitCorner& c : piece)
      if (corners.empty() || !same_corner(corners.back(), c)) corners.push_back(c);
    while (corners.size() > 1 && same_corner(corners.front(), corners.back())) corners.pop_back();
    if (corners.size() < 3) continue;
    move_into_window(corners.data(), corners.size(), window);
    out.add(corners.begin(), corners.end());
  }
  return true;
}

// The pieces appended to out from first on, each as a fan from its first corner.
bool fans_into(const FitPieces& pieces, std::size_t first, std::uint32_t texture,
               std::uint32_t face, FitMesh& out) {
  for (std::size_t i = first; i < pieces.size(); ++i)
    add_fan(pieces.piece(i), pieces.corners_of(i), texture, face, out);
  return true;
}

}  // namespace

std::array<double, 3> face_normal_of(const FitCorner* corners, std::size_t count) {
  bool agree_all = true;
  for (std::size_t i = 1; i < count && agree_all; ++i)
    agree_all = corners[i].normal == corners[0].normal;
  if (agree_all) return corners[0].normal;
  // Twice the area vector, summed over the fan from the first corner.
  const auto& a = corners[0].position;
  std::array<double, 3> n{0, 0, 0};
  for (std::size_t k = 1; k + 1 < count; ++k) {
    const auto& b = corners[k].position;
    const auto& c = corners[k + 1].position;
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] += e1[1] * e2[2] - e1[2] * e2[1];
    n[1] += e1[2] * e2[0] - e1[0] * e2[2];
    n[2] += e1[0] * e2[1] - e1[1] * e2[0];
  }
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0)) return corners[0].normal;
  double agree = 0.0;
  for (std::size_t k = 0; k < count; ++k)
    for (int i = 0; i < 3; ++i) agree += n[i] * corners[k].normal[i];
  const double sign = agree < 0.0 ? -1.0 : 1.0;
  for (double& x : n) x = sign * x / length;
  return n;
}

void FitPieces::add(const FitCorner* first, const FitCorner* last) {
  corners.insert(corners.end(), first, last);
  ends.push_back(corners.size());
}

void FitPieces::truncate(std::size_t pieces) {
  ends.resize(pieces);
  corners.resize(pieces == 0 ? 0 : ends.back());
}

std::size_t add_fan(const FitCorner* corners, std::size_t count, std::uint32_t texture,
                    std::uint32_t face, FitMesh& out) {
  std::size_t added = 0;
  for (std::size_t i = 1; i + 1 < count; ++i)
    if (has_area(corners[0], corners[i], corners[i + 1])) {
      out.add_triangle(corners[0], corners[i], corners[i + 1], texture, face);
      ++added;
    }
  return added;
}

std::size_t fan_triangles(const FitCorner* corners, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 1; i + 1 < count; ++i) n += has_area(corners[0], corners[i], corners[i + 1]);
  return n;
}

bool cut_into_pieces(const FitCorner* outline, std::size_t count, const RepeatWindow& window,
                     bool own_grid, const std::array<double, 3>& face_normal, FitPieces& out) {
  return cut_polygon(outline, count, window, own_grid, face_normal, out);
}

bool cut_into_window(const FitCorner* triangle, const RepeatWindow& window,
                     const std::array<double, 3>& face_normal, std::uint32_t texture,
                     std::uint32_t face, FitMesh& out) {
  FitPieces pieces;
  return cut_polygon(triangle, 3, window, false, face_normal, pieces) &&
         fans_into(pieces, 0, texture, face, out);
}

bool cut_polygon_into_window(const FitCorner* outline, std::size_t count,
                             const RepeatWindow& window, const std::array<double, 3>& face_normal,
                             std::uint32_t texture, std::uint32_t face, FitMesh& out) {
  FitPieces pieces;
  return cut_polygon(outline, count, window, true, face_normal, pieces) &&
         fans_into(pieces, 0, texture, face, out);
}

}  // namespace quarvel
