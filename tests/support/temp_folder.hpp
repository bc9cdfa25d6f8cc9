#pragma once
// A fresh temporary folder for one test (a ScratchDir), removed with
// everything in it when the test's object goes away, with the file helpers
// the reader and writer tests use.

#include <filesystem>
#include <string>

#include "support/scratch_dir.hpp"

namespace quarvel::test {

class TempFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  // The path of rel below the folder, as a path text for the program.
  std::string text(const std::filesystem::path& rel = {}) const {
    return rel.empty() ? path().string() : (path() / rel).string();
  }
  // Writes bytes unchanged, creating missing parent folders.
  void write(const std::filesystem::path& rel, const std::string& bytes) const {
    const auto file = path() / rel;
    std::filesystem::create_directories(file.parent_path());
    write_text(file, bytes);
  }
  std::string read(const std::filesystem::path& rel) const { return read_text(path() / rel); }
  bool exists(const std::filesystem::path& rel) const {
    return std::filesystem::exists(path() / rel);
  }

 private:
  ScratchDir dir_;
};

}  // namespace quarvel::test
