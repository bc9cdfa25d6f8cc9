#pragma once
// The failure kinds of the converter. Every failure carries its text; the
// driver decides by kind whether a failure ends the run in an orderly way or
// is reported as unhandled.

#include <cstdint>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace quarvel {

// Where in the user's input file reading stopped: a line for text formats, a
// byte offset for binary ones.
struct InputLocation {
  std::string file;
  std::optional<std::uint64_t> line;
  std::optional<std::uint64_t> offset;
  std::string describe() const;  // "box.map, line 12" / "box.rmf, byte offset 4096"
};

// The general failure kind; all others derive from it.
class QuarvelError : public std::runtime_error {
 public:
  explicit QuarvelError(const std::string& text,
                        std::source_location where = std::source_location::current());
  virtual const char* kind() const noexcept { return "QuarvelError"; }
  const std::source_location& raised_at() const noexcept { return raised_at_; }
  const std::optional<InputLocation>& input_location() const noexcept { return input_; }
  // Readers attach the place in the input file; the first one attached stays.
  void set_input_location(InputLocation loc) {
    if (!input_) input_ = std::move(loc);
  }
  // Names the input file where a lower layer knew only the line or offset.
  void set_input_file_if_missing(const std::string& file) {
    if (!input_) input_ = InputLocation{file, std::nullopt, std::nullopt};
    else if (input_->file.empty()) input_->file = file;
  }

 private:
  std::source_location raised_at_;
  std::optional<InputLocation> input_;
};

// Declares a failure kind derived from Base, named by its class name.
#define QUARVEL_FAILURE_KIND(Name, Base)                                          \
  class Name : public Base {                                                     \
   public:                                                                       \
    explicit Name(const std::string& text,                                       \
                  std::source_location where = std::source_location::current()) \
        : Base(text, where) {}                                                   \
    const char* kind() const noexcept override { return #Name; }                 \
  }

// Stored text or bytes that do not convert to a value.
QUARVEL_FAILURE_KIND(ConversionError, QuarvelError);
// Normalising a zero vector or dividing by zero.
QUARVEL_FAILURE_KIND(ZeroDivisionError, QuarvelError);
// The failure kinds of the level files and packages are in
// formats/level_errors.hpp, declared with QUARVEL_FAILURE_KIND too.

// Multi-line description of a failure for logs and reports: its kind, its
// text, where in the input it arose (when known) and where in the program.
std::string failure_details(const std::exception& e);

}  // namespace quarvel
