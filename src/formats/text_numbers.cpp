/*
 * Turns level-file number texts into doubles and integers in two stages. A text that from_chars
 * reads whole is returned at once. Whatever it rejects or leaves partly unread goes to a slower
 * path, which trims white space, takes off the sign and rebuilds the digits without underscores
 * for a second from_chars call. Failures quote the text as it was passed in, before trimming.
 */
#include "formats/text_numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/errors.hpp"
#include "formats/text_lines.hpp"

namespace quarvel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is folded, so word must already be in lower case.
bool equals_lower(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (lower(s[i]) != word[i]) return false;
  return true;
}

// Appends the run of digits at s[i] to out, leaving out single underscores
// that stand between two digits. The run may be empty.
void take_digits(std::string_view s, std::size_t& i, std::string& out) {
  // Keeps an underscore from counting when it comes before the run's own first digit. "1_000"
  // yields "1000"; "1__0" stops at the first underscore with "1" taken, and the caller then fails
  // on the rest.
  const std::size_t start = i;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      out += s[i++];
    } else if (s[i] == '_' && i > start && is_digit(s[i - 1]) && i + 1 < s.size() &&
               is_digit(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
}

[[noreturn]] void fail_number(std::string_view text) {
  throw ConversionError("Could not convert '" + std::string(text) + "' to a number");
}

[[noreturn]] void fail_integer(std::string_view text) {
  throw ConversionError("Could not convert '" + std::string(text) + "' to a whole number");
}

}  // namespace

double parse_double(std::string_view text) {
  // Plain texts such as "-12.5" or "3e-4" (the usual case) read directly.
  const std::size_t lead = text.starts_with('-') ? 1 : 0;
  // from_chars itself accepts "inf", "nan" and forms like "nan(x)", so the first character is
  // checked here and words are left to the stricter comparison below.
  if (lead < text.size() && (is_digit(text[lead]) || text[lead] == '.')) {
    double value = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return value;
  }
  const std::string_view s = trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string_view body = s.substr(i);
  if (equals_lower(body, "inf") || equals_lower(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (equals_lower(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Rebuild the number without underscores, then let from_chars round it.
  std::string plain;
  take_digits(s, i, plain);
  const std::size_t before = plain.size();
  std::size_t after = 0;
  if (i < s.size() && s[i] == '.') {
    plain += s[i++];
    const std::size_t mark = plain.size();
    take_digits(s, i, plain);
    after = plain.size() - mark;
  }
  // One side of the point may be empty, as in "5." or ".5", but not both.
  if (before == 0 && after == 0) fail_number(text);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    const std::size_t mark = plain.size();
    take_digits(s, i, plain);
    if (plain.size() == mark) fail_number(text);
  }
  if (i != s.size()) fail_number(text);

  double value = 0.0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // Out of range, from_chars leaves value alone; strtod gives the infinity or
  // the zero (or subnormal) that the text rounds to.
  if (res.ec == std::errc::result_out_of_range) {
    // plain carries no sign, so "-1e999" becomes infinity here and is negated on return.
    value = std::strtod(plain.c_str(), nullptr);
  } else if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) {
    fail_number(text);
  }
  return negative ? -value : value;
}

long long parse_integer(std::string_view text) {
  const std::size_t lead = text.starts_with('-') ? 1 : 0;
  if (lead < text.size() && is_digit(text[lead])) {
    long long value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) return value;
  }
  const std::string_view s = trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  take_digits(s, i, digits);
  // "12.5" stops at the point with i short of the end, so it fails instead of being cut to 12.
  if (digits.empty() || i != s.size()) fail_integer(text);
  // The sign goes back in before conversion because -9223372036854775808 fits long long while its
  // magnitude does not.
  if (negative) digits.insert(digits.begin(), '-');
  long long value = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (res.ec != std::errc()) fail_integer(text);
  return value;
}

}  // namespace quarvel
