#pragma once
// Reading values out of settings and command-line texts: trimming, letter
// case, line splitting and the number and boolean forms both sources accept.
// Texts are bytes; only ASCII letters and ASCII white space are special.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::text_values {

bool is_space(char c);
std::string_view trim(std::string_view s);
std::string_view trim_right(std::string_view s);
std::string lower_ascii(std::string_view s);

// Lines of a text file: "\n", "\r\n" and a lone "\r" each end a line; the
// breaks are not kept, and a final line break does not start another line.
std::vector<std::string> split_lines(std::string_view text);

// A decimal whole number, white space around it allowed: "42", " -7 ", "+3".
std::optional<long long> parse_whole(std::string_view s);
// A decimal number with optional point and exponent ("1", "-2.5", ".5",
// "1e-3"), or inf/infinity/nan in any case; white space around it allowed.
// Out-of-range magnitudes become infinity or zero.
std::optional<double> parse_number(std::string_view s);
// 1/yes/true/on and 0/no/false/off in any letter case; nothing else.
std::optional<bool> parse_bool(std::string_view s);
// "-" followed by a decimal number, as in "-3" or "-0.5": a command-line word
// that is a value even though it begins like an option.
bool is_negative_number(std::string_view s);

}  // namespace quarvel::text_values
