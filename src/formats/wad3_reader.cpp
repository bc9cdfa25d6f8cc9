/*
 * Decodes a whole WAD3 package while the reader is being constructed. The magic, the header and
 * the directory's extent are checked first; then each directory entry leads to its lump, which
 * becomes a TextureEntry stored under its lower-cased name. Lookups afterwards only consult that
 * map, folding the asked name the same way. A lump that cannot be decoded throws out of the
 * constructor, so a reader exists only if every entry was read.
 */
#include "formats/wad3_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.hpp"
#include "formats/byte_reader.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"

namespace quarvel {

namespace {

namespace wad_layout {
inline constexpr std::string_view kMagic = "WAD3";
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kDirEntrySize = 32;
inline constexpr std::size_t kNameSize = 16;
// Name, width, height and the four mip offsets.
inline constexpr std::size_t kLumpHeaderSize = 40;
// The palette ends this many bytes before the end of its lump.
inline constexpr std::size_t kPaletteTrailer = 2;
inline constexpr std::size_t kPaletteFromEnd = PALETTE_SIZE + kPaletteTrailer;
// The least a lump must hold for both the header reads and the seek back to the palette to stay
// inside it.
inline constexpr std::size_t kMinLumpSize = kLumpHeaderSize + kPaletteFromEnd;
}  // namespace wad_layout

// The caller picks the exception type; the location holds a byte offset and no line number, since
// the package is binary.
template <class Failure>
[[noreturn]] void fail_at(const std::string& file, std::size_t offset, const std::string& text) {
  Failure e(text);
  e.set_input_location(InputLocation{file, std::nullopt, offset});
  throw e;
}

// A package whose directory or lumps do not fit the file: it cannot be read at all.
[[noreturn]] void damaged(const std::string& file, std::size_t offset, const std::string& why) {
  fail_at<InvalidFormatException>(file, offset, hostfs::display(file) + " is a damaged WAD3 file: " + why + ".");
}

// The reads follow the stored order and add up to kDirEntrySize (4 + 4 + 4 + 1 + 1 + 2 + 16 = 32),
// so the next call starts at the next entry.
DirEntry read_dir_entry(ByteReader& in) {
  DirEntry e;
  e.filepos = in.i32("a directory entry");
  e.disksize = in.i32("a directory entry");
  e.size = in.i32("a directory entry");
  e.type = in.i8("a directory entry");
  e.compression = in.u8("a directory entry") != 0;
  e.padding = in.i16("a directory entry");
  const std::string_view name = in.bytes(wad_layout::kNameSize, "a directory entry");
  // All 16 bytes are kept, including those after a NUL. The key in textures comes from the name in
  // the lump, not from this one.
  for (std::size_t i = 0; i < e.name.size(); ++i) e.name[i] = name[i];
  return e;
}

// Stored names are ASCII; bytes after the first NUL are leftovers and ignored.
std::string read_lump_name(ByteReader& lump, const std::string& file) {
  // Taken before the read moves on, so that at + i names the offending byte.
  const std::size_t at = lump.offset();
  std::string_view raw = lump.bytes(wad_layout::kNameSize, "a texture name");
  // A name that fills all 16 bytes has no NUL; find then gives npos and substr keeps the whole
  // field.
  raw = raw.substr(0, raw.find('\0'));
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (static_cast<unsigned char>(raw[i]) > 127)
      fail_at<ConversionError>(file, at + i,
                               "Texture name at byte offset " + std::to_string(at) + " in " + hostfs::display(file) +
                                   " is not ASCII text");
  }
  return std::string(raw);
}

TextureEntry read_texture_lump(ByteReader lump, const std::string& file, std::size_t entry_index) {
  using namespace wad_layout;
  const std::size_t start = lump.offset();
  const std::size_t length = lump.size();
  if (length < kMinLumpSize)
    damaged(file, start,
            "the texture of directory entry " + std::to_string(entry_index) + " has only " +
                std::to_string(length) + " bytes, fewer than the " + std::to_string(kMinLumpSize) +
                " of a header and a palette");

  TextureEntry t;
  t.name = read_lump_name(lump, file);
  t.width = lump.u32("a texture width");
  t.height = lump.u32("a texture height");
  t.mipoffset0 = lump.u32("a mip offset");
  t.mipoffset1 = lump.u32("a mip offset");
  t.mipoffset2 = lump.u32("a mip offset");
  t.mipoffset3 = lump.u32("a mip offset");

  // A texture without pixels is no image; its other side could still be
  // huge, and every later step (saving, sizing) would pay for it.
  if (t.width == 0 || t.height == 0)
    damaged(file, start,
            "texture " + t.name + " has no pixels (" + std::to_string(t.width) + " x " +
                std::to_string(t.height) + ")");
  // The lower bound keeps the subtraction for block from wrapping below zero, and the upper bound
  // keeps the pixel read inside the lump.
  if (t.mipoffset1 < kLumpHeaderSize || t.mipoffset1 > length)
    damaged(file, start,
            "the pixels of texture " + t.name + " end at offset " + std::to_string(t.mipoffset1) +
                ", outside its lump of " + std::to_string(length) + " bytes");
  // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass the size checks
  // below.
  const std::uint64_t pixels = std::uint64_t{t.width} * t.height;
  // Lump offsets are 32-bit, so no lump can describe more pixels than that.
  if (pixels > UINT32_MAX)
    damaged(file, start,
            "texture " + t.name + " claims an impossible size of " + std::to_string(t.width) +
                " x " + std::to_string(t.height) + " pixels");
  const std::size_t block = t.mipoffset1 - kLumpHeaderSize;
  // A longer block is accepted. For a 16 x 16 texture, a mipoffset1 of 296 gives a block of
  // exactly 256 bytes, while 300 leaves 4 spare bytes that stay in basetexturedata but not in the
  // image.
  if (block < pixels)
    fail_at<ConversionError>(file, start,
                             "Texture " + t.name + " in " + hostfs::display(file) + " has " + std::to_string(block) +
                                 " pixel bytes, fewer than its " + std::to_string(t.width) + " x " +
                                 std::to_string(t.height) + " pixels");

  // The header reads have left the position at byte 40 of the lump (16 for the name, six 4-byte
  // fields), where the pixels are taken from.
  t.basetexturedata = std::string(lump.bytes(block, "texture pixels"));
  t.image.width = t.width;
  t.image.height = t.height;
  t.image.indices = t.basetexturedata.substr(0, static_cast<std::size_t>(pixels));

  // Counted back from the lump's end, so the palette is found without using the mip offsets. The
  // minimum size check above keeps the subtraction from wrapping.
  lump.seek(length - kPaletteFromEnd, "a palette");
  const std::string_view palette = lump.bytes(PALETTE_SIZE, "a palette");
  for (std::size_t i = 0; i < PALETTE_SIZE; ++i)
    t.image.palette[i] = static_cast<std::uint8_t>(palette[i]);
  return t;
}

}  // namespace

// The file's bytes are needed only during the delegated constructor, because names, pixels and
// palettes are copied out of them.
Wad3Reader::Wad3Reader(const std::string& file_) : Wad3Reader(hostfs::read_file(file_), file_) {}

Wad3Reader::Wad3Reader(std::string_view data, const std::string& file_) : file(file_) {
  using namespace wad_layout;
  if (data.size() < kMagic.size() || std::string_view(data).substr(0, kMagic.size()) != kMagic)
    throw InvalidFormatException(hostfs::display(file) + " is not a valid WAD3 file.");
  // Data with the right magic but fewer than 12 bytes counts as damaged, not as some other kind of
  // file.
  if (data.size() < kHeaderSize)
    damaged(file, 0, "its header has only " + std::to_string(data.size()) + " bytes");

  ByteReader in(data);
  header.magic = std::string(in.bytes(kMagic.size(), "the magic"));
  header.num_dir_entries = in.i32("the directory size");
  header.dir_offset = in.i32("the directory offset");
  // A count of zero or less gives a package without textures, not a failure, and the directory
  // offset is then not checked.
  if (header.num_dir_entries <= 0) return;

  // The whole directory must lie in the file before anything is sized from its count.
  const std::uint64_t count = static_cast<std::uint64_t>(header.num_dir_entries);
  // The offset is compared with the size first, so the subtraction cannot wrap. With 1000 bytes
  // and an offset of 936, 64 bytes remain, enough for two entries.
  if (header.dir_offset < 0 || static_cast<std::uint64_t>(header.dir_offset) > data.size() ||
      count * kDirEntrySize > data.size() - static_cast<std::uint64_t>(header.dir_offset))
    damaged(file, 4,
            "its directory of " + std::to_string(count) + " entries at offset " +
                std::to_string(header.dir_offset) + " runs past the end of the file (" +
                std::to_string(data.size()) + " bytes)");
  ByteReader dir = in.sub(static_cast<std::size_t>(header.dir_offset),
                          static_cast<std::size_t>(count * kDirEntrySize), "the directory");

  dir_entries.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry_at = dir.offset();
    const DirEntry& entry = dir_entries.emplace_back(read_dir_entry(dir));
    // Negative values are ruled out before the casts, which would turn them into huge numbers. The
    // sum is made in 64 bits, where two 32-bit values cannot overflow.
    if (entry.filepos < 0 || entry.disksize < 0 ||
        static_cast<std::uint64_t>(entry.filepos) + static_cast<std::uint64_t>(entry.disksize) >
            data.size())
      damaged(file, entry_at,
              "directory entry " + std::to_string(i) + " places its texture at offset " +
                  std::to_string(entry.filepos) + " with " + std::to_string(entry.disksize) +
                  " bytes, outside the file (" + std::to_string(data.size()) + " bytes)");
    TextureEntry texture = read_texture_lump(
        in.sub(static_cast<std::size_t>(entry.filepos), static_cast<std::size_t>(entry.disksize),
               "a texture"),
        file, i);
    // Equal names: the later lump wins.
    std::string key = text::lower_ascii(texture.name);
    // "Wall" and "WALL" share the key "wall", so textures can hold fewer items than dir_entries,
    // which keeps both.
    textures.insert_or_assign(std::move(key), std::move(texture));
  }
}

bool Wad3Reader::contains(const std::string& texture) const {
  return textures.find(text::lower_ascii(texture)) != textures.end();
}

// The reference points into textures and lasts no longer than the reader. WadHandler may drop a
// reader from its cache, so check_wads copies the image before using it.
const PaletteImage& Wad3Reader::operator[](const std::string& texture) const {
  const auto it = textures.find(text::lower_ascii(texture));
  if (it == textures.end()) throw QuarvelError("Texture " + texture + " is not in " + hostfs::display(file));
  return it->second.image;
}

}  // namespace quarvel
