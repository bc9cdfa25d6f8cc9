#pragma once
// The numbers of the .smd mesh, written fast: a large mesh holds millions of
// them. The text is exactly that of append_fixed6 (numtext.hpp): six digits
// after the point, correctly rounded from the double's exact binary value
// (ties to even), "-" kept for negative values that round to zero.

#include <cstddef>
#include <string>

#include "platform/byte_sink.hpp"

namespace quarvel {

// Room that mesh_number_chars may fill.
inline constexpr std::size_t kMeshNumberRoom = 32;

// Writes the text of value to out (kMeshNumberRoom bytes of room) and returns
// its end, or nullptr for a value the fast path leaves to append_fixed6:
// infinities, NaN and magnitudes of 2^63 and more.
char* mesh_number_chars(char* out, double value);

void append_mesh_number(std::string& out, double value);
void put_mesh_number(BufferedOutput& out, double value);

}  // namespace quarvel
