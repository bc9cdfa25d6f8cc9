#pragma once
// Writes WAD3 packages for tests and benchmarks: lumps laid out the way the
// texture tools write them (header, four mip levels, colour count, palette,
// two padding bytes), then the directory.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::test::wadkit {

struct LumpFixture {
  std::string name;      // up to 16 raw bytes; exactly 16 leaves no NUL
  std::uint32_t width = 16;
  std::uint32_t height = 16;
  std::string pixels;    // full-size indices; generated from the name when empty
  std::array<std::uint8_t, 768> palette{};
  std::string dir_name;  // name in the directory; the lump's name when empty
  // Bytes after the full-size block that still count as part of it.
  std::uint32_t extra_block_bytes = 0;
};

inline void put_u32(std::string& out, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

inline void patch_u32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int s = 0; s < 32; s += 8) bytes[at + static_cast<std::size_t>(s / 8)] = static_cast<char>((v >> s) & 0xFF);
}

inline std::uint32_t get_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 4; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return v;
}

inline std::string padded_name(const std::string& name) {
  std::string out = name.substr(0, 16);
  out.resize(16, '\0');
  return out;
}

// Deterministic pixels and palette, different for every seed.
inline std::string pattern_pixels(std::uint32_t w, std::uint32_t h, unsigned seed) {
  std::string out(static_cast<std::size_t>(w) * h, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>((i * 7 + seed * 31 + i / w) & 0xFF);
  return out;
}

inline std::array<std::uint8_t, 768> pattern_palette(unsigned seed) {
  std::array<std::uint8_t, 768> p{};
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 13 + seed * 101) & 0xFF);
  return p;
}

inline std::string lump_bytes(const LumpFixture& t) {
  const std::uint32_t n = t.width * t.height;
  const std::uint32_t base = 40 + n + t.extra_block_bytes;
  std::string out = padded_name(t.name);
  put_u32(out, t.width);
  put_u32(out, t.height);
  put_u32(out, 40);
  put_u32(out, base);
  put_u32(out, base + n / 4);
  put_u32(out, base + n / 4 + n / 16);
  out += t.pixels.empty() ? pattern_pixels(t.width, t.height, static_cast<unsigned>(t.name.size())) : t.pixels;
  out.append(t.extra_block_bytes, '\x55');
  out.append(n / 4 + n / 16 + n / 64, '\x77');  // smaller mip levels, never read
  out += '\x00';
  out += '\x01';  // colour count 256
  out.append(reinterpret_cast<const char*>(t.palette.data()), t.palette.size());
  out.append(2, '\0');  // padding
  return out;
}

// One directory entry as written: where its lump lies and the name the
// directory gives it.
struct DirFixture {
  std::uint32_t filepos = 0;
  std::uint32_t disksize = 0;
  std::string name;
};

// A package of the given bytes (from its 12-byte header on) and then the
// directory of those entries; the header's count and directory offset are
// set to match. Entries may place their lumps anywhere, overlapping too.
inline std::string with_directory(std::string bytes, const std::vector<DirFixture>& entries) {
  patch_u32(bytes, 4, static_cast<std::uint32_t>(entries.size()));
  patch_u32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
  for (const DirFixture& e : entries) {
    put_u32(bytes, e.filepos);
    put_u32(bytes, e.disksize);
    put_u32(bytes, e.disksize);
    bytes += '\x43';  // mip texture
    bytes += '\0';    // not compressed
    bytes += std::string(2, '\0');
    bytes += padded_name(e.name);
  }
  return bytes;
}

// A whole package; `lump_offsets` receives each lump's position when given.
inline std::string wad_bytes(const std::vector<LumpFixture>& lumps,
                             std::vector<std::size_t>* lump_offsets = nullptr) {
  std::string out = "WAD3";
  put_u32(out, 0);  // directory size and offset, set by with_directory
  put_u32(out, 0);
  std::vector<DirFixture> entries;
  for (const LumpFixture& t : lumps) {
    const std::string lump = lump_bytes(t);
    if (lump_offsets) lump_offsets->push_back(out.size());
    entries.push_back({static_cast<std::uint32_t>(out.size()), static_cast<std::uint32_t>(lump.size()),
                       t.dir_name.empty() ? t.name : t.dir_name});
    out += lump;
  }
  return with_directory(std::move(out), entries);
}

// A package of `entries` lumps over one run of bytes, as a hostile package
// might be: the lump headers lie back to back at the start of the run, and
// lump i (named "tex<i>") reaches from its header to the end of the run, its
// picture one row of every byte up to the shared palette. Each lump alone is
// well formed; `filler` bytes after the headers make the pictures larger.
inline std::string overlapping_wad_bytes(std::size_t entries, std::size_t filler) {
  constexpr std::uint32_t kHeader = 40, kPaletteAndPadding = 770;
  std::string out = "WAD3";
  put_u32(out, 0);
  put_u32(out, 0);
  const std::size_t run_start = out.size();
  const std::size_t run_end = run_start + entries * kHeader + filler + kPaletteAndPadding;
  std::vector<DirFixture> dir;
  for (std::size_t i = 0; i < entries; ++i) {
    const auto at = static_cast<std::uint32_t>(out.size());
    const auto size = static_cast<std::uint32_t>(run_end - at);
    const std::uint32_t pixels = size - kHeader - kPaletteAndPadding;
    out += padded_name("tex" + std::to_string(i));
    put_u32(out, pixels);  // width
    put_u32(out, 1);       // height
    for (const std::uint32_t mip : {kHeader, kHeader + pixels, kHeader + pixels, kHeader + pixels}) put_u32(out, mip);
    dir.push_back({at, size, "tex" + std::to_string(i)});
  }
  out.append(filler, '\x5A');
  const std::array<std::uint8_t, 768> palette = pattern_palette(1);
  out.append(reinterpret_cast<const char*>(palette.data()), palette.size());
  out.append(2, '\0');
  return with_directory(std::move(out), dir);
}

}  // namespace quarvel::test::wadkit
