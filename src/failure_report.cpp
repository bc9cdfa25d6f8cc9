/*
 * Builds the final error text from an exception, adding the kind and input position when the
 * dynamic type is a QuarvelError and calling it plain "Error" otherwise.
 */
#include "failure_report.hpp"

#include "errors.hpp"

namespace quarvel {

std::string unhandled_failure_report(const std::exception& failure, const std::string& input_path) {
  const auto* known = dynamic_cast<const QuarvelError*>(&failure);
  std::string report = std::string("Unhandled failure: ") + (known ? known->kind() : "Error") +
                       ": " + failure.what() + "\n";
  if (known && known->input_location()) {
    const InputLocation& where = *known->input_location();
    report += "  in " + (where.file.empty() ? input_path : where.file);
    // A line number wins over a byte offset; with neither, the file stands alone.
    if (where.line)
      report += ", line " + std::to_string(*where.line);
    else if (where.offset)
      report += ", byte offset " + std::to_string(*where.offset);
    report += "\n";
  }
  return report;
}

}  // namespace quarvel
