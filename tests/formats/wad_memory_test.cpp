// A package search costs memory for the package's directory and the pictures
// it extracts, whatever the directory says: a package of thousands of
// entries over one run of bytes is searched within a small, fixed limit.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "formats/wad_handler.hpp"
#include "support/memory_limit.hpp"
#include "support/scratch_dir.hpp"
#include "support/wad_builder.hpp"

namespace quarvel {
namespace {

namespace wadkit = test::wadkit;

constexpr std::size_t kLimit = std::size_t{64} << 20;
constexpr std::size_t kEntries = 4096;

TEST(WadMemory, PackageOfOverlappingEntriesIsSearchedWithinALimit) {
  struct Case {
    const char* what;
    std::size_t filler;              // bytes after the lump headers
    std::size_t min_size, max_size;  // of the package
  };
  const Case cases[] = {
      {"a few hundred KB", 64 << 10, 300'000, 400'000},
      {"4 MB", 3700 << 10, 4'000'000, 4'200'000},
  };
  // The limit holds: work that takes more than it fails (with std::bad_alloc,
  // or under AddressSanitizer with its own report and exit status).
  const test::LimitedRun greedy = test::run_within_memory(kLimit, [] {
    std::string taken(kLimit, 'x');
    if (taken.back() != 'x') throw std::logic_error("lost bytes");
  });
  EXPECT_FALSE(greedy.completed);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir root;
    const std::string package =
        root.write("maps/many.wad", wadkit::overlapping_wad_bytes(kEntries, c.filler));
    const auto size = std::filesystem::file_size(package);
    ASSERT_GE(size, c.min_size);
    ASSERT_LE(size, c.max_size);
    std::filesystem::create_directories(root.file("out"));

    // Searched for a texture it lacks, then for the one it has: the one
    // picture extracted is the only memory beyond the directory.
    const test::LimitedRun run = test::run_within_memory(kLimit, [&] {
      WadHandler handler(root.file("maps"), root.file("out"), WadSettings{}, LogSink{});
      if (handler.check_texture("absent")) throw std::runtime_error("found a texture the package lacks");
      if (!handler.check_texture("TEX0")) throw std::runtime_error("missed the texture the package has");
    });
    EXPECT_TRUE(run.completed) << run.failure;
    EXPECT_TRUE(root.exists("out/TEX0.bmp"));
  }
}

}  // namespace
}  // namespace quarvel
#endif
