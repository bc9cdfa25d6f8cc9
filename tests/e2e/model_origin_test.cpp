// Where the model's origin goes, seen from outside: the real executable
// converts small levels of each brush format, and the $origin line of the
// script and the positions the compiler works with after subtracting it are
// checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/box_brushes.hpp"
#include "support/e2e.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::BoxFormat;
using test::BoxLevel;

constexpr BoxFormat kFormats[] = {BoxFormat::Map, BoxFormat::Rmf, BoxFormat::Jmf};

// The line of the script that starts with "$origin".
std::string origin_line(const std::string& qc) {
  std::istringstream lines(qc);
  // The first match wins, and a script without the line gives an empty string, which then shows up
  // as a plain mismatch.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("$origin")) return line;
  return {};
}

// A sandbox with the level in maps/ beside its texture, converted into out/.
struct OriginRun {
  test::Sandbox box;
  test::RunResult result;

  // The options come by value because the level path and the fixed arguments are put in front of
  // them here.
  OriginRun(BoxFormat format, const BoxLevel& level, std::vector<std::string> args,
            const std::string& settings = "[AppConfig]\nautocompile = no\n") {
    box.write("config.ini", settings);
    box.write(std::string("maps/level") + test::box_suffix(format), test::box_level(format, level));
    box.write("maps/CRATE.bmp", test::bmp_bytes(16, 16));
    // With {"--origin", "center"} the command line becomes maps/level.map -o out --no_pause
    // --origin center. The relative out lands beside the level, which is why qc() reads from
    // maps/out.
    args.insert(args.begin(), {std::string("maps/level") + test::box_suffix(format), "-o", "out",
                               "--no_pause"});
    result = box.run(args);
  }
  std::string qc() const { return box.read("maps/out/level.qc"); }
};

// A box from z = 64 to 128 around x = 1000, y = -8.
const BoxLevel kRaisedBox{{{{984, -24, 64}, {1016, 8, 128}}}, {}, {}};

TEST(OriginRun, SettingPlacesTheOriginInTheScript) {
  struct Case {
    std::vector<std::string> args;
    std::string settings;
    std::string line;
  };
  const std::string no_compile = "[AppConfig]\nautocompile = no\n";
  // The box's middle is (984 + 1016) / 2 = 1000, (-24 + 8) / 2 = -8 and (64 + 128) / 2 = 96, and
  // bottom takes z = 64 instead. An offset is added to that: 1001, -5.5, 61. With level the offset
  // stands as typed, so 2.50 keeps its zero. Rotating by 45 turns 270 into 315. The last two rows
  // show the setting at work and the option winning over it.
  const std::vector<Case> cases{
      {{}, no_compile, "$origin 0 0 0 270.0"},
      {{"--origin", "level", "--offset", "1", "2.50", "-3"}, no_compile, "$origin 1 2.50 -3 270.0"},
      {{"--origin", "center"}, no_compile, "$origin 1000.0 -8.0 96.0 270.0"},
      {{"--origin", "bottom"}, no_compile, "$origin 1000.0 -8.0 64.0 270.0"},
      {{"--origin", "bottom", "--offset", "1", "2.5", "-3"}, no_compile,
       "$origin 1001.0 -5.5 61.0 270.0"},
      {{"--origin", "center", "--rotate", "45"}, no_compile, "$origin 1000.0 -8.0 96.0 315.0"},
      {{}, no_compile + "model origin = bottom\n", "$origin 1000.0 -8.0 64.0 270.0"},
      {{"--origin", "center"}, no_compile + "model origin = bottom\n",
       "$origin 1000.0 -8.0 96.0 270.0"},
  };
  for (const BoxFormat format : kFormats)
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << test::box_suffix(format) << " " << c.line);
      const OriginRun run(format, kRaisedBox, c.args, c.settings);
      ASSERT_EQ(run.result.status, 0) << run.result.err;
      EXPECT_EQ(origin_line(run.qc()), c.line);
    }
}

// The bounds of the positions the stand-in compiler saw after subtracting
// $origin: low x y z, then high x y z.
std::array<double, 6> seen_bounds(const std::string& positions) {
  // The bounds start inside out, so the first position replaces them all; no positions at all
  // would leave the 1e30 values.
  std::array<double, 6> b{1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
  std::istringstream in(positions);
  for (double x, y, z; in >> x >> y >> z;) {
    const double p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      b[i] = std::min(b[i], p[i]);
      b[3 + i] = std::max(b[3 + i], p[i]);
    }
  }
  return b;
}

TEST(OriginRun, CompilerSeesTheModelAroundItsOrigin) {
  struct Case {
    std::vector<std::string> args;
    std::array<double, 6> bounds;
  };
  // Subtracting the center (1000, -8, 96) turns x 984..1016 into -16..16 and z 64..128 into
  // -32..32; subtracting the bottom gives z 0..64.
  const std::vector<Case> cases{
      {{"--origin", "center"}, {-16, -16, -32, 16, 16, 32}},
      {{"--origin", "bottom"}, {-16, -16, 0, 16, 16, 64}},
      {{"--origin", "level"}, {984, -24, 64, 1016, 8, 128}},
      {{"--origin", "center", "-f"}, {-16, -16, -32, 16, 16, 32}},
  };
  for (const BoxFormat format : kFormats)
    for (const Case& c : cases) {
      // The number of arguments tells the two center rows apart: center2 and center3.
      SCOPED_TRACE(testing::Message() << test::box_suffix(format) << " " << c.args[1]
                                      << c.args.size());
      test::Sandbox tools;
      test::write_stand_in_compiler(tools.path("studiomdl"), test::StandInEnd::Positions);
      const OriginRun run(format, kRaisedBox, c.args,
                          "[AppConfig]\nautocompile = yes\nstudiomdl = " +
                              tools.path("studiomdl").string() + "\n");
      ASSERT_EQ(run.result.status, 0) << run.result.err;
      const std::string positions = run.box.read("maps/out/level.positions");
      // Without this check an empty file would show up only as a puzzling mismatch of bounds.
      ASSERT_FALSE(positions.empty()) << run.result.err;
      EXPECT_EQ(seen_bounds(positions), c.bounds);
    }
}

TEST(OriginRun, OriginWordsAreCheckedLikeOtherValues) {
  test::Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  box.write("maps/level.map", test::box_level(BoxFormat::Map, kRaisedBox));
  box.write("maps/CRATE.bmp", test::bmp_bytes(16, 16));
  // A wrong word on the command line is a usage error, status 2; the same word in config.ini below
  // gives status 1.
  const test::RunResult typed = box.run({"maps/level.map", "--origin", "middle", "--no_pause"});
  EXPECT_EQ(typed.status, 2);
  EXPECT_NE(typed.err.find("argument --origin: invalid choice: 'middle' (choose from 'level', "
                           "'center', 'bottom')"),
            std::string::npos)
      << typed.err;
  // No -o is given, so the script would have gone to converted/ beside the level.
  EXPECT_FALSE(box.exists("maps/converted/level.qc"));

  box.write("config.ini", "[AppConfig]\nautocompile = no\nmodel origin = middle\n");
  const test::RunResult setting = box.run({"maps/level.map", "--no_pause"});
  EXPECT_EQ(setting.status, 1);
  EXPECT_NE(setting.err.find("The setting 'model origin' must be level, center or bottom, not "
                             "'middle'"),
            std::string::npos)
      << setting.err;
}

}  // namespace
}  // namespace quarvel
