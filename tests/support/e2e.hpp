#pragma once
// Runs the real quarvel executable for end-to-end tests.
//
// Each Sandbox is a fresh temporary folder holding a copy of the built
// executable (QUARVEL_EXE_PATH), so config.ini and logs/ appear beside it as
// they would for a user, and every test starts from nothing. The folder is
// removed when the Sandbox goes away (set QUARVEL_KEEP_E2E=1 to keep it).
//
//   quarvel::test::Sandbox box;
//   box.write("maps/box.map", R"(...)");
//   auto r = box.run({"maps/box.map", "-o", "out"});   // working folder: box.dir()
//   EXPECT_EQ(r.status, 0);
//   EXPECT_EQ(r.out, "Press Enter to exit...");
//   EXPECT_TRUE(box.exists("maps/out/box.smd"));
//
// Arguments are passed as they are (no shell). Standard input is closed
// unless asked otherwise; standard output and error are captured apart.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::test {

struct RunResult {
  int status = -1;         // exit status; 128 + signal number when killed by a signal
  std::string out;         // everything written to standard output
  std::string err;         // everything written to standard error
  bool timed_out = false;  // killed after the time limit
};

enum class Stdin { Closed, DevNull };

// A limit on the size of every file the run writes (RLIMIT_FSIZE). A write
// past it ends the run by SIGXFSZ, as a kill in the middle of writing would
// (kills), or, the signal ignored, fails with EFBIG, as on a full disk.
struct FileSizeLimit {
  std::uint64_t bytes = 0;
  bool kills = true;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The temporary folder, which also holds the executable.
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path exe() const { return dir_ / "quarvel"; }

  // Runs the executable with args in workdir (relative to dir(); empty = dir()).
  // A run longer than timeout_seconds is killed and marked timed_out.
  RunResult run(const std::vector<std::string>& args, const std::filesystem::path& workdir = {},
                Stdin input = Stdin::Closed, int timeout_seconds = 60,
                std::optional<FileSizeLimit> file_size_limit = {}) const;

  // Files by path relative to dir() (absolute paths also work). write()
  // creates missing parent folders and writes the bytes unchanged.
  void write(const std::filesystem::path& rel, const std::string& bytes) const;
  std::string read(const std::filesystem::path& rel) const;  // "" when absent
  bool exists(const std::filesystem::path& rel) const;
  std::filesystem::path path(const std::filesystem::path& rel) const { return dir_ / rel; }

  // logs/error_<YYYY-MM-DD>.log beside the executable for today's local date.
  std::filesystem::path todays_log() const;

 private:
  std::filesystem::path dir_;
};

// Today's local date as YYYY-MM-DD (the date in the log file name).
std::string local_date();

}  // namespace quarvel::test
