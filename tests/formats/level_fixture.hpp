#pragma once
// A temporary input folder for the binary reader tests: the level file, a
// stand-in texture image per texture name, and an output folder.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "support/byte_writer.hpp"

namespace quarvel::test {

// An uncompressed 8-bit BMP of the given size (grey palette, zero pixels).
inline std::string bmp8_bytes(int width, int height) {
  const int row = (width + 3) / 4 * 4;
  const int header = 14 + 40 + 1024;
  ByteWriter w;
  w.raw("BM").i32(header + row * height).i32(0).i32(header);
  w.i32(40).i32(width).i32(height).i16(1).i16(8).i32(0).i32(row * height);
  w.i32(2835).i32(2835).i32(256).i32(0);
  for (int i = 0; i < 256; ++i) w.rgba(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                       static_cast<std::uint8_t>(i), 0);
  w.zeros(static_cast<std::size_t>(row * height));
  return w.bytes();
}

class LevelFolder {
 public:
  LevelFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("quarvel_level_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_ / "out");
  }
  ~LevelFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  LevelFolder(const LevelFolder&) = delete;
  LevelFolder& operator=(const LevelFolder&) = delete;

  // Writes a file into the input folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    const auto p = path_ / name;
    std::FILE* f = std::fopen(p.string().c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p.string();
  }
  void add_texture(const std::string& name, int width, int height) const {
    write(name + ".bmp", bmp8_bytes(width, height));
  }
  std::string output() const { return (path_ / "out").string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quarvel::test
