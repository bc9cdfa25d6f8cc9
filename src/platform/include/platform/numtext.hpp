#pragma once
// Number texts shared by messages and writers.

#include <string>

namespace quarvel {

// Shortest decimal text that reads back as the same double: plain notation
// with at least one digit after the point for zero and magnitudes in
// [1e-4, 1e16) ("64.0", "-0.0", "0.1"), exponent notation otherwise
// ("1e-05", "2.5e+16"). "inf", "-inf" and "nan" for non-finite values.
std::string shortest_text(double value);

// Fixed-point with exactly six digits after the point, correctly rounded,
// keeping the sign of negative values that round to zero ("-0.000000").
// Appends to out (the mesh writer builds its text in one buffer).
void append_fixed6(std::string& out, double value);
std::string fixed6_text(double value);

}  // namespace quarvel
