#pragma once
// The settings object: config.ini beside the executable merged with the
// command line. Command-line values win over the file, the file over built-in
// fallbacks; a command-line value of 0 or an empty text counts as absent,
// except --smoothing, where a given 0 means "smooth all edges".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors.hpp"

namespace quarvel {

inline constexpr const char* VERSION = "0.8.6-beta";

// Raised by parseargs when the command line holds no input path.
class NoInputError : public QuarvelError {
 public:
  using QuarvelError::QuarvelError;
  const char* kind() const noexcept override { return "NoInputError"; }
};

// Ends the run with a status: thrown by app_exit and by --help/--version, and
// turned into the process status by the driver's entry point.
struct ExitRequest {
  int status;
};

class IniFile;          // platform/ini.hpp
struct ParsedArgs;      // platform/cmdline.hpp
namespace cmdline {
class ArgumentParser;   // platform/cmdline.hpp
}

class ConfigUtil {
 public:
  // Reads the settings file, or writes the default one when it is missing.
  explicit ConfigUtil(const std::string& settings_path);
  ~ConfigUtil();

  // Parses the command line (argv[0] is the program). --help/--version and
  // unrecognised arguments end with ExitRequest; no input path → NoInputError.
  void parseargs(int argc, const char* const* argv);
  const std::string& input() const { return input_; }

  std::optional<std::string> qc_outname() const;
  double qc_scale() const;
  double qc_gamma() const;
  std::string qc_offset() const;
  double qc_rotate() const;
  std::optional<std::string> output_dir() const;
  std::optional<std::string> game_config() const;
  std::optional<std::string> studiomdl() const;
  std::optional<std::string> mod_path() const;
  std::vector<std::string> wad_list() const;
  long long wad_cache() const;
  bool autocompile() const;
  bool smoothing() const;
  double smoothing_treshhold() const;

  // Writes message (unchanged, no line break) to the error stream and ends
  // the run with status (throws ExitRequest).
  [[noreturn]] static void app_exit(int status = 0, const std::string& message = {});

 private:
  const ParsedArgs& args() const;
  // Command-line values that count as given: a text that is not empty, a
  // number that is not 0.
  std::optional<std::string> given_text(const char* dest) const;
  std::optional<double> given_number(const char* dest) const;
  std::optional<long long> given_whole(const char* dest) const;

  std::unique_ptr<IniFile> config_;
  std::unique_ptr<cmdline::ArgumentParser> parser_;
  bool options_declared_ = false;
  std::unique_ptr<ParsedArgs> args_;
  std::string input_;
};

// The process-wide settings object; nullptr when building it failed.
ConfigUtil* config();
// Start-up of the settings module: builds config from config.ini in the
// executable's folder, logging failures as the settings module.
void init_config();
// The same start-up with the settings file at settings_path.
void init_config(const std::string& settings_path);
// Replaces the process-wide settings object (tests, and init_config itself).
void set_config(std::unique_ptr<ConfigUtil> cfg);

}  // namespace quarvel
