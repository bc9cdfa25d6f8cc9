#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::utf8 {
namespace {

TEST(Utf8, MeasuresWellFormedSequencesAndRejectsTheRest) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const std::vector<Case> cases{
      {"a", 1},
      {"\xC3\xA9", 2},           // é
      {"\xD0\x9A", 2},           // К
      {"\xE2\x82\xAC", 3},       // €
      {"\xF0\x9F\x98\x80", 4},   // an emoji
      {"\xF4\x8F\xBF\xBF", 4},   // U+10FFFF
      {"\xE9", 0},               // é in a Windows code page
      {"\xE9t\xE9", 0},          // a lead byte followed by ASCII
      {"\x80", 0},               // a stray continuation byte
      {"\xC0\xAF", 0},           // overlong "/"
      {"\xE0\x80\xAF", 0},       // overlong "/"
      {"\xED\xA0\x80", 0},       // a surrogate
      {"\xF4\x90\x80\x80", 0},   // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\xE2\x82", 0},           // cut off
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(sequence_length(c.text, 0), c.length) << c.text;
}

TEST(Utf8, HoldsBackOnlyASequenceCutOffAtTheEnd) {
  struct Case {
    std::string text;
    std::size_t prefix;
  };
  const std::vector<Case> cases{
      {"Caf\xC3\xA9", 5},
      {"Caf\xC3", 3},
      {"\xE2\x82", 0},
      {"x\xF0\x9F\x98", 1},
      {"Caf\xE9", 3},             // a code-page byte at the end may still start a sequence...
      {"Caf\xE9 ", 5},            // ...but not once another byte shows it cannot
      {"\xC3\xA9\xC3\xA9", 4},
      {"\xC3\x41", 2},            // broken, not cut off
      {"\xF4\x90", 2},            // no sequence starts so
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(complete_prefix(c.text), c.prefix) << c.text;
}

}  // namespace
}  // namespace quarvel::utf8
