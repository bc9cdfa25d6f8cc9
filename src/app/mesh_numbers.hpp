#pragma once
// The numbers of the .smd mesh, written fast: a large mesh holds millions of
// them. The text is exactly that of append_fixed6 (numtext.hpp): six digits
// after the point, correctly rounded from the double's exact binary value
// (ties to even), "-" kept for negative values that round to zero.

#include <string>

namespace quarvel {

void append_mesh_number(std::string& out, double value);

}  // namespace quarvel
