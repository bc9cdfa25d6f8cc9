/*
 * Makes a randomly named folder below the system's temporary folder and removes it with the
 * object. The members join a relative path to it and pass on to the free functions, which open
 * files in binary mode so that line ends stay as given.
 */
#include "support/scratch_dir.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quarvel::test {

ScratchDir::ScratchDir() {
  // Shared by the whole process, so folders made one after another draw successive numbers from
  // one seed.
  static std::mt19937_64 rng{std::random_device{}()};
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("quarvel-test-" + std::to_string(rng()));
    // create_directory is false when the name is taken already.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
}

ScratchDir::~ScratchDir() {
  // A failed removal lands in ec and is dropped; an exception leaving a destructor would end the
  // program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::filesystem::path& rel, const std::string& bytes) const {
  const auto file = path_ / rel;
  std::filesystem::create_directories(file.parent_path());
  write_text(file, bytes);
  return file.string();
}

std::string ScratchDir::read(const std::filesystem::path& rel) const {
  return read_text(path_ / rel);
}

void write_text(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace quarvel::test
