#pragma once
// One opened WAD3 texture package, every texture decoded at open.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/image.hpp"

namespace quarvel {

struct DirEntry {
  std::int32_t filepos = 0;
  std::int32_t disksize = 0;
  std::int32_t size = 0;
  std::int8_t type = 0;
  bool compression = false;
  std::int16_t padding = 0;
  std::array<char, 16> name{};
};

struct TextureEntry {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t mipoffset0 = 0, mipoffset1 = 0, mipoffset2 = 0, mipoffset3 = 0;
  std::string basetexturedata;
  PaletteImage image;
};

struct Wad3Header {
  std::string magic;
  std::int32_t num_dir_entries = 0;
  std::int32_t dir_offset = 0;
};

class Wad3Reader {
 public:
  // Reads and decodes the whole package. Wrong magic → InvalidFormatException
  // "{file} is not a valid WAD3 file."
  explicit Wad3Reader(const std::string& file);
  // The same from the package's bytes; file names it in messages and
  // failure locations.
  Wad3Reader(std::string_view bytes, const std::string& file);

  bool contains(const std::string& texture) const;
  // Image of the texture (case-insensitive); callers ask only for contained names.
  const PaletteImage& operator[](const std::string& texture) const;

  std::string file;
  Wad3Header header;
  std::vector<DirEntry> dir_entries;
  std::unordered_map<std::string, TextureEntry> textures;  // lower-cased name → entry
};

}  // namespace quarvel
