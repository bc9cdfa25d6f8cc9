#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "app/configutil.hpp"
#include "platform/errors.hpp"
#include "app/logutil.hpp"
#include "platform/image.hpp"

namespace quarvel::fuzz {

namespace {

namespace fs = std::filesystem;

// Textures the seeds name, placed in the input folder as files ...
struct BmpTexture {
  const char* name;
  std::uint32_t width;
  std::uint32_t height;
};
constexpr BmpTexture kBmpTextures[] = {{"CRATE", 64, 32}, {"{FENCE", 16, 16}};
// ... and in a package beside the level, so that extraction runs too.
constexpr BmpTexture kWadTextures[] = {{"METAL", 32, 32}, {"{GRATE", 16, 16}};

// How often the daily log file is cleared: each input may add a few lines.
constexpr unsigned kRunsPerLogClear = 256;

PaletteImage pattern_image(std::uint32_t width, std::uint32_t height) {
  PaletteImage image;
  image.width = width;
  image.height = height;
  image.indices.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image.indices.size(); ++i)
    image.indices[i] = static_cast<char>(i * 7 % 251);
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    image.palette[i] = static_cast<std::uint8_t>(i * 13 % 256);
  return image;
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// A package laid out as the texture tools write it: header, lumps (name,
// size, four mip offsets, four mip levels, colour count, palette, padding),
// then the directory.
std::string package_bytes() {
  std::string out = "WAD3";
  put_u32(out, static_cast<std::uint32_t>(std::size(kWadTextures)));
  put_u32(out, 0);  // directory offset, set below
  std::string dir;
  for (const BmpTexture& t : kWadTextures) {
    const PaletteImage image = pattern_image(t.width, t.height);
    const std::uint32_t n = t.width * t.height;
    std::string name(t.name);
    name.resize(16, '\0');
    std::string lump = name;
    put_u32(lump, t.width);
    put_u32(lump, t.height);
    put_u32(lump, 40);
    put_u32(lump, 40 + n);
    put_u32(lump, 40 + n + n / 4);
    put_u32(lump, 40 + n + n / 4 + n / 16);
    lump += image.indices;
    lump.append(n / 4 + n / 16 + n / 64, '\0');
    lump += std::string("\x00\x01", 2);
    lump.append(reinterpret_cast<const char*>(image.palette.data()), image.palette.size());
    lump.append(2, '\0');
    put_u32(dir, static_cast<std::uint32_t>(out.size()));
    put_u32(dir, static_cast<std::uint32_t>(lump.size()));
    put_u32(dir, static_cast<std::uint32_t>(lump.size()));
    dir += std::string("\x43\x00\x00\x00", 4);
    dir += name;
    out += lump;
  }
  const auto dir_offset = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<char>((dir_offset >> (8 * i)) & 0xFF);
  return out + dir;
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz set-up: cannot write %s\n", file.c_str());
    std::abort();
  }
}

// Textures and packages (*.bmp, *.wad) of the folders in a ':'-separated list.
void copy_textures_from(const std::string& folders, const fs::path& into) {
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t colon = folders.find(':', start);
    const std::string folder =
        folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::error_code ec;
    if (!folder.empty() && fs::is_directory(folder, ec)) {
      for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path ext = entry.path().extension();
        if (ext == ".bmp" || ext == ".wad")
          fs::copy_file(entry.path(), into / entry.path().filename(),
                        fs::copy_options::skip_existing, ec);
      }
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
}

// The scratch world of this process. Its folder is removed at a normal exit;
// after a crash it stays for inspection.
class World {
 public:
  World() {
    // Every input is written to a file and read back: a memory file system
    // keeps that cheap.
    const char* tmp = std::getenv("TMPDIR");
    std::error_code ec;
    const std::string base = tmp && *tmp                          ? tmp
                             : fs::is_directory("/dev/shm", ec) ? "/dev/shm"
                                                                 : "/tmp";
    std::string pattern = base + "/quarvel-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("fuzz set-up: mkdtemp");
      std::abort();
    }
    root_ = pattern;
    fs::create_directories(root_ / "in");
    fs::create_directories(root_ / "out");

    for (const BmpTexture& t : kBmpTextures)
      save_bmp8(pattern_image(t.width, t.height), (root_ / "in" / (std::string(t.name) + ".bmp")).string());
    write_bytes(root_ / "in" / "textures.wad", package_bytes());
    if (const char* extra = std::getenv("QUARVEL_FUZZ_TEXTURES")) copy_textures_from(extra, root_ / "in");

    write_bytes(root_ / "config.ini", "[AppConfig]\nautocompile = no\n");
    set_log_base_dir_for_testing(root_.string());
    auto settings = std::make_unique<ConfigUtil>((root_ / "config.ini").string());
    const char* argv[] = {"quarvel", "level.map"};
    settings->parseargs(2, argv);
    set_config(std::move(settings));

    // The program reports through the C error stream; the fuzzer keeps its
    // own copy of that stream and sanitizers write to the descriptor, so
    // pointing the program's stream elsewhere silences only the program.
    real_stderr_ = stderr;
    const char* verbose = std::getenv("QUARVEL_FUZZ_VERBOSE");
    verbose_ = verbose && *verbose && std::string_view(verbose) != "0";
    if (!verbose_) {
      if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
      // The command-line parser writes help and usage mistakes to the
      // standard streams.
      null_stream_.open("/dev/null");
      cout_buffer_ = std::cout.rdbuf(null_stream_.rdbuf());
      cerr_buffer_ = std::cerr.rdbuf(null_stream_.rdbuf());
    }
  }

  ~World() {
    if (cout_buffer_) std::cout.rdbuf(cout_buffer_);
    if (cerr_buffer_) std::cerr.rdbuf(cerr_buffer_);
    set_config(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path input(const char* extension) const { return root_ / "in" / (std::string("level") + extension); }
  fs::path output() const { return root_ / "out"; }
  FILE* real_stderr() const { return real_stderr_; }
  bool verbose() const { return verbose_; }

  void after_run() {
    if (++runs_ % kRunsPerLogClear != 0) return;
    std::error_code ec;
    fs::remove_all(root_ / "logs", ec);
  }

 private:
  fs::path root_;
  FILE* real_stderr_ = nullptr;
  bool verbose_ = false;
  std::ofstream null_stream_;
  std::streambuf* cout_buffer_ = nullptr;
  std::streambuf* cerr_buffer_ = nullptr;
  unsigned runs_ = 0;
};

World& world() {
  static World w;
  return w;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
  FILE* out = world().real_stderr();
  std::fprintf(out, "\n*** FINDING: %s: %s\n", what, detail.c_str());
  std::fflush(out);
  std::abort();
}

}  // namespace

int run_judged(const std::function<void()>& body) {
  World& w = world();
  try {
    body();
  } catch (const QuarvelError& e) {
    // One of the program's own failure kinds: the designed end of a bad input.
    if (w.verbose()) std::fprintf(w.real_stderr(), "%s: %s\n", e.kind(), e.what());
  } catch (const std::exception& e) {
    finding("exception outside the program's failure kinds",
            std::string(typeid(e).name()) + ": " + e.what());
  } catch (...) {
    finding("exception outside the program's failure kinds", "not a std::exception");
  }
  w.after_run();
  return 0;
}

int run_input(const std::uint8_t* data, std::size_t size, const char* extension,
              const ReadFunction& read) {
  World& w = world();
  const fs::path input = w.input(extension);
  write_bytes(input, std::string_view(reinterpret_cast<const char*>(data), size));
  return run_judged([&] { read(input.string(), w.output().string()); });
}

}  // namespace quarvel::fuzz
