#include "formats/map_tokens.hpp"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "platform/errors.hpp"

namespace quarvel::map {

namespace {

// is_line_space, visible to the compiler here: plane lines are split one
// character at a time, a few million characters for a large level.
constexpr bool is_blank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r') || (u >= 0x1c && u <= 0x1f);
}

}  // namespace

void split_space(std::string_view text, std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && is_blank(text[i])) ++i;
    if (i == n) break;
    const std::size_t start = i;
    while (i < n && !is_blank(text[i])) ++i;
    tokens.push_back(text.substr(start, i - start));
  }
}

std::vector<std::string_view> split_space(std::string_view text) {
  std::vector<std::string_view> tokens;
  split_space(text, tokens);
  return tokens;
}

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

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double parse_number(std::string_view token) {
  std::string_view body = token;
  const bool plus = !body.empty() && body.front() == '+';
  if (plus) body.remove_prefix(1);
  // from_chars takes "-" but not "+", and also takes "inf" and "nan", which
  // are no coordinates: after the sign comes a digit or a point.
  const std::size_t digits_at = (!plus && !body.empty() && body.front() == '-') ? 1 : 0;
  const bool starts_well =
      digits_at < body.size() && (is_digit(body[digits_at]) || body[digits_at] == '.');
  if (starts_well) {
    double value = 0.0;
    const char* end = body.data() + body.size();
    const auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
    if (ec == std::errc{} && ptr == end) return value;
    if (ec == std::errc::result_out_of_range && ptr == end)
      throw ConversionError("number out of range: " + quoted_text(token));
  }
  throw ConversionError("could not convert string to float: " + quoted_text(token));
}

std::string quoted_text(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (const char c : text) {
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
