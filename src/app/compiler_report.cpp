/*
 * Reduces a compiler's captured output to the one line that best explains a failure, and makes
 * captured bytes printable as plain ASCII. The standard output is cut into lines and searched for
 * an error banner, whose following text wins; failing that, the last line with text is taken,
 * first from the standard output, then from the error stream. The lines are views into the
 * caller's strings, so they must not outlive them.
 */
#include "app/compiler_report.hpp"

#include <string_view>
#include <vector>

namespace quarvel {

namespace {

// The lines of a text without their line breaks (LF or CR LF) and trailing
// blanks.
std::vector<std::string_view> report_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool is_error_banner(std::string_view line) {
  return line.starts_with('*') && line.find("ERROR") != std::string_view::npos;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view without_leading_blanks(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view{} : line.substr(first);
}

std::string_view last_line(const std::vector<std::string_view>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!is_blank(*it)) return without_leading_blanks(*it);
  return {};
}

}  // namespace

std::string compiler_error_line(const std::string& out, const std::string& err) {
  const std::vector<std::string_view> lines = report_lines(out);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!is_error_banner(lines[i])) continue;
    // A banner with only blank lines after it yields nothing here. The fallback below then returns
    // the banner itself, as the last line with text.
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (!is_blank(lines[j])) return escape_non_ascii(std::string(without_leading_blanks(lines[j])));
  }
  std::string_view line = last_line(lines);
  if (line.empty()) line = last_line(report_lines(err));
  return escape_non_ascii(std::string(line));
}

std::string escape_non_ascii(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Byte 0xE9 becomes \xE9: its high four bits pick E, its low four 9.
    if (b > 127)
      text += std::string{'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    else
      text += c;
  }
  return text;
}

}  // namespace quarvel
