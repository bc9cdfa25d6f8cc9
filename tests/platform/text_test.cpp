/*
 * Checks the text helpers: the reader that cuts a text into lines, the wrapper that adds file and
 * line to a failure, trimming and lower-casing, and the number readers. The line tests go through
 * a helper that drains a reader and checks its line count on the way. The number tests are tables
 * in which one text is given to several readers, with the expected answer of each beside it, so a
 * row shows where the dialects agree and where they part.
 */
#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/level_numbers.hpp"

namespace quarvel::text {
namespace {

// Reads the text to its end and copies each line out of its view. The count is compared after the
// line is stored, so line_number() must be 1 once the first line has been read.
std::vector<std::string> all_lines(std::string_view text) {
  TextLines lines(text);
  std::vector<std::string> out;
  std::string_view line;
  while (lines.next(line)) {
    out.emplace_back(line);
    EXPECT_EQ(lines.line_number(), out.size());
  }
  return out;
}

TEST(TextLines, EndsLinesAtLfCrLfAndLoneCr) {
  using Lines = std::vector<std::string>;
  // A line end closes a line but opens none after it: "a\n" is one line and the empty text has
  // none. CR LF counts as one end, LF CR as two. In "a\r\r\nb" the first CR ends "a" and the CR LF
  // after it ends an empty line.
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

  // Carriage returns far apart, and lines longer than the stretch of text
  // looked through for one at a time.
  const std::string block(70000, 'x');
  // The empty third line comes from the lone CR that directly follows a CR LF.
  const Lines far{block, block, "", "a", block + block, "b"};
  EXPECT_EQ(all_lines(block + "\n" + block + "\r\n\r" + "a\n" + block + block + "\rb"), far);
  Lines many(3000, "( 1 2 3 ) line");
  many.push_back("last");
  std::string text;
  for (std::size_t i = 0; i + 1 < many.size(); ++i) text += many[i] + (i == 2500 ? "\r" : "\n");
  EXPECT_EQ(all_lines(text + "last\r\n"), many);
}

TEST(TextLines, FailureWhileHandlingALineNamesFileAndLine) {
  TextLines lines("ok\nok\nbad\nok\n");
  try {
    // The callback throws while "bad", the third line, is the one last read, and that is the line
    // the location must name. The message itself stays unchanged.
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

TEST(TextLines, SplitLinesGivesTheLinesTheReaderReads) {
  EXPECT_EQ(split_lines("a\r\nb\rc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_EQ(split_lines("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(split_lines("").empty());
}

TEST(Text, TrimsTheWhiteSpaceOfEachKindOfText) {
  // The last byte, 0x1c, is white space for level lines only. Trimming by the C locale's set stops
  // at it at once and so removes nothing, not even the blanks before it.
  const std::string_view line_end = "f 1/1/1  \t\r\x0b\x0c\x1c";
  EXPECT_EQ(trim_right(line_end, Spaces::level_line), "f 1/1/1");
  EXPECT_EQ(trim_right(line_end, Spaces::c_locale), "f 1/1/1  \t\r\x0b\x0c\x1c");
  EXPECT_EQ(trim_left(" \t{", Spaces::level_line), "{");
  EXPECT_EQ(trim("  \"classname\" \"x\"  ", Spaces::level_line), "\"classname\" \"x\"");
  EXPECT_EQ(trim(" \t\n\v\f\r ", Spaces::c_locale), "");
  EXPECT_EQ(trim_right("name\xa0", Spaces::level_line), "name\xa0");  // bytes above ASCII stay
  // Goes through all 256 byte values. Where char is signed, those from 128 up become negative, and
  // they must still not count as white space.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    EXPECT_EQ(is_space(ch), c == ' ' || (c >= '\t' && c <= '\r')) << c;
    EXPECT_EQ(is_line_space(ch), is_space(ch) || (c >= 0x1c && c <= 0x1f)) << c;
  }
}

TEST(Text, LowerCasesOnlyAsciiLetters) {
  // The characters @ [ ` { stand directly beside the letter ranges in ASCII, so a range that is
  // off by one shows here. The bytes 0xc4 and 0xe4 differ by 0x20, just as an ASCII capital and
  // its small letter do, yet must stay distinct.
  EXPECT_EQ(lower_ascii("AbZ@[`{\xc4\xe4"), "abz@[`{\xc4\xe4");
  EXPECT_TRUE(equals_ignoring_case("CON.wad", "con.WAD"));
  EXPECT_FALSE(equals_ignoring_case("\xc4", "\xe4"));
  EXPECT_FALSE(equals_ignoring_case("ab", "abc"));
}

// The answer expected of a number reader; the value counts only when the fault is none.
struct Expect {
  NumberFault fault;
  double value;
};
constexpr Expect bad{NumberFault::malformed, 0.0};
constexpr Expect range{NumberFault::out_of_range, 0.0};
constexpr Expect not_finite{NumberFault::not_finite, 0.0};
constexpr Expect is(double value) { return {NumberFault::none, value}; }

// The settings' grammar and the level files' dialects (formats), side by
// side: they are built of the same pieces.
void expect_read(std::string_view text, NumberRead (*read)(std::string_view), const char* name,
                 Expect want) {
  const NumberRead got = read(text);
  EXPECT_EQ(got.fault, want.fault) << name << " '" << text << "'";
  // A value is compared only when a number was both expected and read. The sign needs its own
  // check because -0.0 == 0.0 holds, so "-0" read as plain zero would otherwise pass.
  if (want.fault == NumberFault::none && got.ok()) {
    EXPECT_EQ(got.value, want.value) << name << " '" << text << "'";
    EXPECT_EQ(std::signbit(got.value), std::signbit(want.value)) << name << " '" << text << "'";
  }
}

// Every spelling some C runtime reads as a number (glibc and msvcrt differ on
// hex floats, "nan(...)" and "infinity") gets the same answer on every host.
TEST(TextNumbers, EachDialectKeepsItsGrammarAndRefusesWhatIsNotFinite) {
  struct Row {
    const char* text;
    Expect map, obj, ini;
  };
  // The columns part on a few points. Only obj takes underscores and the trailing 0x1f, while map
  // refuses any surrounding white space. For "1e-400" map reports out of range where the others
  // give a zero that keeps its sign, and "1e999" is out of range for map but not finite for the
  // others. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is read as
  // 9007199254740992.
  const std::vector<Row> rows{
      {"64", is(64), is(64), is(64)},
      {"-0.5", is(-0.5), is(-0.5), is(-0.5)},
      {"+1.5e+2", is(150), is(150), is(150)},
      {".5", is(0.5), is(0.5), is(0.5)},
      {"5.", is(5), is(5), is(5)},
      {"-0", is(-0.0), is(-0.0), is(-0.0)},
      {"844.79999999999995", is(844.79999999999995), is(844.79999999999995),
       is(844.79999999999995)},
      // Short decimals, read by one division, and the longest such ones.
      {"0.1", is(0.1), is(0.1), is(0.1)},
      {"-0.0", is(-0.0), is(-0.0), is(-0.0)},
      {"0012.50", is(12.5), is(12.5), is(12.5)},
      {"1234567.1234567", is(1234567.1234567), is(1234567.1234567), is(1234567.1234567)},
      {"999999999999999", is(999999999999999.0), is(999999999999999.0), is(999999999999999.0)},
      {"9007199254740993", is(9007199254740992.0), is(9007199254740992.0),
       is(9007199254740992.0)},
      // 16 digits: their whole number would be rounded before the division.
      {"98.25979190748337", is(98.25979190748337), is(98.25979190748337),
       is(98.25979190748337)},
      {"0.000000000000000000003", is(3e-21), is(3e-21), is(3e-21)},
      {"0.0000000000000000000003", is(3e-22), is(3e-22), is(3e-22)},
      {"0.30000000000000004", is(0.30000000000000004), is(0.30000000000000004),
       is(0.30000000000000004)},
      {" 3\t", bad, is(3), is(3)},
      {"3\x1f", bad, is(3), bad},
      {"1_000.5", bad, is(1000.5), bad},
      {"1e-400", range, is(0.0), is(0.0)},
      {"-1e-400", range, is(-0.0), is(-0.0)},
      {"1e999", range, not_finite, not_finite},
      {"-1e999", range, not_finite, not_finite},
      {"nan", bad, not_finite, not_finite},
      {"-NaN", bad, not_finite, not_finite},
      {"inf", bad, not_finite, not_finite},
      {"+INF", bad, not_finite, not_finite},
      {"-Infinity", bad, not_finite, not_finite},
      {" infinity ", bad, not_finite, not_finite},
      {"nan(1)", bad, bad, bad},
      {"-nan(ind)", bad, bad, bad},
      {"infinite", bad, bad, bad},
      {"0x10", bad, bad, bad},
      {"0x1p3", bad, bad, bad},
      {"1,5", bad, bad, bad},
      {"1e", bad, bad, bad},
      {"1..2", bad, bad, bad},
      {"+-1", bad, bad, bad},
      {".", bad, bad, bad},
      {"", bad, bad, bad},
      {"1.5f", bad, bad, bad},
  };
  for (const Row& row : rows) {
    expect_read(row.text, &numbers::read_map_number, "map", row.map);
    expect_read(row.text, &numbers::read_obj_number, "obj", row.obj);
    expect_read(row.text, &read_number, "ini", row.ini);
  }
}

TEST(TextNumbers, WholeNumbersWithinRange) {
  constexpr std::optional<long long> none;
  struct Row {
    const char* text;
    std::optional<long long> obj, ini;
  };
  // Both ends of the long long range are read, and one above the maximum gives no value instead of
  // wrapping. The whole text has to be an integer, so "1.0" and "1e3" are refused although their
  // values are whole.
  const std::vector<Row> rows{
      {"7", 7, 7},
      {"+007", 7, 7},
      {" -12 ", -12, -12},
      {"1_0", 10, none},
      {"4\x1c", 4, none},
      {"9223372036854775807", std::numeric_limits<long long>::max(),
       std::numeric_limits<long long>::max()},
      {"-9223372036854775808", std::numeric_limits<long long>::min(),
       std::numeric_limits<long long>::min()},
      {"9223372036854775808", none, none},
      {"1.0", none, none},
      {"1e3", none, none},
      {"", none, none},
      {"-", none, none},
      {"--1", none, none},
      {"1/1", none, none},
  };
  for (const Row& row : rows) {
    // An empty optional equals only another empty one, so a refused text cannot pass for a zero.
    EXPECT_EQ(numbers::read_obj_whole(row.text), row.obj) << row.text;
    EXPECT_EQ(read_whole(row.text), row.ini) << row.text;
  }
}

TEST(TextNumbers, TellsNegativeNumbersFromOptions) {
  // The whole word after the minus must read as a finite number: "-1x" and "-inf" do not count,
  // and "1" lacks the minus.
  for (const char* word : {"-1", "-0.5", "-.5", "-300", "-1e5"})
    EXPECT_TRUE(is_negative_number(word)) << word;
  for (const char* word : {"-", "-s", "-1x", "--1", "-inf", "1"})
    EXPECT_FALSE(is_negative_number(word)) << word;
}

}  // namespace
}  // namespace quarvel::text
