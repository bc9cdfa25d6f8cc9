/*
 * Tells the plane-line forms apart by token count first, and looks at the tokens themselves only
 * where a count alone could mislead. The map reader reads the Valve 220 and standard forms,
 * reports Unknown as unexpected face data, and turns the other forms into a message here. Block
 * keywords are matched on the raw line instead, since such lines are never split into plane
 * tokens.
 */
#include "formats/map_forms.hpp"

#include <stdexcept>

#include "formats/valve_line.hpp"
#include "platform/text.hpp"

namespace quarvel::map {

namespace {

// Three points of five tokens each, brackets included, then the name and five numbers: 15 + 1 + 5
// = 21.
constexpr std::size_t kStandardTokens = 21;
constexpr std::size_t kSurfaceFlagTokens = 3;  // Quake 2: contents, flags, value

bool is_integer(std::string_view token) {
  if (!token.empty() && (token.front() == '-' || token.front() == '+')) token.remove_prefix(1);
  // A sign alone is no integer.
  if (token.empty()) return false;
  for (const char c : token)
    if (!text::is_digit(c)) return false;
  return true;
}

// Only used to tell forms apart; the numbers that are read go through the
// strict number parser.
bool looks_numeric(std::string_view token) {
  bool digit = false;
  for (const char c : token) {
    if (text::is_digit(c)) digit = true;
    else if (std::string_view("+-.eE").find(c) == std::string_view::npos) return false;
  }
  // Without a digit, a token such as "-" or "e" would pass as a number.
  return digit;
}

bool has_valve_axes(const std::vector<std::string_view>& tokens) {
  // The size test must come first, as it guards the indexing; ">=" also admits a line with flags
  // after the axes.
  return tokens.size() >= kValveTokens && tokens[kOpenAxisToken] == "[" &&
         tokens[kCloseAxisToken] == "]";
}

bool ends_with_surface_flags(const std::vector<std::string_view>& tokens) {
  // The subtraction is unsigned, so the caller must ensure at least three tokens; plane_form asks
  // only at 24 or 34.
  for (std::size_t i = tokens.size() - kSurfaceFlagTokens; i < tokens.size(); ++i)
    if (!is_integer(tokens[i])) return false;
  return true;
}

struct Block {
  std::string_view keyword;
  std::string_view what;
};

// Keywords that open a block other than a plane-line brush inside an entity.
constexpr Block kUnreadableBlocks[] = {
    {"patchDef2", "a patch"},
    {"patchDef3", "a patch"},
    {"patchDef2WS", "a patch"},
    {"patchDef3WS", "a patch"},
    {"terrainDef", "a terrain block"},
    {"brushDef", "a brush in brush-primitive form"},
    {"brushDef3", "a brush in brush-primitive form"},
};

}  // namespace

PlaneForm plane_form(const std::vector<std::string_view>& tokens) {
  const std::size_t n = tokens.size();
  if (n == kValveTokens) return has_valve_axes(tokens) ? PlaneForm::Valve220 : PlaneForm::Unknown;
  if (n == kStandardTokens) return PlaneForm::Standard;
  if (n == kStandardTokens + 1) {
    if (tokens.back() == "//TX1" || tokens.back() == "//TX2") return PlaneForm::QuArK;
    return looks_numeric(tokens.back()) ? PlaneForm::HexenII : PlaneForm::Unknown;
  }
  const bool valve_with_flags = n == kValveTokens + kSurfaceFlagTokens && has_valve_axes(tokens);
  if ((n == kStandardTokens + kSurfaceFlagTokens || valve_with_flags) &&
      ends_with_surface_flags(tokens))
    return PlaneForm::Quake2;
  return PlaneForm::Unknown;
}

std::string unreadable_form_text(PlaneForm form, const std::string& path) {
  switch (form) {
    case PlaneForm::Quake2:
      return path + " is a Quake 2 map, which this program cannot read.";
    case PlaneForm::HexenII:
      return path + " is a Hexen II map, which this program cannot read.";
    case PlaneForm::QuArK:
      return path +
             " uses QuArK's texture alignment (a \"//TX\" mark after a plane line), which this "
             "program cannot read.";
    case PlaneForm::Valve220:
    case PlaneForm::Standard:
    case PlaneForm::Unknown:
      break;
  }
  // Reached for the two readable forms and Unknown, which callers must handle themselves.
  throw std::logic_error("unreadable_form_text: not a recognised unreadable form");
}

std::optional<std::string> unreadable_block_text(std::string_view line, const std::string& path) {
  // "patchDef2{" gives "patchDef2"; with no delimiter the whole line is the keyword. Leading white
  // space would give an empty keyword, so the line must come trimmed.
  const std::size_t end = line.find_first_of(" \t{");
  const std::string_view keyword = line.substr(0, end);
  for (const Block& block : kUnreadableBlocks) {
    if (keyword == block.keyword)
      return path + " holds " + std::string(block.what) + " (\"" + std::string(keyword) +
             "\"), which this program cannot read.";
  }
  return std::nullopt;
}

}  // namespace quarvel::map
