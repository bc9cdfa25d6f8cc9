/*
 * Builds failure texts: a place in an input file as one phrase, and a multi-line report for a
 * caught exception. The report picks its form by the exception's dynamic type.
 */
#include "platform/errors.hpp"

#include <filesystem>

namespace quarvel {

std::string InputLocation::describe() const {
  std::string out = file;
  if (line) out += ", line " + std::to_string(*line);
  if (offset) out += ", byte offset " + std::to_string(*offset);
  return out;
}

// The header's default argument runs at the call, so raised_at_ names the throwing line; derived
// kinds pass theirs on unchanged.
QuarvelError::QuarvelError(const std::string& text, std::source_location where)
    : std::runtime_error(text), raised_at_(where) {}

std::string failure_details(const std::exception& e) {
  std::string out;
  if (const auto* q = dynamic_cast<const QuarvelError*>(&e)) {
    out.append("Failure kind: ").append(q->kind()).append("\n");
    out.append("Text: ").append(q->what()).append("\n");
    if (q->input_location()) out += "Input: " + q->input_location()->describe() + "\n";
    const auto& at = q->raised_at();
    // Only the file name is kept, without folders. The report ends without a line break in every
    // branch.
    out.append("Raised in: ")
        .append(std::filesystem::path(at.file_name()).filename().string())
        .append(":")
        .append(std::to_string(at.line()))
        .append(" (")
        .append(at.function_name())
        .append(")");
  } else if (dynamic_cast<const std::logic_error*>(&e)) {
    // A state no input should reach: a fault of the program itself.
    out += "Failure kind: programming error (std::logic_error)\n";
    out.append("Text: ").append(e.what());
  } else {
    out += "Failure kind: std::exception\n";
    out.append("Text: ").append(e.what());
  }
  return out;
}

}  // namespace quarvel
