#pragma once
// A fresh temporary folder for one test, removed with everything in it when
// the test's object goes away.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quarvel::test {

class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("quarvel-test-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of rel below the folder, as a path text for the program.
  std::string text(const std::filesystem::path& rel = {}) const {
    return rel.empty() ? path_.string() : (path_ / rel).string();
  }
  void write(const std::filesystem::path& rel, const std::string& bytes) const {
    const auto file = path_ / rel;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string read(const std::filesystem::path& rel) const {
    std::ifstream in(path_ / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::filesystem::path& rel) const {
    return std::filesystem::exists(path_ / rel);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace quarvel::test
