#include "formats/text_lines.hpp"

#include <optional>

namespace quarvel {

bool TextLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  ++line_number_;
  // The next line feed comes from one fast scan, kept until passed (a file of
  // lone carriage returns is scanned once, not once per line); a carriage
  // return before it ends the line earlier.
  if (next_lf_ != std::string_view::npos && next_lf_ < pos_) next_lf_ = text_.find('\n', pos_);
  std::size_t end = next_lf_;
  const std::size_t limit = end == std::string_view::npos ? text_.size() : end;
  const std::size_t cr = text_.substr(0, limit).find('\r', pos_);
  if (cr != std::string_view::npos) end = cr;
  if (end == std::string_view::npos) {
    line = text_.substr(pos_);
    pos_ = text_.size();
    return true;
  }
  line = text_.substr(pos_, end - pos_);
  pos_ = end + 1;
  if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

InputLocation TextLines::location(const std::string& file) const {
  std::optional<std::uint64_t> line;
  if (line_number_ > 0) line = line_number_;
  return InputLocation{file, line, std::nullopt};
}

bool is_line_space(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r') || (u >= 0x1C && u <= 0x1F);
}

std::string_view trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && is_line_space(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string_view trim_left(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_line_space(s[i])) ++i;
  return s.substr(i);
}

std::string_view trim(std::string_view s) { return trim_left(trim_right(s)); }

}  // namespace quarvel
