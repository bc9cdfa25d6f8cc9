/*
 * Builds a textured face from references to its corners, and an exception that carries vertices
 * along with its message. The other functions throw std::logic_error whatever they are given, so
 * callers get no result from them.
 */
#include "geoutil.hpp"
#include <stdexcept>
namespace quarvel {
// The loop reads polypoints because p has already been moved from. vertices[k] comes from
// polypoints[k], so both lists share one order, and each reference must be non-null since it is
// dereferenced here.
PolyFace::PolyFace(std::vector<PolyPointRef> p, std::string t) : polypoints(std::move(p)), texture(std::move(t)) { for (auto& c : polypoints) vertices.push_back(c->v); }
Plane::Plane(const std::vector<Vector3D>&, TextureRecord t) : HessianPlane({}, 0), texture(std::move(t)) { throw std::logic_error("not implemented yet"); }
Vector3D segments_cross(const Vector3D&, const Vector3D&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
Vector3D plane_normal(const Vector3D&, const Vector3D&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
std::pair<Vector3D, double> points_to_plane(const Vector3D&, const Vector3D&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
double distance_to_point(const HessianPlane&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
int point_relation(const HessianPlane&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
std::optional<Vector3D> intersection_3planes(const HessianPlane&, const HessianPlane&, const HessianPlane&) { throw std::logic_error("not implemented yet"); }
Vector3D geometric_center(const std::vector<Vector3D>&) { throw std::logic_error("not implemented yet"); }
std::vector<Vector3D> sort_vertices(std::vector<Vector3D>&, const Vector3D&) { throw std::logic_error("not implemented yet"); }
// The base class gets the same text as message_, and also the source location, which is not kept
// in a member here.
InvalidSolidException::InvalidSolidException(const std::string& c, const std::vector<Vector3D>& v, std::source_location w) : QuarvelError(c, w), message_(c), vertices_(v) {}
std::vector<Triangle> triangulate_face(const std::vector<Vector3D>&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
