/*
 * Cuts texts into lines and checks both the pieces and the place given to a failure inside one.
 * The helper all_lines pulls lines through TextLines::next until it returns false.
 * read_lines_located runs a callback on the same reader, and the reader's line count at the throw
 * becomes the location, unless the exception already carries one.
 */
#include "formats/text_lines.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quarvel {
namespace {

std::vector<std::string> all_lines(std::string_view text) {
  TextLines lines(text);
  std::vector<std::string> out;
  std::string_view line;
  while (lines.next(line)) {
    out.emplace_back(line);
    // Numbers start at 1 and belong to the line just returned, so they match the size after the
    // append.
    EXPECT_EQ(lines.line_number(), out.size());
  }
  return out;
}

TEST(TextLines, EndsLinesAtLfCrLfAndLoneCr) {
  using Lines = std::vector<std::string>;
  // A terminator closes a line and opens none, so "a\n" is one line. In "a\r\r\nb" the first CR
  // stands alone and the second pairs with the LF, giving "a", "" and "b".
  const std::vector<std::pair<std::string, Lines>> cases{
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      {"\n\n", {"", ""}},
      {"\r\n\r", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\rb\nc\rd\r\ne", {"a", "b", "c", "d", "e"}},
      {"  x \t\r\n", {"  x \t"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(all_lines(text), expected) << text;
}

TEST(TextLines, FailureWhileHandlingALineNamesFileAndLine) {
  TextLines lines("ok\nok\nbad\nok\n");
  try {
    read_lines_located(lines, "C:\\maps\\box.obj", [](TextLines& in) {
      std::string_view line;
      while (in.next(line))
        if (line == "bad") throw ConversionError("Could not convert 'bad' to a number");
    });
    FAIL() << "no failure";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Could not convert 'bad' to a number");
    ASSERT_TRUE(e.input_location());
    EXPECT_EQ(e.input_location()->describe(), "C:\\maps\\box.obj, line 3");
  }
}

TEST(TextLines, PlaceAlreadyNamedByALowerLayerStays) {
  TextLines lines("usemtl a\n");
  try {
    read_lines_located(lines, "box.obj", [](TextLines& in) {
      std::string_view line;
      in.next(line);
      QuarvelError inner("not a WAD3 file");
      inner.set_input_location(InputLocation{"a.wad", std::nullopt, 12});
      throw inner;
    });
    FAIL() << "no failure";
  } catch (const QuarvelError& e) {
    EXPECT_EQ(e.input_location()->describe(), "a.wad, byte offset 12");
  }
  // Other failures pass through untouched.
  EXPECT_THROW(
      read_lines_located(lines, "box.obj", [](TextLines&) { throw std::runtime_error("x"); }),
      std::runtime_error);
}

TEST(TextLines, TrimsLineWhiteSpace) {
  EXPECT_EQ(trim_right("f 1/1/1  \t\r\x0b\x0c\x1c"), "f 1/1/1");
  EXPECT_EQ(trim_left(" \t{"), "{");
  EXPECT_EQ(trim("  \"classname\" \"x\"  "), "\"classname\" \"x\"");
  EXPECT_EQ(trim(" \t "), "");
  EXPECT_EQ(trim_right("name\xa0"), "name\xa0");  // bytes above ASCII stay
}

}  // namespace
}  // namespace quarvel
