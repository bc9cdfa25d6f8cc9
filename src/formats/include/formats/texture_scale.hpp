#pragma once
// How the brush formats read a stored texture scale.

namespace quarvel {

// A stored scale of 0 is read as 1, as the compile tools and every editor
// read it: a level that compiles in the game would otherwise fail here with a
// division by zero.
inline double stored_scale(double scale) { return scale == 0.0 ? 1.0 : scale; }

}  // namespace quarvel
