#pragma once
// One opened WAD3 texture package. Opening reads the header, the directory
// and each lump's own header (its name and picture size); a texture's pixels
// and palette are read and decoded only when it is looked up. Lumps may
// overlap: nothing is copied ahead, so a package costs memory for its
// directory and the pictures actually taken from it, whatever its entries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/level_errors.hpp"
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

// The first 40 bytes of a texture lump, as stored. The name is the bytes
// before the first NUL; it is checked to be ASCII when the texture is looked
// up, with the rest of the lump.
struct LumpHeader {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t mipoffset0 = 0, mipoffset1 = 0, mipoffset2 = 0, mipoffset3 = 0;
};

struct Wad3Header {
  std::string magic;
  std::int32_t num_dir_entries = 0;
  std::int32_t dir_offset = 0;
};

// Where a reader takes its bytes from: the file, or bytes in memory.
class PackageBytes;

class Wad3Reader {
 public:
  // Opens the package file and reads its index; the file is opened again to
  // read a texture that is looked up. Wrong magic → InvalidFormatException
  // "{file} is not a valid WAD3 file."; a directory or a lump header outside
  // the file → InvalidFormatException "{file} is a damaged WAD3 file: …".
  explicit Wad3Reader(const std::string& file);
  // The same from the package's bytes, which the reader keeps; file names it
  // in messages and failure locations.
  Wad3Reader(std::string_view bytes, const std::string& file);

  bool contains(const std::string& texture) const;
  // Reads and decodes the texture's image (case-insensitive); callers ask
  // only for contained names. A damaged lump fails here, when it is looked
  // up: InvalidFormatException "{file} is a damaged WAD3 file: …", or
  // ConversionError for a name that is not ASCII or pixels too few for the
  // picture's size. Nothing is kept: each call reads the lump again.
  PaletteImage operator[](const std::string& texture) const;
  // Number of distinct texture names (lumps of equal names count once).
  std::size_t texture_count() const { return index_.size(); }

  std::string file;
  Wad3Header header;
  std::vector<DirEntry> dir_entries;
  std::vector<LumpHeader> lumps;  // one per directory entry, in directory order

 private:
  void read_index(PackageBytes& bytes);

  std::optional<std::string> bytes_;                     // the package, when given in memory
  std::unordered_map<std::string, std::size_t> index_;  // lower-cased name → entry (the last wins)
};

}  // namespace quarvel
