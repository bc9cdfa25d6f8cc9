#include "formats/rmf_versions.hpp"

#include <charconv>
#include <cmath>

namespace quarvel::rmf {

namespace {

constexpr std::size_t kEntityTail22 = 12;  // the bytes 1.6 added to the entity data

constexpr VersionLayout kLayouts[] = {
    // code  in world  tail  name skip axes  skip
    {8, true, 0, 16, 0, false, 0},
    {9, true, 0, 40, 0, false, 0},
    {14, false, 0, 40, 0, false, 4},
    {16, false, kEntityTail22, 40, 0, false, 4},
    {18, false, kEntityTail22, 256, 4, false, 16},
    {22, false, kEntityTail22, 256, 4, true, 16},
};

}  // namespace

const VersionLayout* layout_for_version(double version) {
  const double code = std::round(version * 10);
  for (const VersionLayout& layout : kLayouts)
    if (code == layout.code) return &layout;
  return nullptr;
}

std::string version_text(double version) {
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, static_cast<float>(version));
  return std::string(buf, result.ptr);
}

}  // namespace quarvel::rmf
