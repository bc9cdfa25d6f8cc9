#pragma once
// The parts of a level's faces that a viewer outside its solids can see.
// A face loses what lies inside a brush that hides, or flush against one of
// its faces from outside (facing the other way); where two faces lie in one
// plane, facing one way, on brushes that both hide, the later brush's face
// is kept where they overlap. What is left of a cut face comes out as few
// convex polygons in the face's winding.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/convex_polygon.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

class WorkerPool;

// One bounding plane of a brush: normal . x = d on it, normal pointing out.
struct SolidPlane {
  Vector3D normal;
  double d = 0.0;
};

struct SolidBrush {
  std::vector<SolidPlane> planes;  // the brush is what lies behind all of them
  Vector3D low, high;              // its bounds
  bool hides = false;              // every face drawn and opaque, its entity drawn solid
};

struct SolidFace {
  std::uint32_t brush = 0;  // index of its brush; brushes are in file order
  Vector3D normal;          // outward (need not be of unit length)
  std::span<const Vector3D> polygon;  // convex, any winding (the caller keeps it)
};

enum class FaceFate { kept, removed, cut };

struct VisiblePart {
  FaceFate fate = FaceFate::kept;
  std::vector<Polygon> pieces;  // when cut: convex, in the face's winding, no corner repeated
};

// Per face, in order. Only brushes whose bounds meet a face's are looked at
// (a grid over the hiding brushes' bounds). With a pool, the faces are cut
// on its threads, and beside() (when set) is called on the caller while
// they start (see WorkerPool::for_each_beside); without one, first.
std::vector<VisiblePart> visible_parts(const std::vector<SolidBrush>& brushes,
                                       const std::vector<SolidFace>& faces,
                                       WorkerPool* pool = nullptr,
                                       const std::function<void()>& beside = {});

}  // namespace quarvel
