#pragma once
// Line-by-line reading of a text level file held in memory whole. A line ends
// at LF, CR LF or a lone CR; the final line needs no line end. The reader
// counts lines, so a failure raised while a line is handled can name it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.hpp"

namespace quarvel {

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
  std::uint64_t line_number_ = 0;
};

// White space as trimmed from level-file lines: space, TAB, LF, VT, FF, CR
// and the four ASCII separator controls 0x1C-0x1F.
bool is_line_space(char c);
std::string_view trim_right(std::string_view s);
std::string_view trim_left(std::string_view s);
std::string_view trim(std::string_view s);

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

}  // namespace quarvel
