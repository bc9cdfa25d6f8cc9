/*
 * Trims, lowers and splits byte text, and reads whole numbers, decimals and booleans from it. Both
 * number parsers strip white space and one sign, check what remains against their own grammar, and
 * only then pass it to std::from_chars, so a second sign or a hex float is refused beforehand.
 * Text that does not fit gives an empty optional, not an exception. Trimmed results are views into
 * the caller's text and must not outlive it, while lowering and splitting return copies.
 */
#include "platform/text_values.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace quarvel::text_values {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of s that forms digits[.digits][e[+-]digits]
// with at least one mantissa digit; 0 when there is none.
std::size_t decimal_length(std::string_view s) {
  std::size_t i = 0, mantissa_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  // Digits may be missing on one side of the point: "5." and ".5" both count, "." alone does not.
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exponent_start = j;
    while (j < s.size() && is_digit(s[j])) ++j;
    // An exponent without digits is left out: "2e+" gives 1, so callers comparing the length with
    // the whole size refuse it.
    if (j > exponent_start) i = j;
  }
  return i;
}

}  // namespace

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  return trim_right(s);
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // CR LF is one line end; without this skip "a\r\nb" would yield an empty line between "a" and
    // "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A final line end starts no further line: "a\n" gives one line, "a\n\nb" three.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::optional<long long> parse_whole(std::string_view s) {
  s = trim(s);
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!is_digit(c)) return std::nullopt;
  // Read the magnitude as unsigned so that the most negative value fits.
  unsigned long long magnitude = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (negative) {
    // The negative side reaches one further, to 9223372036854775808. That magnitude does not fit
    // long long, so the minimum is returned directly instead of being cast and negated.
    if (magnitude > kMax + 1) return std::nullopt;
    return magnitude == kMax + 1 ? std::numeric_limits<long long>::min()
                                 : -static_cast<long long>(magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<long long>(magnitude);
}

std::optional<double> parse_number(std::string_view s) {
  s = trim(s);
  const bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  const std::string word = lower_ascii(s);
  double value = 0.0;
  // Infinity and NaN are returned as values, not refused, so callers needing a finite number must
  // test for it; "1e999" also ends as infinity.
  if (word == "inf" || word == "infinity") {
    value = std::numeric_limits<double>::infinity();
  } else if (word == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    if (s.empty() || decimal_length(s) != s.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on overflow and underflow; strtod
      // gives the nearest representable result (infinity or a tiny number).
      const std::string copy(s);
      value = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc{} || end != s.data() + s.size()) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

// White space is not trimmed here, so " yes" gives no value.
std::optional<bool> parse_bool(std::string_view s) {
  const std::string word = lower_ascii(s);
  if (word == "1" || word == "yes" || word == "true" || word == "on") return true;
  if (word == "0" || word == "no" || word == "false" || word == "off") return false;
  return std::nullopt;
}

bool is_negative_number(std::string_view s) {
  // A lone "-" is too short, and "-inf" fails the digit grammar although parse_number accepts it.
  if (s.size() < 2 || s.front() != '-') return false;
  s.remove_prefix(1);
  return decimal_length(s) == s.size();
}

}  // namespace quarvel::text_values
