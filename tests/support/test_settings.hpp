#pragma once
// Installs a process-wide settings object for tests that build readers or
// write model files: config.ini in the given folder (autocompile off unless
// the content says otherwise) and a command line of "quarvel <input> args...".
// Logs go below the same folder.

#include <memory>
#include <string>
#include <vector>

#include "app/configutil.hpp"
#include "app/logutil.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel::test {

// Logs of the code under test go below folder while this object lives.
class ScopedLogDir {
 public:
  explicit ScopedLogDir(const test::ScratchDir& folder) { set_log_base_dir_for_testing(folder.text()); }
  ~ScopedLogDir() { set_log_base_dir_for_testing(""); }
  ScopedLogDir(const ScopedLogDir&) = delete;
  ScopedLogDir& operator=(const ScopedLogDir&) = delete;
};

class ScopedSettings {
 public:
  explicit ScopedSettings(const test::ScratchDir& folder, const std::vector<std::string>& args = {},
                          const std::string& ini = "[AppConfig]\nautocompile = no\n")
      : logs_(folder) {
    folder.write("config.ini", ini);
    auto settings = std::make_unique<ConfigUtil>(folder.text("config.ini"));
    std::vector<const char*> argv{"quarvel", "input.obj"};
    for (const auto& a : args) argv.push_back(a.c_str());
    settings->parseargs(static_cast<int>(argv.size()), argv.data());
    set_config(std::move(settings));
  }
  ~ScopedSettings() { set_config(nullptr); }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  ScopedLogDir logs_;
};

}  // namespace quarvel::test
