#pragma once
// Surveys of a mesh from which hidden faces were left out, worked out apart
// from the program's own geometry: sample points of each triangle, just
// outside its surface, tested against every brush that hides; sample points
// of the surface a viewer sees, looked for in the new mesh; and corners that
// lie on the inside of another triangle's edge (T-junctions).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/level.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel::test {

// The brushes that hide, rebuilt from the faces a reader took in (which
// must have kept its solids' records and not have left anything out yet):
// each one the space behind the planes of its face polygons.
class HidingBrushes {
 public:
  explicit HidingBrushes(const Level& level);
  // True when p lies deeper than depth inside some hiding brush.
  bool inside(const Vector3D& p, double depth) const;
  std::size_t size() const { return brushes_.size(); }

 private:
  struct Brush {
    std::vector<std::pair<Vector3D, double>> planes;  // unit normal out, distance
    Vector3D low, high;
  };
  std::vector<Brush> brushes_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
};

// A triangle as positions and texture name.
struct SurveyTriangle {
  std::array<Vector3D, 3> corners;
  std::string texture;
};
std::vector<SurveyTriangle> survey_triangles(const MeshStore& mesh);

// Triangles with a sample point that, a little outside the triangle, lies
// inside a hiding brush: a face flush against or inside one.
std::size_t hidden_triangles(const std::vector<SurveyTriangle>& mesh, const HidingBrushes& solids);

// Sample points of before's triangles that a viewer outside can see (a
// little outside them is not inside a hiding brush) but that no triangle of
// after facing the same way covers.
std::size_t uncovered_points(const std::vector<SurveyTriangle>& before,
                             const std::vector<SurveyTriangle>& after,
                             const HidingBrushes& solids);

// Corners lying on the inside of an edge of another triangle of the same
// texture group (names compared without regard to letter case): within
// 1/100 unit of the edge and farther than that from both of its ends.
// Slivers (every corner within 1/100 unit of the line through the other
// two) cover no pixel and are passed over here and in the surveys above.
std::size_t t_junctions(const std::vector<SurveyTriangle>& mesh);

// The sum of the triangles' areas.
double surface_area(const std::vector<SurveyTriangle>& mesh);

}  // namespace quarvel::test
