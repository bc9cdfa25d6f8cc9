// Texture names that try to reach outside the output folder: a parent-folder
// path, a drive-relative name, a sub-folder, control characters, a name that
// Windows takes for a device. The real
// executable converts levels naming them while every way of placing such a
// file is baited (a .bmp where the name would find one, a package holding a
// texture of that name); afterwards no file may have appeared outside the
// output folder, and the run must end as designed: the name refused with an
// ERROR, the OBJ conversion completed with the missing flag, the brush formats
// stopped with "Could not find texture {texture}".

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/byte_writer.hpp"
#include "support/e2e.hpp"
#include "support/stand_in_compiler.hpp"
#include "support/wad_builder.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "Press Enter to exit...";

// Names an OBJ material line can hold (no line break).
const std::vector<std::string> kLineNames{"..\\..\\evil", "../../evil", "C:evil", "a/b",
                                          "vt\x0bname", "esc\x1bname", "CON", "lpt1 .x"};
// Names a MAP plane line can hold (one token).
const std::vector<std::string> kTokenNames{"..\\..\\evil", "../../evil", "C:evil", "a/b",
                                           "esc\x1bname", "nul.tga"};
// Names the binary formats can hold: any bytes but NUL.
const std::vector<std::string> kStoredNames{"..\\..\\evil", "C:evil", "a/b", "new\nline", "Aux"};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The sandbox holds the executable, the level in in/ and the output folder
// work/out, two levels down so that "..\..\evil" stays inside the sandbox.
class HostileNames : public ::testing::Test {
 protected:
  Sandbox box;
  fs::path in = box.path("in");
  fs::path out = box.path("work/out");
  fs::path compiler = box.path("tools/studiomdl");
  std::set<fs::path> before;

  void SetUp() override {
    fs::create_directories(in);
    fs::create_directories(out);
    fs::create_directories(compiler.parent_path());
    // With a compiler present, the missing flag shows as the skipped compile.
    write_stand_in_compiler(compiler, StandInEnd::Success);
    box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = " + compiler.string() + "\n");
    box.write(in / "CRATE.bmp", bmp_bytes(16, 16));
    // Where each name would find an image if it were taken as a path ...
    for (const char* decoy : {"evil.bmp", "work/evil.bmp", "in/evil.bmp", "in/a/b.bmp", "a/b.bmp",
                              "in/CON.bmp", "in/lpt1 .x.bmp", "in/nul.tga.bmp", "in/Aux.bmp"})
      box.write(decoy, bmp_bytes(8, 8));
    // ... and a package beside the level holding a texture of every name.
    std::vector<wadkit::LumpSpec> lumps;
    std::vector<std::string> names = kLineNames;
    names.insert(names.end(), kTokenNames.begin(), kTokenNames.end());
    names.insert(names.end(), kStoredNames.begin(), kStoredNames.end());
    for (const std::string& name : names) {
      wadkit::LumpSpec lump;
      lump.name = name;
      lump.width = lump.height = 8;
      lumps.push_back(lump);
    }
    box.write(in / "bait.wad", wadkit::wad_bytes(lumps));
  }

  // Writes the level into in/ and converts it into the output folder.
  RunResult convert(const std::string& level, const std::string& bytes) {
    box.write(in / level, bytes);
    before = files();
    return box.run({(in / level).string(), "-o", out.string()});
  }

  std::set<fs::path> files() const {
    std::set<fs::path> all;
    for (const auto& entry : fs::recursive_directory_iterator(box.dir()))
      if (!entry.is_directory()) all.insert(fs::relative(entry.path(), box.dir()));
    return all;
  }

  // A brush format stops at the first face naming the texture: the name is
  // refused, then the size lookup finds no image for it.
  void expect_stop_at_missing(const RunResult& r, const std::string& name) const {
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(count_of(r.err, "ERROR    : Texture name " + name + " is not a valid file name\n"), 1u)
        << r.err;
    EXPECT_EQ(count_of(r.err, "Error: Could not find texture " + name + "\n"), 1u) << r.err;
    expect_nothing_outside_the_output_folder();
  }

  // Every file that appeared in the sandbox lies in the output folder or is a
  // log file; none was changed outside them either (the decoys are unchanged).
  void expect_nothing_outside_the_output_folder() const {
    for (const fs::path& file : files()) {
      if (before.contains(file)) continue;
      const std::string rel = file.generic_string();
      EXPECT_TRUE(rel.starts_with("work/out/") || rel.starts_with("logs/"))
          << "file outside the output folder: " << rel;
    }
    EXPECT_EQ(box.read("evil.bmp"), bmp_bytes(8, 8));
    EXPECT_FALSE(fs::exists(out / "evil.bmp"));
  }
};

TEST_F(HostileNames, ObjConversionRefusesEveryNameAndCompletesWithTheMissingFlag) {
  std::string obj = "v 0 0 0\nv 64 0 0\nv 0 64 0\nvt 0 0 0\nvn 0 0 1\nusemtl CRATE\nf 1/1/1 2/1/1 3/1/1\n";
  for (const std::string& name : kLineNames) obj += "usemtl " + name + "\nf 1/1/1 2/1/1 3/1/1\n";
  const RunResult r = convert("level.obj", obj);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  for (const std::string& name : kLineNames)
    EXPECT_EQ(count_of(r.err, "ERROR    : Texture name " + name + " is not a valid file name\n"), 1u)
        << name << "\n" << r.err;
  EXPECT_EQ(count_of(r.err, "Model has missing textures."), 1u) << r.err;
  EXPECT_TRUE(fs::exists(out / "level.smd"));
  EXPECT_TRUE(fs::exists(out / "CRATE.bmp"));
  // The refusals are errors, so they are in the day's log file as well.
  const std::string log = box.read(box.todays_log());
  for (const std::string& name : kLineNames)
    EXPECT_EQ(count_of(log, "Texture name " + name + " is not a valid file name"), 1u) << name;
  expect_nothing_outside_the_output_folder();
}

// A cube whose faces all carry the texture; the worldspawn names the package.
std::string cube_map(const std::string& texture) {
  std::string map = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"bait.wad\"\n{\n";
  for (const char* points : {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 )",
                             "( 64 -64 -64 ) ( 64 64 -64 ) ( -64 64 -64 )",
                             "( 64 64 64 ) ( 64 64 -64 ) ( 64 -64 -64 )",
                             "( -64 -64 64 ) ( -64 -64 -64 ) ( -64 64 -64 )",
                             "( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 )",
                             "( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 )"})
    map += std::string(points) + " " + texture + " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
  return map + "}\n}\n";
}

TEST_F(HostileNames, MapConversionStopsAtEveryName) {
  for (const std::string& name : kTokenNames) {
    SCOPED_TRACE(name);
    expect_stop_at_missing(convert("level.map", cube_map(name)), name);
  }
}

// One solid with one face, the file ending after the face's texture fields:
// the reading stops at the size lookup before it needs more.
std::string one_face_rmf(const std::string& texture) {
  ByteWriter w;
  w.f32(2.2f).raw("RMF").i32(0).lp("").zeros(7).i32(1);
  w.lp("CMapSolid").i32(0).rgb(1, 2, 3).zeros(4).i32(1);
  w.fixed(texture, 256).zeros(4).vec(1, 0, 0).f32(0).vec(0, 0, -1).f32(0).f32(0).f32(1).f32(1);
  return w.bytes();
}

TEST_F(HostileNames, RmfConversionStopsAtEveryNameALineBreakIncluded) {
  for (const std::string& name : kStoredNames) {
    SCOPED_TRACE(name);
    expect_stop_at_missing(convert("level.rmf", one_face_rmf(name)), name);
  }
}

}  // namespace
}  // namespace quarvel::test
