// Inputs on which the fuzz targets (fuzz/) once found a crash, a hang or an
// unbounded allocation, each kept as the bytes that showed it and named after
// what broke. Each must now end in one of the program's own failure kinds,
// quickly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "formats/parse_level.hpp"
#include "geometry/geoutil.hpp"
#include "platform/image.hpp"
#include "support/scratch_dir.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quarvel {
namespace {

using test::ScratchDir;

std::string le32(std::uint32_t v) {
  std::string out;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  return out;
}

// A level parsed from its text beside a 64 x 64 CRATE.
void parse_level(const std::string& text) {
  MemoryTextures textures;
  textures.add("CRATE", 64, 64);
  parse_map(text, textures);
}

// A level written to in/ and read from there by the file reader, into out/.
class LevelInput {
 public:
  LevelInput() { std::filesystem::create_directories(folder_.path() / "out"); }
  std::string path(const std::string& rel) const { return folder_.text(rel); }
  void read(const std::string& name, const std::string& bytes) {
    folder_.write("in/" + name, bytes);
    MapReader reader(folder_.text("in/" + name), folder_.text("out"), WadSettings{}, LogSink{});
  }

 private:
  test::ScratchDir folder_;
};

// The failure kind and text a reading ends with, or "none".
template <class Read>
std::string outcome(Read&& read) {
  try {
    read();
  } catch (const QuarvelError& e) {
    return std::string(e.kind()) + ": " + e.what();
  }
  return "none";
}

// A texture 0 pixels wide and 0x20002000 rows high needs no pixel bytes, so it
// decoded; saving it as a BMP then wrote half a billion empty rows (minutes).
// Its lookup fails instead.
TEST(FuzzRegressions, WadTextureZeroWideButHalfABillionRowsHungWhenSaved) {
  std::string lump = std::string("{GRATE") + std::string(10, '\0');  // name
  lump += le32(0) + le32(0x20002000);                               // width, height
  lump += le32(40) + le32(40) + le32(40) + le32(40);                // mip offsets
  lump += std::string(768, '\x11') + std::string(2, '\0');          // palette, padding
  std::string wad = "WAD3" + le32(1) + le32(12 + static_cast<std::uint32_t>(lump.size()));
  wad += lump;
  wad += le32(12) + le32(static_cast<std::uint32_t>(lump.size())) + le32(static_cast<std::uint32_t>(lump.size()));
  wad += std::string("\x43\0\0\0", 4) + std::string("{GRATE") + std::string(10, '\0');
  EXPECT_EQ(outcome([&] { (*parse_wad3(wad, {"zero.wad"}))["{grate"]; }),
            "InvalidFormatException: zero.wad is a damaged WAD3 file: texture {GRATE has no pixels (0 x 536879104).");

  // The image writer refuses such an image on its own as well.
  PaletteImage image;
  image.height = 0x20002000;
  EXPECT_EQ(outcome([&] { encode_bmp8(image); }),
            "QuarvelError: An image of 0 x 536879104 pixels has no pixels to save as a BMP file");
}

// A cone of n sides on a base, or two cones base to base: an apex lies on n
// planes, so every triple of them finds it again and each side face gathers
// (n - 1)(n - 2) / 2 copies of it. Ordering a face costs the square of that:
// a cone of 128 sides took minutes, and the copies grow with the cube of the
// sides.
std::string cone_map(int sides, bool twin) {
  std::string map = "{\n\"classname\" \"worldspawn\"\n{\n";
  const auto rim = [](int i, int n) {
    const double a = 2 * 3.141592653589793 * i / n;
    return std::to_string(std::round(1000 * std::cos(a))) + " " +
           std::to_string(std::round(1000 * std::sin(a))) + " 0";
  };
  for (int i = 0; i < sides; ++i) {
    map += "( 0 0 512 ) ( " + rim(i + 1, sides) + " ) ( " + rim(i, sides) +
           " ) CRATE [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n";
    if (twin)
      map += "( 0 0 -512 ) ( " + rim(i, sides) + " ) ( " + rim(i + 1, sides) +
             " ) CRATE [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n";
  }
  if (!twin) map += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) CRATE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
  map += "}\n}\n";
  return map;
}

TEST(FuzzRegressions, MapConeOfManySidesPiledUpCopiesOfItsApex) {
  const std::string per_face =
      "QuarvelError: Face 1 of the brush gathers more than the 2048 corners a face may have (a "
      "corner where many planes meet counts once for every three of them)";
  const std::string per_brush =
      "QuarvelError: The faces of the brush gather more than the 131072 corners a brush may "
      "have (a corner where many planes meet counts once for every three of them)";
  const struct {
    int sides;
    bool twin;
    std::string outcome;
  } cases[] = {{16, false, "none"},    {32, false, "none"},    {66, false, per_face},
               {128, false, per_face}, {400, false, per_face}, {64, true, per_brush}};
  for (const auto& c : cases)
    EXPECT_EQ(outcome([&] { parse_level(cone_map(c.sides, c.twin)); }),
              c.outcome)
        << c.sides << (c.twin ? " sides, twin" : " sides");
}

// Every triple of a brush's planes is tried against every plane: a round
// brush of 1024 planes took a quarter of a minute, and the cost grows with the
// fourth power. The count is refused before any of that work.
TEST(FuzzRegressions, MapBrushOfThousandsOfPlanesTookMinutes) {
  std::string map = "{\n\"classname\" \"worldspawn\"\n{\n";
  for (int i = 0; i < 513; ++i)
    map += "( " + std::to_string(i) + " 0 0 ) ( 0 1 0 ) ( 0 0 1 ) CLIP [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
  map += "}\n}\n";
  EXPECT_EQ(outcome([&] { parse_level(map); }),
            "QuarvelError: Brush has 513 planes, more than the 512 a brush may have");
}

// Cutting a polygon costs up to the cube of its corners, and one polygon
// line of an OBJ file (or one face of a binary level) can name any number of
// them.
TEST(FuzzRegressions, PolygonOfThousandsOfCornersCostsCubicTime) {
  // At the limit a polygon is still cut (here: one corner repeated, which
  // gives no triangle); one corner more is refused before any work.
  std::vector<Vector3D> polygon(MAX_POLYGON_CORNERS, Vector3D(1, 2, 3));
  EXPECT_EQ(outcome([&] { triangulate_face(polygon); }), "none");
  polygon.emplace_back(4, 5, 6);
  const std::string got = outcome([&] { triangulate_face(polygon); });
  EXPECT_TRUE(got.starts_with(
      "InvalidSolidException: Triangulation failed: the polygon has 4097 corners, more than the "
      "4096 a polygon may have\nVertices:\n[(1.0, 2.0, 3.0), (1.0, 2.0, 3.0), "))
      << got.substr(0, 300);
  EXPECT_TRUE(got.ends_with(", (1.0, 2.0, 3.0), (4.0, 5.0, 6.0)]")) << got.substr(got.size() - 100);
}

// A brush with a texture found nowhere, so that the package named in the
// "wad" key is read.
std::string map_naming_package(const std::string& wad) {
  return "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + wad +
         "\"\n{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) GONE [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n}\n}\n";
}

#ifndef _WIN32
// A level names its packages in its "wad" key, and a package is read whole:
// a device that never ends (/dev/zero) filled the memory, and a named pipe
// waited for a writer forever. A path that is no regular file cannot be read
// as a package.
TEST(FuzzRegressions, MapWadKeyNamingADeviceOrPipeWasReadForever) {
  LevelInput level;
  const std::string pipe = level.path("pipe.wad");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& wad : {std::string("/dev/zero"), pipe}) {
    EXPECT_EQ(outcome([&] { level.read("device.map", map_naming_package(wad)); }),
              "QuarvelError: Could not open " + wad + ": not a regular file");
  }
}
#else
// The same on Windows: a "wad" key naming a device, such as CON (reading
// waits for typing), whatever folder and extension go with it. (Reading a
// pipe is refused as well: see the file-system tests.)
TEST(FuzzRegressions, MapWadKeyNamingAWindowsDeviceWasReadForever) {
  LevelInput level;
  for (const std::string wad : {"CON", "nul.wad", "COM1"}) {
    // A relative package path is looked up beside the level first.
    EXPECT_EQ(outcome([&] { level.read("device.map", map_naming_package(wad)); }),
              "QuarvelError: Could not open " + level.path("in") + "\\" + wad +
                  ": not a regular file");
  }
}
#endif

}  // namespace
}  // namespace quarvel
