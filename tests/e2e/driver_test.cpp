// The run as a user sees it: streams, exit statuses, config.ini, logs and the
// output folder, with the real executable.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"
#include "support/map_fixtures.hpp"
#include "support/obj_fixtures.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "Press Enter to exit...";

// The size test must come first: the sizes are unsigned, so with a tail longer than s the
// subtraction would wrap round and compare would throw std::out_of_range. An empty tail matches
// any s.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// The names in a folder, but the one left out.
std::vector<std::string> entries(const fs::path& folder, const std::string& left_out = {}) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != left_out) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --version and --help answer without writing anything beside the
// executable, which may stand in a folder the user cannot write.
TEST(Driver, VersionAndHelpWriteNothingAndEndAtOnce) {
  for (const char* option : {"--version", "--help"}) {
    Sandbox box;
    const RunResult r = box.run({option});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Only the version text is pinned word for word; the help text may change freely as long as it
    // stays off the error stream.
    if (std::string(option) == "--version") {
      EXPECT_EQ(r.out, "GoldSrc Quarvel 0.8.6-beta\n");
    }
    EXPECT_FALSE(box.exists("config.ini")) << option;
    EXPECT_FALSE(box.exists("logs")) << option;
  }
}

// The .txt input is a type the converter refuses, which is enough here: the settings file has to
// be written even when the run converts nothing. The exit status is left to other tests.
TEST(Driver, FirstConversionWritesTheDefaultSettingsFile) {
  Sandbox box;
  box.run({"box.txt"});
  EXPECT_TRUE(contains(box.read("config.ini"), "[AppConfig]"));
}

TEST(Driver, NoInputPathLogsPromptsAndEndsWithStatus2) {
  // The prompt must end by itself both when standard input is closed and when it is the null
  // device; a run that kept waiting would show up as timed_out.
  for (const Stdin input : {Stdin::Closed, Stdin::DevNull}) {
    Sandbox box;
    const RunResult r = box.run({}, {}, input);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_TRUE(contains(r.err, "INFO     : Attempted to run without providing file\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "INFO     : To convert a level, drop its .map, .rmf, .jmf or .obj file"))
        << r.err;
    // The message is expected twice: once as an INFO record and once bare, as the last bytes of
    // the stream. The leading line break keeps the INFO record from matching here, and no line
    // break may follow the text.
    EXPECT_TRUE(ends_with(r.err, "\nAttempted to run without providing file")) << r.err;
    EXPECT_FALSE(fs::exists(box.todays_log()));  // INFO reaches the console only
    EXPECT_TRUE(box.exists("config.ini"));       // left for the user to edit
  }
}

TEST(Driver, UnsupportedTypeNamesTheSuffixAsTyped) {
  struct Case {
    std::string input, shown;
  };
  // The suffix keeps its case (".TXT" stays ".TXT"), and a name without one leaves nothing after
  // "but was ".
  const std::vector<Case> cases{{"box.txt", ".txt"}, {"box", ""}, {"Box.TXT", ".TXT"}};
  for (const auto& c : cases) {
    Sandbox box;
    const RunResult r = box.run({c.input});
    EXPECT_EQ(r.status, 2) << c.input << "\n" << r.err;
    EXPECT_EQ(r.out, kPrompt) << c.input;
    EXPECT_TRUE(contains(r.err, "INFO     : Invalid file type. Must be .map, .obj, .rmf, or .jmf, but was " +
                                    c.shown + "\n"))
        << r.err;
    EXPECT_TRUE(contains(r.err, "\nError: File type must be .map, .obj, .rmf, or .jmf!\n")) << r.err;
  }
}

TEST(Driver, UnrecognisedArgumentEndsWithStatus2AfterThePrompt) {
  Sandbox box;
  const RunResult r = box.run({"box.map", "--bogus"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_TRUE(contains(r.err, "--bogus")) << r.err;
  // Scripts ask for no prompt, even on a mistake.
  EXPECT_EQ(box.run({"box.map", "--bogus", "--no_pause"}).out, "");
}

// The output folder is made before the reader is chosen, so an unsupported
// input type shows where it went without any reader.
TEST(Driver, OutputFolderIsResolvedAgainstTheInputFolderAndCreated) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string workdir;
    std::string created;  // relative to the sandbox; "" when no folder is made
  };
  const std::vector<Case> cases{
      {"relative setting", {"maps/box.txt", "-o", "out"}, "", "maps/out"},
      {"nested relative setting", {"maps/box.txt", "-o", "sub\\out"}, "", "maps/sub/out"},
      {"default setting", {"maps/box.txt"}, "", "maps/converted"},
      {"bare name uses the working folder", {"box.txt"}, "maps", "maps/converted"},
      {"dot is the input folder", {"maps/box.txt", "-o", "."}, "", ""},
  };
  for (const auto& c : cases) {
    Sandbox box;
    fs::create_directories(box.path("maps/sub"));
    const auto before = entries(box.path("maps"));
    const RunResult r = box.run(c.args, c.workdir);
    EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, kPrompt) << c.name;
    if (c.created.empty())
      EXPECT_EQ(entries(box.path("maps"), "quarvel.log"), before) << c.name;
    else
      EXPECT_TRUE(fs::is_directory(box.path(c.created))) << c.name;
  }
}

TEST(Driver, RootedOutputSettingStandsAlone) {
  Sandbox box;
  fs::create_directories(box.path("maps"));
  const std::string target = box.path("models").string();
  const RunResult r = box.run({"maps/box.txt", "-o", target});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_FALSE(box.exists("maps/models"));
}

TEST(Driver, EmptyOutputDirectoryInConfigMeansTheInputFolder) {
  Sandbox box;
  ASSERT_EQ(box.run({"first.txt"}).status, 2);
  std::string ini = box.read("config.ini");
  const auto start = ini.find("output directory");
  ASSERT_NE(start, std::string::npos);
  ini.replace(start, ini.find('\n', start) - start, "output directory =");
  box.write("config.ini", ini);
  fs::create_directories(box.path("maps"));
  const RunResult r = box.run({"maps/box.txt"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(entries(box.path("maps"), "quarvel.log"), std::vector<std::string>{});
}

TEST(Driver, OutputFolderWithMissingParentIsAFailure) {
  Sandbox box;
  fs::create_directories(box.path("maps"));
  const RunResult r = box.run({"maps/box.txt", "-o", "missing/out"});
  // Status 1 marks a run that failed, while the usage mistakes tested above end with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_TRUE(contains(r.err, "Error: Could not create folder maps/missing/out: ")) << r.err;
  EXPECT_FALSE(box.exists("maps/missing"));
}

TEST(Driver, DuplicateKeyInConfigIsLoggedThenTheRunStops) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nsmoothing = no\nsmoothing = yes\n");
  // The log is named after the day it is written. A run crossing midnight may use either date, so
  // both are taken and the later one is tried when no log bears the earlier.
  const std::string date_before = local_date();
  const RunResult r = box.run({"box.map"});
  const std::string date_after = local_date();

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_TRUE(contains(r.err, "ERROR    : Config file parsing failed.\n")) << r.err;
  EXPECT_TRUE(contains(r.err,
                       "INFO     : If using wad_list in config.ini, make sure each consequtive line "
                       "is left-aligned with the first line.\n\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "Error: Could not parse config file. See logs.\n"))
      << r.err;

  fs::path log = box.dir() / "logs" / ("error_" + date_before + ".log");
  if (!fs::exists(log)) log = box.dir() / "logs" / ("error_" + date_after + ".log");
  const std::string logged = box.read(log);
  EXPECT_TRUE(contains(logged, " | ERROR    : Config file parsing failed.\n")) << logged;
  // The hint is an INFO record, which goes to the console but not to the log file; its odd
  // spelling makes it easy to find.
  EXPECT_FALSE(contains(logged, "consequtive")) << logged;
  // A settings file that cannot be parsed must be left byte for byte as the user wrote it, not
  // replaced with defaults.
  EXPECT_EQ(box.read("config.ini"), "[AppConfig]\nsmoothing = no\nsmoothing = yes\n");
}

// A level that yields no triangle is no model: the file fails and nothing is
// written for it.
TEST(Driver, LevelWithNothingToDrawIsAFailure) {
  struct Case {
    std::string file, text, failure;
  };
  const std::vector<Case> cases{
      {"empty.map", "", "empty.map holds no geometry to convert"},
      {"notes.map", "# Notes\n\nA *Markdown* file, renamed.\n", "notes.map holds no geometry to convert"},
      {"notes.obj", "Just a line of text.\n", "notes.obj holds no geometry to convert"},
      {"clip.map", cube_map("CLIP"), "clip.map holds no geometry to convert; 6 tool faces were left out"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("config.ini", "[AppConfig]\nautocompile = no\n");
    box.write("maps/" + c.file, c.text);
    const RunResult r = box.run({"maps/" + c.file, "-o", "out"});
    EXPECT_EQ(r.status, 1) << c.file << "\n" << r.err;
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_TRUE(contains(r.err, "Error: " + c.failure + "\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "INFO     : maps/" + c.file + ": not converted: " + c.failure + "\n"))
        << r.err;
    // The run's record alone.
    EXPECT_EQ(entries(box.path("maps/out")), std::vector<std::string>{"quarvel.log"}) << c.file;
    EXPECT_TRUE(contains(box.read(box.todays_log()), c.failure)) << c.file;
  }
}

// A dropped folder: the closing lines give the totals and every failure, and
// a level that would write over an earlier level's files fails instead.
TEST(Driver, FolderRunEndsWithItsTotalsAndFailures) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  box.write("maps/CRATE1.bmp", bmp_bytes(16, 16));
  box.write("maps/crate.obj", kCrateObj);
  box.write("maps/empty.map", "");
  box.write("maps/zoo.map", cube_map("CRATE1"));
  box.write("maps/zoo.obj", kCrateObj);
  const RunResult r = box.run({"maps", "-o", "out"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  const std::string collision =
      "maps/zoo.obj would overwrite zoo.smd and zoo.qc, which maps/zoo.map wrote in this run; "
      "convert it into another folder with -o";
  EXPECT_TRUE(contains(r.err, "Error: " + collision + "\n")) << r.err;
  EXPECT_TRUE(ends_with(r.err, "INFO     : 2 converted, 2 failed\n"
                               "  maps/empty.map: empty.map holds no geometry to convert\n"
                               "  maps/zoo.obj: " + collision + "\n"))
      << r.err;
  // The first level's output stays: the cube's twelve triangles.
  const std::string smd = box.read("maps/out/zoo.smd");
  std::size_t triangles = 0;
  for (auto at = smd.find("CRATE1.bmp\n"); at != std::string::npos; at = smd.find("CRATE1.bmp\n", at + 1))
    ++triangles;
  EXPECT_EQ(triangles, 12u);
  EXPECT_TRUE(box.exists("maps/out/crate.smd"));
}

// One input ends with its own summary line, not with totals.
TEST(Driver, SingleInputHasNoTotals) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  box.write("maps/crate.obj", kCrateObj);
  const RunResult r = box.run({"maps/crate.obj", "-o", "out"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(contains(r.err, " converted, ")) << r.err;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each output folder keeps a record of every run that wrote there: the
// settings in force, the lines of its own files, the closing lines and the
// time taken; a second run appends its own.
TEST(Driver, EveryRunIsRecordedInItsOutputFolders) {
  Sandbox box;
  box.write("config.ini", "[AppConfig]\nautocompile = no\nsmoothing = yes\n");
  box.write("one/crate.obj", kCrateObj);
  box.write("two/empty.map", "");
  const std::string date = local_date();
  const RunResult r = box.run({"one/crate.obj", "two/empty.map", "-o", "out", "--scale", "2"});
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string one = box.read("one/out/quarvel.log");
  const std::string two = box.read("two/out/quarvel.log");
  for (const std::string& record : {one, two}) {
    EXPECT_TRUE(record.starts_with("==== GoldSrc Quarvel 0.8.6-beta, run of " + date + " ")) << record;
    EXPECT_TRUE(contains(record, "\nCommand line: ")) << record;
    EXPECT_TRUE(contains(record, " one/crate.obj two/empty.map -o out --scale 2\n")) << record;
    // The settings after config.ini and the command line.
    for (const char* setting : {"  smoothing = yes\n", "  autocompile = no\n",
                                "  output directory = out\n", "  scale = 2.0\n"})
      EXPECT_TRUE(contains(record, setting)) << setting << "\n" << record;
    EXPECT_TRUE(contains(record, "INFO     : 1 converted, 1 failed\n"
                                 "  two/empty.map: empty.map holds no geometry to convert\n"))
        << record;
    EXPECT_TRUE(ends_with(record, " ms\n\n") || ends_with(record, " s\n\n")) << record;
    EXPECT_TRUE(contains(record, "\nThe run took ")) << record;
  }
  // Each file's lines, as the console showed them, in its own folder's record.
  EXPECT_TRUE(contains(one, "INFO     : Writing .smd file\n")) << one;
  EXPECT_TRUE(contains(one, "INFO     : one/crate.obj: converted: 1 triangle; ")) << one;
  EXPECT_TRUE(contains(one, "\none/crate.obj took ")) << one;
  EXPECT_FALSE(contains(one, "Error: empty.map")) << one;
  EXPECT_TRUE(contains(two, "Error: empty.map holds no geometry to convert\n")) << two;
  EXPECT_TRUE(contains(two, "\ntwo/empty.map took ")) << two;
  EXPECT_FALSE(contains(two, "Writing .smd file")) << two;
  // Every console line is in one of the records.
  for (std::size_t at = 0; at < r.err.size();) {
    const std::size_t end = r.err.find('\n', at);
    const std::string line = r.err.substr(at, end - at + 1);
    EXPECT_TRUE(contains(one, line) || contains(two, line)) << line;
    at = end + 1;
  }

  // The next run appends its own record.
  ASSERT_EQ(box.run({"one/crate.obj", "-o", "out"}).status, 0);
  const std::string again = box.read("one/out/quarvel.log");
  EXPECT_TRUE(again.starts_with(one)) << again;
  EXPECT_EQ(count_of(again, "==== GoldSrc Quarvel"), 2u) << again;
  EXPECT_EQ(count_of(again, "  scale = 1.0\n"), 1u) << again;
}

}  // namespace
}  // namespace quarvel::test
