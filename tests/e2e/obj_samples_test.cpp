// The executable converting OBJ files end to end: the bundled example, the
// shared sample levels against their expected hashes, and the ways an OBJ
// conversion ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/image.hpp"
#include "support/e2e.hpp"
#include "support/expected.hpp"
#include "support/sha256.hpp"
#include "test_paths.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Runs the converter on OBJ files in Sandbox folders and checks the exit status, the output
// streams and the files left behind. Each test writes config.ini before its run, with compiling
// off, so a run does not depend on a compiler. ExampleRun copies the bundled model and its package
// in for its tests, while the others write a small OBJ or pass a sample's own path. The sample
// test compares triangle counts and hashes with a list, and is skipped when the samples are
// absent.
constexpr const char* kNoCompile = "[AppConfig]\nautocompile = no\n";
constexpr const char* kPrompt = "Press Enter to exit...";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A sandbox holding the bundled example in in/ and settings without compile.
class ExampleRun : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each TEST_F, so each test has its own sandbox and
  // sees no output of another.
  Sandbox box;

  void SetUp() override {
    box.write("config.ini", kNoCompile);
    const fs::path examples = fs::path(kSourceDir) / "examples";
    // copy_file does not create parent folders, so in/ has to exist before the loop.
    fs::create_directories(box.path("in"));
    for (const char* name : {"crate.obj", "crate.wad"})
      fs::copy_file(examples / name, box.path(fs::path("in") / name));
  }
};

TEST_F(ExampleRun, BundledExampleGivesMeshScriptAndTextures) {
  // The input path is relative to the sandbox, but the output folder is absolute because the
  // messages checked below repeat it in full.
  const RunResult r = box.run({"in/crate.obj", "-o", box.path("out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  const std::string out = box.path("out").string();
  EXPECT_TRUE(contains(r.err, "INFO     : Writing .smd file\n")) << r.err;
  EXPECT_TRUE(contains(r.err, "INFO     : Successfully written to " + out + "/crate.smd\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err, "INFO     : Writing .qc file\n")) << r.err;
  EXPECT_TRUE(contains(r.err, "INFO     : Successfully written to " + out + "/crate.qc\n"))
      << r.err;

  // Six crate sides and the grate, two triangles each; the clip face is gone.
  const std::string smd = box.read("out/crate.smd");
  EXPECT_EQ(smd_triangle_count(smd), 14);
  // The match starts at the first byte, so it fixes the header, the single root bone and the
  // material of the first triangle.
  EXPECT_TRUE(
      smd.starts_with("version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n"
                      "0 0 0 0 0 0 0\nend\ntriangles\nCRATE1TOP.bmp\n"));
  // The lid's first corner: stored y-up, written back z-up.
  EXPECT_TRUE(contains(smd,
                       "CRATE1TOP.bmp\n0\t-32.000000 -32.000000 64.000000\t"
                       "0.000000 0.000000 1.000000\t0.000000 0.000000\n"))
      << smd.substr(0, 400);
  EXPECT_FALSE(contains(smd, "CLIP"));
  EXPECT_TRUE(smd.ends_with("\nend\n"));

  const std::string qc = box.read("out/crate.qc");
  EXPECT_TRUE(contains(qc, "$modelname crate.mdl\n"));
  // Matched as one string, so these three lines must also follow each other directly and in this
  // order.
  EXPECT_TRUE(contains(qc, "$origin 0 0 0 270.0\n$texrendermode {GRATE.bmp masked\n$gamma 1.8\n"));
  EXPECT_TRUE(contains(qc, "$body studio \"crate\"\n"));

  // Textures extracted from the package beside the input, at their own sizes.
  const std::vector<std::pair<std::string, std::pair<int, int>>> textures{
      {"CRATE1", {64, 64}}, {"CRATE1TOP", {64, 64}}, {"{GRATE", {32, 32}}};
  for (const auto& [name, size] : textures) {
    const fs::path bmp = box.path("out/" + name + ".bmp");
    // Stops the test before image_size is given a file that is not there.
    ASSERT_TRUE(fs::exists(bmp)) << name;
    EXPECT_EQ(image_size(bmp.string()), size) << name;
  }
  EXPECT_FALSE(box.exists("out/CLIP.bmp"));
}

// The option changes $modelname alone: the written files, the body and the sequence keep the
// input's stem, so the script still refers to crate.smd.
TEST_F(ExampleRun, OutputNameNamesOnlyTheModel) {
  const RunResult r =
      box.run({"in/crate.obj", "-o", box.path("out").string(), "--outputname", "wood"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string qc = box.read("out/crate.qc");
  EXPECT_TRUE(contains(qc, "$modelname wood.mdl\n"));
  EXPECT_TRUE(contains(qc, "$body studio \"crate\"\n"));
  EXPECT_TRUE(contains(qc, "$sequence \"Generated_with_Tarnel's_Quarvel\" \"crate\"\n"));
  EXPECT_FALSE(box.exists("out/wood.smd"));
  EXPECT_FALSE(box.exists("out/wood.qc"));
}

TEST(ObjRun, TextureFoundNowhereStillConverts) {
  Sandbox box;
  box.write("config.ini", kNoCompile);
  // Nothing in the sandbox provides an image for NOWHERE, yet the single triangle is still written
  // and the status stays 0.
  box.write("in/box.obj",
            "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvn 0 0 1\n"
            "usemtl NOWHERE\nf 1/1/1 2/1/1 3/1/1\n");
  const RunResult r = box.run({"in/box.obj", "-o", box.path("out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  EXPECT_EQ(smd_triangle_count(box.read("out/box.smd")), 1);
  EXPECT_TRUE(box.exists("out/box.qc"));
}

TEST(ObjRun, ReadingFailuresNameTheLine) {
  struct Case {
    std::string obj;
    int status;
    std::string text;
    std::string line;
  };
  const std::string lists = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvn 0 0 1\n";
  const std::vector<Case> cases{
      {lists + "usemtl A\nf 1/1/1 2/1/1 4/1/1\n", 1,
       "Corner '4/1/1' refers to position 4, but only 3 positions come before it", "line 7"},
      {lists + "f 1/1/1 2/1/1 3/1/1\n", 1, "Polygon line before any material line", "line 6"},
      {lists + "usemtl A\nf 1/1/1 2//1 3/1/1\n", 1,
       "Corner '2//1' is not three whole numbers joined by '/'", "line 7"},
  };
  for (const auto& c : cases) {
    Sandbox box;
    box.write("config.ini", kNoCompile);
    // A file for material A lies beside the input, so the expected failure comes from the OBJ text
    // and not from a missing texture.
    box.write("in/A.bmp", "any");
    box.write("in/box.obj", c.obj);
    const RunResult r = box.run({"in/box.obj", "-o", box.path("out").string()});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(contains(r.err, c.text)) << r.err;
    EXPECT_TRUE(contains(r.err, c.line)) << r.err;
    EXPECT_EQ(r.out, kPrompt) << c.text;  // every failure is shown before the window closes
    EXPECT_FALSE(box.exists("out/box.smd")) << c.text;
  }
}

TEST(ObjSamples, EveryOneMatchesItsExpectedResult) {
  const fs::path samples = kSamplesDir;
  if (!fs::exists(samples / "expected.json") || !fs::is_directory(samples / "obj"))
    GTEST_SKIP() << "sample levels not present at " << samples;
  const auto expected = load_expected(samples / "expected.json");

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(samples / "obj"))
    if (entry.path().extension() == ".obj") files.push_back(entry.path());
  // directory_iterator gives no fixed order; sorting makes the runs and their failures come in the
  // same order each time.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  for (const fs::path& file : files) {
    const std::string key = "obj/" + file.filename().string();
    SCOPED_TRACE(key);
    const auto want = find_expected(expected, key);
    // An unlisted sample ends the whole test here, while a failed EXPECT below lets the remaining
    // samples run.
    ASSERT_TRUE(want) << "no expected result";

    Sandbox box;
    box.write("config.ini", kNoCompile);
    const RunResult r = box.run({file.string(), "-o", box.path("out").string()});
    EXPECT_EQ(r.status, want->status) << r.err;
    // For a sample listed as failing, the status is all that is compared.
    if (want->status != 0) continue;
    // The extension is appended to the stem as text, so a name such as a.b.obj gives a.b.smd;
    // replacing the extension would cut it to a.smd.
    const fs::path stem = box.path("out") / file.stem();
    const std::string smd = box.read(stem.string() + ".smd");
    // The listed values are optional, and an empty optional equals no value, so a success listed
    // without a count or hashes fails here.
    EXPECT_EQ(smd_triangle_count(smd), want->triangles);
    EXPECT_EQ(sha256_hex(smd), want->smd_sha256);
    EXPECT_EQ(sha256_file_hex(stem.string() + ".qc"), want->qc_sha256);
  }
}

}  // namespace
}  // namespace quarvel::test
