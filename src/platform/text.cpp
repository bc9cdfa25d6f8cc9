/*
 * Turns raw text into trimmed views, lines, numbers and booleans. Numbers are read in two stages:
 * a check of the characters settles which forms are accepted, then std::from_chars converts them.
 * Decimals have their sign taken off first and put back at the end, while whole numbers keep a
 * minus among the digits. TextLines remembers its position and the line breaks it last found, so
 * each call of next() goes on where the previous one stopped.
 */
#include "platform/text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace quarvel::text {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

namespace {

bool is_trimmed(char c, Spaces spaces) {
  return spaces == Spaces::level_line ? is_line_space(c) : is_space(c);
}

}  // namespace

std::string_view trim_left(std::string_view s, Spaces spaces) {
  std::size_t i = 0;
  while (i < s.size() && is_trimmed(s[i], spaces)) ++i;
  return s.substr(i);
}

std::string_view trim_right(std::string_view s, Spaces spaces) {
  std::size_t n = s.size();
  while (n > 0 && is_trimmed(s[n - 1], spaces)) --n;
  // The result points into the caller's text and must not outlive it; text of nothing but spaces
  // gives an empty view.
  return s.substr(0, n);
}

std::string_view trim(std::string_view s, Spaces spaces) {
  return trim_left(trim_right(s, spaces), spaces);
}

bool TextLines::next(std::string_view& line) {
  // A break at the very end leaves pos_ at the size, so "a\n" gives one line and empty text none.
  if (pos_ >= text_.size()) return false;
  ++line_number_;
  // The next line feed comes from one fast scan, kept until passed (a file of
  // lone carriage returns is scanned once, not once per line); a carriage
  // return before it ends the line earlier.
  if (next_lf_ != std::string_view::npos && next_lf_ < pos_) next_lf_ = text_.find('\n', pos_);
  std::size_t end = next_lf_;
  const std::size_t limit = end == std::string_view::npos ? text_.size() : end;
  // Searches again only when the remembered carriage return lies behind pos_, or when the last
  // window held none and stopped short of this line's limit.
  if (next_cr_ < pos_ || (next_cr_ == cr_window_end_ && cr_window_end_ < limit)) {
    constexpr std::size_t kWindow = 64 * 1024;
    cr_window_end_ = std::min(text_.size(), std::max(limit, pos_ + kWindow));
    // With no carriage return in the window, next_cr_ becomes cr_window_end_, which marks the
    // stretch as searched.
    next_cr_ = std::min(text_.substr(0, cr_window_end_).find('\r', pos_), cr_window_end_);
  }
  if (next_cr_ < limit) end = next_cr_;
  if (end == std::string_view::npos) {
    line = text_.substr(pos_);
    pos_ = text_.size();
    return true;
  }
  line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  // In "a\r\nb" the line ends at 1 and pos_ moves on from 2 to 3, so the pair counts as one break.
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

InputLocation TextLines::location(const std::string& file) const {
  std::optional<std::uint64_t> line;
  if (line_number_ > 0) line = line_number_;
  return InputLocation{file, line, std::nullopt};
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  TextLines lines(text);
  std::string_view line;
  while (lines.next(line)) out.emplace_back(line);
  return out;
}

void take_digits(std::string_view s, std::size_t& i, std::string& out, bool underscores) {
  const std::size_t start = i;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      out += s[i++];
    } else if (underscores && s[i] == '_' && i > start && is_digit(s[i - 1]) &&
               i + 1 < s.size() && is_digit(s[i + 1])) {
      // An underscore is dropped only between two digits: "1_000" gives 1000, while "1__0" stops
      // at index 1, and the caller sees i short of the end.
      ++i;
    } else {
      break;
    }
  }
}

// from_chars leaves the value alone below the double range; strtod rounds.
NumberRead read_plain_decimal(std::string_view plain) {
  NumberRead read;
  const char* end = plain.data() + plain.size();
  const auto [ptr, ec] = std::from_chars(plain.data(), end, read.value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    // strtod needs a terminating zero, which a view does not promise. "1e-400" comes back as zero
    // and is accepted; "1e400" becomes infinity and is a fault.
    const std::string copy(plain);
    read.value = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(read.value)) read.fault = NumberFault::not_finite;
  } else if (ec != std::errc{} || ptr != end) {
    read.fault = NumberFault::malformed;
  }
  return read;
}

NumberRead negated_if(bool negative, NumberRead read) {
  if (negative) read.value = -read.value;
  return read;
}

bool is_infinity_or_nan(std::string_view word) {
  return equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity") ||
         equals_ignoring_case(word, "nan");
}

namespace {

// Length of the longest prefix of s that forms digits[.digits][e[+-]digits]
// with at least one mantissa digit; 0 when there is none.
std::size_t decimal_length(std::string_view s) {
  std::size_t i = 0, mantissa_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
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
    // An exponent mark without digits is not counted: "1e+" gives 1, so callers comparing with the
    // full size reject it.
    if (j > exponent_start) i = j;
  }
  return i;
}

NumberRead read_ini_number(std::string_view s) {
  s = trim(s, Spaces::c_locale);
  const bool negative = !s.empty() && s.front() == '-';
  // from_chars refuses a leading plus, so the sign goes first; a second one fails decimal_length,
  // which makes "--5" malformed.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (is_infinity_or_nan(s)) return kNotFiniteNumber;
  if (s.empty() || decimal_length(s) != s.size()) return kMalformedNumber;
  return negated_if(negative, read_plain_decimal(s));
}

}  // namespace

NumberRead read_number(std::string_view text) { return read_ini_number(text); }

std::optional<long long> read_whole(std::string_view text) {
  return read_whole_number(trim(text, Spaces::c_locale), false);
}

std::optional<long long> read_whole_number(std::string_view s, bool underscores) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  // The minus is converted together with the digits because the lowest long long has no positive
  // counterpart.
  if (negative) digits += '-';
  const std::size_t mark = digits.size();
  take_digits(s, i, digits, underscores);
  if (digits.size() == mark || i != s.size()) return std::nullopt;
  long long value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool is_negative_number(std::string_view s) {
  // A lone "-" would leave empty text, whose decimal_length of 0 would equal its size.
  if (s.size() < 2 || s.front() != '-') return false;
  s.remove_prefix(1);
  return decimal_length(s) == s.size();
}

std::optional<bool> read_bool(std::string_view s) {
  const std::string word = lower_ascii(s);
  if (word == "1" || word == "yes" || word == "true" || word == "on") return true;
  if (word == "0" || word == "no" || word == "false" || word == "off") return false;
  return std::nullopt;
}

}  // namespace quarvel::text
