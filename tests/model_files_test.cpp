/*
 * Checks the text of the two files written for a model, the SMD mesh and the QC script, line by
 * line against expected text. Each test builds a small mesh or settings, lets the writer put its
 * file into a scratch folder and reads it back. The expected text is put together from shared
 * pieces, the fixed SMD header and a QC template, so a change in either format has to be made
 * there as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/hostfs.hpp"
#include "app/stages.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_settings.hpp"

namespace quarvel {
namespace {

using test::ScratchDir;

// Lines joined by the platform's line break, the last one ended too.
std::string lines(const std::vector<std::string>& all) {
  std::string out;
  for (const auto& l : all) out += l + hostfs::kLineBreak;
  return out;
}

// Everything that comes before the first triangle. It is the same for every mesh, so tests copy it
// and append their triangles and the closing \"end\".
const std::vector<std::string> kSmdHeader{"version 1",     "nodes",    "0 \"root\" -1",
                                          "end",           "skeleton", "time 0",
                                          "0 0 0 0 0 0 0", "end",      "triangles"};

// Uses a single corner three times, so the three corner lines of the written triangle are
// identical and one expected string is enough.
Level one_triangle(const Vector3D& v, const Vector3D& t, const Vector3D& n) {
  Level result;
  const MeshIndex corner = result.mesh.add_corner(v, t, result.mesh.add_normal(n));
  result.mesh.add_triangle(corner, corner, corner, result.mesh.texture_index("CRATE"));
  return result;
}

TEST(ModelFiles, SmdCornerLinesFollowTheInputAxes) {
  struct Case {
    std::string extension;
    Vector3D v, n, t;
    std::string corner;
  };
  const std::vector<Case> cases{
      {".obj",
       {1, 2, 0},
       {0, 0, 1},
       {0.5, 0.25, 0},
       "0\t1.000000 -0.000000 2.000000\t0.000000 -1.000000 0.000000\t0.500000 1.250000"},
      {".map",
       {1, 2, 3},
       {0, 0, -1},
       {0.25, -0.5, 0},
       "0\t1.000000 2.000000 3.000000\t0.000000 0.000000 -1.000000\t0.250000 0.500000"},
      {".rmf",
       {-0.0000001, 1e20, 2.5},
       {0.6, 0.8, 0},
       {-1.0000004, -1, 9},
       "0\t-0.000000 100000000000000000000.000000 2.500000\t0.600000 0.800000 0.000000\t"
       "-1.000000 0.000000"},
  };
  for (const auto& c : cases) {
    test::ScratchDir folder;
    test::ScopedLogDir logs(folder);
    write_smd(one_triangle(c.v, c.t, c.n).mesh, c.extension, "box", folder.text());
    std::vector<std::string> expected = kSmdHeader;
    expected.insert(expected.end(), {"CRATE.bmp", c.corner, c.corner, c.corner, "end"});
    EXPECT_EQ(folder.read("box.smd"), lines(expected)) << c.extension;
  }
}

TEST(ModelFiles, SmdWithoutTrianglesIsHeaderAndEnd) {
  test::ScratchDir folder;
  test::ScopedLogDir logs(folder);
  // The old content is longer than nothing but unrelated to the new text, so any of it left behind
  // would make the comparison fail.
  folder.write("box.smd", "old content that must go");
  write_smd(MeshStore{}, ".map", "box", folder.text());
  std::vector<std::string> expected = kSmdHeader;
  expected.push_back("end");
  EXPECT_EQ(folder.read("box.smd"), lines(expected));
}

TEST(ModelFiles, SmdShowsReplacedNormalsAndKeepsTriangleOrder) {
  Level result = one_triangle({0, 0, 0}, {0, 0, 0}, {0, 0, 1});
  const MeshIndex second = result.mesh.add_corner({1, 1, 1}, {0, 0, 0}, result.mesh.add_normal({1, 0, 0}));
  // Index 0 is the first triangle's corner, so both triangles share it.
  result.mesh.add_triangle(second, 0, second, result.mesh.texture_index("{fence"));
  // The corner is pointed at a new normal and the old one stays in the store. The writer has to
  // follow the corner's index, and the shared corner must show the new normal in both triangles.
  result.mesh.allpolypoints[0].n = result.mesh.add_normal({0, 1, 0});  // as smoothing does
  test::ScratchDir folder;
  test::ScopedLogDir logs(folder);
  write_smd(result.mesh, ".map", "box", folder.text());
  const std::string a =
      "0\t0.000000 0.000000 0.000000\t0.000000 1.000000 0.000000\t0.000000 1.000000";
  const std::string b =
      "0\t1.000000 1.000000 1.000000\t1.000000 0.000000 0.000000\t0.000000 1.000000";
  std::vector<std::string> expected = kSmdHeader;
  expected.insert(expected.end(), {"CRATE.bmp", a, a, a, "{fence.bmp", b, a, b, "end"});
  EXPECT_EQ(folder.read("box.smd"), lines(expected));
}

// Far more text than the writer's buffer holds: the same bytes whether they
// go to memory or to the file, with every line where it belongs.
TEST(ModelFiles, SmdTextIntoMemoryEqualsTheFileAcrossManyBufferFills) {
  MeshStore mesh;
  std::vector<std::string> expected = kSmdHeader;
  // Used for every seventh triangle, starting with the first, so that long and short lines
  // alternate and shift where a buffer ends.
  const std::string texture(300, 'T');  // a long name may straddle a buffer's end
  for (int i = 0; i < 2000; ++i) {
    const double x = i;
    const MeshIndex c = mesh.add_corner({x, -x, 0.5}, {0.25, x, 0}, mesh.add_normal({0, 0, 1}));
    mesh.add_triangle(c, c, c, mesh.texture_index(i % 7 == 0 ? texture : "CRATE"));
    const std::string n = std::to_string(i);
    // Built from the integer i rather than with the number formatter under test. For i = 0 the
    // second coordinate is -0.0, which is written with its sign, and the texture's second
    // coordinate is i + 1.
    const std::string corner = "0\t" + n + ".000000 " + (i == 0 ? "-0" : "-" + n) +
                               ".000000 0.500000\t0.000000 0.000000 1.000000\t0.250000 " +
                               std::to_string(i + 1) + ".000000";
    expected.insert(expected.end(),
                    {(i % 7 == 0 ? texture : "CRATE") + ".bmp", corner, corner, corner});
  }
  expected.push_back("end");
  std::string text;
  StringSink sink(text);
  // With false the axes stay as they are, which matches what write_smd does for .map below.
  write_smd_text(mesh, false, sink);
  EXPECT_EQ(text, lines(expected));

  test::ScratchDir folder;
  test::ScopedLogDir logs(folder);
  write_smd(mesh, ".map", "big", folder.text());
  EXPECT_EQ(folder.read("big.smd"), text);
}

// The model name goes only into $modelname, while base names the mesh in $body and $sequence. The
// masked textures stand between $origin and $gamma, in the order given.
std::vector<std::string> qc_lines(const std::string& scale, const std::string& origin,
                                  const std::vector<std::string>& masked, const std::string& model,
                                  const std::string& base) {
  std::vector<std::string> out{"/*",
                               " Automatically generated by Tarnel's GoldSrc Quarvel.",
                               "*/",
                               "",
                               "$modelname " + model + ".mdl",
                               "$cd \".\"",
                               "$cdtexture \".\"",
                               "$scale " + scale,
                               "$origin " + origin};
  for (const auto& m : masked) out.push_back("$texrendermode " + m + ".bmp masked");
  out.insert(out.end(), {"$gamma 1.8", "$body studio \"" + base + "\"",
                         "$sequence \"Generated_with_Tarnel's_Quarvel\" \"" + base + "\""});
  return out;
}

TEST(ModelFiles, QcTakesItsNumbersFromTheSettings) {
  struct Case {
    std::vector<std::string> args;
    std::string scale, origin;
  };
  // The scale is parsed and printed anew, so 0.00001 reads 1e-05 and 2.5e16 gains a plus sign,
  // whereas the offset keeps its typed text, as 2.50 shows. The rotation is added to 270, so 45
  // gives 315.0.
  const std::vector<Case> cases{
      {{}, "1.0", "0 0 0 270.0"},
      {{"--scale", "0.00001"}, "1e-05", "0 0 0 270.0"},
      {{"--rotate", "45"}, "1.0", "0 0 0 315.0"},
      {{"--offset", "1", "2.50", "-3", "--scale", "2.5e16"}, "2.5e+16", "1 2.50 -3 270.0"},
  };
  for (const auto& c : cases) {
    test::ScratchDir folder;
    test::ScopedSettings settings(folder, c.args);
    write_qc(Level{}, "box", "box", folder.text(), *config());
    EXPECT_EQ(folder.read("box.qc"), lines(qc_lines(c.scale, c.origin, {}, "box", "box")));
  }
}

TEST(ModelFiles, QcListsMaskedTexturesAndNamesTheModelApartFromTheMesh) {
  test::ScratchDir folder;
  test::ScopedSettings settings(folder);
  Level result;
  result.tally.masked_textures = {"{fence", "{grate"};
  // The second argument names the file and the mesh, the third the model.
  write_qc(result, "crate", "wood", folder.text(), *config());
  EXPECT_EQ(folder.read("crate.qc"),
            lines(qc_lines("1.0", "0 0 0 270.0", {"{fence", "{grate"}, "wood", "crate")));
}

TEST(ModelFiles, QcQuotesNamesHoldingWhiteSpace) {
  // Unquoted, the compiler takes "big crate.mdl" for big and writes big.mdl.
  test::ScratchDir folder;
  test::ScopedSettings settings(folder);
  Level result;
  result.tally.masked_textures = {"{big fence", "{tab\tbed", "{plain"};
  write_qc(result, "big crate", "big crate", folder.text(), *config());
  // The \"x\" is only a filler: the template does not quote model names, so the line is replaced
  // next. Index 4 is $modelname and index 9 the place right after $origin; both shift if the
  // template gains or loses a line before them.
  std::vector<std::string> expected = qc_lines("1.0", "0 0 0 270.0", {}, "x", "big crate");
  expected[4] = "$modelname \"big crate.mdl\"";
  expected.insert(expected.begin() + 9, {"$texrendermode \"{big fence.bmp\" masked",
                                         "$texrendermode \"{tab\tbed.bmp\" masked",
                                         "$texrendermode {plain.bmp masked"});
  EXPECT_EQ(folder.read("big crate.qc"), lines(expected));
}

// The subfolder \"missing\" is never created, so the file cannot be opened there. The error has to
// reach the caller instead of being swallowed by the writer.
TEST(ModelFiles, FolderThatCannotBeWrittenFailsUncaught) {
  test::ScratchDir folder;
  test::ScopedLogDir logs(folder);
  EXPECT_THROW(write_smd(MeshStore{}, ".map", "box", folder.text("missing")), QuarvelError);
}

}  // namespace
}  // namespace quarvel
