/*
 * Chooses a texture's window by trying each pair of repeat counts the clamp range holds, dropping
 * those whose skin is over the budget, and placing the best pair with window_low.
 */
#include "app/fit/repeat_window.hpp"

#include <algorithm>
#include <cmath>

#include "app/fit/fit_mesh.hpp"

namespace quarvel {

std::size_t skin_bytes(long long texels_s, long long texels_t) {
  const long long width = (texels_s + 3) / 4 * 4;
  return static_cast<std::size_t>(width * texels_t) + kSkinPaletteBytes;
}

std::size_t skin_bytes(int width, int height, int repeats_u, int repeats_v) {
  // Adjoining repeats share their edge texel: 2 repeats of 256 reach 2 × 255 + 1 = 511 texels,
  // which as a width is stored as 512.
  const long long s = static_cast<long long>(repeats_u) * (width - 1) + 1;
  const long long t = static_cast<long long>(repeats_v) * (height - 1) + 1;
  return skin_bytes(s, t);
}

int clamp_repeats(const StudiomdlLimits& limits) {
  return static_cast<int>(std::floor(limits.clamp_high) - std::ceil(limits.clamp_low));
}

int window_low(int repeats, const StudiomdlLimits& limits) {
  const int low = static_cast<int>(std::ceil(limits.clamp_low));
  const int high = static_cast<int>(std::floor(limits.clamp_high));
  // In [-1, 2], 1 or 2 repeats start at 0 and 3 start at -1.
  return std::max(low, std::min(0, high - repeats));
}

RepeatWindow choose_window(int width, int height, const StudiomdlLimits& limits) {
  RepeatWindow best;
  if (width <= 0 || height <= 0) return best;
  const int most = clamp_repeats(limits);
  int best_min = 0, best_area = 0;
  for (int nu = 1; nu <= most; ++nu)
    for (int nv = 1; nv <= most; ++nv) {
      if (skin_bytes(width, height, nu, nv) > limits.skin_bytes) continue;
      const int smaller = std::min(nu, nv), area = nu * nv;
      // The smaller side decides, then the area. Ties keep the pair tried first, so 1 × 2 stays
      // ahead of 2 × 1.
      if (smaller > best_min || (smaller == best_min && area > best_area)) {
        best_min = smaller;
        best_area = area;
        best.u = {window_low(nu, limits), nu};
        best.v = {window_low(nv, limits), nv};
        best.fits = true;
      }
    }
  return best;
}

bool is_chrome(const std::string& texture) {
  return texture_key_text(texture).find("chrome") != std::string::npos;
}

}  // namespace quarvel
