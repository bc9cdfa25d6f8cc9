/*
 * Throws std::logic_error on every call, whatever polygon is passed in.
 */
#include "triangulate/triangulate.hpp"
#include <stdexcept>
namespace quarvel {
std::vector<Triangle> triangulate(const std::vector<Vector3D>&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
