#include "app/fit/repeat_window.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

TEST(RepeatWindow, WidestWindowTheSkinAllowsPerTextureSize) {
  struct Case {
    int width, height;
    bool fits;
    RepeatAxis u, v;
  };
  const std::vector<Case> cases{
      {64, 64, true, {-1, 3}, {-1, 3}},
      {128, 128, true, {-1, 3}, {-1, 3}},
      {256, 256, true, {0, 2}, {0, 2}},
      {512, 512, true, {0, 1}, {0, 1}},
      // 1536 x 190 + 768 = 292,608: a long thin picture still gets all of it.
      {512, 64, true, {-1, 3}, {-1, 3}},
      {256, 128, true, {-1, 3}, {-1, 3}},
      // 640 x 480 is the budget with the palette: the picture alone fills it.
      {640, 480, false, {}, {}},
      {1024, 1024, false, {}, {}},
  };
  const StudiomdlLimits limits;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const RepeatWindow w = choose_window(c.width, c.height, limits);
    EXPECT_EQ(w.fits, c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(w.u.low, c.u.low);
    EXPECT_EQ(w.u.repeats, c.u.repeats);
    EXPECT_EQ(w.v.low, c.v.low);
    EXPECT_EQ(w.v.repeats, c.v.repeats);
    EXPECT_LE(skin_bytes(c.width, c.height, w.u.repeats, w.v.repeats), limits.skin_bytes);
  }
}

TEST(RepeatWindow, SkinFormulaAndChromeNames) {
  // (range of s + 1) rounded up to 4, times (range of t + 1), plus the palette.
  EXPECT_EQ(skin_bytes(64, 64, 3, 3), 192u * 190u + 768u);
  EXPECT_EQ(skin_bytes(512, 512, 1, 1), 512u * 512u + 768u);
  EXPECT_EQ(skin_bytes(256, 256, 3, 2), 768u * 511u + 768u);
  EXPECT_TRUE(is_chrome("ChRoMe_pipe"));
  EXPECT_TRUE(is_chrome("{rustychrome"));
  EXPECT_FALSE(is_chrome("chrom"));
}

}  // namespace
}  // namespace quarvel
