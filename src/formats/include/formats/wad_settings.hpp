#pragma once
// The settings the texture provisioning reads, taken once from the run's
// settings by the driver and handed down as plain values.
//
// Reading a setting can fail (a package list file that cannot be read, a
// game section that names nothing). Such a setting keeps its failure, and a
// copy of it is raised where the value is first needed: a level that needs
// no package never fails on the package list, and the failure gets the place
// in the level where it arose, as every failure of a reading does.

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel {

// Raises a fresh copy of the failure (QuarvelError and ConversionError keep
// their kind), so that each raise gets a place of its own.
[[noreturn]] void raise_setting_failure(const std::exception_ptr& failure);

template <class T>
class Setting {
 public:
  Setting() = default;
  Setting(T value) : value_(std::move(value)) {}  // NOLINT: a plain value converts
  static Setting failed(std::exception_ptr failure) {
    Setting setting;
    setting.failure_ = std::move(failure);
    return setting;
  }
  // The value, or the failure met reading it.
  const T& get() const {
    if (failure_) raise_setting_failure(failure_);
    return value_;
  }

 private:
  T value_{};
  std::exception_ptr failure_;
};

// Reads a setting with read(); a failure is kept instead of raised.
template <class Read>
auto read_setting(Read&& read) -> Setting<decltype(read())> {
  try {
    return Setting<decltype(read())>(read());
  } catch (...) {
    return Setting<decltype(read())>::failed(std::current_exception());
  }
}

struct WadSettings {
  Setting<long long> cache_size{10};  // packages held open at once; 0 or less: no limit
  Setting<std::vector<std::string>> packages;      // the run's package list, in order
  // The text file the package list is read from (-w), when one is given: a
  // file that does not exist is warned of, and its packages left out.
  std::string list_file;
  Setting<std::optional<std::string>> mod_folder;  // the game's mod folder, when set
};

}  // namespace quarvel
