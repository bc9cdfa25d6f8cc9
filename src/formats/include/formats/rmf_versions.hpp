#pragma once
// The RMF versions that Worldcraft and Hammer wrote, and how each one's layout
// differs from version 2.2. The version is the float32 at the start of the
// file; versions are told apart by round(version * 10).
//
//   0.8  Worldcraft 1.0a-1.1     0.9  Worldcraft 1.1a     1.4  Worldcraft 1.3
//   1.6  Worldcraft 1.5b         1.8  Worldcraft 1.6-2.1
//   2.2  Worldcraft 3.3, Hammer 3.4-3.5, J.A.C.K., Sledge
//
// Faces before 2.2 store a rotation but no texture axes; they get the axes of
// the standard projection (standard_projection.hpp).

#include <cstddef>
#include <string>

namespace quarvel::rmf {

struct VersionLayout {
  int code;  // round(version * 10)
  // 0.8 and 0.9: an object's visibility group is a list of byte ids (int32
  // count, then the ids) instead of one int32; the visibility group records
  // (136 bytes each) end the world instead of following the signature; there
  // are no paths.
  bool visgroups_in_world;
  // Raw bytes between the entity properties and the origin: 12 + 2 from 1.6
  // on, 2 before. The world's entity data ends with the same 12 bytes.
  std::size_t entity_data_tail;
  // Face record head: the texture name's width and the raw bytes after it,
  // whether the right and down axes are stored, and the raw bytes after the
  // scales.
  std::size_t face_name_size;
  std::size_t face_skip_after_name;
  bool face_axes;
  std::size_t face_skip_after_scales;
};

// The layout of a version value read from a file, or nullptr for a version
// no known editor wrote.
const VersionLayout* layout_for_version(double version);

// The version as the file stores it, shortest form of its float32: "2.2",
// "3.7".
std::string version_text(double version);

}  // namespace quarvel::rmf
