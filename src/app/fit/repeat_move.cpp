/*
 * Finds the shift by whole repeats that brings a span of texture coordinates into a window, and
 * moves a polygon's corners by it.
 */
#include "app/fit/repeat_move.hpp"

#include <algorithm>
#include <cmath>

namespace quarvel {

namespace {

// Beyond this, a double no longer holds a coordinate's fraction finely
// enough for a shift by whole repeats to keep it.
constexpr double kLargestCoordinate = 1e9;

double snapped(double x, const RepeatAxis& axis) {
  const double low = axis.low;
  const double high = axis.high;
  if (x < low && x >= low - kRepeatTolerance) return low;
  if (x > high && x <= high + kRepeatTolerance) return high;
  return x;
}

}  // namespace

std::optional<double> repeat_shift(double low, double high, const RepeatAxis& axis) {
  // Written as a negated test so that NaN is turned away too.
  if (!(std::abs(low) < kLargestCoordinate && std::abs(high) < kLargestCoordinate))
    return std::nullopt;
  const double least = std::ceil(axis.low - low - kRepeatTolerance);
  const double most = std::floor(axis.high - high + kRepeatTolerance);
  if (least > most) return std::nullopt;
  return std::clamp(0.0, least, most);
}

// Needs at least one corner. Both shifts are found before a corner is changed, so a false result
// leaves them all as they were.
bool move_into_window(FitCorner* corners, std::size_t count, const RepeatWindow& window) {
  double u_low = corners[0].u, u_high = corners[0].u;
  double v_low = corners[0].v, v_high = corners[0].v;
  for (std::size_t i = 1; i < count; ++i) {
    u_low = std::min(u_low, corners[i].u);
    u_high = std::max(u_high, corners[i].u);
    v_low = std::min(v_low, corners[i].v);
    v_high = std::max(v_high, corners[i].v);
  }
  const std::optional<double> du = repeat_shift(u_low, u_high, window.u);
  const std::optional<double> dv = repeat_shift(v_low, v_high, window.v);
  if (!du || !dv) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (*du != 0.0) corners[i].u += *du;
    if (*dv != 0.0) corners[i].v += *dv;
    corners[i].u = snapped(corners[i].u, window.u);
    corners[i].v = snapped(corners[i].v, window.v);
  }
  return true;
}

}  // namespace quarvel
