/*
 * Compares two ways of writing a double, the shortest text that reads back as the same value and a
 * fixed six decimals, with tables of known results.
 */
#include "platform/numtext.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace quarvel {
namespace {

// The neighbours mark where the exponent form starts: 0.0001 stays plain but 1e-05 does not, and
// 9999999999999998.0 stays plain but 1e+16 does not. Plain whole numbers keep ".0".
TEST(NumText, ShortestTextMatchesTheScriptAndMessageForm) {
  const std::vector<std::pair<double, const char*>> cases{
      {64.0, "64.0"},       {-0.0, "-0.0"},     {0.0, "0.0"},
      {0.1, "0.1"},         {1e-05, "1e-05"},   {1e16, "1e+16"},
      {2.5e16, "2.5e+16"},  {0.0001, "0.0001"}, {0.30000000000000004, "0.30000000000000004"},
      {270.0, "270.0"},     {1.8, "1.8"},       {9999999999999998.0, "9999999999999998.0"},
      {-171.99999999999994, "-171.99999999999994"}, {1.5e-10, "1.5e-10"},
      {1e100, "1e+100"},    {123456.789, "123456.789"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(shortest_text(value), text) << text;
}

// A value that rounds to nothing keeps its minus sign.
TEST(NumText, Fixed6RoundsCorrectlyAndKeepsNegativeSign) {
  const std::vector<std::pair<double, const char*>> cases{
      {1.0, "1.000000"},          {-0.0, "-0.000000"},     {-0.0000001, "-0.000000"},
      {0.0000005, "0.000000"},    {0.0000015, "0.000002"}, {2.5, "2.500000"},
      {1e20, "100000000000000000000.000000"},               {-1.25, "-1.250000"},
      {0.1234565, "0.123456"}};  // the exact binary value decides, not the decimal text
  for (const auto& [value, text] : cases) EXPECT_EQ(fixed6_text(value), text) << text;
}

}  // namespace
}  // namespace quarvel
