/*
 * Checks the readers that take numbers, colours, vectors and text from a ByteReader, both for the
 * value returned and for how many bytes are consumed. Text comes in three layouts: fixed width, a
 * one-byte length and a four-byte length. Two kinds of failure are kept apart: EndOfFileException
 * when a four-byte length is itself cut short, and TruncatedInput, with an offset, for other short
 * or malformed data.
 */
#include "formats/fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "support/byte_writer.hpp"

namespace quarvel {
namespace {

using test::ByteWriter;

TEST(FieldReaders, Numbers) {
  const std::string data = ByteWriter()
                               .u8(0xFF)                // byte -1
                               .u8(0x80)                // byte -128
                               .u8(0x02)                // bool true
                               .u8(0x00)                // bool false
                               .raw("\xFF\x7F")         // short 32767
                               .i16(-32768)             //
                               .i32(-2)                 //
                               .f32(0.1f)               //
                               .f64(0.1)                //
                               .rgba(200, 1, 255, 128)  //
                               .vec(1.5f, -2.0f, 0.1f)
                               .bytes();
  ByteReader r(data);
  EXPECT_EQ(read_byte(r), -1);
  EXPECT_EQ(read_byte(r), -128);
  EXPECT_TRUE(read_bool(r));
  EXPECT_FALSE(read_bool(r));
  EXPECT_EQ(read_short(r), 32767);
  EXPECT_EQ(read_short(r), -32768);
  EXPECT_EQ(read_int(r), -2);
  EXPECT_EQ(read_float(r), static_cast<double>(0.1f));  // widened, not rounded to 0.1
  EXPECT_EQ(read_double(r), 0.1);
  // read_colour takes three bytes and leaves the fourth of the rgba field, so the skip below is
  // needed before the angles can be read.
  EXPECT_EQ(read_colour(r), (ColourRGB{200, 1, 255}));
  r.skip(1);
  EXPECT_EQ(read_angles(r), (Triple{1.5, -2.0, static_cast<double>(0.1f)}));
  EXPECT_EQ(r.remaining(), 0u);

  ByteReader again(data);
  // The last 16 bytes are the 4 of the rgba field and the 12 of the vector; a field added after
  // them would change this number.
  again.skip(data.size() - 16);
  EXPECT_EQ(read_colour_rgba(again), (ColourRGBA{200, 1, 255, 128}));
  EXPECT_EQ(read_vector3D(again), (Triple{1.5, -2.0, static_cast<double>(0.1f)}));
}

// The full width is consumed even when the text ends sooner at a NUL: "ab\0cd\x01" gives "ab" but
// uses 6 bytes, so the 4 bytes of "tail" are left each time. Text without a NUL may fill the whole
// width.
TEST(FieldReaders, FixedWidthText) {
  struct Case {
    std::string bytes;
    std::size_t width;
    std::string text;
  };
  const std::string no_nul(128, 'x');
  const std::vector<Case> cases{
      {no_nul, 128, no_nul},
      {std::string("ab\0cd\x01", 6), 6, "ab"},
      {std::string("\0abc", 4), 4, ""},
      {"\xE9t\xE9", 3, "\xE9t\xE9"},  // bytes kept as they are
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const std::string data = c.bytes + "tail";
    ByteReader r(data);
    EXPECT_EQ(read_ntstring(r, c.width), c.text) << c.bytes;
    EXPECT_EQ(r.remaining(), 4u) << c.bytes;
  }
  const std::string with_nul("a\0b", 3);
  ByteReader raw(with_nul);
  // Unlike read_ntstring, read_string keeps a NUL and what follows it.
  EXPECT_EQ(read_string(raw, 3), with_nul);
}

TEST(FieldReaders, OneByteLengthText) {
  struct Case {
    std::string bytes;
    std::string text;
    std::size_t consumed;
  };
  // The length byte is unsigned: 0x80 means 128 and 0xFF means 255, not negative numbers. A NUL
  // shortens the text but not the bytes consumed, as in the last case, 1 + 4 = 5. The literals are
  // split after the length because a, b and c are hex digits and would be read as part of the
  // escape.
  const std::vector<Case> cases{
      {std::string("\0abc", 4), "", 1},
      {"\x03" "abc", "abc", 4},
      {"\xFF" + std::string(255, 'y'), std::string(255, 'y'), 256},
      {"\x80" + std::string(128, 'z'), std::string(128, 'z'), 129},
      {std::string("\x04" "ab\0c", 5), "ab", 5},
  };
  for (const auto& c : cases) {
    const std::string data = c.bytes + "rest";
    ByteReader r(data);
    EXPECT_EQ(read_lpstring(r), c.text);
    EXPECT_EQ(r.position(), c.consumed);
  }
}

TEST(FieldReaders, FourByteLengthText) {
  struct Case {
    std::string bytes;
    std::string text;
    std::size_t consumed;
  };
  // Lengths -1 and 0 both mean empty text, and only the length's own 4 bytes are consumed, so "zz"
  // stays unread.
  const std::vector<Case> cases{
      {ByteWriter().i32(-1).raw("zz").bytes(), "", 4},
      {ByteWriter().i32(0).raw("zz").bytes(), "", 4},
      {ByteWriter().i32(3).raw("abcz").bytes(), "abc", 7},
      {ByteWriter().i32(3).raw(std::string("a\0c", 3)).bytes(), "a", 7},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    EXPECT_EQ(read_lpstring2(r), c.text);
    EXPECT_EQ(r.position(), c.consumed);
  }
}

// Covers 0 to 3 of the 4 length bytes. The reader ends up at the end of its data even though the
// read failed.
TEST(FieldReaders, FourByteLengthCutShortIsEndOfFile) {
  for (std::size_t left = 0; left <= 3; ++left) {
    const std::string data = "ab" + std::string(left, '\x01');
    ByteReader r(data);
    r.skip(2);
    EXPECT_THROW(read_lpstring2(r), EndOfFileException) << left;
    EXPECT_EQ(r.remaining(), 0u) << "the bytes that came are consumed";
  }
}

TEST(FieldReaders, TextCutShortOrMalformedIsTruncatedInput) {
  struct Case {
    const char* name;
    std::string bytes;
    bool four_byte_length;
    const char* text;
    std::size_t offset;
  };
  // The offset tells which part failed: 4 or 1 is where the text starts, just after its length,
  // and 0 is the length itself. A missing one-byte length is TruncatedInput, unlike a missing
  // four-byte one.
  const std::vector<Case> cases{
      {"body shorter than length", ByteWriter().i32(5).raw("abc").bytes(), true,
       "Unexpected end of file while reading a string", 4},
      {"length below -1", ByteWriter().i32(-2).raw("abc").bytes(), true,
       "Invalid string length -2", 0},
      {"huge length", ByteWriter().i32(2000000000).raw("abc").bytes(), true,
       "Unexpected end of file while reading a string", 4},
      {"1-byte length missing", "", false, "Unexpected end of file while reading a string length",
       0},
      {"1-byte length text short", "\xFF" "abc", false,
       "Unexpected end of file while reading a string", 1},
  };
  for (const auto& c : cases) {
    ByteReader r(c.bytes);
    try {
      if (c.four_byte_length) read_lpstring2(r);
      else read_lpstring(r);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const EndOfFileException&) {
      ADD_FAILURE() << c.name << ": EndOfFileException";
    } catch (const TruncatedInput& e) {
      EXPECT_STREQ(e.what(), c.text) << c.name;
      ASSERT_TRUE(e.input_location()) << c.name;
      EXPECT_EQ(e.input_location()->offset, c.offset) << c.name;
    }
  }
}

TEST(FieldReaders, ShortFieldsAreTruncatedInput) {
  const std::string three("\x01\x02\x03", 3);
  // Three bytes are fewer than any of these fields needs; the smallest take 4.
  const std::vector<std::pair<const char*, void (*)(ByteReader&)>> readers{
      {"int", [](ByteReader& r) { read_int(r); }},
      {"float", [](ByteReader& r) { read_float(r); }},
      {"double", [](ByteReader& r) { read_double(r); }},
      {"rgba", [](ByteReader& r) { read_colour_rgba(r); }},
      {"vector", [](ByteReader& r) { read_vector3D(r); }},
      {"ntstring", [](ByteReader& r) { read_ntstring(r, 4); }},
  };
  for (const auto& [name, read] : readers) {
    ByteReader r(three);
    EXPECT_THROW(read(r), TruncatedInput) << name;
  }
  // A vector whose last float is missing fails where the vector starts.
  const std::string eight(8, '\0');
  // Eight bytes hold two whole floats, yet the failure is reported at offset 0, not at 8 where the
  // third float would start.
  ByteReader r(eight);
  try {
    read_vector3D(r);
    FAIL() << "no failure";
  } catch (const TruncatedInput& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of file while reading a vector");
    EXPECT_EQ(e.input_location()->offset, 0u);
  }
}

TEST(FieldReaders, RecordCountsAreCheckedAgainstTheBytesLeft) {
  const std::string data(100, '\0');
  ByteReader r(data);
  r.skip(4);
  // After the skip 96 bytes are left, exactly 8 records of 12; a ninth would need 108. Zero and
  // negative counts ask for no bytes and pass.
  EXPECT_NO_THROW(require_records(r, 8, 12, "a vector"));
  EXPECT_NO_THROW(require_records(r, 0, 12, "a vector"));
  EXPECT_NO_THROW(require_records(r, -2000000000, 12, "a vector"));
  EXPECT_THROW(require_records(r, 9, 12, "a vector"), TruncatedInput);
  try {
    // 2,000,000,000 x 37,004 is about 7.4 x 10^13, far past 32 bits, so the product must not be
    // worked out in an int.
    require_records(r, 2000000000, 37004, "a curve");
    FAIL() << "no failure";
  } catch (const TruncatedInput& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of file while reading a curve");
    EXPECT_EQ(e.input_location()->offset, 4u);
  }
}

}  // namespace
}  // namespace quarvel
