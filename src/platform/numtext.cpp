/*
 * Formats doubles with std::to_chars, whose output does not depend on the locale. One path splits
 * the shortest round-trip digits from their exponent and lays them out again in plain or exponent
 * notation. The other appends fixed-point text to the caller's buffer, and fixed6_text wraps it
 * for a single value.
 */
#include "platform/numtext.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace quarvel {

std::string shortest_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";

  // Shortest round-trip digits in scientific form: "d.ddde[+-]xx".
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                           std::chars_format::scientific);
  std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits += c;
  // atoi accepts the leading '+' that to_chars writes, as in "+01".
  const int exp10 = std::atoi(std::string(sci.substr(epos + 1)).c_str());

  if (exp10 >= -4 && exp10 < 16) {
    if (exp10 < 0) {
      out += "0.";
      // For 0.00012 the digits are "12" and the exponent is -4, so three zeros go before them.
      out.append(static_cast<std::size_t>(-exp10 - 1), '0');
      out += digits;
    } else {
      const auto intlen = static_cast<std::size_t>(exp10) + 1;
      if (digits.size() <= intlen) {
        out += digits;
        // 60 has the digits "6" and intlen 2: one zero fills the units place, giving "60.0".
        out.append(intlen - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, intlen);
        out += '.';
        out += digits.substr(intlen);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'e';
  out += exp10 < 0 ? '-' : '+';
  const int mag = std::abs(exp10);
  if (mag < 10) out += '0';
  out += std::to_string(mag);
  return out;
}

void append_fixed6(std::string& out, double value) {
  // The largest double needs 309 digits before the point, 317 characters with sign, point and
  // decimals, so the conversion always fits.
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                           std::chars_format::fixed, 6);
  std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  if (std::signbit(value) && text.front() != '-') out += '-';
  out.append(text);
}

std::string fixed6_text(double value) {
  std::string out;
  append_fixed6(out, value);
  return out;
}

}  // namespace quarvel
