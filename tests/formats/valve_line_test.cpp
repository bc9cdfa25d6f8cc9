#include "formats/valve_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/map_forms.hpp"
#include "formats/map_tokens.hpp"
#include "platform/errors.hpp"

namespace quarvel::map {
namespace {

// The line read token by token: split, its form told, each number read.
std::optional<ValveLine> by_tokens(std::string_view line) {
  const std::vector<std::string_view> tokens = split_space(line);
  if (plane_form(tokens) != PlaneForm::Valve220) return std::nullopt;
  ValveLine read{};
  try {
    for (std::size_t i = 0; i < kValveNumbers; ++i)
      read.numbers[i] = parse_number(tokens[kValveNumberTokens[i]]);
  } catch (const ConversionError&) {
    return std::nullopt;
  }
  read.name = tokens[kValveNameToken];
  return read;
}

// Read in one pass exactly when token by token, to the same bits.
void expect_as_by_tokens(const std::string& line) {
  ValveLine fast{};
  const bool read = read_valve_line(line, fast);
  const std::optional<ValveLine> expected = by_tokens(line);
  ASSERT_EQ(read, expected.has_value()) << line;
  if (!read) return;
  EXPECT_EQ(fast.name, expected->name) << line;
  EXPECT_EQ(std::memcmp(fast.numbers, expected->numbers, sizeof fast.numbers), 0) << line;
}

constexpr const char* kLine =
    "( 360 -3584 -2560 ) ( 360 -3072 -2560 ) ( 360 -3584 -2576 ) K_ROAD2B "
    "[ 0.173785 0.984784 0 -12.5 ] [ 0 0 -1 0 ] 0 0.25 1";

TEST(ValveLine, ReadsTheUsualLineInOnePass) {
  ValveLine read{};
  ASSERT_TRUE(read_valve_line(kLine, read));
  EXPECT_EQ(read.name, "K_ROAD2B");
  const double expected[] = {360, -3584, -2560, 360, -3072, -2560, 360, -3584, -2576, 0.173785,
                             0.984784, 0, -12.5, 0, 0, -1, 0, 0, 0.25, 1};
  for (std::size_t i = 0; i < kValveNumbers; ++i) EXPECT_EQ(read.numbers[i], expected[i]) << i;
}

// Every form a number or a line may take: what one pass reads, it reads as
// token by token does; what it leaves, token by token refuses or reads as
// another form.
TEST(ValveLine, ReadsWhatTokenByTokenReads) {
  const std::vector<std::string> lines{
      kLine,
      // other white space of level lines, and none at the ends
      "(\t1\v2\x1f" "3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1",
      // numbers beyond the plain decimals: sign, point alone, exponent, 16
      // digits and more, negative zero
      "( +16 .5 5. ) ( 1e3 -1.5E-2 844.79999999999995 ) ( -0 0.000000000000001 "
      "123456789012345 ) A [ 1234567890123456 0.1234567890123456 -0.0 0 ] [ 0 1 0 0 ] 0 1 1",
      // not numbers, out of range, not finite
      "( nan 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1e999",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 12a",
      "( 1 - 3 ) ( 4 --5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1.2.3",
      // brackets out of place, a token short or over
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A ( 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ) 0 1 1",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1 0",
      "( 1 2 3 ) ( 4 5 6 ) ( 7 8 9 ) A 0 0 0 1 1",
      "",
  };
  for (const std::string& line : lines) expect_as_by_tokens(line);
}

// Lines of random tokens from a pool of numbers, brackets, names and white
// space, with tokens dropped and added.
TEST(ValveLine, RandomLinesReadAsTokenByToken) {
  const std::vector<std::string> numbers{"0",    "-0",   "1",     "-1024",  "0.5",   "-12.031250",
                                         ".5",   "5.",   "+3",    "1e2",    "1e999", "nan",
                                         "-",    "1.2.", "12a",   "0.1234567890123456",
                                         "98.25979190748337", "123456789012345678"};
  const std::vector<std::string> spaces{" ", "\t", "  ", "\x1f", " \v "};
  std::uint32_t state = 7;
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  const std::vector<std::string> frame{"(", "", "", "", ")", "(", "", "", "", ")", "(", "", "", "",
                                       ")", "NAME", "[", "", "", "", "", "]", "[", "", "", "", "",
                                       "]", "", "", ""};
  int read = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::string> tokens;
    for (const std::string& part : frame)
      tokens.push_back(part.empty() ? numbers[next() % (round % 4 == 0 ? numbers.size() : 6)]
                                    : part);
    if (next() % 8 == 0) tokens.erase(tokens.begin() + next() % tokens.size());
    if (next() % 8 == 0)
      tokens.insert(tokens.begin() + next() % tokens.size(), numbers[next() % 4]);
    if (next() % 16 == 0) tokens[16] = "(";
    std::string line;
    for (const std::string& token : tokens) line += token + spaces[next() % spaces.size()];
    line.pop_back();
    expect_as_by_tokens(line);
    ValveLine ignored{};
    read += read_valve_line(line, ignored) ? 1 : 0;
  }
  EXPECT_GT(read, 1000);  // the usual lines are read in one pass
}

}  // namespace
}  // namespace quarvel::map
