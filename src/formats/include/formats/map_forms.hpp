#pragma once
// The forms a .map plane line or block can take. Two are read: the Valve 220
// line, whose texture axes are written out, and the standard (Quake) line,
// whose axes follow from its plane and rotation. A file may mix them. The
// forms of other games' editors are recognised so that the user is told what
// the file is, instead of getting the parser's first complaint about it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::map {

enum class PlaneForm {
  Valve220,  // 31 tokens: ( p0 ) ( p1 ) ( p2 ) name [ R shift ] [ D shift ] rotation sx sy
  Standard,  // 21 tokens: ( p0 ) ( p1 ) ( p2 ) name shiftx shifty rotation sx sy
  Quake2,    // either of the above followed by three integers (contents, flags, value)
  HexenII,   // a standard line followed by one more number
  QuArK,     // a standard line followed by QuArK's "//TX1" or "//TX2" marker
  Unknown,   // anything else: "Unexpected face data"
};

// Decides by the token count and, where counts could mislead, by the tokens
// themselves ("[" and "]" of the Valve axes, the integers of Quake 2).
PlaneForm plane_form(const std::vector<std::string_view>& tokens);

// The text for a plane form that is recognised but not read ({path} is the
// level file): "{path} is a Quake 2 map, which this program cannot read."
std::string unreadable_form_text(PlaneForm form, const std::string& path);

// For a line that opens a block of another game's editor inside an entity
// (a patch "patchDef2", a terrain "terrainDef", a brush-primitive "brushDef",
// ...), the text telling the user so; nothing for any other line.
std::optional<std::string> unreadable_block_text(std::string_view line, const std::string& path);

}  // namespace quarvel::map
