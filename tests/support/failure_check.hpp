#pragma once
// The one check of a run that should end in one of the program's own
// failures: its kind, its text and its place in the input.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quarvel::test {

struct ExpectedFailure {
  std::string kind;  // the failure kind's name, e.g. "TruncatedInput"
  std::string text;
  // The place in the input. When a line or an offset is given, the failure
  // must carry a place with exactly these (the other one absent).
  std::optional<std::uint64_t> line = std::nullopt;
  std::optional<std::uint64_t> offset = std::nullopt;
  std::optional<std::string> file = std::nullopt;  // checked when given
};

// Runs run and tells whether it ended as expected; the message says how it
// ended otherwise. Use as EXPECT_TRUE(fails_as(...)).
::testing::AssertionResult fails_as(const std::function<void()>& run,
                                    const ExpectedFailure& expected);

}  // namespace quarvel::test
