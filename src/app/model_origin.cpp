#include "app/model_origin.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/configutil.hpp"
#include "formats/reader.hpp"
#include "platform/numtext.hpp"
#include "platform/text.hpp"

namespace quarvel {

std::optional<OriginPlace> origin_place_named(std::string_view word) {
  if (word == "level") return OriginPlace::level;
  if (word == "center") return OriginPlace::center;
  if (word == "bottom") return OriginPlace::bottom;
  return std::nullopt;
}

const char* origin_place_word(OriginPlace place) {
  switch (place) {
    case OriginPlace::level:
      return "level";
    case OriginPlace::center:
      return "center";
    case OriginPlace::bottom:
      return "bottom";
  }
  throw std::logic_error("An origin place without a word");
}

Vector3D Bounds::centre() const { return (low + high) / 2.0; }

Vector3D Bounds::bottom_centre() const {
  const Vector3D middle = centre();
  return {middle.x(), middle.y(), low.z()};
}

void Bounds::take(const Vector3D& p) {
  if (empty) {
    low = high = p;
    empty = false;
    return;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    low[i] = std::min(low[i], p[i]);
    high[i] = std::max(high[i], p[i]);
  }
}

Bounds written_bounds(const MeshStore& mesh, bool obj_axes) {
  Bounds bounds;
  for (const MeshTriangle& triangle : mesh.allfaces)
    for (const MeshIndex index : triangle.corners) {
      const Vector3D& v = mesh.allpolypoints[index].v;
      // OBJ files are y-up: (x, y, z) is written (x, -z, y).
      bounds.take(obj_axes ? Vector3D(v.x(), -v.z(), v.y()) : v);
    }
  return bounds;
}

namespace {

// The .smd holds positions to millionths, so an origin worked out from them
// is written to millionths too: the bounds of positions such as
// 95.99999999999997 would otherwise put 47.999999999999986 into the .qc and
// the summary. Values too large for the rounding stay as they are.
double to_millionths(double value) {
  constexpr double kMillion = 1e6;
  if (!(std::fabs(value) < 1e9)) return value;
  return std::round(value * kMillion) / kMillion;
}

}  // namespace

ModelOrigin model_origin(OriginPlace place, const std::optional<Vector3D>& origin_brush,
                         const Bounds& bounds, const std::vector<std::string>& offset) {
  ModelOrigin origin;
  std::string typed;
  std::array<std::optional<double>, 3> shift;
  for (std::size_t i = 0; i < offset.size(); ++i) {
    typed += (i == 0 ? "" : " ") + offset[i];
    const text::NumberRead read = text::read_number(offset[i]);
    if (i < 3 && read.ok()) shift[i] = read.value;
  }
  if (!origin_brush && place == OriginPlace::level) {
    origin.text = typed;
    for (std::size_t i = 0; i < 3; ++i) origin.point[i] = shift[i].value_or(0.0);
    return origin;
  }
  // The command line takes three numbers for --offset, nothing else.
  if (offset.size() != 3 || !shift[0] || !shift[1] || !shift[2])
    throw std::logic_error("An offset of other than three numbers: " + typed);
  Vector3D at;
  if (origin_brush)
    at = *origin_brush;
  else if (!bounds.empty)
    at = place == OriginPlace::center ? bounds.centre() : bounds.bottom_centre();
  for (std::size_t i = 0; i < 3; ++i) {
    origin.point[i] = to_millionths(*shift[i] + at[i]);
    origin.text += (i == 0 ? "" : " ") + shortest_text(origin.point[i]);
  }
  return origin;
}

ModelOrigin model_origin_of(const MeshStore& mesh, bool obj_axes, const ConfigUtil& cfg,
                            const std::optional<Vector3D>& origin_brush) {
  const OriginPlace place = cfg.origin_place();
  const Bounds bounds = place == OriginPlace::level || origin_brush
                            ? Bounds{}
                            : written_bounds(mesh, obj_axes);
  return model_origin(place, origin_brush, bounds, cfg.qc_offset_texts());
}

}  // namespace quarvel
