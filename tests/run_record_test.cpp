#include "app/run_record.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

using std::chrono::milliseconds;

// A record's text with its lines ended by line feeds (they end as the
// platform ends lines in text files).
std::string record_text(const std::filesystem::path& file) {
  std::string text = test::read_text(file);
  for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
    text.erase(at, 1);
  return text;
}

// Each folder's record holds the banner, what was shown before the first
// file, its own files' lines and what was shown outside any file after them.
TEST(RunRecord, LinesGoToTheRecordOfTheFileBeingConverted) {
  test::ScratchDir dir;
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  std::filesystem::create_directory(a);
  std::filesystem::create_directory(b);
  test::write_text(dir / "a" / "quarvel.log", "an earlier run\n");
  {
    RunRecord record("BANNER\n");
    record.add("before\n");
    record.begin_file(a);
    record.add("one in a\n");
    record.end_file("one.map", milliseconds(1500));
    record.add("between\n");
    record.begin_file(b);
    record.add("two in b\n");
    record.end_file("two.map", milliseconds(12));
    // The same folder by another spelling.
    record.begin_file(b + "/.");
    record.add("three in b\n");
    record.end_file("three.map", milliseconds(3));
    record.add("totals\n");
    record.finish(milliseconds(2500));
  }
  EXPECT_EQ(record_text(dir / "a" / "quarvel.log"),
            "an earlier run\nBANNER\nbefore\none in a\none.map took 1.50 s\n"
            "between\ntotals\nThe run took 2.50 s\n\n");
  EXPECT_EQ(record_text(dir / "b" / "quarvel.log"),
            "BANNER\nbefore\ntwo in b\ntwo.map took 12.0 ms\nthree in b\nthree.map took 3.0 ms\n"
            "between\ntotals\nThe run took 2.50 s\n\n");
}

TEST(RunRecord, BannerQuotesWordsWithWhiteSpace) {
  const std::string banner = run_banner("2027-01-02 10:00:00", {"quarvel", "big crate.map", "-o", ""},
                                        "config.ini", "smoothing = no\nscale = 1.0\n");
  EXPECT_EQ(banner,
            "==== GoldSrc Quarvel 0.8.6-beta, run of 2027-01-02 10:00:00 ====\n"
            "Command line: quarvel \"big crate.map\" -o \"\"\n"
            "Settings in force (config.ini, then the command line):\n"
            "  smoothing = no\n  scale = 1.0\n");
}

}  // namespace
}  // namespace quarvel
