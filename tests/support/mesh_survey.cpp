/*
 * Checks hidden-face removal by sampling points instead of comparing geometry exactly.
 * HidingBrushes turns a level's solid records into convex sets of planes, and the surveys step a
 * little off each triangle and ask inside() whether that point is buried. Brushes, triangles and
 * corners are sorted into a grid of cubic cells, so each query looks at a few candidates and then
 * applies the exact test. The surveys take plain SurveyTriangle lists, so meshes from different
 * stages can be measured alike.
 */
#include "support/mesh_survey.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text.hpp"

namespace quarvel::test {

namespace {

// The cell size affects speed, not results: the cells only pick candidates.
constexpr double kCell = 128.0;
// How far outside a triangle its sample points are tested.
constexpr double kOutside = 0.005;
// How deep inside a brush such a point must lie to count (less than
// kOutside: a face flush against a brush from outside is inside by that).
constexpr double kDepth = 0.002;

// Rounds down, not toward zero, so that -1 falls in cell -1 and 1 in cell 0; truncation would
// merge the cells on both sides of zero.
std::int64_t cell_of(double at) { return static_cast<std::int64_t>(std::floor(at / kCell)); }
// Packs the low 21 bits of each cell number into one key, negative numbers wrapping around. Cells
// 2^21 apart share a key, which merely adds candidates for the exact tests to reject.
std::uint64_t cell_key(std::int64_t x, std::int64_t y, std::int64_t z) {
  const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v) & 0x1fffff; };
  return part(x) << 42 | part(y) << 21 | part(z);
}

template <class Visit>
void cells_between(const Vector3D& low, const Vector3D& high, double margin, Visit visit) {
  for (std::int64_t x = cell_of(low[0] - margin); x <= cell_of(high[0] + margin); ++x)
    for (std::int64_t y = cell_of(low[1] - margin); y <= cell_of(high[1] + margin); ++y)
      for (std::int64_t z = cell_of(low[2] - margin); z <= cell_of(high[2] + margin); ++z)
        visit(cell_key(x, y, z));
}

// A triangle of no area gives the default vector, which avoids a division by zero.
Vector3D unit_normal(const std::array<Vector3D, 3>& t) {
  const Vector3D n = cross(t[1] - t[0], t[2] - t[0]);
  const double length = mag(n);
  return length > 0.0 ? n / length : Vector3D();
}

// Points spread over the inside of the triangle, away from its edges, at
// weights that are no simple fractions: a point exactly on the seam of two
// brushes (inside their union, inside neither) would be taken for one
// outside.
std::vector<Vector3D> sample_points(const std::array<Vector3D, 3>& t) {
  std::vector<Vector3D> points;
  for (int s = 1; s <= 10; ++s) {
    double a = std::fmod(s * 0.6180339887498949, 1.0);
    double b = std::fmod(s * 0.4142135623730951, 1.0);
    // Folds a point from the far half of the unit square back into the triangle. For s = 1, a =
    // 0.618 and b = 0.414 add up to more than 1 and become 0.382 and 0.586, leaving c = 0.032.
    if (a + b > 1.0) {
      a = 1.0 - a;
      b = 1.0 - b;
    }
    const double c = 1.0 - a - b;
    // Shrinks the weights toward the centre: they still add up to 1, but none falls below 1/30,
    // which keeps the points off the edges.
    const double third = 0.1 / 3.0;
    points.push_back(t[0] * (0.9 * a + third) + t[1] * (0.9 * b + third) + t[2] * (0.9 * c + third));
  }
  return points;
}

// A triangle whose corners all lie within 1/100 unit of one line covers no
// pixel: it neither hides nor shows anything, and its normal means nothing.
bool sliver(const std::array<Vector3D, 3>& t) {
  for (std::size_t k = 0; k < 3; ++k) {
    const Vector3D& a = t[k];
    const Vector3D& b = t[(k + 1) % 3];
    const Vector3D& c = t[(k + 2) % 3];
    const double base = mag(b - a);
    if (base == 0.0) return true;
    // The cross product's length over the base is the height of the third corner: 0.5 over a base
    // of 100 gives 0.005, a sliver. Each side serves as base once, so the longest, with the
    // smallest height, is tried too.
    if (mag(cross(b - a, c - a)) / base < 0.01) return true;
  }
  return false;
}

void widen(Vector3D& low, Vector3D& high, const Vector3D& p) {
  for (std::size_t i = 0; i < 3; ++i) {
    low[i] = std::min(low[i], p[i]);
    high[i] = std::max(high[i], p[i]);
  }
}

}  // namespace

HidingBrushes::HidingBrushes(const Level& level) {
  // Without solid records no brush is built: size() is 0 and inside() finds nothing.
  if (!level.solids) return;
  const SolidRecords& solids = *level.solids;
  std::vector<std::int64_t> index(solids.brushes.size(), -1);
  std::vector<std::vector<std::vector<Vector3D>>> polygons(solids.brushes.size());
  for (const SolidFaceRecord& face : solids.faces) {
    std::vector<Vector3D> polygon;
    for (MeshIndex c = face.first_corner; c < face.first_corner + face.corners; ++c)
      polygon.push_back(level.mesh.allpolypoints[c].v);
    polygons[face.brush].push_back(std::move(polygon));
  }
  for (std::size_t b = 0; b < solids.brushes.size(); ++b) {
    const SolidBrushRecord& record = solids.brushes[b];
    if (!record.faces_opaque || !solids.entity_drawn_solid.at(record.entity)) continue;
    // Fewer than four planes cannot close off a space, and the brush would reach to infinity.
    if (polygons[b].size() < 4) continue;  // no volume
    Brush brush;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    // The bounds start inside out, so the first corner sets both of them.
    brush.low = Vector3D(kFar, kFar, kFar);
    brush.high = -brush.low;
    Vector3D middle;
    double count = 0;
    for (const auto& polygon : polygons[b])
      for (const Vector3D& p : polygon) {
        widen(brush.low, brush.high, p);
        middle += p;
        count += 1;
      }
    // The mean of the corners lies within a convex brush, which is all that is needed to tell the
    // inner side of each plane.
    middle = middle / count;
    for (const auto& polygon : polygons[b]) {
      // Newell's normal, turned away from the middle.
      Vector3D n;
      for (std::size_t i = 0; i < polygon.size(); ++i)
        n += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
      if (mag(n) == 0.0) continue;
      n = n / mag(n);
      double d = dot(n, polygon[0]);
      // Makes the normal point outward whatever the polygon's winding. In a box from 0 to 64, a
      // top face with n = (0, 0, -1) has d = -64 while the middle gives -32, so both are negated
      // to (0, 0, 1) and 64.
      if (dot(n, middle) > d) {
        n = -n;
        d = -d;
      }
      brush.planes.emplace_back(n, d);
    }
    // The cells hold positions in brushes_, which stay valid as the vector grows; this one is
    // taken before the brush is added.
    const auto at = static_cast<std::uint32_t>(brushes_.size());
    cells_between(brush.low, brush.high, 0.0, [&](std::uint64_t key) { cells_[key].push_back(at); });
    brushes_.push_back(std::move(brush));
  }
}

bool HidingBrushes::inside(const Vector3D& p, double depth) const {
  // One cell is enough, since each brush is entered in every cell its bounds touch.
  const auto hit = cells_.find(cell_key(cell_of(p[0]), cell_of(p[1]), cell_of(p[2])));
  if (hit == cells_.end()) return false;
  for (const std::uint32_t b : hit->second) {
    bool in = true;
    // Each plane must lie more than depth in front of the point. With depth 0.002, a point 0.001
    // below the surface does not count as inside.
    for (const auto& [n, d] : brushes_[b].planes) in = in && dot(n, p) - d < -depth;
    if (in) return true;
  }
  return false;
}

std::vector<SurveyTriangle> survey_triangles(const MeshStore& mesh) {
  std::vector<SurveyTriangle> triangles;
  for (const MeshTriangle& t : mesh.allfaces)
    triangles.push_back({{mesh.corner(t, 0).v, mesh.corner(t, 1).v, mesh.corner(t, 2).v},
                         mesh.texture_of(t)});
  return triangles;
}

std::size_t hidden_triangles(const std::vector<SurveyTriangle>& mesh, const HidingBrushes& solids) {
  std::size_t hidden = 0;
  for (const SurveyTriangle& t : mesh) {
    if (sliver(t.corners)) continue;
    const Vector3D n = unit_normal(t.corners);
    bool any = false;
    // A single buried sample marks the whole triangle. Against a flush brush the point is 0.005
    // deep and counts; across a gap of 0.004 it is only 0.001 deep and does not.
    for (const Vector3D& p : sample_points(t.corners)) any = any || solids.inside(p + n * kOutside, kDepth);
    if (any) ++hidden;
  }
  return hidden;
}

std::size_t uncovered_points(const std::vector<SurveyTriangle>& before,
                             const std::vector<SurveyTriangle>& after,
                             const HidingBrushes& solids) {
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
  for (std::uint32_t t = 0; t < after.size(); ++t) {
    Vector3D low = after[t].corners[0];
    Vector3D high = low;
    for (const Vector3D& p : after[t].corners) widen(low, high, p);
    // The margin equals the plane tolerance in covers, so a point slightly off the triangle and
    // across a cell border still finds it.
    cells_between(low, high, 0.01, [&](std::uint64_t key) { cells[key].push_back(t); });
  }
  const auto covers = [&](const SurveyTriangle& t, const Vector3D& n, const Vector3D& q) {
    const Vector3D m = unit_normal(t.corners);
    // Allows the normals to differ by about 2.5 degrees; a triangle facing the other way gives a
    // negative product and never covers.
    if (dot(m, n) < 0.999) return false;
    if (std::abs(dot(m, q - t.corners[0])) > 0.01) return false;
    for (std::size_t k = 0; k < 3; ++k) {
      const Vector3D& a = t.corners[k];
      const Vector3D& b = t.corners[(k + 1) % 3];
      const double along = mag(b - a);
      if (along == 0.0) return false;
      // Distance of q inside the edge's line, in the triangle's plane.
      if (dot(cross(b - a, q - a), m) / along < -1e-4) return false;
    }
    return true;
  };
  std::size_t uncovered = 0;
  for (const SurveyTriangle& t : before) {
    if (sliver(t.corners)) continue;
    const Vector3D n = unit_normal(t.corners);
    for (const Vector3D& q : sample_points(t.corners)) {
      // Buried points are meant to be gone from the new mesh, so they are not looked for.
      if (solids.inside(q + n * kOutside, kDepth)) continue;
      const auto hit = cells.find(cell_key(cell_of(q[0]), cell_of(q[1]), cell_of(q[2])));
      bool covered = false;
      if (hit != cells.end())
        for (const std::uint32_t a : hit->second) covered = covered || covers(after[a], n, q);
      if (!covered) ++uncovered;
    }
  }
  return uncovered;
}

std::size_t t_junctions(const std::vector<SurveyTriangle>& mesh) {
  constexpr double kReach = 0.01;
  // Corners by texture group and cell.
  std::unordered_map<std::string, std::unordered_map<std::uint64_t, std::vector<Vector3D>>> corners;
  // All corners must be in the table before any edge is examined, as a corner may belong to a
  // later triangle.
  for (const SurveyTriangle& t : mesh) {
    auto& group = corners[text::lower_ascii(t.texture)];
    for (const Vector3D& p : t.corners) {
      auto& cell = group[cell_key(cell_of(p[0]), cell_of(p[1]), cell_of(p[2]))];
      // A corner shared by several triangles is kept once, or each copy would count as another
      // junction.
      if (std::find(cell.begin(), cell.end(), p) == cell.end()) cell.push_back(p);
    }
  }
  std::size_t found = 0;
  for (const SurveyTriangle& t : mesh) {
    if (sliver(t.corners)) continue;
    const auto& group = corners[text::lower_ascii(t.texture)];
    for (std::size_t k = 0; k < 3; ++k) {
      const Vector3D& a = t.corners[k];
      const Vector3D& b = t.corners[(k + 1) % 3];
      Vector3D low = a;
      Vector3D high = a;
      widen(low, high, b);
      // Counts pairs of corner and edge: an edge shared by two triangles is visited from both, so
      // one corner on it adds 2.
      cells_between(low, high, kReach, [&](std::uint64_t key) {
        const auto hit = group.find(key);
        if (hit == group.end()) return;
        for (const Vector3D& p : hit->second) {
          if (mag(p - a) <= kReach || mag(p - b) <= kReach) continue;
          const Vector3D edge = b - a;
          // The place of p along the edge, 0 at a and 1 at b. For an edge from (0, 0, 0) to (64,
          // 0, 0), the corner (16, 0.005, 0) gives 0.25 and lies 0.005 away, so it counts. The
          // sliver test has already ruled out edges of no length, which would divide by zero here.
          const double along = dot(p - a, edge) / dot(edge, edge);
          if (along <= 0.0 || along >= 1.0) continue;
          if (mag(p - (a + edge * along)) <= kReach) ++found;
        }
      });
    }
  }
  return found;
}

double surface_area(const std::vector<SurveyTriangle>& mesh) {
  double area = 0.0;
  // Slivers are included, and surfaces that overlap are added once for each triangle.
  for (const SurveyTriangle& t : mesh)
    area += mag(cross(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0])) / 2.0;
  return area;
}

}  // namespace quarvel::test
