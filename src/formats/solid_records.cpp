/*
 * Classifies texture names by tool list or first character, and rendermode text by its trimmed
 * value.
 */
#include "formats/solid_records.hpp"

#include "formats/wad_handler.hpp"
#include "platform/text.hpp"

namespace quarvel {

bool see_through_texture(std::string_view name) {
  if (WadHandler::is_skip_texture(name)) return true;
  return name.starts_with('{') || name.starts_with('!') || name.starts_with('*');
}

// Compared as text, not as a number: empty counts as normal, "00" does not.
bool rendermode_is_normal(std::string_view value) {
  const std::string_view mode = text::trim(value, text::Spaces::level_line);
  return mode.empty() || mode == "0";
}

}  // namespace quarvel
