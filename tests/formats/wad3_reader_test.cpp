/*
 * Builds small WAD3 packages in memory, rearranges or damages their bytes at known offsets, and
 * checks what Wad3Reader returns or how it fails. A fixture from lump() is laid out by the wadkit
 * helpers, patched where a test needs it, opened from a path or from the bytes themselves, and
 * compared through expect_image_of. Two stages of failure are told apart: a bad header, directory
 * or lump range stops the opening, while damage within a lump mostly shows when that texture is
 * looked up. The expected offsets and messages are worked out from the same bytes, so a change to
 * the layout in the builder reaches them too.
 */
#include "formats/wad3_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "support/samples.hpp"
#include "support/scratch_dir.hpp"
#include "support/wad_builder.hpp"

namespace quarvel {
namespace {

namespace wadkit = test::wadkit;

using wadkit::LumpFixture;

// The seed drives both pixels and palette, so lumps of different seeds can be told apart. Tests
// also build the same fixture twice and count on equal arguments giving equal content.
LumpFixture lump(std::string name, std::uint32_t w, std::uint32_t h, unsigned seed) {
  LumpFixture t;
  t.name = std::move(name);
  t.width = w;
  t.height = h;
  t.pixels = wadkit::pattern_pixels(w, h, seed);
  t.palette = wadkit::pattern_palette(seed);
  return t;
}

void expect_image_of(const PaletteImage& img, const LumpFixture& t) {
  EXPECT_EQ(img.width, t.width);
  EXPECT_EQ(img.height, t.height);
  EXPECT_EQ(img.indices, t.pixels);
  EXPECT_EQ(img.palette, t.palette);
}

// Seven lumps cover the ways a name can be stored; each check runs on a reader of the file and on
// one of the bytes, which must behave alike.
TEST(Wad3Reader, DecodesEveryTextureAndFindsItWithoutRegardToCase) {
  test::ScratchDir dir;
  LumpFixture crate = lump("Crate01", 24, 40, 1);
  LumpFixture fence = lump("{fence", 16, 16, 2);
  fence.dir_name = "SOMETHING_ELSE";  // only the lump's own name counts
  LumpFixture long_name = lump("ABCDEFGHIJKLMNOP", 8, 8, 3);  // 16 bytes, no NUL
  // The explicit length of 15 keeps the bytes after the NUL, which a plain literal would lose. The
  // name must end at the NUL and read as hltest.
  LumpFixture junk_after_nul = lump(std::string("hltest\0y\\Palett", 15), 16, 8, 4);
  LumpFixture roomy = lump("roomy", 8, 4, 5);
  roomy.extra_block_bytes = 100;  // pixel block longer than 8 x 4
  // These two differ in name only by case, so seven directory entries make six textures. Their
  // widths differ as well, so a mix-up shows in the size.
  LumpFixture dup_lower = lump("dup", 16, 16, 6);
  LumpFixture dup_upper = lump("DUP", 32, 16, 7);
  const std::vector<LumpFixture> lumps{
      crate, fence, long_name, junk_after_nul, roomy, dup_lower, dup_upper};
  const std::string bytes = wadkit::wad_bytes(lumps);
  const std::string path = dir.write("pak.wad", bytes);

  // The same package read from its file and from its bytes in memory.
  const Wad3Reader from_file(path);
  const Wad3Reader in_memory(bytes, path);
  for (const Wad3Reader* opened : {&from_file, &in_memory}) {
    const Wad3Reader& wad = *opened;
    EXPECT_EQ(wad.file, path);
    EXPECT_EQ(wad.header.magic, "WAD3");
    EXPECT_EQ(wad.header.num_dir_entries, 7);
    ASSERT_EQ(wad.dir_entries.size(), 7u);
    // The magic, the entry count and the directory offset take 4 bytes each, so the first lump
    // begins at 12.
    EXPECT_EQ(wad.dir_entries[0].filepos, 12);
    EXPECT_EQ(wad.dir_entries[1].type, 0x43);
    EXPECT_EQ(std::string(wad.dir_entries[1].name.data(), 14), "SOMETHING_ELSE");
    EXPECT_EQ(wad.texture_count(), 6u);

    for (const char* name : {"Crate01", "crate01", "CRATE01", "{FENCE", "abcdefghijklmnop", "HLTEST", "roomy"})
      EXPECT_TRUE(wad.contains(name)) << name;
    // In turn: a mere prefix, a name found only in the directory, text from behind the NUL, 15 of
    // 16 characters, and the empty name.
    for (const char* name : {"crate0", "SOMETHING_ELSE", "hltest\\y", "abcdefghijklmno", ""})
      EXPECT_FALSE(wad.contains(name)) << name;

    expect_image_of(wad["CRATE01"], crate);
    expect_image_of(wad["{fence"], fence);
    expect_image_of(wad["abcdefghijklmnop"], long_name);
    expect_image_of(wad["hltest"], junk_after_nul);
    expect_image_of(wad["Roomy"], roomy);
    // The lump headers, in directory order, as stored.
    ASSERT_EQ(wad.lumps.size(), 7u);
    EXPECT_EQ(wad.lumps[0].name, "Crate01");
    EXPECT_EQ(wad.lumps[0].width, 24u);
    EXPECT_EQ(wad.lumps[0].height, 40u);
    // A lump header is 16 bytes of name, width, height and four offsets of 4 bytes each, 40 in
    // all. For this lump the second offset is 40 + 960 = 1000.
    EXPECT_EQ(wad.lumps[0].mipoffset0, 40u);
    EXPECT_EQ(wad.lumps[0].mipoffset1, 40u + 24u * 40u);
    EXPECT_EQ(wad.lumps[2].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(wad.lumps[3].name, "hltest");
    // The spare bytes lie between the 32 pixels and the next block, giving 40 + 32 + 100 = 172.
    // The block is longer than the image, and the reader must still return just 32 indices.
    EXPECT_EQ(wad.lumps[4].mipoffset1, 40u + 8u * 4u + 100u);

    // The later of two names equal but for case wins, asked either way.
    expect_image_of(wad["dup"], dup_upper);
    expect_image_of(wad["DUP"], dup_upper);
  }
}

TEST(Wad3Reader, OverlappingLumpsAreReadAsTheyStand) {
  // Three entries over one run of bytes: a whole lump, and two that start
  // inside it. Each is read from where its entry places it, nothing refused.
  const LumpFixture whole = lump("whole", 32, 32, 1);
  std::vector<std::size_t> offsets;
  std::string bytes = wadkit::wad_bytes({whole}, &offsets);
  // The inner get_u32 reads the directory position from byte 8 of the header; the lump size stands
  // 4 bytes into the first entry there.
  const std::string lump_bytes = bytes.substr(offsets[0], wadkit::get_u32(bytes, wadkit::get_u32(bytes, 8) + 4));
  // An inner lump: a header of its own written over the whole one's pixels,
  // its palette the whole one's.
  const std::size_t inner_at = offsets[0] + 100;
  // The inner lump ends where the whole one ends. Since a palette is located from the end of its
  // lump, both then share the same one.
  const std::size_t inner_size = offsets[0] + lump_bytes.size() - inner_at;
  std::string inner_header = wadkit::padded_name("inner");
  // Width 4 and height 2 give 8 pixels, so the first block runs from 40 to 48, which is the second
  // offset.
  wadkit::put_u32(inner_header, 4);
  wadkit::put_u32(inner_header, 2);
  wadkit::put_u32(inner_header, 40);
  wadkit::put_u32(inner_header, 48);
  wadkit::put_u32(inner_header, 50);
  wadkit::put_u32(inner_header, 52);
  // The replaced stretch has the length of the new header, so nothing behind it moves and the
  // offsets taken before stay right.
  bytes.replace(inner_at, inner_header.size(), inner_header);
  const std::vector<wadkit::DirFixture> entries{
      {static_cast<std::uint32_t>(offsets[0]), static_cast<std::uint32_t>(lump_bytes.size()), "whole"},
      {static_cast<std::uint32_t>(inner_at), static_cast<std::uint32_t>(inner_size), "inner"},
      {static_cast<std::uint32_t>(offsets[0]), static_cast<std::uint32_t>(lump_bytes.size()), "again"},
  };
  bytes = wadkit::with_directory(bytes.substr(0, offsets[0] + lump_bytes.size()), entries);

  const Wad3Reader wad(bytes, "overlap.wad");
  EXPECT_EQ(wad.dir_entries.size(), 3u);
  // The third entry leads to the same lump as the first. Its directory name, again, does not
  // count, so the two entries make one texture.
  EXPECT_EQ(wad.texture_count(), 2u);
  const PaletteImage outer = wad["whole"];
  // The inner header starts 100 bytes into the lump, which is pixel 60 after the 40 header bytes.
  // It covers pixels 60 to 99; the rest keep their values.
  EXPECT_EQ(outer.indices.substr(0, 60), whole.pixels.substr(0, 60));
  EXPECT_EQ(outer.indices.substr(100), whole.pixels.substr(100));
  EXPECT_EQ(outer.indices.substr(60, 40), inner_header);
  EXPECT_EQ(outer.palette, whole.palette);
  const PaletteImage inner = wad["INNER"];
  EXPECT_EQ(inner.width, 4u);
  EXPECT_EQ(inner.height, 2u);
  // The inner pixels begin 40 bytes after the inner header starts, at byte 140 of the whole lump,
  // which is its pixel 100.
  EXPECT_EQ(inner.indices, whole.pixels.substr(100, 8));
  EXPECT_EQ(inner.palette, whole.palette);
}

TEST(Wad3Reader, PaletteIsTakenFromTheEndOfTheLump) {
  // Stretch the lump by 50 bytes after the palette: the palette is then read
  // from 50 bytes further on, whatever the colour count before it says.
  test::ScratchDir dir;
  std::vector<std::size_t> offsets;
  const LumpFixture t = lump("shifted", 16, 16, 9);
  std::string bytes = wadkit::wad_bytes({t}, &offsets);
  const std::size_t dir_at = wadkit::get_u32(bytes, 8);
  const std::size_t lump_size = wadkit::get_u32(bytes, dir_at + 4);
  std::string tail(50, '\0');
  for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<char>(200 + i);
  // The new bytes go in right behind the lump and push the directory back by 50. The header's
  // pointer and the size in the moved entry both have to follow, or the reader would look for the
  // directory in the wrong place or miss the longer lump.
  bytes.insert(offsets[0] + lump_size, tail);
  wadkit::patch_u32(bytes, 8, static_cast<std::uint32_t>(dir_at + 50));
  wadkit::patch_u32(bytes, dir_at + 50 + 4, static_cast<std::uint32_t>(lump_size + 50));

  const Wad3Reader wad(dir.write("p.wad", bytes));
  const PaletteImage img = wad["shifted"];
  EXPECT_EQ(img.indices, t.pixels);
  // Old palette bytes 50.. then the two old padding bytes, then 48 inserted bytes.
  EXPECT_EQ(img.palette[0], t.palette[50]);
  // The palette starts 770 bytes before the end of the lump: 768 colour bytes and 2 of padding.
  // With the end moved by 50, old bytes 50 to 767 fill places 0 to 717.
  EXPECT_EQ(img.palette[717], t.palette[767]);
  EXPECT_EQ(img.palette[718], 0);
  EXPECT_EQ(img.palette[720], 200);
  // Place 720 holds the first inserted byte, 200, so place 767 holds 247. The last two inserted
  // bytes, 248 and 249, fall where the padding is expected.
  EXPECT_EQ(img.palette[767], 247);
}

TEST(Wad3Reader, EmptyDirectoryOpens) {
  test::ScratchDir dir;
  // A count below zero is taken as an empty directory, down to the smallest 32-bit value, and is
  // not reported as damage.
  for (std::int32_t count : {0, -1, INT32_MIN}) {
    std::string bytes = wadkit::wad_bytes({});
    wadkit::patch_u32(bytes, 4, static_cast<std::uint32_t>(count));
    const Wad3Reader wad(dir.write("empty.wad", bytes));
    EXPECT_EQ(wad.texture_count(), 0u);
    EXPECT_FALSE(wad.contains("anything"));
  }
}

// One way to break the package and the failure it must lead to. The damage is done to a fresh copy
// of the good bytes, so cases do not affect each other and may stand in any order.
struct BrokenCase {
  const char* what;
  std::function<void(std::string&)> damage;
  enum class Kind { InvalidFormat, Conversion } kind;
  std::string text;  // "{file}" stands for the package path
  // The name whose lookup fails; none: opening fails.
  std::optional<std::string> lookup = std::nullopt;
};

TEST(Wad3Reader, BrokenPackagesFailClearlyAndNamePackage) {
  test::ScratchDir dir;
  const std::string file = dir.file("broken.wad");
  const LumpFixture t = lump("wall", 16, 16, 1);
  std::vector<std::size_t> offsets;
  const std::string good = wadkit::wad_bytes({t}, &offsets);
  const std::size_t dir_at = wadkit::get_u32(good, 8);
  // Within the lump, the width is at byte 16, the height at 20 and the second offset, which ends
  // the pixel block, at 28. The cases below patch these places.
  const std::size_t lump_at = offsets[0];
  const std::size_t lump_size = wadkit::get_u32(good, dir_at + 4);
  // Patching a number leaves the file size alone, so messages that quote the size can use that of
  // the good package.
  const std::string size_text = std::to_string(good.size());
  using K = BrokenCase::Kind;

  const std::vector<BrokenCase> cases{
      {"WAD2 magic", [](std::string& b) { b[3] = '2'; }, K::InvalidFormat,
       "{file} is not a valid WAD3 file."},
      {"under 4 bytes", [](std::string& b) { b.resize(3); }, K::InvalidFormat,
       "{file} is not a valid WAD3 file."},
      {"header cut short", [](std::string& b) { b.resize(9); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: its header has only 9 bytes."},
      {"directory beyond the end", [&](std::string& b) { wadkit::patch_u32(b, 8, static_cast<std::uint32_t>(b.size() - 16)); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: its directory of 1 entries at offset " +
           std::to_string(good.size() - 16) + " runs past the end of the file (" + size_text + " bytes)."},
      {"negative directory offset", [](std::string& b) { wadkit::patch_u32(b, 8, 0xFFFFFFF0u); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: its directory of 1 entries at offset -16 runs past the end of the file (" +
           size_text + " bytes)."},
      {"huge entry count", [](std::string& b) { wadkit::patch_u32(b, 4, 0x7FFFFFFFu); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: its directory of 2147483647 entries at offset " + std::to_string(dir_at) +
           " runs past the end of the file (" + size_text + " bytes)."},
      {"lump beyond the end", [&](std::string& b) { wadkit::patch_u32(b, dir_at, static_cast<std::uint32_t>(b.size() - 100)); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: directory entry 0 places its texture at offset " +
           std::to_string(good.size() - 100) + " with " + std::to_string(lump_size) + " bytes, outside the file (" +
           size_text + " bytes)."},
      {"negative lump offset", [&](std::string& b) { wadkit::patch_u32(b, dir_at, 0xFFFFFFFFu); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: directory entry 0 places its texture at offset -1 with " +
           std::to_string(lump_size) + " bytes, outside the file (" + size_text + " bytes)."},
      {"negative lump size", [&](std::string& b) { wadkit::patch_u32(b, dir_at + 4, 0x80000000u); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: directory entry 0 places its texture at offset 12 with -2147483648 bytes, "
       "outside the file (" + size_text + " bytes)."},
      {"lump too short for header and palette", [&](std::string& b) { wadkit::patch_u32(b, dir_at + 4, 809); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: the texture of directory entry 0 has only 809 bytes, fewer than the 810 "
       "of a header and a palette.", "wall"},
      {"lump too short for its own header", [&](std::string& b) { wadkit::patch_u32(b, dir_at + 4, 39); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: the texture of directory entry 0 has only 39 bytes, fewer than the 810 "
       "of a header and a palette."},
      {"pixel block ends inside the lump header", [&](std::string& b) { wadkit::patch_u32(b, lump_at + 28, 39); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: the pixels of texture wall end at offset 39, outside its lump of " +
           std::to_string(lump_size) + " bytes.", "wall"},
      {"pixel block ends beyond the lump", [&](std::string& b) { wadkit::patch_u32(b, lump_at + 28, static_cast<std::uint32_t>(lump_size + 1)); },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: the pixels of texture wall end at offset " + std::to_string(lump_size + 1) +
           ", outside its lump of " + std::to_string(lump_size) + " bytes.", "wall"},
      {"huge width x height", [&](std::string& b) {
         // 65536 x 65537 is 4295032832, just past 32 bits; cut to 32 bits it would come out as
         // 65536. The size itself has to be refused, before the pixel bytes are counted.
         wadkit::patch_u32(b, lump_at + 16, 0x10000u);
         wadkit::patch_u32(b, lump_at + 20, 0x10001u);
       },
       K::InvalidFormat,
       "{file} is a damaged WAD3 file: texture wall claims an impossible size of 65536 x 65537 pixels.", "wall"},
      {"pixel block shorter than width x height", [&](std::string& b) { wadkit::patch_u32(b, lump_at + 20, 17); },
       K::Conversion, "Texture wall in {file} has 256 pixel bytes, fewer than its 16 x 17 pixels", "wall"},
      {"large size within 32 bits but no pixels for it", [&](std::string& b) {
         // 65535 x 65535 is 4294836225 and still fits 32 bits, so this one passes the size check
         // and fails for want of pixel bytes. The lookup is in capitals, yet the message gives the
         // name as stored.
         wadkit::patch_u32(b, lump_at + 16, 0xFFFFu);
         wadkit::patch_u32(b, lump_at + 20, 0xFFFFu);
       },
       K::Conversion, "Texture wall in {file} has 256 pixel bytes, fewer than its 65535 x 65535 pixels", "WALL"},
      {"name byte above 127", [&](std::string& b) { b[lump_at + 1] = '\xE9'; }, K::Conversion,
       "Texture name at byte offset 12 in {file} is not ASCII text", "W\xE9LL"},
      {"no pixels", [&](std::string& b) { wadkit::patch_u32(b, lump_at + 16, 0); }, K::InvalidFormat,
       "{file} is a damaged WAD3 file: texture wall has no pixels (0 x 16).", "wall"},
  };

  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    std::filesystem::remove(file);
    dir.write("broken.wad", bytes);
    std::string want = c.text;
    // Each expected text has to contain the marker: replace would throw on a position of npos.
    // Only the first one is filled in.
    want.replace(want.find("{file}"), 6, file);
    try {
      Wad3Reader wad(file);
      // A case without a lookup name must have thrown on the line above; getting here means that
      // the damaged package opened.
      ASSERT_TRUE(c.lookup) << "opened";
      // Damage inside a lump shows when that texture is looked up.
      EXPECT_TRUE(wad.contains(*c.lookup));
      const PaletteImage image = wad[*c.lookup];
      ADD_FAILURE() << "looked up";
    } catch (const InvalidFormatException& e) {
      // The kind is checked as well as the text, because both exception types are caught and
      // either could carry the message.
      EXPECT_EQ(c.kind, K::InvalidFormat);
      EXPECT_EQ(e.what(), want);
    } catch (const ConversionError& e) {
      EXPECT_EQ(c.kind, K::Conversion);
      EXPECT_EQ(e.what(), want);
    }
  }
}

// A failed lookup must leave the reader usable: the good texture is read before and after, and the
// broken one fails the same way twice.
TEST(Wad3Reader, DamagedLumpFailsOnlyItsOwnLookupEveryTime) {
  std::vector<std::size_t> offsets;
  std::string bytes = wadkit::wad_bytes({lump("broken", 16, 16, 1), lump("good", 8, 8, 2)}, &offsets);
  wadkit::patch_u32(bytes, offsets[0] + 20, 17);  // 16 x 17 pixels in a block of 256
  const Wad3Reader wad(bytes, "mixed.wad");
  const LumpFixture good = lump("good", 8, 8, 2);
  expect_image_of(wad["GOOD"], good);
  for (int i = 0; i < 2; ++i) {
    try {
      const PaletteImage image = wad["broken"];
      ADD_FAILURE() << "looked up";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "Texture broken in mixed.wad has 256 pixel bytes, fewer than its 16 x 17 pixels");
      ASSERT_TRUE(e.input_location());
      // The location reported is the start of the lump in the package, not that of the height that
      // was patched.
      EXPECT_EQ(e.input_location()->offset, offsets[0]);
    }
  }
  expect_image_of(wad["good"], good);
}

TEST(Wad3Reader, PackageCutShortAfterOpeningFailsAtLookup) {
  test::ScratchDir dir;
  const LumpFixture t = lump("wall", 16, 16, 1);
  std::vector<std::size_t> offsets;
  const std::string bytes = wadkit::wad_bytes({t}, &offsets);
  const std::string path = dir.write("cut.wad", bytes);
  const Wad3Reader wad(path);
  // The cut leaves the 40 header bytes and 60 of the 256 pixels. Pixels are read from the file at
  // lookup, so a reader opened earlier runs into the new end and reports where the pixels begin.
  std::filesystem::resize_file(path, offsets[0] + 100);
  try {
    const PaletteImage image = wad["wall"];
    ADD_FAILURE() << "looked up";
  } catch (const InvalidFormatException& e) {
    EXPECT_EQ(std::string(e.what()), path + " is a damaged WAD3 file: it ends before the texture's pixels at offset " +
                                         std::to_string(offsets[0] + 40) + ".");
  }
}

TEST(Wad3Reader, MissingFileIsAPlainFailure) {
  test::ScratchDir dir;
  try {
    Wad3Reader wad(dir.file("absent.wad"));
    ADD_FAILURE() << "opened";
  } catch (const InvalidFormatException&) {
    ADD_FAILURE() << "a missing file is not a wrong signature";
  } catch (const QuarvelError& e) {
    EXPECT_NE(std::string(e.what()).find("absent.wad"), std::string::npos) << e.what();
  }
}

TEST(Wad3Reader, OpensTheSamplePackages) {
  const std::filesystem::path samples = test::samples_dir() / "wad";
  // Without the sample folder the test passes without checking anything.
  if (!test::samples_present(samples)) return;
  int opened = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    if (entry.path().filename().string().find("bad_magic") != std::string::npos) {
      EXPECT_THROW(Wad3Reader{path}, InvalidFormatException);
      continue;
    }
    const Wad3Reader wad(path);
    for (const LumpHeader& texture : wad.lumps) {
      ASSERT_TRUE(wad.contains(texture.name));
      const PaletteImage image = wad[texture.name];
      // Names that differ only by case lead to the later lump, so the image is held against its
      // own size and not against this header. Widening the first factor keeps the product from
      // wrapping at 32 bits.
      EXPECT_EQ(image.indices.size(), std::size_t{image.width} * image.height) << texture.name;
    }
    ++opened;
  }
  // Guards against a folder that holds nothing but refused packages, or nothing at all.
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace quarvel
