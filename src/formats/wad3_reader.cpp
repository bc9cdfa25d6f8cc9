#include "formats/wad3_reader.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "formats/byte_reader.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"

namespace quarvel {

// Pieces of a package by offset: the whole size, and the bytes at an offset
// (fewer where the package ends).
class PackageBytes {
 public:
  virtual ~PackageBytes() = default;
  virtual std::uint64_t size() const = 0;
  virtual std::string read(std::uint64_t offset, std::size_t n) = 0;

 protected:
  PackageBytes() = default;
  PackageBytes(const PackageBytes&) = default;
  PackageBytes& operator=(const PackageBytes&) = default;
};

namespace {

class PackageInMemory final : public PackageBytes {
 public:
  explicit PackageInMemory(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::string read(std::uint64_t offset, std::size_t n) override {
    if (offset >= bytes_.size()) return {};
    return std::string(bytes_.substr(static_cast<std::size_t>(offset), n));
  }

 private:
  std::string_view bytes_;
};

class PackageFile final : public PackageBytes {
 public:
  explicit PackageFile(const std::string& path) : file_(path) {}
  std::uint64_t size() const override { return file_.size(); }
  std::string read(std::uint64_t offset, std::size_t n) override { return file_.read(offset, n); }

 private:
  hostfs::FileReader file_;
};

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

// The n bytes at offset, which the directory places inside the package; a
// package cut short since it was opened no longer holds them.
std::string read_exactly(PackageBytes& bytes, const std::string& file, std::uint64_t offset,
                         std::size_t n, const char* what) {
  std::string piece = bytes.read(offset, n);
  if (piece.size() < n)
    damaged(file, static_cast<std::size_t>(offset),
            std::string("it ends before ") + what + " at offset " + std::to_string(offset));
  return piece;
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

[[noreturn]] void too_short(const std::string& file, std::size_t start, std::size_t length,
                            std::size_t entry_index) {
  damaged(file, start,
          "the texture of directory entry " + std::to_string(entry_index) + " has only " +
              std::to_string(length) + " bytes, fewer than the " +
              std::to_string(wad_layout::kMinLumpSize) + " of a header and a palette");
}

// Stored names are ASCII; bytes after the first NUL are leftovers and ignored.
LumpHeader read_lump_header(ByteReader lump) {
  LumpHeader h;
  const std::string_view raw = lump.bytes(wad_layout::kNameSize, "a texture name");
  h.name = std::string(raw.substr(0, raw.find('\0')));
  h.width = lump.u32("a texture width");
  h.height = lump.u32("a texture height");
  h.mipoffset0 = lump.u32("a mip offset");
  h.mipoffset1 = lump.u32("a mip offset");
  h.mipoffset2 = lump.u32("a mip offset");
  h.mipoffset3 = lump.u32("a mip offset");
  return h;
}

// The checks of a lump's header against its length, in the order a whole
// lump is judged; then the image's pixels and palette are read.
PaletteImage read_texture(PackageBytes& bytes, const std::string& file, const DirEntry& entry,
                          const LumpHeader& t, std::size_t entry_index) {
  using namespace wad_layout;
  const auto start = static_cast<std::size_t>(entry.filepos);
  const auto length = static_cast<std::size_t>(entry.disksize);
  if (length < kMinLumpSize) too_short(file, start, length, entry_index);
  for (std::size_t i = 0; i < t.name.size(); ++i) {
    if (static_cast<unsigned char>(t.name[i]) > 127)
      fail_at<ConversionError>(file, start + i,
                               "Texture name at byte offset " + std::to_string(start) + " in " +
                                   hostfs::display(file) + " is not ASCII text");
  }

  // A texture without pixels is no image; its other side could still be
  // huge, and every later step (saving, sizing) would pay for it.
  if (t.width == 0 || t.height == 0)
    damaged(file, start,
            "texture " + t.name + " has no pixels (" + std::to_string(t.width) + " x " +
                std::to_string(t.height) + ")");
  if (t.mipoffset1 < kLumpHeaderSize || t.mipoffset1 > length)
    damaged(file, start,
            "the pixels of texture " + t.name + " end at offset " + std::to_string(t.mipoffset1) +
                ", outside its lump of " + std::to_string(length) + " bytes");
  const std::uint64_t pixels = std::uint64_t{t.width} * t.height;
  // Lump offsets are 32-bit, so no lump can describe more pixels than that.
  if (pixels > UINT32_MAX)
    damaged(file, start,
            "texture " + t.name + " claims an impossible size of " + std::to_string(t.width) +
                " x " + std::to_string(t.height) + " pixels");
  const std::size_t block = t.mipoffset1 - kLumpHeaderSize;
  if (block < pixels)
    fail_at<ConversionError>(file, start,
                             "Texture " + t.name + " in " + hostfs::display(file) + " has " + std::to_string(block) +
                                 " pixel bytes, fewer than its " + std::to_string(t.width) + " x " +
                                 std::to_string(t.height) + " pixels");

  // Only the full-size picture is read of the pixel block: the bytes after
  // it are never part of the image.
  PaletteImage image;
  image.width = t.width;
  image.height = t.height;
  image.indices = read_exactly(bytes, file, start + kLumpHeaderSize, static_cast<std::size_t>(pixels),
                               "the texture's pixels");
  const std::string palette =
      read_exactly(bytes, file, start + length - kPaletteFromEnd, PALETTE_SIZE, "a palette");
  for (std::size_t i = 0; i < PALETTE_SIZE; ++i) image.palette[i] = static_cast<std::uint8_t>(palette[i]);
  return image;
}

}  // namespace

Wad3Reader::Wad3Reader(const std::string& file_) : file(file_) {
  PackageFile bytes(file);
  read_index(bytes);
}

Wad3Reader::Wad3Reader(std::string_view data, const std::string& file_)
    : file(file_), bytes_(std::string(data)) {
  PackageInMemory bytes(*bytes_);
  read_index(bytes);
}

void Wad3Reader::read_index(PackageBytes& bytes) {
  using namespace wad_layout;
  const std::uint64_t file_size = bytes.size();
  const std::string head = bytes.read(0, kHeaderSize);
  if (head.size() < kMagic.size() || std::string_view(head).substr(0, kMagic.size()) != kMagic)
    throw InvalidFormatException(hostfs::display(file) + " is not a valid WAD3 file.");
  if (head.size() < kHeaderSize)
    damaged(file, 0, "its header has only " + std::to_string(head.size()) + " bytes");

  ByteReader in(head);
  header.magic = std::string(in.bytes(kMagic.size(), "the magic"));
  header.num_dir_entries = in.i32("the directory size");
  header.dir_offset = in.i32("the directory offset");
  if (header.num_dir_entries <= 0) return;

  // The whole directory must lie in the file before anything is sized from its count.
  const std::uint64_t count = static_cast<std::uint64_t>(header.num_dir_entries);
  if (header.dir_offset < 0 || static_cast<std::uint64_t>(header.dir_offset) > file_size ||
      count * kDirEntrySize > file_size - static_cast<std::uint64_t>(header.dir_offset))
    damaged(file, 4,
            "its directory of " + std::to_string(count) + " entries at offset " +
                std::to_string(header.dir_offset) + " runs past the end of the file (" +
                std::to_string(file_size) + " bytes)");
  const auto dir_at = static_cast<std::size_t>(header.dir_offset);
  const std::string directory =
      read_exactly(bytes, file, dir_at, static_cast<std::size_t>(count * kDirEntrySize), "the directory");
  ByteReader dir(directory, dir_at);

  dir_entries.reserve(static_cast<std::size_t>(count));
  lumps.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry_at = dir.offset();
    const DirEntry& entry = dir_entries.emplace_back(read_dir_entry(dir));
    if (entry.filepos < 0 || entry.disksize < 0 ||
        static_cast<std::uint64_t>(entry.filepos) + static_cast<std::uint64_t>(entry.disksize) > file_size)
      damaged(file, entry_at,
              "directory entry " + std::to_string(i) + " places its texture at offset " +
                  std::to_string(entry.filepos) + " with " + std::to_string(entry.disksize) +
                  " bytes, outside the file (" + std::to_string(file_size) + " bytes)");
    // A lump too short for its own header has no name to be found by.
    const auto start = static_cast<std::size_t>(entry.filepos);
    const auto length = static_cast<std::size_t>(entry.disksize);
    if (length < kLumpHeaderSize) too_short(file, start, length, i);
    const std::string head_bytes = read_exactly(bytes, file, start, kLumpHeaderSize, "a texture header");
    const LumpHeader& lump = lumps.emplace_back(read_lump_header(ByteReader(head_bytes, start)));
    // Equal names: the later lump wins.
    index_.insert_or_assign(text::lower_ascii(lump.name), i);
  }
}

bool Wad3Reader::contains(const std::string& texture) const {
  return index_.find(text::lower_ascii(texture)) != index_.end();
}

PaletteImage Wad3Reader::operator[](const std::string& texture) const {
  const auto it = index_.find(text::lower_ascii(texture));
  if (it == index_.end()) throw QuarvelError("Texture " + texture + " is not in " + hostfs::display(file));
  const std::size_t i = it->second;
  if (bytes_) {
    PackageInMemory bytes(*bytes_);
    return read_texture(bytes, file, dir_entries[i], lumps[i], i);
  }
  PackageFile bytes(file);
  return read_texture(bytes, file, dir_entries[i], lumps[i], i);
}

}  // namespace quarvel
