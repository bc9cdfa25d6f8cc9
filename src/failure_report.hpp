#pragma once
// The report written to the error stream when a failure ends the run without
// being handled.

#include <exception>
#include <string>

namespace quarvel {

// "Unhandled failure: {kind}: {text}" and, when the failure knows where in the
// input it arose, "  in {file}, line {n}" or "  in {file}, byte offset {n}"
// below it (the file is input_path when the reader knew only the position).
// Every line ends with a line break.
std::string unhandled_failure_report(const std::exception& failure, const std::string& input_path);

}  // namespace quarvel
