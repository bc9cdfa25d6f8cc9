/*
 * Gives a test its own directory, named after the running test and the process id, with helpers to
 * put bytes in it and read them back. The constructor clears and creates the directory and the
 * destructor deletes it, so an instance must outlive the use of the paths it returns.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.

#include <gtest/gtest.h>
#include "support/process_id.hpp"

#include <filesystem>
#include <fstream>
#include <string>

namespace quarvel::test::wadkit {

class WadTestFolder {
 public:
  WadTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "quarvel-";
    if (info) name += std::string(info->test_suite_name()) + "-" + info->name() + "-";
    // Parameterized tests have names such as Suite/0, and each slash would otherwise start a
    // nested folder.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / (name + std::to_string(::quarvel::test::process_id()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~WadTestFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor ends the program.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, perhaps while the other instance still
  // needs it.
  WadTestFolder(const WadTestFolder&) = delete;
  WadTestFolder& operator=(const WadTestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

  // Writes bytes to a file below the folder, creating its folders.
  std::string write(const std::string& rel, const std::string& bytes) const {
    const auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quarvel::test::wadkit
