#include "app/fit/repeat_window.hpp"

#include <algorithm>
#include <cmath>

#include "app/fit/fit_mesh.hpp"

namespace quarvel {

std::size_t skin_bytes(long long texels_s, long long texels_t) {
  const long long width = (texels_s + 3) / 4 * 4;
  return static_cast<std::size_t>(width * texels_t) + kSkinPaletteBytes;
}

long long lowest_texel(int size, const StudiomdlLimits& limits) {
  return static_cast<long long>(std::ceil(limits.clamp_low * (size - 1)));
}

long long highest_texel(int size, const StudiomdlLimits& limits) {
  return static_cast<long long>(std::floor(limits.clamp_high * (size - 1)));
}

RepeatAxis repeat_axis(int size, long long first, long long texels) {
  RepeatAxis axis;
  axis.first_texel = first;
  axis.texels = texels;
  if (size <= 1) {
    // Every coordinate of a picture one texel across is that texel.
    axis.low = -1e9;
    axis.high = 1e9;
    axis.step = 1000000000;
    return axis;
  }
  // u × size + ε lands at least ε/2 into the first texel and ε short of the
  // end of the last.
  axis.low = (static_cast<double>(first) - kTexelMargin / 2) / size;
  axis.high = (static_cast<double>(first + texels) - 2 * kTexelMargin) / size;
  axis.step = static_cast<int>(std::floor(axis.high - axis.low));
  return axis;
}

namespace {

// Texels one axis needs for strips of step whole repeats.
long long texels_for(int size, int step) { return size <= 1 ? 1 : static_cast<long long>(step) * size + 1; }

// The window's texels placed from 0 when they fit from there, else as low
// as the clamp range allows.
RepeatAxis placed_axis(int size, long long texels, const StudiomdlLimits& limits) {
  const long long lowest = lowest_texel(size, limits);
  const long long highest = highest_texel(size, limits);
  const long long first = std::max(lowest, std::min(0LL, highest - texels + 1));
  return repeat_axis(size, first, texels);
}

}  // namespace

RepeatWindow choose_window(int width, int height, const StudiomdlLimits& limits,
                           WindowGrowth growth) {
  RepeatWindow best;
  if (width <= 0 || height <= 0) return best;
  const long long most_s = highest_texel(width, limits) - lowest_texel(width, limits) + 1;
  const long long most_t = highest_texel(height, limits) - lowest_texel(height, limits) + 1;
  const auto within = [&](long long s, long long t) {
    return s <= most_s && t <= most_t && skin_bytes(s, t) <= limits.skin_bytes;
  };
  int best_min = 0, best_area = 0, best_u = 0, best_v = 0;
  const int most = static_cast<int>(std::floor(limits.clamp_high - limits.clamp_low));
  for (int nu = 1; nu <= most; ++nu)
    for (int nv = 1; nv <= most; ++nv) {
      if (!within(texels_for(width, nu), texels_for(height, nv))) continue;
      const int smaller = std::min(nu, nv), area = nu * nv;
      if (smaller > best_min || (smaller == best_min && area > best_area)) {
        best_min = smaller;
        best_area = area;
        best_u = nu;
        best_v = nv;
      }
    }
  if (best_min == 0) return best;
  // More texels than the whole repeats need let a face of a little more
  // than those repeats go uncut: the axis with the smaller share of extra
  // repeats grows first, a texel at a time, while the budget holds.
  const long long least_s = texels_for(width, best_u), least_t = texels_for(height, best_v);
  long long s = least_s, t = least_t;
  if (growth != WindowGrowth::balanced) {
    long long& grows = growth == WindowGrowth::along_u ? s : t;
    // Up a texel at a time is too slow for a budget of 300,000 texels:
    // halve the step instead.
    for (long long step = std::max(most_s, most_t); step > 0; step /= 2)
      while (grows + step > grows && within(growth == WindowGrowth::along_u ? s + step : s,
                                            growth == WindowGrowth::along_u ? t : t + step))
        grows += step;
    best.u = placed_axis(width, s, limits);
    best.v = placed_axis(height, t, limits);
    best.fits = true;
    return best;
  }
  // The same share of a repeat more on both axes, as much as the budget
  // allows (halving the step), then a texel at a time on the axis with the
  // smaller share.
  const auto grown = [&](double extra, long long& gs, long long& gt) {
    gs = std::min(most_s, least_s + static_cast<long long>(extra * width));
    gt = std::min(most_t, least_t + static_cast<long long>(extra * height));
  };
  double low = 0.0, high = static_cast<double>(most) + 1.0;
  for (int i = 0; i < 40; ++i) {
    const double middle = (low + high) / 2;
    long long gs = 0, gt = 0;
    grown(middle, gs, gt);
    (within(gs, gt) ? low : high) = middle;
  }
  grown(low, s, t);
  for (;;) {
    const double extra_s = width <= 1 ? 1e9 : static_cast<double>(s) / width - best_u;
    const double extra_t = height <= 1 ? 1e9 : static_cast<double>(t) / height - best_v;
    const bool grow_s = within(s + 1, t), grow_t = within(s, t + 1);
    if (grow_s && (!grow_t || extra_s <= extra_t)) {
      ++s;
    } else if (grow_t) {
      ++t;
    } else {
      break;
    }
  }
  best.u = placed_axis(width, s, limits);
  best.v = placed_axis(height, t, limits);
  best.fits = true;
  return best;
}

double written_coordinate(double u, int size, const StudiomdlLimits& limits) {
  if (size <= 1 || !std::isfinite(u)) return u;
  const double y = u * size + kTexelMargin;
  const double texel = std::floor(y);
  // The fraction kept away from both edges, so that the text's six digits
  // and the compiler's float product cannot carry it into a neighbour.
  const double fraction = std::clamp(y - texel, kTexelMargin, 1 - kTexelMargin);
  // Truncation toward zero takes a negative value to the texel above it.
  double written = texel >= 0 ? texel + fraction : texel - 1 + fraction;
  const auto lowest = static_cast<double>(lowest_texel(size, limits));
  const auto highest = static_cast<double>(highest_texel(size, limits));
  // Exactly on the clamp's bound, the compiler's texel is the bound's.
  if (texel >= lowest && texel <= highest) written = std::clamp(written, lowest, highest);
  return written / (size - 1);
}

bool is_chrome(const std::string& texture) {
  return texture_key_text(texture).find("chrome") != std::string::npos;
}

}  // namespace quarvel
