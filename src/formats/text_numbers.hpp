#pragma once
// Numbers in level-file texts. Both accept surrounding white space, a sign,
// and single underscores between digits; anything else that is not a whole
// number text is a ConversionError naming the piece.

#include <string_view>

namespace quarvel {

// A decimal floating-point number ("12", "-0.5", ".5", "5.", "1e-3", "inf",
// "nan"), correctly rounded to the nearest double.
double parse_double(std::string_view text);

// A decimal integer ("7", "+7", "-12", "0012"); values beyond the range of
// long long are a ConversionError too.
long long parse_integer(std::string_view text);

}  // namespace quarvel
