#include "app/fit/repeat_window.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/mesh_numbers.hpp"

namespace quarvel {
namespace {

TEST(RepeatWindow, WidestWindowTheSkinAllowsPerTextureSize) {
  struct Case {
    int width, height;
    bool fits;
    int step_u, step_v;
    // Texels of each axis, the first of them; 0: as many as the budget allows.
    long long texels_s, first_s, texels_t, first_t;
  };
  const std::vector<Case> cases{
      // The whole clamp range: 3 × 15 + 1 texels from −15, 2.87 repeats.
      {16, 16, true, 2, 2, 46, -15, 46, -15},
      {64, 64, true, 2, 2, 190, -63, 190, -63},
      {128, 128, true, 2, 2, 382, -127, 382, -127},
      // Three repeats need 3 × 256 + 1 texels, more than [-1, 2] holds.
      {256, 256, true, 2, 2, 0, 0, 0, 0},
      {512, 512, true, 1, 1, 0, 0, 0, 0},
      // 1536 x 190 + 768 = 292,608: a long thin picture still gets all of it.
      {512, 64, true, 2, 2, 1534, -511, 190, -63},
      {100, 100, true, 2, 2, 298, -99, 298, -99},
      // 640 x 480 is the budget with the palette: the picture alone fills it.
      {640, 480, false, 0, 0, 0, 0, 0, 0},
      {1024, 1024, false, 0, 0, 0, 0, 0, 0},
  };
  const StudiomdlLimits limits;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const RepeatWindow w = choose_window(c.width, c.height, limits);
    EXPECT_EQ(w.fits, c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(w.u.step, c.step_u);
    EXPECT_EQ(w.v.step, c.step_v);
    if (c.texels_s != 0) {
      EXPECT_EQ(w.u.texels, c.texels_s);
      EXPECT_EQ(w.u.first_texel, c.first_s);
      EXPECT_EQ(w.v.texels, c.texels_t);
      EXPECT_EQ(w.v.first_texel, c.first_t);
    } else {
      // Filled: not a texel more on either axis.
      EXPECT_GT(skin_bytes(w.u.texels + 4, w.v.texels), limits.skin_bytes);
      EXPECT_GT(skin_bytes(w.u.texels, w.v.texels + 1), limits.skin_bytes);
    }
    EXPECT_LE(skin_bytes(w.u.texels, w.v.texels), limits.skin_bytes);
    for (const auto& [axis, size] : {std::pair{w.u, c.width}, std::pair{w.v, c.height}}) {
      EXPECT_GE(axis.first_texel, lowest_texel(size, limits));
      EXPECT_LE(axis.first_texel + axis.texels - 1, highest_texel(size, limits));
      // The window's edges written land on its first and last texels.
      EXPECT_GE(written_coordinate(axis.low, size, limits), limits.clamp_low);
      EXPECT_LE(written_coordinate(axis.high, size, limits), limits.clamp_high);
      EXPECT_GE(axis.span(), axis.step);
      EXPECT_LT(axis.span(), axis.step + 1);
    }
  }
}

TEST(RepeatWindow, SpareTexelsGoToOneAxisWhenAsked) {
  // 2 × 3 whole repeats of 256 × 128 need 513 × 385 texels; the budget's
  // spare texels go to both axes, or all to one, each within the clamp range
  // (3 × 255 + 1 and 3 × 127 + 1 texels) and the budget.
  const StudiomdlLimits limits;
  const RepeatWindow balanced = choose_window(256, 128, limits);
  const RepeatWindow wide = choose_window(256, 128, limits, WindowGrowth::along_u);
  const RepeatWindow tall = choose_window(256, 128, limits, WindowGrowth::along_v);
  ASSERT_TRUE(balanced.fits && wide.fits && tall.fits);
  EXPECT_EQ(wide.v.texels, 2 * 128 + 1);
  EXPECT_EQ(wide.u.texels, 3 * 255 + 1);
  EXPECT_EQ(tall.u.texels, 2 * 256 + 1);
  EXPECT_EQ(tall.v.texels, 3 * 127 + 1);
  for (const RepeatWindow* w : {&balanced, &wide, &tall})
    EXPECT_LE(skin_bytes(w->u.texels, w->v.texels), limits.skin_bytes);
  // A budget the clamp range does not cap (1 × 2 whole repeats, 257 × 257
  // texels): the one axis takes what is left.
  StudiomdlLimits small = limits;
  small.skin_bytes = 100000;
  const RepeatWindow strip = choose_window(256, 128, small, WindowGrowth::along_u);
  ASSERT_TRUE(strip.fits);
  EXPECT_EQ(strip.v.texels, 2 * 128 + 1);
  EXPECT_GT(strip.u.texels, 256 + 1);
  EXPECT_LE(skin_bytes(strip.u.texels, strip.v.texels), small.skin_bytes);
  EXPECT_GT(skin_bytes(strip.u.texels + 4, strip.v.texels), small.skin_bytes);
}

TEST(RepeatWindow, SkinFormulaAndChromeNames) {
  // (range of s + 1) rounded up to 4, times (range of t + 1), plus the palette.
  EXPECT_EQ(skin_bytes(190, 190), 192u * 190u + 768u);
  EXPECT_EQ(skin_bytes(512, 512), 512u * 512u + 768u);
  EXPECT_TRUE(is_chrome("ChRoMe_pipe"));
  EXPECT_TRUE(is_chrome("{rustychrome"));
  EXPECT_FALSE(is_chrome("chrom"));
}

// The compiler's texel of a written coordinate: the .smd text read as a
// float, clamped, times (size − 1) and truncated toward zero, with the
// product rounded to a float (rounded) or exact (the x87 compiler).
long long compiler_texel(double written, int size, bool rounded, const StudiomdlLimits& limits) {
  char text[kMeshNumberRoom];
  *mesh_number_chars(text, written) = '\0';
  float u = std::strtof(text, nullptr);
  u = std::fmin(std::fmax(u, static_cast<float>(limits.clamp_low)),
                static_cast<float>(limits.clamp_high));
  if (rounded) return static_cast<long long>(u * static_cast<float>(size - 1));
  return static_cast<long long>(static_cast<double>(u) * (size - 1));
}

TEST(RepeatWindow, WrittenCoordinatesGiveTheLevelsTexel) {
  const StudiomdlLimits limits;
  for (const int size : {16, 64, 100, 256}) {
    SCOPED_TRACE(size);
    const long long lowest = lowest_texel(size, limits), highest = highest_texel(size, limits);
    EXPECT_EQ(lowest, -(size - 1));
    EXPECT_EQ(highest, 2 * (size - 1));
    // Corners on texel edges, a hair either side of them (rounding in the
    // level's mapping), and between edges, over the whole clamp range.
    for (long long texel = lowest; texel <= highest; ++texel) {
      struct Corner {
        double u;
        const char* where;
      };
      const double edge = static_cast<double>(texel) / size;
      const std::vector<Corner> corners{{edge, "edge"},
                                        {edge - 1e-9, "a hair below the edge"},
                                        {edge + 1e-9, "a hair above the edge"},
                                        {(texel + 0.5) / size, "between edges"},
                                        {(texel + 0.9) / size, "near the next edge"}};
      for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << c.where << ", texel " << texel);
        const double written = written_coordinate(c.u, size, limits);
        EXPECT_GE(written, limits.clamp_low);
        EXPECT_LE(written, limits.clamp_high);
        EXPECT_EQ(compiler_texel(written, size, true, limits), texel);
        EXPECT_EQ(compiler_texel(written, size, false, limits), texel);
      }
    }
  }
  // Hand-worked: 64 pixels, u = 1 (texel 64): (64 + 1/64) / 63; u = −0.5
  // (texel −32): truncation toward zero needs a value below −32.
  EXPECT_DOUBLE_EQ(written_coordinate(1.0, 64, limits), (64 + 1.0 / 64) / 63);
  EXPECT_DOUBLE_EQ(written_coordinate(-0.5, 64, limits), (-33 + 1.0 / 64) / 63);
  // The clamp range's ends are written exactly on it.
  EXPECT_EQ(written_coordinate(-63.0 / 64, 64, limits), -1.0);
  EXPECT_EQ(written_coordinate(126.5 / 64, 64, limits), 2.0);
  // A picture one texel across shows that texel everywhere.
  EXPECT_EQ(written_coordinate(7.25, 1, limits), 7.25);
}

}  // namespace
}  // namespace quarvel
