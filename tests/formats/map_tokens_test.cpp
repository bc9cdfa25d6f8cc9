/*
 * Checks the text helpers used on map files: reading numbers, splitting at white space or at a
 * given separator, and quoting text for messages. Splitting is held to text::is_line_space and to
 * a plain loop over single bytes, so a change to either side that alters token borders shows up
 * here.
 */
#include "formats/map_tokens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/text.hpp"

namespace quarvel::map {
namespace {

TEST(MapTokens, NumbersAreDecimalFloatingPoint) {
  const std::vector<std::pair<std::string, double>> accepted{
      {"64", 64},       {"-64", -64},   {"+16", 16},   {"0.5", 0.5},
      {".5", 0.5},      {"5.", 5},      {"1e3", 1000}, {"-1.5E-2", -0.015},
      {"844.79999999999995", 844.79999999999995},
  };
  for (const auto& [token, value] : accepted) EXPECT_EQ(parse_number(token), value) << token;
  // Zero and minus zero compare equal, so the sign bit is what shows that the minus survived.
  EXPECT_TRUE(std::signbit(parse_number("-0")));

  // The C library's strtod would take inf, nan and 0x10; here they are refused, as is 1e999, which
  // overflows a double.
  for (const std::string token : {"abc", "", "-", "+", ".", "inf", "-inf", "nan", "infinity",
                                  "+-1", "--1", "0x10", "1,5", "1_0", "1e", "12a", "1e999"}) {
    EXPECT_THROW(parse_number(token), ConversionError) << token;
  }
  try {
    parse_number("a'b");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "could not convert string to float: \"a'b\"");
  }
}

TEST(MapTokens, SplitAtWhiteSpace) {
  EXPECT_EQ(split_space("  ( 1\t2\x1f\v)  "), (std::vector<std::string_view>{"(", "1", "2", ")"}));
  EXPECT_TRUE(split_space(" \t ").empty());
  // The same white space as the lines are trimmed of.
  for (int c = 0; c < 256; ++c) {
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    EXPECT_EQ(split_space(text).size(), text::is_line_space(static_cast<char>(c)) ? 2u : 1u) << c;
  }
  // Unlike split_space, split_at keeps empty pieces: three separators give four pieces, and an
  // empty text gives one.
  EXPECT_EQ(split_at("a.wad;;b.wad;", ';'),
            (std::vector<std::string_view>{"a.wad", "", "b.wad", ""}));
  EXPECT_EQ(split_at("", ';'), (std::vector<std::string_view>{""}));
}

// Texts longer than the 16 bytes looked at together: every byte value at
// every place of a block and of the last, shorter one, and texts of random
// bytes and runs, split as the bytes are met one by one.
TEST(MapTokens, SplitLongTextsAsByteAfterByte) {
  const auto one_by_one = [](std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && text::is_line_space(text[i])) ++i;
      const std::size_t start = i;
      while (i < text.size() && !text::is_line_space(text[i])) ++i;
      if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
  };
  std::vector<std::string_view> tokens;
  // Forty bytes make two blocks of 16 and a rest of 8.
  for (int c = 0; c < 256; ++c)
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = static_cast<char>(c);
      // The same vector serves every call, so split_space has to replace the old tokens, not
      // append to them.
      split_space(text, tokens);
      ASSERT_EQ(tokens, one_by_one(text)) << c << " at " << at;
    }
  std::uint32_t state = 5;
  // The fixed seed makes each run repeat the same texts.
  const auto next = [&] { return (state = state * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 3000; ++round) {
    std::string text(next() % 70, 'a');
    for (char& c : text)
      c = next() % 3 == 0 ? static_cast<char>(next() % 256) : (next() % 2 == 0 ? ' ' : 'a');
    split_space(text, tokens);
    ASSERT_EQ(tokens, one_by_one(text)) << "round " << round;
  }
}

TEST(MapTokens, QuotedListEscapesLikeItsReaders) {
  EXPECT_EQ(quoted_list({"", "a", " ", "b", " ", "c", ""}), "['', 'a', ' ', 'b', ' ', 'c', '']");
  EXPECT_EQ(quoted_list({}), "[]");
  // An apostrophe alone switches to double quotes; with both kinds present, single quotes stay and
  // the apostrophe is escaped.
  EXPECT_EQ(quoted_text("it's"), "\"it's\"");
  EXPECT_EQ(quoted_text("it's \"x\""), "'it\\'s \"x\"'");
  EXPECT_EQ(quoted_text("C:\\maps\ttab\x01"), "'C:\\\\maps\\ttab\\x01'");
}

}  // namespace
}  // namespace quarvel::map
