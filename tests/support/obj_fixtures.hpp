#pragma once
// Small OBJ levels shared by end-to-end tests.

#include <string>

namespace quarvel::test {

// One triangle with the texture CRATE1, its texture coordinates within
// [0, 1] (inside studiomdl's clamp range).
inline constexpr const char* kCrateObj = R"(# one triangle
v 0 0 0
v 64 0 0
v 0 64 0
vt 0 0 0
vt 1 0 0
vt 0 1 0
vn 0 0 1
usemtl CRATE1
f 1/1/1 2/2/1 3/3/1
)";

// One square of 640 units with the given texture, spanning 40 × 40 repeats
// of its picture: fitting repeats a small picture into a larger one for it.
inline std::string square_obj(const std::string& texture) {
  return R"(v 0 0 0
v 640 0 0
v 640 640 0
v 0 640 0
vt 0 0 0
vt 40 0 0
vt 40 40 0
vt 0 40 0
vn 0 0 1
usemtl )" + texture + R"(
f 1/1/1 2/2/1 3/3/1 4/4/1
)";
}

}  // namespace quarvel::test
