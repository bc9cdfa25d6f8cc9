/*
 * Cuts level text into pieces, reads numbers from them and quotes text for messages. The splitters
 * copy no characters: the views they return point into the caller's text, which must outlive them.
 * The number reader throws ConversionError with the offending token passed through the quoting
 * code, so control characters show up as escapes.
 */
#include "formats/map_tokens.hpp"

#include <cstdio>

#include "platform/errors.hpp"
#include "formats/level_numbers.hpp"
#include "platform/text.hpp"

namespace quarvel::map {

// Clears the caller's vector but keeps its capacity, so one vector can serve many lines. Runs of
// space count as one gap, so no token is empty, and blank text leaves none.
void split_space(std::string_view text, std::vector<std::string_view>& tokens) {
  tokens.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    while (p != end && text::is_line_space(*p)) ++p;
    if (p == end) break;
    const char* const start = p;
    while (p != end && !text::is_line_space(*p)) ++p;
    tokens.emplace_back(start, static_cast<std::size_t>(p - start));
  }
}

std::vector<std::string_view> split_space(std::string_view text) {
  std::vector<std::string_view> tokens;
  split_space(text, tokens);
  return tokens;
}

// Unlike split_space, keeps empty pieces: n separators give n + 1 pieces, so "a,,b" at ',' gives
// "a", "" and "b", and empty text gives one empty piece.
std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

double parse_number(std::string_view token) {
  const text::NumberRead read = numbers::read_map_number(token);
  if (read.ok()) return read.value;
  if (read.fault == text::NumberFault::out_of_range)
    throw ConversionError("number out of range: " + quoted_text(token));
  throw ConversionError("could not convert string to float: " + quoted_text(token));
}

std::string quoted_text(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // Double quotes are used only when they save escaping: it's becomes "it's", but text holding
  // both kinds is put in single quotes with its single ones escaped.
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters below; the cast prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;  // other bytes, those of non-ASCII text included, stay as read
    }
  }
  out += quote;
  return out;
}

std::string quoted_list(const std::vector<std::string_view>& pieces) {
  std::string out = "[";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i != 0) out += ", ";
    out += quoted_text(pieces[i]);
  }
  out += ']';
  return out;
}

}  // namespace quarvel::map
