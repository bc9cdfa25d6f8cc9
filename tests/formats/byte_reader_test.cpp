/*
 * Checks that ByteReader decodes little-endian numbers, reports offsets counted from a given base,
 * and throws TruncatedInput when a request goes past its data.
 */
#include "formats/byte_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.hpp"

namespace quarvel {
namespace {

TEST(ByteReader, DecodesLittleEndianAndTracksOffset) {
  // The length is given because the data contains NUL bytes, at which a plain literal would be
  // cut.
  const std::string data("\xFF\xFF\x7F\x01\x00\x00\x00\x00\x00\x80\x3F", 11);
  ByteReader r(data, 100);
  EXPECT_EQ(r.i8(), -1);
  EXPECT_EQ(r.i16(), 32767);
  EXPECT_EQ(r.offset(), 103u);
  EXPECT_EQ(r.i32(), 1);
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, ShortReadIsTruncatedInputWithOffset) {
  const std::string data("\x01\x02\x03", 3);
  ByteReader r(data, 10);
  r.u8();
  try {
    r.i32("a count");
    FAIL() << "no failure";
  } catch (const TruncatedInput& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of file while reading a count");
    ASSERT_TRUE(e.input_location());
    EXPECT_EQ(e.input_location()->offset, 11u);
  }
  EXPECT_THROW(r.sub(2, 5), TruncatedInput);
  // Start plus length wraps round to 0 here, so a check on the sum alone would let it through.
  EXPECT_THROW(r.sub(static_cast<std::size_t>(-1), 1), TruncatedInput);
  EXPECT_THROW(r.skip(static_cast<std::size_t>(-2)), TruncatedInput);
  EXPECT_EQ(r.sub(1, 2).offset(), 11u);
}

}  // namespace
}  // namespace quarvel
