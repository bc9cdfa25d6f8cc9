#pragma once
// Every text the program reads goes through here: level files (.map, .obj)
// and settings (config.ini, the command line). Texts are bytes; only ASCII
// letters, digits and white space are special, so names in other encodings
// pass through untouched.
//
// Numbers are read by our own small grammar on top of std::from_chars rather
// than by strtod or streams: those follow the C runtime, whose spellings
// (hex floats, "nan(...)", "infinity") differ between glibc and msvcrt, so
// the same level would read differently on Linux and on Windows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.hpp"

namespace quarvel::text {

// ---- ASCII characters ------------------------------------------------------

// White space of the C locale: space, TAB, LF, VT, FF and CR.
constexpr bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// White space of level-file lines: is_space and the four ASCII separator
// controls 0x1C-0x1F, looked up per byte: plane lines, most of a level's
// text, are split one character at a time.
inline constexpr std::array<bool, 256> kLineSpaceBytes = [] {
  std::array<bool, 256> table{};
  for (int u = 0; u < 256; ++u)
    table[u] = u == ' ' || (u >= '\t' && u <= '\r') || (u >= 0x1C && u <= 0x1F);
  return table;
}();
constexpr bool is_line_space(char c) { return kLineSpaceBytes[static_cast<unsigned char>(c)]; }

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string lower_ascii(std::string_view s);
// s equals word when ASCII letter case is ignored. Inline: the tool-texture
// test asks it for every face of a level.
constexpr bool equals_ignoring_case(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (lower_ascii(s[i]) != lower_ascii(word[i])) return false;
  return true;
}

// Which white space trimming removes.
enum class Spaces { c_locale, level_line };

std::string_view trim_left(std::string_view s, Spaces spaces);
std::string_view trim_right(std::string_view s, Spaces spaces);
std::string_view trim(std::string_view s, Spaces spaces);

// ---- Lines -----------------------------------------------------------------

// Line-by-line reading of a text held in memory whole. A line ends at LF,
// CR LF or a lone CR; the final line needs no line end, and a final line end
// does not start another line. The reader counts lines, so a failure raised
// while a line is handled can name it.
class TextLines {
 public:
  // text must outlive the reader (the returned lines view into it).
  explicit TextLines(std::string_view text) : text_(text), next_lf_(text.find('\n')) {}

  // The next line without its line end; false once the text is used up.
  bool next(std::string_view& line);
  // 1-based number of the line last returned by next (0 before the first).
  std::uint64_t line_number() const { return line_number_; }
  // Where reading stands: file and the number of the line last returned.
  InputLocation location(const std::string& file) const;

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t next_lf_;  // position of the first line feed at or after pos_, or npos
  // Carriage returns are rare (most files end their lines with a line feed
  // alone), so they are looked for a window of text at a time instead of
  // once a line: the first one in the window last scanned, or the window's
  // end when it holds none.
  std::size_t next_cr_ = 0;
  std::size_t cr_window_end_ = 0;
  std::uint64_t line_number_ = 0;
};

// All lines of text, as TextLines reads them.
std::vector<std::string> split_lines(std::string_view text);

// Runs read(lines); a QuarvelError escaping it gets the file and the current
// line attached (unless it already names a place) and travels on unchanged.
template <class Read>
void read_lines_located(TextLines& lines, const std::string& file, Read&& read) {
  try {
    read(lines);
  } catch (QuarvelError& e) {
    e.set_input_location(lines.location(file));
    throw;
  }
}

// ---- Numbers ---------------------------------------------------------------

// The number grammar of settings and command-line values: an optional sign
// and a decimal mantissa with an optional point and exponent, rounded to the
// nearest double, C white space around it, "inf"/"infinity"/"nan" in any
// case refused as not finite; a value too small reads as zero. No hex,
// "nan(...)" or comma. A value that is not finite (spelled so, or too large
// for a double) is refused: no setting means it. The level files' own
// dialects are built of the same pieces (formats/level_numbers.hpp).
enum class NumberFault { none, malformed, out_of_range, not_finite };

struct NumberRead {
  double value = 0.0;
  NumberFault fault = NumberFault::none;
  bool ok() const { return fault == NumberFault::none; }
};

NumberRead read_number(std::string_view text);

// The pieces every number grammar is built of.
inline constexpr NumberRead kMalformedNumber{0.0, NumberFault::malformed};
inline constexpr NumberRead kNotFiniteNumber{0.0, NumberFault::not_finite};
// Appends the run of digits at s[i] to out; with underscores, single
// underscores that stand between two digits are passed over. The run may be
// empty.
void take_digits(std::string_view s, std::size_t& i, std::string& out, bool underscores);
// The whole of text as a plain decimal (digits, point, exponent; no sign),
// rounded to the nearest double. A magnitude beyond the double range is not
// finite; one below it reads as the zero or tiny number strtod rounds it to.
NumberRead read_plain_decimal(std::string_view plain);
NumberRead negated_if(bool negative, NumberRead read);
// "inf", "infinity" or "nan" in any letter case.
bool is_infinity_or_nan(std::string_view word);
// The whole of s as a decimal whole number with an optional sign, within
// the range of long long (with underscores as take_digits takes them).
std::optional<long long> read_whole_number(std::string_view s, bool underscores);

// A decimal whole number with an optional sign, within the range of long
// long, C white space around it. Nothing else (no point, no exponent).
std::optional<long long> read_whole(std::string_view text);

// "-" followed by a decimal number, as in "-3" or "-0.5": a command-line word
// that is a value even though it begins like an option.
bool is_negative_number(std::string_view s);

// 1/yes/true/on and 0/no/false/off in any letter case; nothing else.
std::optional<bool> read_bool(std::string_view s);

}  // namespace quarvel::text
