#include "app/mesh_numbers.hpp"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/numtext.hpp"

namespace quarvel {

#ifdef __SIZEOF_INT128__

namespace {

__extension__ typedef unsigned __int128 uint128;

constexpr std::uint32_t kScale = 1000000;  // six digits after the point

// "00" to "99": two digits written at once.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* out, std::uint32_t pair) { std::memcpy(out, kDigitPairs + 2 * pair, 2); }

}  // namespace

char* mesh_number_chars(char* out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // value = mantissa * 2^exponent exactly.
  const std::uint64_t mantissa = biased == 0 ? fraction : (fraction | (std::uint64_t{1} << 52));
  const int exponent = biased == 0 ? -1074 : biased - 1075;

  // Infinities, NaN and magnitudes of 2^63 and more take the general path.
  if (biased == 0x7FF || exponent > 10) return nullptr;

  std::uint64_t whole = 0;
  std::uint32_t millionths = 0;
  if (mantissa == 0) {
    // zero, written "0.000000" or "-0.000000"
  } else if (exponent >= 0) {
    whole = mantissa << exponent;  // below 2^63
  } else if (exponent > -53 && (mantissa & ((std::uint64_t{1} << -exponent) - 1)) == 0) {
    // A whole number, as most numbers of a mesh on the grid: nothing to round.
    whole = mantissa >> -exponent;
  } else {
    // scaled = value * 10^6, rounded to the nearest whole number, ties to even.
    uint128 scaled = 0;
    const int shift = -exponent;
    const uint128 product = uint128{mantissa} * kScale;  // below 2^73
    if (shift < 74) {
      // Rounded without a branch: adding just under half carries into the
      // whole part when the rest is more than half, and adding the lowest
      // kept bit on top carries at exactly half when that bit is odd.
      const uint128 half = uint128{1} << (shift - 1);
      const uint128 odd = (product >> shift) & 1;
      scaled = (product + (half - 1) + odd) >> shift;
    }  // else the value is below half a millionth: it rounds to zero
    if ((scaled >> 64) == 0) {
      const auto narrow = static_cast<std::uint64_t>(scaled);
      whole = narrow / kScale;
      millionths = static_cast<std::uint32_t>(narrow % kScale);
    } else {
      whole = static_cast<std::uint64_t>(scaled / kScale);
      millionths = static_cast<std::uint32_t>(scaled % kScale);
    }
  }

  char* end = out;
  if (negative) *end++ = '-';
  // Most whole parts of a mesh are below 10,000: their digits in pairs.
  if (whole < 100) {
    if (whole < 10) {
      *end++ = static_cast<char>('0' + whole);
    } else {
      put_pair(end, static_cast<std::uint32_t>(whole));
      end += 2;
    }
  } else if (whole < 10000) {
    const auto high = static_cast<std::uint32_t>(whole / 100);
    if (high < 10) {
      *end++ = static_cast<char>('0' + high);
    } else {
      put_pair(end, high);
      end += 2;
    }
    put_pair(end, static_cast<std::uint32_t>(whole % 100));
    end += 2;
  } else {
    end = std::to_chars(end, out + kMeshNumberRoom, whole).ptr;
  }
  if (millionths == 0) {
    // Whole numbers and zeros, most of a mesh: the point and six zeros at
    // once (eight bytes written, seven kept; the room holds them).
    std::memcpy(end, ".0000000", 8);
    return end + 7;
  }
  *end++ = '.';
  put_pair(end, millionths / 10000);
  put_pair(end + 2, millionths / 100 % 100);
  put_pair(end + 4, millionths % 100);
  return end + 6;
}

#else  // no 128-bit integers on this compiler: the general path throughout

char* mesh_number_chars(char*, double) { return nullptr; }

#endif

void append_mesh_number(std::string& out, double value) {
  char text[kMeshNumberRoom];
  if (const char* end = mesh_number_chars(text, value))
    out.append(text, static_cast<std::size_t>(end - text));
  else
    append_fixed6(out, value);
}

void put_mesh_number(BufferedOutput& out, double value) {
  char* text = out.room(kMeshNumberRoom);
  if (const char* end = mesh_number_chars(text, value)) {
    out.commit(static_cast<std::size_t>(end - text));
    return;
  }
  std::string general;
  append_fixed6(general, value);
  out.put(general);
}

}  // namespace quarvel
