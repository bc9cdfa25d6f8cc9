/*
 * Checks logging end to end by comparing the exact text on standard error and in the dated file
 * under a scratch folder. The fixture points the process-wide base folder at that scratch folder
 * and replaces the clock with a fixed instant, so whole lines can be compared, time included. A
 * test obtains its loggers, captures standard error around the log calls, then reads the file
 * back. Order matters: the base folder and the date have to be set before get_logger, while the
 * time in a line comes from the clock at the moment of writing.
 */
#include "app/logutil.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/errors.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

// Builds an instant from local calendar parts, so the expected log text holds the same hour in
// whatever time zone the tests run. std::tm counts years from 1900 and months from 0, so June 2023
// becomes 123 and 5.
Clock::time_point local_time(int year, int month, int day, int hour, int minute, int second,
                             int millis) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime decide whether daylight saving applies; a fixed 0 could shift the
  // hour on machines whose zone has summer time in June.
  tm.tm_isdst = -1;
  // std::tm holds whole seconds, so the milliseconds are added to the finished time point.
  return Clock::from_time_t(std::mktime(&tm)) + std::chrono::milliseconds(millis);
}

// Read in text mode: the log file holds the platform's line breaks, which
// text mode turns back into "\n" on Windows.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each test an empty base folder and a clock standing at 2023-06-01 14:05:09,042, the stamp
// found in most expected lines.
class LogUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test::ScratchDir>();
    base_ = scratch_->path();
    set_log_base_dir_for_testing(base_.string());
    set_clock(local_time(2023, 6, 1, 14, 5, 9, 42));
  }
  // Both overrides are global and would carry over into the next test, so they are dropped here.
  // The folder is removed through the error_code overload, so a file still held open cannot make
  // the teardown throw.
  void TearDown() override {
    set_log_base_dir_for_testing("");
    set_log_clock_for_testing({});
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  void set_clock(Clock::time_point t) {
    // The lambda keeps its own copy of t, so it stays valid after this call and gives each record
    // the same time until the clock is set again.
    set_log_clock_for_testing([t] { return t; });
  }
  fs::path log_file(const std::string& date) const {
    return base_ / "logs" / ("error_" + date + ".log");
  }
  // Each test takes loggers of its own: loggers live for the whole process.
  std::string name(const std::string& suffix) const {
    // Gives, for example, "FileIsAppendedToAndTimesArePadded.a". The running test is asked for its
    // name, so this works only while a test is active.
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
           suffix;
  }

  std::unique_ptr<test::ScratchDir> scratch_;
  fs::path base_;
};

TEST_F(LogUtilTest, InfoReachesTheConsoleOnlyAndCreatesNoFile) {
  Logger& log = get_logger(name("driver"));
  ::testing::internal::CaptureStderr();
  log.info("Writing .smd file");
  // A line break inside a message is passed through as it is; the second line gets no level of its
  // own.
  log.info("first line\nsecond line");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "INFO     : Writing .smd file\n"
            "INFO     : first line\nsecond line\n");
  // Nothing is made before a record reaches the file.
  EXPECT_FALSE(fs::exists(base_ / "logs"));
}

// The console shows a failure in plain words; its kind and the place in the
// program that raised it are for the log file only.
TEST_F(LogUtilTest, ErrorWithDetailsGoesToConsoleAndDatedFile) {
  Logger& log = get_logger(name("settings"));
  QuarvelError failure("Duplicate key");
  failure.set_input_location({"config.ini", 3, std::nullopt});
  const std::string details = failure_details(failure);
  // Makes sure the details really name the kind. Without this, empty details would still match the
  // file text below, which is built from the same string.
  ASSERT_NE(details.find("Failure kind: QuarvelError"), std::string::npos);
  ::testing::internal::CaptureStderr();
  log.error("Config file parsing failed.", failure);
  log.warning("a warning");
  log.error("plain");
  // This record skips the console: it is absent from the captured text and present at the end of
  // the file.
  log.to_file(LogLevel::Error, "for the file", "its details");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR    : Config file parsing failed.\nDuplicate key\n  in config.ini, line 3\n"
            "WARNING  : a warning\n"
            "ERROR    : plain\n");
  // A stamp opens each record, not each line, so the details follow their message without one.
  EXPECT_EQ(slurp(log_file("2023-06-01")),
            "2023-06-01 14:05:09,042 | ERROR    : Config file parsing failed.\n" + details +
                "\n"
                "2023-06-01 14:05:09,042 | WARNING  : a warning\n"
                "2023-06-01 14:05:09,042 | ERROR    : plain\n"
                "2023-06-01 14:05:09,042 | ERROR    : for the file\nits details\n");
}

TEST_F(LogUtilTest, FileIsAppendedToAndTimesArePadded) {
  Logger& log = get_logger(name("a"));
  fs::create_directory(base_ / "logs");
  // The temporary stream closes at the end of this statement, so the earlier text is on disk
  // before the logger opens the file.
  std::ofstream(log_file("2023-06-01")) << "earlier run\n";
  // Single-digit parts show the padding: 3:4:5 and 7 ms must read 03:04:05,007.
  set_clock(local_time(2023, 6, 1, 3, 4, 5, 7));
  ::testing::internal::CaptureStderr();
  log.error("again");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(log_file("2023-06-01")),
            "earlier run\n2023-06-01 03:04:05,007 | ERROR    : again\n");
}

TEST_F(LogUtilTest, LoggersFromTwoDatesWriteTwoFiles) {
  Logger& before = get_logger(name("before"));
  // The file's date is settled when a logger is obtained, so the first logger goes on writing to
  // the file of 1 June although both stamps say 2 June.
  set_clock(local_time(2023, 6, 2, 0, 0, 1, 0));
  Logger& after = get_logger(name("after"));
  ::testing::internal::CaptureStderr();
  before.error("one");
  after.error("two");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(slurp(log_file("2023-06-01")), "2023-06-02 00:00:01,000 | ERROR    : one\n");
  EXPECT_EQ(slurp(log_file("2023-06-02")), "2023-06-02 00:00:01,000 | ERROR    : two\n");
}

TEST_F(LogUtilTest, ShutdownDetachesOwnHandlersAndOthersGoOn) {
  Logger& reader = get_logger(name("reader"));
  Logger& driver = get_logger(name("driver"));
  ::testing::internal::CaptureStderr();
  driver.error("before");
  // Shutting down one logger also closes the file the other one writes to. The other keeps its
  // handlers and opens the file again on its next error, appending, so "before" survives.
  shutdown_logger(reader);
  EXPECT_TRUE(reader.handlers.empty());
  reader.error("lost");
  driver.info("still on the console");
  driver.error("after");  // its file handler was closed and reopens
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR    : before\nINFO     : still on the console\nERROR    : after\n");
  EXPECT_EQ(slurp(log_file("2023-06-01")),
            "2023-06-01 14:05:09,042 | ERROR    : before\n"
            "2023-06-01 14:05:09,042 | ERROR    : after\n");
}

TEST_F(LogUtilTest, SameNameGivesSameLoggerWithAnotherPairOfHandlers) {
  Logger& first = get_logger(name("twice"));
  // The object is shared, but this call attaches a second pair of handlers, so one record is
  // printed twice below.
  Logger& second = get_logger(name("twice"));
  EXPECT_EQ(&first, &second);
  ::testing::internal::CaptureStderr();
  first.info("x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "INFO     : x\nINFO     : x\n");
}

TEST_F(LogUtilTest, UnwritableFileIsReportedAndTheRunGoesOn) {
  Logger& log = get_logger(name("blocked"));
  fs::create_directories(log_file("2023-06-01"));  // a folder where the file should be
  ::testing::internal::CaptureStderr();
  log.error("cannot be filed");
  log.error("second");
  log.info("next");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Said once; the reason is the system's own text.
  EXPECT_TRUE(err.starts_with("WARNING  : Could not open log file ")) << err;
  EXPECT_TRUE(err.ends_with(". Messages go to the console only.\n"
                            "ERROR    : cannot be filed\n"
                            "ERROR    : second\n"
                            "INFO     : next\n"))
      << err;
  // The search starts at 1 to skip the warning that opens the text; a second one would mean that
  // the next error reported the same failure again.
  EXPECT_EQ(err.find("WARNING", 1), std::string::npos) << err;
}

// A logs folder that cannot be made (its parent is missing, or a file has
// its name) leaves the console: said once, and nothing fails.
TEST_F(LogUtilTest, LogsFolderThatCannotBeMadeLeavesTheConsole) {
  fs::create_directory(base_ / "taken");
  std::ofstream(base_ / "taken" / "logs") << "a file named logs";
  for (const char* base : {"missing/deeper", "taken"}) {
    set_log_base_dir_for_testing((base_ / base).string());
    // The base differs in each round, so each gets a logger of its own that takes up the folder
    // just set.
    Logger& log = get_logger(name(base));
    ::testing::internal::CaptureStderr();
    log.error("one");
    log.error("two");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("WARNING  : Could not create folder ")) << err;
    EXPECT_TRUE(err.ends_with(". Messages go to the console only.\nERROR    : one\nERROR    : two\n"))
        << err;
  }
  // Only the logs folder itself may be made; a missing parent must not be created along the way.
  EXPECT_FALSE(fs::exists(base_ / "missing"));
}

}  // namespace
}  // namespace quarvel
