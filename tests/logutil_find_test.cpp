/*
 * Pins down that looking a logger up by name gives null until it is obtained and again after it is
 * shut down, and the very same object in between, without attaching anything.
 */
#include <gtest/gtest.h>

#include "app/logutil.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

TEST(FindLogger, GivesTheObtainedLoggerWithoutAddingHandlers) {
  test::ScratchDir dir;
  set_log_base_dir_for_testing(dir.path().string());
  EXPECT_EQ(find_logger("find_logger_test_never_obtained"), nullptr);

  Logger& obtained = get_logger("find_logger_test");
  // Counted before the lookups, since a second get_logger would add handlers here.
  const std::size_t handlers = obtained.handlers.size();
  EXPECT_EQ(find_logger("find_logger_test"), &obtained);
  EXPECT_EQ(find_logger("find_logger_test"), &obtained);
  EXPECT_EQ(obtained.handlers.size(), handlers);

  // Shut down: no handlers left, so nothing to report through.
  shutdown_logger(obtained);
  EXPECT_EQ(find_logger("find_logger_test"), nullptr);
  set_log_base_dir_for_testing("");
}

}  // namespace
}  // namespace quarvel
