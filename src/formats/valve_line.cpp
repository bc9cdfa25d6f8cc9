#include "formats/valve_line.hpp"

#include <array>

#include "formats/level_numbers.hpp"
#include "platform/text.hpp"

namespace quarvel::map {

namespace {

// What each token of the line is: a number's place in ValveLine::numbers,
// or one of these.
constexpr int kOther = -1;
constexpr int kName = -2;
constexpr int kOpen = -3;
constexpr int kClose = -4;

constexpr std::array<int, kValveTokens> kRoles = [] {
  std::array<int, kValveTokens> roles{};
  roles.fill(kOther);
  for (std::size_t i = 0; i < kValveNumbers; ++i)
    roles[kValveNumberTokens[i]] = static_cast<int>(i);
  roles[kValveNameToken] = kName;
  roles[kOpenAxisToken] = kOpen;
  roles[kCloseAxisToken] = kClose;
  return roles;
}();

// A number token: the plain decimals of level files read as the line is
// scanned; any other form, as the map dialect reads it. p is past the token
// on return.
bool read_number_token(const char*& p, const char* const end, double& value) {
  const char* const start = p;
  const bool negative = *p == '-';
  const char* const stop = numbers::scan_short_decimal(p + (negative ? 1 : 0), end, value);
  if (stop != nullptr && (stop == end || text::is_line_space(*stop))) {
    if (negative) value = -value;
    p = stop;
    return true;
  }
  while (p != end && !text::is_line_space(*p)) ++p;
  const text::NumberRead read =
      numbers::read_map_number({start, static_cast<std::size_t>(p - start)});
  value = read.value;
  return read.ok();
}

}  // namespace

bool read_valve_line(std::string_view line, ValveLine& out) {
  const char* p = line.data();
  const char* const end = p + line.size();
  std::size_t token = 0;
  for (;;) {
    while (p != end && text::is_line_space(*p)) ++p;
    if (p == end) return token == kValveTokens;
    if (token == kValveTokens) return false;
    const int role = kRoles[token++];
    if (role >= 0) {
      if (!read_number_token(p, end, out.numbers[role])) return false;
      continue;
    }
    const char* const start = p;
    while (p != end && !text::is_line_space(*p)) ++p;
    const std::string_view piece(start, static_cast<std::size_t>(p - start));
    if (role == kName) {
      out.name = piece;
    } else if (role == kOpen) {
      if (piece != "[") return false;
    } else if (role == kClose) {
      if (piece != "]") return false;
    }
  }
}

}  // namespace quarvel::map
