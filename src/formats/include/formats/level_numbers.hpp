#pragma once
// The number grammars of the level files, built of the pieces of the one
// number grammar (platform/text.hpp). Each takes an optional sign and a
// decimal mantissa with an optional point and exponent, rounded to the
// nearest double; none takes hex, "nan(...)" or a comma; a value that is not
// finite is refused, since no coordinate, normal or texture value means it.
//  - map: one token of a plane line: no white space, no "inf"/"nan"; a value
//    beyond the double range (either way) is out of range.
//  - obj: a piece of a J.A.C.K line: white space of level lines around it,
//    single underscores between digits, "inf"/"infinity"/"nan" in any case
//    (refused as not finite); a value too small reads as zero.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/text.hpp"

namespace quarvel::numbers {

text::NumberRead read_map_number(std::string_view token);
text::NumberRead read_obj_number(std::string_view piece);
// A decimal whole number of an OBJ line, within the range of long long: the
// white space and underscores of read_obj_number, no point, no exponent.
std::optional<long long> read_obj_whole(std::string_view piece);

// A plain decimal of a level file, "digits" or "digits.digits" with 15
// digits at most, read without from_chars: the digits make a whole number
// below 2^53 and the divisor a power of ten up to 10^14, both doubles
// exactly, so the one correctly rounded division gives the double nearest
// the decimal, as from_chars does. The map dialect reads such texts so.
//
// scan_short_decimal reads one at [p, end) and returns where it stops (the
// caller decides what may follow), or nullptr when the text there is not
// one. Inline, for plane lines read in one pass.
inline const char* scan_short_decimal(const char* p, const char* end, double& value) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
  constexpr std::size_t kMostDigits = 15;  // 10^15 < 2^53
  const char* const first_digit = p;
  std::uint64_t whole = 0;
  while (p != end && text::is_digit(*p)) whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
  const auto before_point = static_cast<std::size_t>(p - first_digit);
  if (before_point == 0) return nullptr;
  std::size_t after_point = 0;
  if (p != end && *p == '.') {
    const char* const first = ++p;
    while (p != end && text::is_digit(*p)) whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
    after_point = static_cast<std::size_t>(p - first);
    if (after_point == 0) return nullptr;
  }
  if (before_point + after_point > kMostDigits) return nullptr;
  value = static_cast<double>(whole) / kPowersOfTen[after_point];
  return p;
}

// The same for a whole text: false unless all of it is such a decimal.
inline bool read_short_decimal(std::string_view digits, double& value) {
  const char* const end = digits.data() + digits.size();
  return scan_short_decimal(digits.data(), end, value) == end;
}

}  // namespace quarvel::numbers
