#pragma once
// What the model compiler's report says went wrong, in one line.

#include <string>

namespace quarvel {

// The compiler's own error line: studiomdl prints its error on the line after
// a banner of asterisks holding "ERROR"; without a banner, the last line that
// is not blank, on its standard output, else on its error output. Empty
// when both are blank.
std::string compiler_error_line(const std::string& out, const std::string& err);

// The report as ASCII text: other bytes (a level named in the system's code
// page, say) are shown as \xNN.
std::string escape_non_ascii(const std::string& bytes);

}  // namespace quarvel
