/*
 * Checks the two texts made from one caught exception and the input's name: the short console
 * report, compared whole, and the log details, searched only for fragments.
 */
#include "app/failure_report.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "platform/hostfs.hpp"

namespace quarvel {
namespace {

// The console names the text and where in the input; the log file also
// gets the kind and the place in the program.
TEST(FailureReport, ConsoleInPlainWordsLogWithKindAndOrigin) {
  EXPECT_EQ(failure_console_report(QuarvelError("Could not parse config file. See logs."), ""),
            "Error: Could not parse config file. See logs.\n");
  // A standard exception carries no input location, so the input's name alone adds no "in" line.
  EXPECT_EQ(failure_console_report(std::out_of_range("bad index"), "box.map"),
            "Error: bad index\n");

  TruncatedInput truncated("Unexpected end of file");
  // With the location's file name empty, the report falls back to the name passed in.
  truncated.set_input_location({"", std::nullopt, 4096});
  EXPECT_EQ(failure_console_report(truncated, "maps\\box.rmf"),
            "Error: Unexpected end of file\n"
            "  in " + hostfs::display("maps\\box.rmf") + ", at byte offset 4096\n");

  QuarvelError entity("Unexpected entity data: }");
  // A file named by the error itself wins over the argument, box.map.
  entity.set_input_location({"other.map", 12, std::nullopt});
  EXPECT_EQ(failure_console_report(entity, "box.map"),
            "Error: Unexpected entity data: }\n"
            "  in other.map, line 12\n");

  const std::string details = failure_log_details(truncated, "maps\\box.rmf");
  // The origin is matched only up to its colon, but renaming this test file would break it.
  for (const std::string& part : {"Input file: " + hostfs::display("maps\\box.rmf") + "\n",
                                 std::string("Failure kind: TruncatedInput\n"),
                                 std::string("Raised in: failure_report_test.cpp:")})
    EXPECT_NE(details.find(part), std::string::npos) << details;
  EXPECT_NE(failure_log_details(std::logic_error("broken"), "").find("programming error"),
            std::string::npos);
}

}  // namespace
}  // namespace quarvel
