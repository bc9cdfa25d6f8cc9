/*
 * Feeds fixed strings to the text parsers and compares the results exactly. The number parsers
 * answer unreadable text with an empty optional, which keeps a bad setting distinct from a real
 * zero. No state passes between the tests.
 */
#include "platform/text_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::text_values {
namespace {

TEST(TextValues, ReadsNumbersAsSettingsAndOptionsWriteThem) {
  const double inf = std::numeric_limits<double>::infinity();
  // Exponents out of range still read as numbers: 1e400 gives infinity and 1e-400 gives zero,
  // while leftover text as in 1.5.2 gives nothing.
  const std::vector<std::pair<const char*, std::optional<double>>> cases{
      {"60.0", 60.0},  {" -2.5\t", -2.5}, {"+3", 3.0},         {".5", 0.5},
      {"5.", 5.0},     {"1e-3", 1e-3},    {"2E+2", 200.0},     {"-inf", -inf},
      {"Infinity", inf}, {"1e400", inf},  {"1e-400", 0.0},     {"", std::nullopt},
      {".", std::nullopt}, {"1e", std::nullopt}, {"+-1", std::nullopt}, {"0x10", std::nullopt},
      {"1.5.2", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_number(text), expected) << text;
  // -0 equals 0 and NaN equals nothing, so the table's EXPECT_EQ could confirm neither.
  EXPECT_TRUE(std::signbit(*parse_number("-0")));
  EXPECT_TRUE(std::isnan(*parse_number("NaN")));
}

TEST(TextValues, ReadsWholeNumbersWithinRange) {
  // Unlike parse_number, overflow is refused: one past the largest value gives nothing.
  const std::vector<std::pair<const char*, std::optional<long long>>> cases{
      {"10", 10},
      {" -7 ", -7},
      {"+007", 7},
      {"9223372036854775807", std::numeric_limits<long long>::max()},
      {"-9223372036854775808", std::numeric_limits<long long>::min()},
      {"9223372036854775808", std::nullopt},
      {"1.0", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"ten", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_whole(text), expected) << text;
}

TEST(TextValues, TellsNegativeNumbersFromOptions) {
  for (const char* word : {"-1", "-0.5", "-.5", "-300", "-1e5"})
    EXPECT_TRUE(is_negative_number(word)) << word;
  // parse_number reads -inf, but here it is no negative number.
  for (const char* word : {"-", "-s", "-1x", "--1", "-inf", "1"})
    EXPECT_FALSE(is_negative_number(word)) << word;
}

TEST(TextValues, SplitsLinesAtEveryKindOfLineBreak) {
  EXPECT_EQ(split_lines("a\r\nb\rc\n\nd"),
            (std::vector<std::string>{"a", "b", "c", "", "d"}));
  // A final break closes the last line and adds no empty one.
  EXPECT_EQ(split_lines("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(split_lines("").empty());
}

}  // namespace
}  // namespace quarvel::text_values
