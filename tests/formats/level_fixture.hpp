#pragma once
// A temporary input folder for the binary reader tests, with settings
// installed: the level file, a stand-in texture image per texture name, and
// an output folder.

#include <string>

#include "support/bmp_fixture.hpp"
#include "support/temp_folder.hpp"
#include "support/test_settings.hpp"

namespace quarvel::test {

class LevelFolder {
 public:
  LevelFolder() : settings_(folder_) { folder_.write("out/.keep", ""); }

  // Writes a file into the input folder and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const {
    folder_.write(name, bytes);
    return folder_.text(name);
  }
  void add_texture(const std::string& name, std::uint32_t width, std::uint32_t height) const {
    folder_.write(name + ".bmp", bmp_bytes(width, height));
  }
  std::string output() const { return folder_.text("out"); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
  ScopedSettings settings_;
};

}  // namespace quarvel::test
