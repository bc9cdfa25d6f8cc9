#pragma once
// How many whole repeats of a texture the compiler can draw undistorted, and
// the coordinates to write so that it draws each texel where the level has
// it.
//
// The compiler clamps every texture coordinate into its range ([-1, 2]),
// turns it into a texel s = (int)(u × (width − 1)) (truncated toward zero)
// and builds each texture's skin from the picture repeated over the texels
// the coordinates reach: skin width = range of s + 1 rounded up to a
// multiple of 4, height = range of t + 1, and width × height + the palette
// must stay within the skin budget. The picture repeats every width texels
// in the skin, so a coordinate is written as u' = (u × width + ε) / (width −
// 1): the compiler's texel is then the level's texel u × width, and the
// range [-1, 2] holds 3 × (width − 1) + 1 texels, a little less than three
// repeats. A window is the span of the level's coordinates (in repeats) that
// each texture's triangles are moved into by whole repeats.

#include <cstddef>
#include <string>

#include "app/fit/studiomdl_limits.hpp"

namespace quarvel {

// The fraction of a texel added before the compiler truncates: a corner on
// a texel edge that rounding put a hair below it keeps its texel.
inline constexpr double kTexelMargin = 1.0 / 64;

// One axis of a window, in the level's repeats: coordinates in [low, high]
// give the texels first_texel .. first_texel + texels − 1.
struct RepeatAxis {
  double low = 0.0;
  double high = 0.0;
  // Whole repeats between the lines of the texture's fixed cutting grid
  // (low + k × step): every strip between two of them fits the window.
  int step = 0;
  long long first_texel = 0;
  long long texels = 0;
  double span() const { return high - low; }
};

struct RepeatWindow {
  RepeatAxis u;
  RepeatAxis v;
  // False when even a single repeat is over the skin budget: the texture
  // cannot be fitted.
  bool fits = false;
};

// Bytes of a skin spanning that many texels (range + 1) on each axis, palette included.
std::size_t skin_bytes(long long texels_s, long long texels_t);

// The widest window the skin budget allows, within the clamp range: the
// most whole repeats per axis first, balanced (a 256 × 256 texture gets
// 2 × 2 rather than 3 × 1), then as many more texels as the budget leaves.
// Where the texels the budget leaves beyond the whole repeats go: balanced
// (as below), or all to one axis (a long strip of a face spanning many
// repeats one way may then take fewer pieces).
enum class WindowGrowth { balanced, along_u, along_v };

RepeatWindow choose_window(int width, int height, const StudiomdlLimits& limits,
                           WindowGrowth growth = WindowGrowth::balanced);

// The window's axis of size texels spanning texels from first on.
RepeatAxis repeat_axis(int size, long long first, long long texels);

// The coordinate written for the level's coordinate u of a picture size
// texels across: the compiler's texel of it is the level's texel
// floor(u × size + ε), also for negative coordinates (truncation goes
// toward zero there); texels within the clamp range are written within it.
double written_coordinate(double u, int size, const StudiomdlLimits& limits);

// The texels of one axis within the clamp range: lowest and highest.
long long lowest_texel(int size, const StudiomdlLimits& limits);
long long highest_texel(int size, const StudiomdlLimits& limits);

// A name holding "chrome" (any case) is drawn as chrome: the compiler makes
// its texture coordinates from normals and gives it a 64 × 64 skin.
bool is_chrome(const std::string& texture);

}  // namespace quarvel
