/*
 * Feeds texts to parse_double and parse_integer and compares values or the exact failure message.
 * Both accept a sign, surrounding white space and single underscores between digits, and both
 * throw ConversionError quoting the text as it was given, blanks included. They part at the range
 * limits: a decimal too large becomes infinity, a whole number too large is a failure.
 */
#include "formats/text_numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.hpp"

namespace quarvel {
namespace {

TEST(TextNumbers, DecimalTextsReadAsTheNearestDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<std::string, double>> cases{
      {"1", 1.0},
      {"-0.5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e-3", 1e-3},
      {"1E+3", 1000.0},
      {"+2", 2.0},
      {" 3\t", 3.0},
      {"1_000.5", 1000.5},
      {"0.1", 0.1},
      {"inf", inf},
      {"-Infinity", -inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"512.0", 512.0},
      {"-23.42562584220408", -23.42562584220408},
      {"0.30000000000000004", 0.30000000000000004},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_double(text), value) << text;
  // Equality can't tell -0.0 from 0.0, and NaN never equals itself, so these three need their own
  // checks.
  EXPECT_TRUE(std::signbit(parse_double("-0")));
  EXPECT_TRUE(std::signbit(parse_double("-0.0")));
  EXPECT_TRUE(std::isnan(parse_double("nan")));
}

TEST(TextNumbers, OtherTextsAreConversionFailuresNamingThePiece) {
  for (const std::string text : {"", " ", "abc", "1..2", "1e", "_1", "1_", "1__0", "0x10", "1.5f",
                                 "nan(1)", "-nan(1)", "--1", "1,5", "."}) {
    try {
      parse_double(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "Could not convert '" + text + "' to a number");
    }
  }
}

TEST(TextNumbers, WholeNumbers) {
  const std::vector<std::pair<std::string, long long>> cases{
      {"7", 7}, {"+7", 7}, {"-12", -12}, {"0012", 12}, {"1_0", 10}, {" 4 ", 4}};
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_integer(text), value) << text;
  // The long run of nines exceeds the largest long long, 9223372036854775807, and is refused
  // instead of being wrapped or clamped.
  for (const std::string text : {"", "1.0", "a", "1/1", "99999999999999999999", "1e3", "--1"}) {
    try {
      parse_integer(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), "Could not convert '" + text + "' to a whole number");
    }
  }
}

}  // namespace
}  // namespace quarvel
