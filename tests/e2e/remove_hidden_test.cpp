// -r and the config.ini key "remove hidden faces" seen from outside: the
// faces two stacked boxes hide are left out with one INFO line, fit mode
// leaves them out too unless the key says no, and an .obj level is left as
// it is.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "support/map_boxes.hpp"
#include "support/obj_fixtures.hpp"

namespace quarvel::test {
namespace {

// Runs the converter in a sandbox and judges it by its exit status, its log text and the .smd it
// writes. Each test puts a level and its picture under in/, then goes through one helper that
// writes the settings, runs the program and gathers the results. The runs of one test share a
// sandbox and its out folder, so the status has to be checked before the mesh is trusted to come
// from that run.
constexpr const char* kStackedLine =
    "INFO     : Hidden faces: 2 of 12 faces left out, 0 cut to their visible part; 12 triangles "
    "fewer\n";

struct Converted {
  RunResult run;
  std::string smd;
};

// The settings text lands inside [AppConfig], since it is appended right after that section's
// first key. The .smd is read whatever the status.
Converted convert(const Sandbox& box, const std::string& level, const std::string& settings,
                  const std::vector<std::string>& options) {
  box.write("config.ini", "[AppConfig]\nautocompile = no\n" + settings);
  std::vector<std::string> args{box.path(level).string(), "-o", box.path("out").string()};
  args.insert(args.end(), options.begin(), options.end());
  Converted c{box.run(args), {}};
  // Takes the text between the first slash and the last dot: for "in/stack.map", 5 characters from
  // index 3, "stack".
  const std::string base = level.substr(level.find('/') + 1, level.rfind('.') - level.find('/') - 1);
  c.smd = box.read(box.path("out") / (base + ".smd"));
  return c;
}

TEST(RemoveHidden, StackedBoxesLoseTheirTouchingFacesWhenAsked) {
  Sandbox box;
  box.write("in/stack.map",
            map_world(map_box({{0, 0, 0}, {64, 64, 64}}, "CRATE1") +
                      map_box({{0, 0, 64}, {64, 64, 128}}, "CRATE1")));
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
  struct Case {
    std::string settings;
    std::vector<std::string> options;
    long long triangles;
    bool reported;
  };
  // An explicit -r wins over a "no" in the settings, whereas -f only changes the default, so "no"
  // wins over it. Twelve box faces of two triangles give 24; the 12 left equal the six sides of a
  // single 64 × 64 × 128 box.
  const std::vector<Case> cases{
      {"", {}, 24, false},
      {"", {"-r"}, 12, true},
      {"", {"--remove_hidden"}, 12, true},
      {"remove hidden faces = yes\n", {}, 12, true},
      {"remove hidden faces = no\n", {"-r"}, 12, true},
      {"", {"-f"}, 12, true},
      {"remove hidden faces = no\n", {"-f"}, 24, false},
      // The first config.ini holds the key empty: as if absent.
      {"remove hidden faces = \n", {}, 24, false},
      {"remove hidden faces = \n", {"-f"}, 12, true},
  };
  for (const Case& c : cases) {
    const Converted run = convert(box, "in/stack.map", c.settings, c.options);
    SCOPED_TRACE(c.settings + (c.options.empty() ? "" : c.options[0]));
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    // Comparing two booleans also fails a case that logs the line when nothing should be removed.
    EXPECT_EQ(run.run.err.find(kStackedLine) != std::string::npos, c.reported) << run.run.err;
    EXPECT_EQ(smd_triangle_count(run.smd), c.triangles);
  }
}

TEST(RemoveHidden, ObjLevelIsLeftAsItIsAndSaysSo) {
  Sandbox box;
  box.write("in/crate.obj", kCrateObj);
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
  // The baseline text is held in memory, as the second run writes to the same out folder.
  const Converted plain = convert(box, "in/crate.obj", "", {});
  const Converted removed = convert(box, "in/crate.obj", "", {"-r"});
  ASSERT_EQ(removed.run.status, 0) << removed.run.err;
  EXPECT_EQ(removed.smd, plain.smd);
  EXPECT_NE(removed.run.err.find(
                "INFO     : Hidden faces: an .obj level has no solids; none are left out.\n"),
            std::string::npos)
      << removed.run.err;
}

TEST(RemoveHidden, KeyThatIsNoBooleanFailsTheFile) {
  Sandbox box;
  box.write("in/crate.obj", kCrateObj);
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
  // No option is passed, so the bad value alone must stop the run, even for an .obj level.
  const Converted run = convert(box, "in/crate.obj", "remove hidden faces = perhaps\n", {});
  EXPECT_EQ(run.run.status, 1);
  EXPECT_NE(run.run.err.find(
                "Setting 'remove hidden faces' in section [AppConfig] is not a boolean: 'perhaps'"),
            std::string::npos)
      << run.run.err;
}

}  // namespace
}  // namespace quarvel::test
