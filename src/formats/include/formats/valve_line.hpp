#pragma once
// A Valve 220 plane line read in one pass, the usual line of a GoldSrc
// level (shown here on two lines):
//   ( x1 y1 z1 ) ( x2 y2 z2 ) ( x3 y3 z3 ) NAME
//     [ ux uy uz shift_x ] [ vx vy vz shift_y ] rotation scale_x scale_y
// Reading it token by token (split, tell the form, read each number) costs
// several times as much, and a large level has tens of thousands of them.
#include <cstddef>
#include <string_view>

namespace quarvel::map {

// Where the parts of a Valve 220 plane line stand among its 31 tokens: the
// 20 numbers in the order above, the texture name, and the brackets of the
// two texture axes.
inline constexpr std::size_t kValveTokens = 31;
inline constexpr std::size_t kValveNumberTokens[] = {1,  2,  3,  6,  7,  8,  11, 12, 13, 17,
                                                     18, 19, 20, 23, 24, 25, 26, 28, 29, 30};
inline constexpr std::size_t kValveNumbers = std::size(kValveNumberTokens);
inline constexpr std::size_t kValveNameToken = 15;
inline constexpr std::size_t kOpenAxisToken = 16;   // "[" of the right axis
inline constexpr std::size_t kCloseAxisToken = 27;  // "]" of the down axis

struct ValveLine {
  double numbers[kValveNumbers];
  std::string_view name;
};

// Reads a trimmed plane line that is plainly Valve 220: 31 tokens apart at
// white space of level lines, the brackets in place, every number readable
// as the map dialect reads it (values as from reading token by token). False
// for anything else, when nothing may be taken from out: the line is then
// read token by token, which tells its form or its fault.
bool read_valve_line(std::string_view line, ValveLine& out);

}  // namespace quarvel::map
