// The compiler stage seen from outside: the real executable converts a small
// .obj and runs a stand-in compiler, and its console report and exit status
// are checked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.hpp"
#include "support/obj_fixtures.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using test::StandInEnd;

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
  void convert(const std::vector<std::string>& extra_args = {}) {
    std::vector<std::string> args{(in / "crate.obj").string(), "-o", out.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    result = box.run(args);
  }

  bool compiler_ran() const { return fs::exists(tools / "stand_in.pid"); }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (auto at = result.err.find(text); at != std::string::npos; at = result.err.find(text, at + 1))
      ++n;
    return n;
  }
  // The run wrote the model sources and waited at the prompt.
  void expect_normal_end(int status = 0) const {
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, status) << result.err;
    EXPECT_EQ(result.out, "Press Enter to exit...");
    EXPECT_TRUE(fs::exists(out / "crate.smd"));
    EXPECT_TRUE(fs::exists(out / "crate.qc"));
  }
};

TEST_F(CompileRun, SuccessfulCompileOfTheNamedModel) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string());
  convert({"--outputname", "wood"});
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

// Compiling leaves the run's working folder alone: the next input, named
// relative to it, is still found.
TEST_F(CompileRun, RelativeInputsAfterACompile) {
  add_texture();
  box.write(in / "crate2.obj", test::kCrateObj);
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string());
  result = box.run({"in/crate.obj", "in/crate2.obj", "-o", out.string()});
  expect_normal_end();
  EXPECT_EQ(box.read(out / "crate.mdl"), "IDST");
  EXPECT_EQ(box.read(out / "crate2.mdl"), "IDST");
}

// A compiler that stops with an error fails the file: the error line names
// the script and gives the compiler's own message, on the console and in the
// day's log, and a model left by an earlier run is named as such.
TEST_F(CompileRun, FailedCompileIsTheFilesFailure) {
  struct Case {
    StandInEnd end;
    std::string message;  // the compiler's error line
    bool stale_model;     // crate.mdl is there from an earlier run
  };
  const std::vector<Case> cases = {
      {StandInEnd::ErrorBanner, "too many vertices in model: \"crate\"", true},
      {StandInEnd::ExitOne, "ERROR: model has errors", false},
  };
  add_texture();
  for (const Case& c : cases) {
    fs::remove(box.todays_log());
    fs::remove(out / "crate.mdl");
    if (c.stale_model) box.write(out / "crate.mdl", "old");
    test::write_stand_in_compiler(compiler, c.end);
    configure(compiler.string());
    convert();
    expect_normal_end(1);
    const std::string error_line =
        "ERROR    : Could not compile " + (out / "crate.qc").string() + ": " + c.message + "\n";
    // After the compiler's output, which is shown whole.
    const auto output = result.err.find("INFO     : Compiling crate.mdl from crate.qc\n");
    const auto verdict = result.err.find(error_line);
    ASSERT_NE(output, std::string::npos) << result.err;
    ASSERT_NE(verdict, std::string::npos) << result.err;
    EXPECT_LT(output, verdict);
    EXPECT_EQ(count("compiled successfully"), 0u);
    EXPECT_EQ(count("; compile: failed (" + c.message + ")\n"), 1u) << result.err;
    const std::string logged = box.read(box.todays_log());
    EXPECT_NE(logged.find(" | " + error_line), std::string::npos) << logged;
    // The run's record has it too, and the compiler's error stream, which
    // the console leaves out.
    const std::string record = box.read(out / "quarvel.log");
    EXPECT_NE(record.find(error_line), std::string::npos) << record;
    EXPECT_NE(record.find("The compiler's error output:\na note on the error stream\n"),
              std::string::npos)
        << record;
    const std::string stale = "WARNING  : " + (out / "crate.mdl").string() +
                              " is left from an earlier run: this run did not write it.\n";
    EXPECT_EQ(count(stale), c.stale_model ? 1u : 0u) << result.err;
    if (c.stale_model) {
      EXPECT_EQ(box.read(out / "crate.mdl"), "old");
    }
  }
}

// A compiler path naming a folder, or a file that is no program, fails the
// file as a compiler that stopped would.
TEST_F(CompileRun, CompilerThatIsNoProgramIsTheFilesFailure) {
  add_texture();
  box.write(tools / "notes.txt", "not a program\n");
  struct Case {
    std::vector<std::string> args;
    std::string error;  // after "ERROR    : "
    std::string summary;
  };
  const std::string notes = (tools / "notes.txt").string();
  // Allowed to run, but no program the system can start.
  const std::string garbage = (tools / "garbage").string();
  box.write(garbage, std::string("\x7f" "ELF\x01\x02", 6));
  fs::permissions(garbage, fs::perms::owner_all);
  const std::vector<Case> cases = {
      {{"-m", tools.string()},
       "Autocompile enabled, but could not proceed. " + tools.string() +
           " is a folder, not the compiler.",
       "failed (" + tools.string() + " is a folder, not the compiler)"},
      {{"-m", notes},
       "Could not compile " + (out / "crate.qc").string() + ": Could not start " + notes +
           ": Permission denied",
       "failed (Could not start " + notes + ": Permission denied)"},
      {{"-m", garbage},
       "Could not compile " + (out / "crate.qc").string() + ": Could not start " + garbage +
           ": Exec format error",
       "failed (Could not start " + garbage + ": Exec format error)"},
  };
  configure("");
  for (const Case& c : cases) {
    convert(c.args);
    expect_normal_end(1);
    EXPECT_EQ(count("ERROR    : " + c.error), 1u) << result.err;
    EXPECT_EQ(count("; compile: " + c.summary + "\n"), 1u) << result.err;
  }
}

// The exit status alone says whether compiling worked; other bytes in the
// output (a level named in the system's code page) are shown escaped.
TEST_F(CompileRun, NonAsciiOutputIsShownEscaped) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::NonAscii);
  configure(compiler.string());
  convert();
  expect_normal_end();
  EXPECT_EQ(count("Model compilation failed"), 0u) << result.err;
  EXPECT_EQ(count("\\xE9"), 1u) << result.err;
  EXPECT_EQ(count("INFO     : " + (out / "crate").string() + ".mdl compiled successfully!\n"), 1u)
      << result.err;
}

TEST_F(CompileRun, MissingTexturesKeepTheCompilerFromRunning) {
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string());
  box.write(out / "crate.mdl", "old");
  convert();
  expect_normal_end();
  EXPECT_EQ(count("INFO     : Autocompile enabled, but could not proceed. Model has missing textures. "
                  "Check logs for more info.\n"),
            1u)
      << result.err;
  EXPECT_FALSE(compiler_ran());
  // The model there is not this run's.
  EXPECT_EQ(count("WARNING  : " + (out / "crate.mdl").string() +
                  " is left from an earlier run: this run did not write it.\n"),
            1u)
      << result.err;
}

// A compiler that is not there is no failure of the file, but the warning
// says how to tell the run where it is.
TEST_F(CompileRun, AbsentCompilerIsAWarningThatSaysHowToSetIt) {
  add_texture();
  const std::string how = " Set its path with \"studiomdl =\" in " +
                          box.path("config.ini").string() + ", or with -m.\n";
  struct Case {
    std::string studiomdl;
    std::string warning;  // after "WARNING  : "
  };
  const std::string absent = (tools / "absent.exe").string();
  const std::vector<Case> cases = {
      {"", "Autocompile enabled, but could not proceed: no compiler is set."},
      {absent, "Autocompile enabled, but could not proceed. " + absent +
                   " was not found or is not a file."},
  };
  for (const Case& c : cases) {
    fs::remove(box.path("config.ini"));
    fs::remove(box.todays_log());
    configure(c.studiomdl);
    convert();
    expect_normal_end();
    EXPECT_EQ(count("WARNING  : " + c.warning + how), 1u) << result.err;
    EXPECT_NE(box.read(box.todays_log()).find(c.warning), std::string::npos);
  }
}

// The first settings file here names no compiler and leaves compiling off:
// the SDKs' compilers are Windows programs.
TEST_F(CompileRun, DefaultSettingsCompileNothing) {
  add_texture();
  convert();
  expect_normal_end();
  EXPECT_EQ(count("Autocompile"), 0u) << result.err;
  EXPECT_EQ(count("; compile: off\n"), 1u) << result.err;
  EXPECT_NE(box.read("config.ini").find("\nautocompile = no\n"), std::string::npos);
}

TEST_F(CompileRun, AutocompileOffLeavesTheCompilerAlone) {
  add_texture();
  test::write_stand_in_compiler(compiler, StandInEnd::Success);
  configure(compiler.string(), /*autocompile=*/false);
  convert();
  expect_normal_end();
  EXPECT_EQ(count("Autocompile"), 0u) << result.err;
  EXPECT_FALSE(compiler_ran());
  // The command-line flag turns it on again.
  convert({"--autocompile"});
  expect_normal_end();
  EXPECT_TRUE(compiler_ran());
}

}  // namespace
}  // namespace quarvel
