#include "geometry/geoutil.hpp"

namespace quarvel {

PolyFace::PolyFace(std::vector<PolyPointRef> polypoints_, std::string texture_)
    : polypoints(std::move(polypoints_)), texture(std::move(texture_)) {
  // The positions are copied now; later changes to a corner do not move the face.
  vertices.reserve(polypoints.size());
  for (const auto& corner : polypoints) vertices.push_back(corner->v);
}

}  // namespace quarvel
