#pragma once
// How a failure is shown: in plain words on the console, and with its kind
// and the place in the program that raised it in the log file.

#include <exception>
#include <string>

namespace quarvel {

// "  in {file}, line {n}" or "  in {file}, at byte offset {n}" (or "  in
// {file}" alone) when the failure knows where in the input it arose; the file
// is input_path when the reader knew only the position. Empty otherwise.
// Paths are shown in the host's form.
std::string failure_location_line(const std::exception& failure, const std::string& input_path);

// The failure's text, and its location line below it when there is one.
std::string failure_plain_text(const std::exception& failure, const std::string& input_path);

// "Error: {text}" and the location line, every line ended by a line break:
// what the console shows when a failure ends the conversion of a file.
std::string failure_console_report(const std::exception& failure, const std::string& input_path);

// For the log file: the input file (when given), the failure's kind, its
// text, where in the input and where in the program it arose.
std::string failure_log_details(const std::exception& failure, const std::string& input_path);

}  // namespace quarvel
