// The output for studiomdl, seen from outside: sample levels converted with
// --fit_studiomdl give pieces and scripts within the compiler's limits,
// which a stand-in compiler then builds; the report of the limits a
// conversion passes; names with white space quoted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/e2e.hpp"
#include "support/obj_fixtures.hpp"
#include "support/samples.hpp"
#include "support/smd_mesh.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Matches may overlap, since the search resumes one character after the last hit: "aaa" holds "aa"
// twice. Tests that expect exactly 1 thus also catch a message printed twice.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The mesh names of a script's "$body" lines.
std::vector<std::string> bodies_of(const std::string& qc) {
  // The whole line must match: one word after $body, then a name in quotes. The name may hold
  // spaces, but a name written without quotes is passed over, so its piece would not be checked.
  static const std::regex body("^\\$body \\S+ \"([^\"]*)\"$");
  std::vector<std::string> names;
  std::istringstream lines(qc);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, body)) names.push_back(m[1]);
  }
  return names;
}

// Looks at the folder itself, not at folders within it, and throws if it does not exist; the tests
// assert a successful conversion before calling it.
std::vector<fs::path> scripts_in(const fs::path& folder) {
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".qc") scripts.push_back(entry.path());
  // A directory iterator gives entries in no fixed order, so tests that index the scripts need the
  // sort. It goes by text, which puts _10.qc before _2.qc: pairing an index with a script's number
  // holds for up to nine scripts.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// A sandbox converting one sample level into out/, compiling off unless a
// stand-in compiler is set up.
class StudiomdlRun : public ::testing::Test {
 protected:
  // Must stay declared before out, whose initialiser calls box.path(); members are initialised in
  // the order of their declaration.
  Sandbox box;
  fs::path out = box.path("out");

  RunResult convert(const std::string& level, std::vector<std::string> extra = {},
                    const std::string& settings = "[AppConfig]\nautocompile = no\n") {
    box.write("config.ini", settings);
    std::vector<std::string> args{(samples_dir() / level).string(), "-o", out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return box.run(args, {}, Stdin::Closed, 300);
  }

  // Every piece a script names is within one model's limits; returns the
  // textures of the script's pieces (without regard to case).
  std::set<std::string> check_script(const fs::path& qc, std::size_t& pieces) {
    std::set<std::string> textures;
    const std::vector<std::string> bodies = bodies_of(box.read(qc));
    EXPECT_LE(bodies.size(), 32u) << qc;
    for (const std::string& body : bodies) {
      ++pieces;
      const auto triangles = read_smd_triangles(box.read(out / (body + ".smd")));
      const SmdCounts counts = count_like_studiomdl(triangles);
      EXPECT_LE(counts.vertices, 2048u) << body;
      EXPECT_LE(counts.exact_vertices, 2048u) << body;
      EXPECT_LE(counts.normals, 2048u) << body;
      EXPECT_LE(triangles.size(), 20000u) << body;
      EXPECT_GT(triangles.size(), 0u) << body;
      for (const SmdTriangle& t : triangles) {
        std::string key = t.texture;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        textures.insert(key);
        if (key.find("chrome") != std::string::npos) continue;  // drawn from normals
        for (const SmdCorner& c : t.corners) {
          EXPECT_TRUE(c.u >= -1 && c.u <= 2 && c.v >= -1 && c.v <= 2) << body << " " << t.texture;
        }
      }
    }
    return textures;
  }
};

// The largest levels: every piece within the limits by both of the
// compiler's truncations of (int)(x * 100), each script naming its pieces
// in order.
TEST_F(StudiomdlRun, LargeLevelsGivePiecesWithinTheLimitsUnderBothArithmetics) {
  for (const std::string base : {"msr_orc_for", "ericw_LibreQuake_e3m4"}) {
    SCOPED_TRACE(base);
    if (!samples_present(samples_dir() / "map")) return;
    fs::remove_all(out);
    const RunResult r = convert("map/" + base + ".map", {"-f"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<fs::path> scripts = scripts_in(out);
    ASSERT_GE(scripts.size(), 1u);
    std::size_t pieces = 0;
    for (std::size_t m = 0; m < scripts.size(); ++m) {
      const std::string name = scripts.size() == 1 ? base : base + "_" + std::to_string(m + 1);
      EXPECT_EQ(scripts[m].filename(), name + ".qc");
      const std::string qc = box.read(scripts[m]);
      const std::vector<std::string> bodies = bodies_of(qc);
      ASSERT_GT(bodies.size(), 1u);
      EXPECT_EQ(bodies[0], name + "_1");
      EXPECT_NE(qc.find("$body studio1 \"" + name + "_1\"\n$body studio2 \"" + name + "_2\"\n"),
                std::string::npos);
      EXPECT_NE(qc.find("$sequence \"Generated_with_Tarnel's_Quarvel\" \"" + name + "_1\"\n"),
                std::string::npos);
      const std::size_t before = pieces;
      check_script(scripts[m], pieces);
      EXPECT_EQ(pieces - before, bodies.size());
    }
    EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
    EXPECT_EQ(count_of(r.err, "INFO     : Fitted for studiomdl: " + std::to_string(pieces) +
                                  " pieces in " + std::to_string(scripts.size()) + " .mdl file"),
              1u)
        << r.err;
    // Where the added triangles went: five textures, the most first.
    static const std::regex costs(
        "INFO     : Cuts added the most triangles to (\\S+ \\([0-9,]+\\)(, |\n)){5}");
    EXPECT_TRUE(std::regex_search(r.err, costs)) << r.err;
  }
}

TEST_F(StudiomdlRun, ManyTexturesGoToSeveralMdlFilesEachCompiled) {
  if (!samples_present(samples_dir() / "map")) return;
  const fs::path compiler = box.path("tools/studiomdl");
  fs::create_directories(compiler.parent_path());
  write_stand_in_compiler(compiler, StandInEnd::Success);
  const RunResult r = convert("map/hlusdk_zoo_npcs.map", {"--fit_studiomdl"},
                              "[AppConfig]\nautocompile = yes\nstudiomdl = " + compiler.string() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<fs::path> scripts = scripts_in(out);
  ASSERT_GT(scripts.size(), 1u);
  std::set<std::string> all;
  std::size_t pieces = 0;
  for (std::size_t m = 0; m < scripts.size(); ++m) {
    const std::string name = "hlusdk_zoo_npcs_" + std::to_string(m + 1);
    EXPECT_EQ(scripts[m].filename(), name + ".qc");
    const std::set<std::string> textures = check_script(scripts[m], pieces);
    EXPECT_LE(textures.size(), 100u) << scripts[m];
    all.insert(textures.begin(), textures.end());
    EXPECT_NE(box.read(scripts[m]).find("$modelname " + name + ".mdl\n"), std::string::npos);
    // The stand-in compiler ran on each script.
    EXPECT_EQ(box.read(out / (name + ".mdl")), "IDST") << name;
    EXPECT_EQ(count_of(r.err, "Compiling " + name + ".mdl from " + name + ".qc\n"), 1u) << r.err;
  }
  EXPECT_EQ(all.size(), 222u);
  EXPECT_EQ(count_of(r.err, "compiled successfully!"), scripts.size()) << r.err;
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
}

// Width and height of a written 8-bit BMP.
std::pair<int, int> bmp_size(const std::string& bytes) {
  const auto u32 = [&](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bytes.at(at)) |
                            static_cast<unsigned char>(bytes.at(at + 1)) << 8 |
                            static_cast<unsigned char>(bytes.at(at + 2)) << 16);
  };
  return {u32(18), u32(22)};
}

// The compiler's texel of a written coordinate: read as a float, clamped,
// times (size − 1), truncated toward zero.
long long compiler_texel(double written, int size) {
  const float u = std::fmin(std::fmax(static_cast<float>(written), -1.0f), 2.0f);
  return static_cast<long long>(u * static_cast<float>(size - 1));
}

TEST_F(StudiomdlRun, ALevelThatNeedsNoCutShowsEveryTexelWhereTheLevelHasIt) {
  if (!samples_present(samples_dir() / "map")) return;
  const std::string level = "map/trenchbroom_curvetut-crash.map";
  const std::string base = "trenchbroom_curvetut-crash";
  // Fit mode leaves out hidden faces: so does the plain run it is held to.
  ASSERT_EQ(convert(level, {"-r"}).status, 0);
  const std::string plain_smd = box.read(out / (base + ".smd"));
  const std::string plain_qc = box.read(out / (base + ".qc"));
  fs::remove_all(out);

  const RunResult r = convert(level, {"-f"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(scripts_in(out).size(), 1u);
  EXPECT_EQ(box.read(out / (base + ".qc")), plain_qc);
  EXPECT_NE(r.err.find("INFO     : Fitted for studiomdl: 1 piece in 1 .mdl file, 0 triangles "
                       "added by cuts\n"),
            std::string::npos)
      << r.err;
  // Fitted, nothing is left to report.
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;

  const auto plain = read_smd_triangles(plain_smd);
  const auto fitted = read_smd_triangles(box.read(out / (base + ".smd")));
  ASSERT_EQ(fitted.size(), plain.size());
  std::size_t moved = 0;
  for (std::size_t t = 0; t < plain.size(); ++t) {
    // The picture as it is, or repeated a × b times under a name of its own.
    const auto [width, height] = bmp_size(box.read(out / (plain[t].texture + ".bmp")));
    const auto [fitted_width, fitted_height] = bmp_size(box.read(out / (fitted[t].texture + ".bmp")));
    if (fitted[t].texture != plain[t].texture) {
      ASSERT_EQ(fitted[t].texture, plain[t].texture + "_" + std::to_string(fitted_width / width) +
                                       "x" + std::to_string(fitted_height / height));
    }
    // The level's texel of the plain text, and the compiler's of the fitted
    // one: the same texel of the picture, by one whole-repeat shift per
    // triangle.
    const auto level_texel = [](double u, int size) {
      return static_cast<long long>(std::floor(u * size + 1.0 / 64));
    };
    long long shift_s = 0, shift_t = 0;
    for (int i = 0; i < 3; ++i) {
      const SmdCorner& f = fitted[t].corners[i];
      const SmdCorner& p = plain[t].corners[i];
      EXPECT_EQ(f.position, p.position);
      EXPECT_EQ(f.normal, p.normal);
      EXPECT_TRUE(f.u >= -1 && f.u <= 2 && f.v >= -1 && f.v <= 2) << "triangle " << t;
      const long long ds = compiler_texel(f.u, fitted_width) - level_texel(p.u, width);
      const long long dt = compiler_texel(f.v, fitted_height) - level_texel(p.v, height);
      EXPECT_EQ(ds % width, 0) << "triangle " << t << " u " << p.u << " -> " << f.u;
      EXPECT_EQ(dt % height, 0) << "triangle " << t << " v " << p.v << " -> " << f.v;
      if (i == 0) shift_s = ds, shift_t = dt;
      EXPECT_EQ(ds, shift_s) << "triangle " << t;
      EXPECT_EQ(dt, shift_t) << "triangle " << t;
    }
    if (shift_s != 0 || shift_t != 0) ++moved;
  }
  EXPECT_GT(moved, 0u);
}

// A face spanning 20 × 20 repeats: cut for a picture of two colours, left
// whole for one of one colour.
TEST_F(StudiomdlRun, PicturesOfOneColourAreNeverCut) {
  box.write("in/floor.obj", R"(v 0 0 0
v 640 0 0
v 640 640 0
v 0 640 0
vt 0 0 0
vt 20 0 0
vt 20 20 0
vt 0 20 0
vn 0 0 1
usemtl FLOOR
f 1/1/1 2/2/1 3/3/1 4/4/1
)");
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  for (const unsigned colours : {2u, 1u}) {
    SCOPED_TRACE(colours);
    // 256 texels across: a picture the skin budget cannot repeat.
    box.write("in/FLOOR.bmp", striped_bmp(256, 256, colours));
    fs::remove_all(out);
    const RunResult r = box.run({box.path("in/floor.obj").string(), "-o", out.string(), "-f"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto triangles = read_smd_triangles(box.read(out / "floor.smd"));
    if (colours == 1) {
      EXPECT_EQ(triangles.size(), 2u);
      EXPECT_NE(r.err.find("0 triangles added by cuts"), std::string::npos) << r.err;
    } else {
      EXPECT_GT(triangles.size(), 100u);
    }
    for (const SmdTriangle& t : triangles)
      for (const SmdCorner& c : t.corners)
        EXPECT_TRUE(c.u >= -1 && c.u <= 2 && c.v >= -1 && c.v <= 2);
    EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
  }
}

// The fog level's floor spans 128 × 64 repeats of a 16 × 32 picture, 2,048
// texels each way: no skin holds more than 306,432 texels (about 553 ×
// 553), and a triangle covers at most half of the texels around it, so
// exact texels need at least 28 triangles of it; each of the four walls
// (2,048 × 256 texels) at least 4. The floor is cut into 4 × 4 pieces, the
// walls into 2 each; the walls, of another texture, are a mesh of their own
// to the compiler and need not take the floor's cut corners. Its pictures
// are repeated into larger ones, where the plain pictures would cut it into
// thousands.
TEST_F(StudiomdlRun, FogLevelWritesFewTriangles) {
  if (!samples_present(samples_dir() / "map")) return;
  const RunResult r = convert("map/hlusdk_test_fog.map", {"-f"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t triangles = 0;
  std::set<std::string> textures;
  for (const fs::path& qc : scripts_in(out))
    for (const std::string& body : bodies_of(box.read(qc)))
      for (const SmdTriangle& t : read_smd_triangles(box.read(out / (body + ".smd")))) {
        ++triangles;
        textures.insert(t.texture);
      }
  EXPECT_LE(triangles, 48u);
  for (const std::string& texture : textures) {
    EXPECT_TRUE(std::regex_match(texture, std::regex("OUT_(PAV3|WALL7F)_[0-9]+x[0-9]+"))) << texture;
    EXPECT_TRUE(fs::exists(out / (texture + ".bmp"))) << texture;
  }
  // The original pictures stay, for unfitted runs.
  EXPECT_TRUE(fs::exists(out / "OUT_PAV3.bmp"));
  EXPECT_EQ(count_of(r.err, "INFO     : Writing .bmp file\n"), 2u) << r.err;
}

// A masked picture repeated keeps its "{" and its $texrendermode line.
TEST_F(StudiomdlRun, RepeatedMaskedPicturesStayMasked) {
  const fs::path compiler = box.path("tools/studiomdl");
  fs::create_directories(compiler.parent_path());
  write_stand_in_compiler(compiler, StandInEnd::Success);
  box.write("in/fence.obj", square_obj("{FENCE"));
  box.write("in/{FENCE.bmp", striped_bmp(16, 16, 2));
  box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = " + compiler.string() + "\n");
  const RunResult r = box.run({box.path("in/fence.obj").string(), "-o", out.string(), "-f"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto triangles = read_smd_triangles(box.read(out / "fence.smd"));
  ASSERT_FALSE(triangles.empty());
  const std::string texture = triangles[0].texture;
  EXPECT_TRUE(std::regex_match(texture, std::regex("\\{FENCE_[0-9]+x[0-9]+"))) << texture;
  EXPECT_LT(triangles.size(), 20u);
  const std::string qc = box.read(out / "fence.qc");
  EXPECT_NE(qc.find("$texrendermode " + texture + ".bmp masked\n"), std::string::npos) << qc;
  EXPECT_EQ(qc.find("$texrendermode {FENCE.bmp"), std::string::npos) << qc;
  EXPECT_TRUE(fs::exists(out / "{FENCE.bmp"));
  EXPECT_EQ(box.read(out / "fence.mdl"), "IDST");
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
}

// The repeated pictures are written while the coordinates are fitted: one
// that cannot be written (its name taken by a folder) still fails the
// level with its own failure, before anything else is written or logged.
TEST_F(StudiomdlRun, ARepeatedPictureThatCannotBeWrittenFailsBeforeThePieces) {
  box.write("in/floor.obj", square_obj("FLOOR"));
  box.write("in/FLOOR.bmp", striped_bmp(16, 16, 2));
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const RunResult first = box.run({box.path("in/floor.obj").string(), "-o", out.string(), "-f"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string texture = read_smd_triangles(box.read(out / "floor.smd")).at(0).texture;
  ASSERT_TRUE(std::regex_match(texture, std::regex("FLOOR_[0-9]+x[0-9]+"))) << texture;

  const fs::path taken = box.path("taken");
  fs::create_directories(taken / (texture + ".bmp"));
  const RunResult r = box.run({box.path("in/floor.obj").string(), "-o", taken.string(), "-f"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::is_directory(taken / (texture + ".bmp")));
  EXPECT_FALSE(fs::exists(taken / "floor.smd"));
  EXPECT_FALSE(fs::exists(taken / "floor.qc"));
  EXPECT_EQ(count_of(r.err, "Error: Could not create " + (taken / texture).string() + ".bmp"), 1u)
      << r.err;
  EXPECT_EQ(count_of(r.err, "Writing ."), 0u) << r.err;
  EXPECT_EQ(count_of(r.err, "Fitted for studiomdl"), 0u) << r.err;
}

TEST_F(StudiomdlRun, ReportOfALargeLevelWithoutFitting) {
  if (!samples_present(samples_dir() / "map")) return;
  const RunResult r = convert("map/msr_orc_for.map");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.err, "WARNING  : msr_orc_for has 17,673 vertices; studiomdl takes at most "
                            "2,048 per model. Use --fit_studiomdl to split it.\n"),
            1u)
      << r.err;
  EXPECT_EQ(count_of(r.err, "normals; studiomdl takes at most 2,048 per model."), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, "triangles; studiomdl takes at most 20,000 per model."), 1u) << r.err;
  EXPECT_EQ(count_of(r.err, " have texture coordinates outside [-1, 2]: the Half-Life SDK's "
                            "studiomdl clamps them, so their textures will be drawn squeezed. Use "
                            "--fit_studiomdl to move and cut them. Compilers that tile texture "
                            "coordinates (Sven Co-op's) need no fitting.\n"),
            1u)
      << r.err;
  // The report comes after the files are written, before any compiling.
  EXPECT_LT(r.err.find("Successfully written to"), r.err.find("WARNING"));
  // Warnings also reach the day's log file.
  EXPECT_EQ(count_of(box.read(box.todays_log()), "msr_orc_for has 17,673 vertices"), 1u);
}

TEST_F(StudiomdlRun, NoReportForASmallLevelWithinTheLimits) {
  // Every sample level has texture coordinates the compiler clamps; this
  // crate's stay within its range.
  box.write("in/crate.obj", kCrateObj);
  box.write("in/CRATE1.bmp", bmp_bytes(64, 64));
  // convert() only takes sample levels, so a test with its own input writes the settings and
  // starts the program itself.
  box.write("config.ini", "[AppConfig]\nautocompile = no\n");
  const RunResult r = box.run({box.path("in/crate.obj").string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(out / "crate.smd"));
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
  // With nothing to warn about there is not even an empty log file.
  EXPECT_FALSE(fs::exists(box.todays_log()));
}

TEST_F(StudiomdlRun, NamesWithWhiteSpaceAreQuotedInTheScript) {
  const fs::path compiler = box.path("tools/studiomdl");
  fs::create_directories(compiler.parent_path());
  write_stand_in_compiler(compiler, StandInEnd::Success);
  // The added face reuses the crate's vertices, so it needs no new ones. Its material name has
  // both a leading brace and a space, which brings the $texrendermode line into the test.
  box.write("in/big crate.obj", std::string(kCrateObj) + "usemtl {big fence\nf 1/1/1 3/3/1 2/2/1\n");
  box.write("in/CRATE1.bmp", bmp_bytes(16, 16));
  box.write("in/{big fence.bmp", bmp_bytes(16, 16));
  box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = " + compiler.string() + "\n");
  const RunResult r = box.run({box.path("in/big crate.obj").string(), "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string qc = box.read(out / "big crate.qc");
  EXPECT_NE(qc.find("$modelname \"big crate.mdl\"\n"), std::string::npos) << qc;
  EXPECT_NE(qc.find("$texrendermode \"{big fence.bmp\" masked\n"), std::string::npos) << qc;
  // A single piece is called studio, without the number that studio1 and studio2 carry in a split
  // level.
  EXPECT_NE(qc.find("$body studio \"big crate\"\n"), std::string::npos) << qc;
  // The compiler's result has to keep the space in its name too.
  EXPECT_EQ(box.read(out / "big crate.mdl"), "IDST");
  EXPECT_EQ(count_of(r.err, (out / "big crate").string() + ".mdl compiled successfully!\n"), 1u)
      << r.err;
  EXPECT_EQ(count_of(r.err, "WARNING"), 0u) << r.err;
}

}  // namespace
}  // namespace quarvel::test
