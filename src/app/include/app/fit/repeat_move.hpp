#pragma once
// Moving texture coordinates by whole repeats. A texture repeats, so adding
// the same whole number to the u (or v) of all corners of a triangle leaves
// the surface looking the same, and the compiler's vertex identity ignores
// texture coordinates, so no vertex is added.

#include <cstddef>
#include <optional>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_window.hpp"

namespace quarvel {

// How far past a window's edge a coordinate may lie and still count as in
// it; it is then put on the edge. The compiler reads coordinates as 32-bit
// floats, so one a hair past an edge in double precision would be clamped.
inline constexpr double kRepeatTolerance = 1e-5;

// The whole-repeat shift that brings coordinates spanning [low, high] into
// the window, the one nearest to no shift; nothing when the span does not
// allow one (or the coordinates are too large for whole repeats to be exact).
std::optional<double> repeat_shift(double low, double high, const RepeatAxis& axis);

// Moves the corners by one shift per axis into the window and puts those a
// hair outside on its edge. False, with the corners unchanged, when their
// span on either axis does not allow it.
bool move_into_window(FitCorner* corners, std::size_t count, const RepeatWindow& window);

}  // namespace quarvel
