#pragma once
// The settings object: config.ini beside the executable merged with the
// command line. Command-line values win over the file, the file over built-in
// fallbacks; a command-line value of 0 or an empty text counts as absent,
// except --smoothing, where a given 0 means "smooth all edges".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model_origin.hpp"
#include "platform/errors.hpp"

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
  // Reads the settings file, or builds the default settings in memory when it
  // is missing (write_default_file saves them).
  explicit ConfigUtil(const std::string& settings_path);
  // The settings from text already read; settings_path names the file in
  // failure messages, and its folder anchors relative paths.
  ConfigUtil(const std::string& settings_path, std::string_view settings_text);
  ~ConfigUtil();

  // Parses the command line (argv[0] is the program). --help/--version and
  // unrecognised arguments end with ExitRequest; no input path → NoInputError.
  // Usage errors (status 2): --outputname with more than one input path or
  // naming nothing but ".mdl", -a with --no_autocompile, and a -g naming no
  // section of the settings with both 'game' and 'mod'.
  void parseargs(int argc, const char* const* argv);
  // The first input path, and all of them in the order given.
  const std::string& input() const { return input_; }
  const std::vector<std::string>& inputs() const { return inputs_; }

  // Writes the default settings file when the constructor built the defaults.
  // Returns the reason when that failed (the run goes on with the defaults in
  // memory); nothing otherwise.
  std::optional<std::string> write_default_file() const;
  const std::string& settings_path() const { return settings_path_; }

  // Writes the usage line and the message to the error stream and ends the
  // run with status 2 (throws ExitRequest).
  [[noreturn]] void usage_error(const std::string& message) const;

  // --outputname without a trailing ".mdl" (any letter case).
  std::optional<std::string> qc_outname() const;
  double qc_scale() const;
  double qc_gamma() const;
  std::string qc_offset() const;
  // --offset's three numbers as typed (white space around them left out);
  // "0" each without it.
  std::vector<std::string> qc_offset_texts() const;
  // Where the model's origin goes (--origin, or the key "model origin").
  OriginPlace origin_place() const;
  // --split_entities (key "split entities"): a model per brush entity.
  bool split_entities() const;
  // --only NAME (key "only"): the one entity, visibility group or layer.
  std::optional<std::string> only() const;
  // The class of the placement file's entities (key "placement class").
  std::string placement_class() const;
  double qc_rotate() const;
  std::optional<std::string> output_dir() const;
  std::optional<std::string> game_config() const;
  std::optional<std::string> studiomdl() const;
  std::optional<std::string> mod_path() const;
  std::vector<std::string> wad_list() const;
  // The text file wad_list reads (-w), when one is given.
  std::optional<std::string> wad_list_file() const { return given_text("wad_list"); }
  long long wad_cache() const;
  bool autocompile() const;
  // Output split and fitted for the model compiler's limits.
  bool fit_studiomdl() const;
  // -r, or "remove hidden faces" in config.ini (absent: as fit_studiomdl).
  bool remove_hidden() const;
  bool smoothing() const;
  double smoothing_treshhold() const;
  // --no_pause: no prompt at the end of the run.
  bool no_pause() const;

  // The settings in force after config.ini and the command line, one
  // "key = value" line per setting (each ended by a line break) in a fixed
  // order, for the record of a run. A setting that does not read as its
  // type shows why instead of its value; nothing is raised.
  std::string settings_text() const;

  // Writes message (unchanged, no line break) to the error stream and ends
  // the run with status (throws ExitRequest).
  [[noreturn]] static void app_exit(int status = 0, const std::string& message = {});

 private:
  const ParsedArgs& args() const;
  // A usage error unless section names a game section with 'game' and 'mod'.
  void check_game_section(const std::string& section) const;
  // Command-line values that count as given: a text that is not empty, a
  // number that is not 0.
  std::optional<std::string> given_text(const char* dest) const;
  std::optional<double> given_number(const char* dest) const;
  std::optional<long long> given_whole(const char* dest) const;
  // A path from the settings file: relative ones are against the settings
  // file's folder (the executable's), wherever the run was started.
  std::string settings_relative(const std::string& path) const;

  std::string settings_path_;
  std::string settings_dir_;
  bool defaults_built_ = false;
  std::unique_ptr<IniFile> config_;
  std::unique_ptr<cmdline::ArgumentParser> parser_;
  bool options_declared_ = false;
  std::unique_ptr<ParsedArgs> args_;
  std::string input_;
  std::vector<std::string> inputs_;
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
