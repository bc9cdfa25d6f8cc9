// The command line and config.ini seen from outside: option values that are
// mistakes end the run as usage errors before anything is written; the
// model name, --no_autocompile and the documented keys of the first
// config.ini act as the user expects.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"
#include "support/obj_fixtures.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "Press Enter to exit...";

// The one-triangle level in in/ with its texture beside it.
void crate_level(const Sandbox& box) {
  box.write("in/crate.obj", kCrateObj);
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Options, BadValuesAreUsageErrorsNamingTheOption) {
  struct Case {
    std::vector<std::string> options;  // after the level's path
    std::string error;                 // the error line after "GoldSrc Quarvel: error: "
  };
  const std::vector<Case> cases{
      {{"--offset", "1", "2", "abc"}, "argument --offset: invalid number value: 'abc'"},
      {{"--offset", "1", "2"}, "argument --offset: expected 3 arguments"},
      {{"--scale", "abc"}, "argument --scale: invalid number value: 'abc'"},
      {{"--scale", "0"}, "argument --scale: invalid value: '0' (must be greater than 0)"},
      {{"--scale", "-2"}, "argument --scale: invalid value: '-2' (must be greater than 0)"},
      {{"--gamma", "bright"}, "argument --gamma: invalid number value: 'bright'"},
      {{"--gamma", "inf"}, "argument --gamma: invalid number value: 'inf'"},
      {{"--rotate", "nan"}, "argument --rotate: invalid number value: 'nan'"},
      {{"--rotate", "90deg"}, "argument --rotate: invalid number value: '90deg'"},
      {{"-s", "200"}, "argument -s/--smoothing: invalid value: '200' (must be from 0 to 180)"},
      {{"-s", "-1"}, "argument -s/--smoothing: invalid value: '-1' (must be from 0 to 180)"},
      {{"-c", "-1"}, "argument -c/--wad_cache: invalid value: '-1' (must be 0 or more)"},
      {{"-c", "two"}, "argument -c/--wad_cache: invalid whole number value: 'two'"},
      {{"-o"}, "argument -o/--output: expected one argument"},
      {{"-m"}, "argument -m/--studiomdl: expected one argument"},
      {{"-g", "tfc"},
       "argument -g/--game_config: 'tfc' names no section of config.ini with both 'game' and "
       "'mod' (choose from halflife)"},
      {{"-a", "--no_autocompile"},
       "argument --no_autocompile: not allowed with argument -a/--autocompile"},
      {{"--outputname", ".mdl"}, "argument --outputname: names no model: '.mdl'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Sandbox box;
    box.write("config.ini",
              "[AppConfig]\nautocompile = no\noutput directory = out\n"
              "steam directory = C:\\Steam\ngame config = halflife\n"
              "[halflife]\ngame = Half-Life\nmod = valve\n[tfc]\ngame = Half-Life\n");
    crate_level(box);
    std::vector<std::string> args{box.path("in/crate.obj").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = box.run(args);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(r.err.rfind("usage: GoldSrc Quarvel [-h]", 0), 0u) << r.err;
    EXPECT_EQ(count_of(r.err, "\nGoldSrc Quarvel: error: " + c.error + "\n"), 1u) << r.err;
    EXPECT_FALSE(box.exists("in/out")) << "nothing is written";
    EXPECT_EQ(box.read(box.todays_log()), "");
  }
}

// The level's path after two numbers is not taken as the third: the run
// says which value is wrong instead of that no file was given.
TEST(Options, OffsetDoesNotSwallowTheLevelPath) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  crate_level(box);
  const RunResult r = box.run({"--offset", "1", "2", box.path("in/crate.obj").string()});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(count_of(r.err, "GoldSrc Quarvel: error: argument --offset: invalid number value: '" +
                                box.path("in/crate.obj").string() + "'\n"),
            1u)
      << r.err;
  EXPECT_EQ(r.err.find("without providing file"), std::string::npos) << r.err;
}

TEST(Options, OffsetNumbersAndModelNameReachTheScript) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\noutput directory = out\n");
  crate_level(box);
  const RunResult r = box.run({box.path("in/crate.obj").string(), "--outputname", "Crate.MDL",
                               "--offset", "1", "-2.50", "3e1", "--no_pause"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string qc = box.read("in/out/crate.qc");
  EXPECT_NE(qc.find("$modelname Crate.mdl\n"), std::string::npos) << qc;
  EXPECT_EQ(qc.find(".mdl.mdl"), std::string::npos) << qc;
  EXPECT_NE(qc.find("$origin 1 -2.50 3e1 270.0\n"), std::string::npos) << qc;
}

// config.ini turns compiling on; --no_autocompile turns it off for one run.
TEST(Options, NoAutocompileWinsOverTheSettings) {
  Sandbox box;
  crate_level(box);
  fs::create_directories(box.path("tools"));
  write_stand_in_compiler(box.path("tools/studiomdl"), StandInEnd::Success);
  box.write("config.ini", "[AppConfig]\nautocompile = yes\noutput directory = out\nstudiomdl = " +
                              box.path("tools/studiomdl").string() + "\n");
  const RunResult off = box.run({box.path("in/crate.obj").string(), "--no_autocompile"});
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_FALSE(box.exists("tools/stand_in.pid")) << off.err;
  EXPECT_FALSE(box.exists("in/out/crate.mdl"));
  EXPECT_EQ(count_of(off.err, "Autocompile"), 0u) << off.err;
  EXPECT_EQ(count_of(off.err, "; compile: off\n"), 1u) << off.err;
  // The same settings without the flag compile.
  const RunResult on = box.run({box.path("in/crate.obj").string()});
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_TRUE(box.exists("in/out/crate.mdl")) << on.err;
}

// The first config.ini holds fit for studiomdl inside [AppConfig]: turning
// it on there fits the output. The same line appended at the end of the
// file lands in the last game section, where nothing reads it.
TEST(Options, FitKeyOfTheFirstConfigIniFitsTheOutput) {
  Sandbox box;
  crate_level(box);
  const std::vector<std::string> args{box.path("in/crate.obj").string(), "-o", "out"};
  ASSERT_EQ(box.run(args).status, 0);
  const std::string first = box.read("config.ini");
  const std::string line = "fit for studiomdl = no";
  const std::size_t at = first.find(line);
  ASSERT_NE(at, std::string::npos) << first;
  ASSERT_LT(at, first.find("[halflife]"));

  box.write("config.ini", first + "fit for studiomdl = yes\n");
  const RunResult appended = box.run(args);
  ASSERT_EQ(appended.status, 0) << appended.err;
  EXPECT_EQ(count_of(appended.err, "Fitted for studiomdl"), 0u) << appended.err;

  std::string edited = first;
  edited.replace(at, line.size(), "fit for studiomdl = yes");
  box.write("config.ini", edited);
  const RunResult fitted = box.run(args);
  ASSERT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_EQ(count_of(fitted.err, "INFO     : Fitted for studiomdl: "), 1u) << fitted.err;
}

}  // namespace
}  // namespace quarvel::test
