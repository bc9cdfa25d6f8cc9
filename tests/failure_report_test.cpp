#include "failure_report.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "errors.hpp"

namespace quarvel {
namespace {

TEST(FailureReport, KindTextAndWhereInTheInput) {
  EXPECT_EQ(unhandled_failure_report(QuarvelError("Could not parse config file. See logs."), ""),
            "Unhandled failure: QuarvelError: Could not parse config file. See logs.\n");
  EXPECT_EQ(unhandled_failure_report(std::out_of_range("bad index"), "box.map"),
            "Unhandled failure: Error: bad index\n");

  TruncatedInput truncated("Unexpected end of file");
  truncated.set_input_location({"", std::nullopt, 4096});
  EXPECT_EQ(unhandled_failure_report(truncated, "maps\\box.rmf"),
            "Unhandled failure: TruncatedInput: Unexpected end of file\n"
            "  in maps\\box.rmf, byte offset 4096\n");

  QuarvelError entity("Unexpected entity data: }");
  entity.set_input_location({"other.map", 12, std::nullopt});
  EXPECT_EQ(unhandled_failure_report(entity, "box.map"),
            "Unhandled failure: QuarvelError: Unexpected entity data: }\n"
            "  in other.map, line 12\n");
}

}  // namespace
}  // namespace quarvel
