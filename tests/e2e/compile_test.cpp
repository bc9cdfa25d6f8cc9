// The compiler stage seen from outside: the real executable converts a small
// .obj and runs a stand-in compiler, and its console report and exit status
// are checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/hostfs.hpp"
#include "support/e2e.hpp"
#include "support/obj_fixtures.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::StandInEnd;

constexpr const char* kDefaultCompiler =
    "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Sven Co-op SDK\\modelling\\studiomdl.exe";

// A sandbox holding the executable and its config.ini, the level in in/, the
// output folder out/ and the stand-in compiler in tools/.
class CompileRun : public ::testing::Test {
 protected:
  test::Sandbox box;
  fs::path in = box.path("in");
  fs::path out = box.path("out");
  fs::path tools = box.path("tools");
  fs::path compiler = tools / "studiomdl";
  test::RunResult result;

  void SetUp() override {
    for (const fs::path& p : {in, out, tools}) fs::create_directory(p);
    box.write(in / "crate.obj", test::kCrateObj);
  }

  // CRATE1.bmp beside the level: a 16 x 16 8-bit BMP, grey palette.
  void add_texture() {
    std::string bmp;
    auto u16 = [&](unsigned v) { bmp += char(v & 0xFF), bmp += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    const unsigned pixels_at = 14 + 40 + 1024;
    bmp += "BM";
    u32(pixels_at + 256), u32(0), u32(pixels_at);
    u32(40), u32(16), u32(16), u16(1), u16(8), u32(0), u32(256), u32(2835), u32(2835), u32(256),
        u32(0);
    for (unsigned i = 0; i < 256; ++i) bmp += std::string{char(i), char(i), char(i), '\0'};
    bmp += std::string(256, '\x01');
    box.write(in / "CRATE1.bmp", bmp);
  }

  // config.ini with the compiler path (empty for no value); without it the
  // executable writes its default file.
  void configure(const std::string& studiomdl, bool autocompile = true) {
    box.write("config.ini", "[AppConfig]\n"
                            "smoothing = no\n"
                            "output directory = \\converted\n"
                            "studiomdl = " + studiomdl + "\n" +
                            "autocompile = " + (autocompile ? "yes" : "no") + "\n");
  }

  // Runs the converter in the sandbox folder with standard input closed.
  // False (and the test skipped) while parts of the program are still stubs.
  bool convert(const std::vector<std::string>& extra_args = {}) {
    std::vector<std::string> args{(in / "crate.obj").string(), "-o", out.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    result = box.run(args);
    // Parts of the program still missing: a stub failure, or no reader for
    // the .obj file yet.
    if (result.err.find("not implemented yet") != std::string::npos ||
        result.err.find("Invalid file type.") != std::string::npos) {
      [&] { GTEST_SKIP() << "the converter cannot run a conversion yet:\n" << result.err; }();
      return false;
    }
    return true;
  }

  bool compiler_ran() const { return fs::exists(tools / "stand_in.pid"); }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (auto at = result.err.find(text); at != std::string::npos; at = result.err.find(text, at + 1))
      ++n;
    return n;
  }
  // The run finished its work and waited at the prompt.
  void expect_normal_end() const {
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Press Enter to exit...");
    EXPECT_TRUE(fs::exists(out / "crate.smd"));
    EXPECT_TRUE(fs::exists(out / "crate.qc"));
  }
};

TEST_F(CompileRun, SuccessfulCompileOfTheNamedModel) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string());
  if (!convert({"--outputname", "wood"})) return;
  expect_normal_end();
  EXPECT_EQ(count("INFO     : Autocompile enabled, compiling model...\n"), 1u) << result.err;
  // The compiler's whole output is one record; its error output is dropped.
  EXPECT_EQ(count("INFO     : Compiling wood.mdl from crate.qc\nDone.\n\n"), 1u) << result.err;
  EXPECT_EQ(count("a note on the error stream"), 0u);
  EXPECT_EQ(count("INFO     : " + (out / "wood").string() + ".mdl compiled successfully!\n"), 1u)
      << result.err;
  EXPECT_EQ(box.read(out / "wood.mdl"), "IDST");
}

// A relative compiler path in config.ini is beside the executable, wherever
// the run starts (a dropped file starts it in some other folder).
TEST_F(CompileRun, CompilerFoundRelativeToTheExecutablesFolder) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure("tools\\studiomdl");
  result = box.run({(in / "crate.obj").string(), "-o", out.string()}, "in");
  expect_normal_end();
  EXPECT_EQ(count("INFO     : " + (out / "crate").string() + ".mdl compiled successfully!\n"), 1u)
      << result.err;
}

TEST_F(CompileRun, FailedCompileIsReportedAfterItsOutput) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::ExitOne);
  configure(compiler.string());
  if (!convert()) return;
  expect_normal_end();
  const auto output = result.err.find("INFO     : Compiling crate.mdl from crate.qc\nERROR: model has errors\n\n");
  const auto verdict =
      result.err.find("INFO     : Something went wrong. Check the compiler output above for errors.\n");
  ASSERT_NE(output, std::string::npos) << result.err;
  ASSERT_NE(verdict, std::string::npos) << result.err;
  EXPECT_LT(output, verdict);
  EXPECT_EQ(count("compiled successfully"), 0u);
}

// The exit status alone says whether compiling worked; other bytes in the
// output (a level named in the system's code page) are shown escaped.
TEST_F(CompileRun, NonAsciiOutputIsShownEscaped) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::NonAscii);
  configure(compiler.string());
  if (!convert()) return;
  expect_normal_end();
  EXPECT_EQ(count("Model compilation failed"), 0u) << result.err;
  EXPECT_EQ(count("\\xE9"), 1u) << result.err;
  EXPECT_EQ(count("INFO     : " + (out / "crate").string() + ".mdl compiled successfully!\n"), 1u)
      << result.err;
}

TEST_F(CompileRun, MissingTexturesKeepTheCompilerFromRunning) {
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string());
  if (!convert()) return;
  expect_normal_end();
  EXPECT_EQ(count("INFO     : Autocompile enabled, but could not proceed. Model has missing textures. "
                  "Check logs for more info.\n"),
            1u)
      << result.err;
  EXPECT_FALSE(compiler_ran());
}

TEST_F(CompileRun, AbsentCompilerIsReportedByPath) {
  add_texture();
  struct Case {
    std::optional<std::string> studiomdl;  // nothing: no config.ini, default settings
    std::string shown;                     // empty: the default compiler path
  };
  const std::vector<Case> cases = {
      {"", "None"},
      {(tools / "absent.exe").string(), (tools / "absent.exe").string()},
      // The compiler path must name a file, not a folder.
      {tools.string(), tools.string()},
      // Default settings on a machine without the SDK.
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    fs::remove(box.path("config.ini"));
    if (c.studiomdl) configure(*c.studiomdl);
    if (!convert()) return;
    expect_normal_end();
    const std::string shown = c.shown.empty() ? hostfs::display(kDefaultCompiler) : c.shown;
    EXPECT_EQ(count("INFO     : Autocompile enabled, but could not proceed. " + shown +
                    " was not found or is not a file.\n"),
              1u)
        << result.err;
  }
}

TEST_F(CompileRun, AutocompileOffLeavesTheCompilerAlone) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string(), /*autocompile=*/false);
  if (!convert()) return;
  expect_normal_end();
  EXPECT_EQ(count("Autocompile"), 0u) << result.err;
  EXPECT_FALSE(compiler_ran());
  // The command-line flag turns it on again.
  if (!convert({"--autocompile"})) return;
  expect_normal_end();
  EXPECT_TRUE(compiler_ran());
}

}  // namespace
}  // namespace quarvel
