#pragma once
// The one scratch folder of the tests, fuzz targets and benchmarks: a fresh
// folder under the system's temporary folder, removed with everything in it
// when the object goes out of scope, with the file helpers that work below it.

#include <filesystem>
#include <string>

namespace quarvel::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The path of rel below the folder (the folder itself when rel is empty),
  // as a path text for the program.
  std::string text(const std::filesystem::path& rel = {}) const {
    return rel.empty() ? path_.string() : (path_ / rel).string();
  }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& rel) const { return (path_ / rel).string(); }
  // Writes bytes unchanged, creating missing parent folders; returns the
  // file's path text.
  std::string write(const std::filesystem::path& rel, const std::string& bytes) const;
  std::string read(const std::filesystem::path& rel) const;
  bool exists(const std::filesystem::path& rel) const {
    return std::filesystem::exists(path_ / rel);
  }

 private:
  std::filesystem::path path_;
};

void write_text(const std::filesystem::path& file, const std::string& text);
std::string read_text(const std::filesystem::path& file);

}  // namespace quarvel::test
