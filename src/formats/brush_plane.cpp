#include "formats/brush_plane.hpp"

#include <stdexcept>
#include <tuple>
#include <utility>

namespace quarvel {

Plane::Plane(const std::vector<Vector3D>& points, TextureRecord texture_)
    : Plane(points.size() < 3 ? throw std::logic_error("A plane needs three points")
                              : std::array<Vector3D, 3>{points[0], points[1], points[2]},
            std::move(texture_)) {}

Plane::Plane(const std::array<Vector3D, 3>& points, TextureRecord texture_)
    : Plane(points, std::move(texture_), Unmade{}) {
  make();
}

Plane::Plane(const std::array<Vector3D, 3>& points, TextureRecord texture_, Unmade)
    : HessianPlane({}, 0.0), texture(std::move(texture_)) {
  // Brush files list a face's points clockwise as seen from outside; stored
  // reversed, the right-hand normal of the stored order points out of the brush.
  plane_points = {points[2], points[1], points[0]};
}

void Plane::make() {
  std::tie(normal, d) = points_to_plane(plane_points[0], plane_points[1], plane_points[2]);
}

}  // namespace quarvel
