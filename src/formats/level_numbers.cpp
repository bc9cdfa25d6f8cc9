/*
 * Turns number tokens into values, reporting failure through the returned result. Both
 * floating-point readers try a cheap path first and fall back to a fuller one when it does not
 * accept the token. The map reader takes the token exactly as given, while the two obj readers
 * trim level-line white space, and read_obj_number also drops underscores between digits.
 */
#include "formats/level_numbers.hpp"

#include <charconv>
#include <string>
#include <system_error>

namespace quarvel::numbers {

// After the sign comes a digit or a point; from_chars reads the rest, and
// its out-of-range answer is kept as such.
text::NumberRead read_map_number(std::string_view token) {
  std::string_view body = token;
  const bool plus = !body.empty() && body.front() == '+';
  if (plus) body.remove_prefix(1);
  // A minus counts only when no plus was stripped, so "+-5" leaves '-' where a digit or point must
  // stand and is malformed.
  const std::size_t digits_at = (!plus && !body.empty() && body.front() == '-') ? 1 : 0;
  if (digits_at >= body.size() || !(text::is_digit(body[digits_at]) || body[digits_at] == '.'))
    return text::kMalformedNumber;
  text::NumberRead read;
  if (read_short_decimal(body.substr(digits_at), read.value)) {
    if (digits_at == 1) read.value = -read.value;
    return read;
  }
  const char* end = body.data() + body.size();
  const auto [ptr, ec] = std::from_chars(body.data(), end, read.value, std::chars_format::general);
  // Tested before the range error, so "1e999x" is malformed while "1e999" is out of range.
  if (ptr != end) return text::kMalformedNumber;
  if (ec == std::errc::result_out_of_range) return {0.0, text::NumberFault::out_of_range};
  if (ec != std::errc{}) return text::kMalformedNumber;
  return read;
}

text::NumberRead read_obj_number(std::string_view piece) {
  // Plain texts such as "-12.5" or "3e-4" (the usual case) read directly.
  const std::size_t lead = piece.starts_with('-') ? 1 : 0;
  if (lead < piece.size() && (text::is_digit(piece[lead]) || piece[lead] == '.')) {
    double value = 0.0;
    const auto res = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A partial read or a range error falls through: "1_000" stops at the underscore and is read
    // again below.
    if (res.ec == std::errc() && res.ptr == piece.data() + piece.size()) return {value};
  }
  const std::string_view s = text::trim(piece, text::Spaces::level_line);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (text::is_infinity_or_nan(s.substr(i))) return text::kNotFiniteNumber;

  // Rebuild the number without underscores, then let from_chars round it.
  std::string plain;
  text::take_digits(s, i, plain, true);
  const std::size_t before = plain.size();
  std::size_t after = 0;
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    const std::size_t mark = plain.size();
    text::take_digits(s, i, plain, true);
    after = plain.size() - mark;
  }
  // One side of the point may be empty, so "5." and ".5" pass but "." does not.
  if (before == 0 && after == 0) return text::kMalformedNumber;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    const std::size_t mark = plain.size();
    text::take_digits(s, i, plain, true);
    if (plain.size() == mark) return text::kMalformedNumber;
  }
  if (i != s.size()) return text::kMalformedNumber;
  // The sign was consumed earlier and never copied into plain, so it is applied here.
  return text::negated_if(negative, text::read_plain_decimal(plain));
}

std::optional<long long> read_obj_whole(std::string_view piece) {
  return text::read_whole_number(text::trim(piece, text::Spaces::level_line), true);
}

}  // namespace quarvel::numbers
