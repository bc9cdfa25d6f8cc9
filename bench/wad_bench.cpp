// Cost of opening a large WAD3 package (its header, directory and lump
// headers) and extracting one texture from it: time and peak memory.
//
// The package is generated first; the measured work then runs in a fresh
// child process of this program, so that its peak memory is not mixed with
// the memory used to build the package.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/wad3_reader.hpp"
#include "platform/image.hpp"
#include "support/scratch_dir.hpp"
#include "support/wad_builder.hpp"

namespace {

namespace wadkit = quarvel::test::wadkit;
constexpr std::size_t kTextures = 3000;

// Sizes cycle through 128x128, 128x64, 64x128 and 128x128: about 17 KB a
// lump, 50 MB in all.
std::string make_package() {
  std::vector<wadkit::LumpFixture> lumps(kTextures);
  for (std::size_t i = 0; i < kTextures; ++i) {
    auto& t = lumps[i];
    t.name = "tex" + std::to_string(i);
    t.width = (i % 4 == 2) ? 64 : 128;
    t.height = (i % 4 == 1) ? 64 : 128;
    t.palette = wadkit::pattern_palette(static_cast<unsigned>(i));
  }
  return wadkit::wad_bytes(lumps);
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int measure(const std::string& package, const std::string& out_dir) {
  const long before = peak_kib();
  auto start = std::chrono::steady_clock::now();
  const quarvel::Wad3Reader wad(package);
  const double open_ms = ms_since(start);
  const long after_open = peak_kib();

  start = std::chrono::steady_clock::now();
  const std::string name = "TEX" + std::to_string(kTextures / 2);
  if (!wad.contains(name)) return 1;
  quarvel::save_bmp8(wad[name], out_dir + "/" + name + ".bmp");
  const double extract_ms = ms_since(start);
  const long after_extract = peak_kib();

  std::printf("textures listed:        %zu\n", wad.texture_count());
  std::printf("open (read the index):  %8.1f ms\n", open_ms);
  std::printf("extract one (read + save BMP): %8.3f ms\n", extract_ms);
  std::printf("peak memory:            %8.1f MiB (%.1f MiB before opening, %.1f MiB after it)\n",
              after_extract / 1024.0, before / 1024.0, after_open / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3]);

  const quarvel::test::ScratchDir dir;
  const std::string package = dir.file("big.wad");
  {
    const std::string bytes = make_package();
    std::ofstream(package, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::printf("package: %zu textures, %.1f MiB\n", kTextures,
              static_cast<double>(std::filesystem::file_size(package)) / (1024.0 * 1024.0));
  std::fflush(stdout);

  int status = 1;
  const pid_t child = fork();
  if (child == 0) {
    const std::string out = dir.text();
    execl("/proc/self/exe", argv[0], "--measure", package.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child > 0) waitpid(child, &status, 0);
  return (child > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : 1;
}
