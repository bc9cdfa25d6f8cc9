/*
 * Feeds small hand-written inputs to the JSON loader, the lookup by file and the triangle counter.
 * The JSON goes through a scratch folder because load_expected takes a path, while the counter
 * gets its text directly.
 */
#include "support/expected.hpp"

#include <gtest/gtest.h>

#include "support/scratch_dir.hpp"

namespace quarvel::test {
namespace {

TEST(ExpectedResults, ReadsRecordsAndFindsThemByFile) {
  test::ScratchDir folder;
  folder.write("expected.json", R"([
 {
  "file": "obj/a.obj",
  "status": 0,
  "triangles": 12,
  "last": "",
  "smd_sha256": "aa",
  "qc_sha256": "bb"
 },
 {"file": "map/b.map", "status": 1, "triangles": null,
  "last": "Unhandled failure: QuarvelError: Unexpected \"x\" \u00e9\\", "smd_sha256": null, "qc_sha256": null}
])");
  const auto all = load_expected(folder.path() / "expected.json");
  ASSERT_EQ(all.size(), 2u);
  const auto a = find_expected(all, "obj/a.obj");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 0);
  EXPECT_EQ(a->triangles, 12);
  EXPECT_EQ(a->smd_sha256, "aa");
  EXPECT_EQ(a->qc_sha256, "bb");
  const auto b = find_expected(all, "map/b.map");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->status, 1);
  EXPECT_FALSE(b->triangles);
  EXPECT_FALSE(b->smd_sha256);
  EXPECT_EQ(b->last, "Unhandled failure: QuarvelError: Unexpected \"x\" \xc3\xa9\\");
  EXPECT_FALSE(find_expected(all, "obj/none.obj"));

  // The comma between the two fields is missing.
  folder.write("broken.json", R"([{"file": "a" "status": 0}])");
  EXPECT_THROW(load_expected(folder.path() / "broken.json"), std::runtime_error);
}

TEST(ExpectedResults, CountsSmdTriangles) {
  // Two "end" lines come before the block and must not be taken for its close.
  const std::string header =
      "version 1\nnodes\n0 \"root\" -1\nend\nskeleton\ntime 0\n"
      "0 0 0 0 0 0 0\nend\ntriangles\n";
  EXPECT_EQ(smd_triangle_count(header + "end\n"), 0);
  EXPECT_EQ(smd_triangle_count(header + "a.bmp\n0\n0\n0\nb.bmp\n0\n0\n0\nend\n"), 2);
  // With CRLF breaks the markers match only once the \r is stripped.
  EXPECT_EQ(smd_triangle_count("version 1\r\ntriangles\r\na.bmp\r\n0\r\n0\r\n0\r\nend\r\n"), 1);
  EXPECT_EQ(smd_triangle_count("version 1\n"), -1);
}

}  // namespace
}  // namespace quarvel::test
