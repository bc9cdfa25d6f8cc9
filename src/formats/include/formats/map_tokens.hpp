#pragma once
// Text pieces of the MAP format: splitting at white space, number tokens,
// and the list form in which a bad key/value line is reported.

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::map {

// Splits at runs of white space (the characters of text::is_line_space); no empty
// tokens.
std::vector<std::string_view> split_space(std::string_view text);
// Same, into a caller-owned vector (reused across plane lines).
void split_space(std::string_view text, std::vector<std::string_view>& tokens);
// Splits at every occurrence of sep: n separators give n + 1 pieces.
std::vector<std::string_view> split_at(std::string_view text, char sep);

// A number of a plane line, read as numbers::read_map_number: optional sign
// ("+" or "-"), digits with an optional point, optional exponent. Anything else ("abc", "inf", "nan",
// "0x10", "1,5", a value beyond the double range) is a ConversionError.
double parse_number(std::string_view token);

// A text in quotes with the control characters escaped, as in
// 'a b', "it's" and 'C:\\maps'.
std::string quoted_text(std::string_view text);
// ['piece', 'piece', ...]
std::string quoted_list(const std::vector<std::string_view>& pieces);

}  // namespace quarvel::map
