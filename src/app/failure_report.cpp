/*
 * Turns an exception and the input's path into display text in layers: the console report wraps
 * the plain text, which appends the location line, while the log text takes its body from
 * failure_details instead.
 */
#include "app/failure_report.hpp"

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"

namespace quarvel {

std::string failure_location_line(const std::exception& failure, const std::string& input_path) {
  const auto* known = dynamic_cast<const QuarvelError*>(&failure);
  // An exception that is no QuarvelError, or one without a location, gives an empty string, which
  // failure_plain_text takes as nothing to append.
  if (!known || !known->input_location()) return {};
  const InputLocation& where = *known->input_location();
  const std::string& file = where.file.empty() ? input_path : where.file;
  std::string line = "  in " + (file.empty() ? std::string("the input") : hostfs::display(file));
  // A line number wins over a byte offset; with neither, the file alone is named.
  if (where.line)
    line += ", line " + std::to_string(*where.line);
  else if (where.offset)
    line += ", at byte offset " + std::to_string(*where.offset);
  return line;
}

std::string failure_plain_text(const std::exception& failure, const std::string& input_path) {
  std::string text = failure.what();
  const std::string where = failure_location_line(failure, input_path);
  if (!where.empty()) text += "\n" + where;
  return text;
}

std::string failure_console_report(const std::exception& failure, const std::string& input_path) {
  return "Error: " + failure_plain_text(failure, input_path) + "\n";
}

std::string failure_log_details(const std::exception& failure, const std::string& input_path) {
  std::string details;
  if (!input_path.empty()) details = "Input file: " + hostfs::display(input_path) + "\n";
  return details + failure_details(failure);
}

}  // namespace quarvel
