// The entry point of a fuzz target built without libFuzzer: runs
// LLVMFuzzerTestOneInput once on every file named, and on every file in
// every folder named (in name order), so that a kept corpus replays as a
// plain test with any compiler. A finding aborts, as under the fuzzer; the
// input being run is named first. A folder without files fails: an empty
// corpus replays nothing.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The targets point the C error stream elsewhere to silence the program;
// this copy of the descriptor keeps the replay's own reports visible.
FILE* report_stream() {
  static FILE* out = fdopen(dup(2), "w");
  return out ? out : stdout;
}

bool replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(report_stream(), "cannot read %s\n", file.c_str());
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A buffer of exactly the input's size, so that the sanitizers see a read
  // past its end.
  auto data = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data.get());
  std::fprintf(report_stream(), "replaying %s\n", file.c_str());
  std::fflush(report_stream());
  LLVMFuzzerTestOneInput(data.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <input file or folder>...\n", argv[0]);
    return 2;
  }
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path given = argv[i];
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
      for (const auto& entry : fs::directory_iterator(given, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      if (files.empty()) {
        std::fprintf(report_stream(), "no inputs in %s\n", given.c_str());
        return 1;
      }
    } else {
      files.push_back(given);
    }
    for (const fs::path& file : files) {
      if (!replay(file)) return 1;
      ++replayed;
    }
  }
  std::fprintf(report_stream(), "replayed %zu inputs without a finding\n", replayed);
  return 0;
}
