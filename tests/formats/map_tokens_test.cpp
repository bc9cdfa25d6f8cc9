#include "formats/map_tokens.hpp"

#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_TRUE(std::signbit(parse_number("-0")));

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
  EXPECT_EQ(split_at("a.wad;;b.wad;", ';'),
            (std::vector<std::string_view>{"a.wad", "", "b.wad", ""}));
  EXPECT_EQ(split_at("", ';'), (std::vector<std::string_view>{""}));
}

TEST(MapTokens, QuotedListEscapesLikeItsReaders) {
  EXPECT_EQ(quoted_list({"", "a", " ", "b", " ", "c", ""}), "['', 'a', ' ', 'b', ' ', 'c', '']");
  EXPECT_EQ(quoted_list({}), "[]");
  EXPECT_EQ(quoted_text("it's"), "\"it's\"");
  EXPECT_EQ(quoted_text("it's \"x\""), "'it\\'s \"x\"'");
  EXPECT_EQ(quoted_text("C:\\maps\ttab\x01"), "'C:\\\\maps\\ttab\\x01'");
}

}  // namespace
}  // namespace quarvel::map
