#pragma once
// Where the readers and the texture provisioning send their log lines. The
// logging itself belongs to the application above the formats: the driver
// hands in a sink that writes to its logger. A sink made empty drops every
// line (tests and fuzzing read levels without a log).

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace quarvel {

enum class LogKind { Info, Warning, Error };

class LogSink {
 public:
  // failure: the failure being handled when an error line is written, or nullptr.
  using Write =
      std::function<void(LogKind kind, const std::string& text, const std::exception* failure)>;

  LogSink() = default;
  explicit LogSink(Write write) : write_(std::move(write)) {}

  void info(const std::string& text) const { put(LogKind::Info, text, nullptr); }
  void warning(const std::string& text) const { put(LogKind::Warning, text, nullptr); }
  void error(const std::string& text, const std::exception* failure = nullptr) const {
    put(LogKind::Error, text, failure);
  }

 private:
  void put(LogKind kind, const std::string& text, const std::exception* failure) const {
    if (write_) write_(kind, text, failure);
  }

  Write write_;
};

}  // namespace quarvel
