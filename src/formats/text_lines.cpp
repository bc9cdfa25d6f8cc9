#include "formats/text_lines.hpp"

#include <optional>

namespace quarvel {

bool TextLines::next(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const std::size_t end = text_.find_first_of("\r\n", pos_);
  ++line_number_;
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
