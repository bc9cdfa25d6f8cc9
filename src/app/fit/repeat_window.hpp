#pragma once
// How many whole repeats of a texture the compiler can draw undistorted.
// The compiler clamps every texture coordinate into its range ([-1, 2]) and
// builds each texture's skin from the picture repeated over the texels the
// coordinates reach: texel s = (int)(u × (width − 1)), skin width = range of
// s + 1 rounded up to a multiple of 4, height = range of t + 1, and
// width × height + the palette must stay within the skin budget. A window is
// the whole-repeat span that each texture's coordinates are moved into.

#include <cstddef>
#include <string>

#include "app/fit/studiomdl_limits.hpp"

namespace quarvel {

// Coordinates of one axis in [low, low + repeats].
struct RepeatAxis {
  int low = 0;
  int repeats = 0;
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
// A skin showing repeats_u × repeats_v repeats of a width × height picture.
std::size_t skin_bytes(int width, int height, int repeats_u, int repeats_v);

// The widest window the skin budget allows, at most the clamp range:
// balanced windows first (a 256 × 256 texture gets 2 × 2 rather than 3 × 1).
RepeatWindow choose_window(int width, int height, const StudiomdlLimits& limits);

// Whole repeats in the clamp range, and where a window of n of them starts:
// at 0 when it fits from there, else as low as the range allows.
int clamp_repeats(const StudiomdlLimits& limits);
int window_low(int repeats, const StudiomdlLimits& limits);

// A name holding "chrome" (any case) is drawn as chrome: the compiler makes
// its texture coordinates from normals and gives it a 64 × 64 skin.
bool is_chrome(const std::string& texture);

}  // namespace quarvel
