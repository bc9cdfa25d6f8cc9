/*
 * Merges the settings file with the command line and works out each setting when its getter is
 * called. A constructor loads the file or builds defaults; parseargs must run before the getters
 * that consult options, because args() throws until it has. Where a setting has both sources, a
 * given option is looked at first, then the file's key, then in many getters a built-in value.
 * Command line mistakes leave parseargs as ExitRequest, while some bad file values surface only as
 * a QuarvelError from the getter that needs them. The free functions at the end keep one global
 * instance, which is null after a failed load.
 */
#include "app/configutil.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "app/logutil.hpp"
#include "platform/cmdline.hpp"
#include "platform/hostfs.hpp"
#include "platform/ini.hpp"
#include "platform/numtext.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

constexpr const char* kAppConfig = "AppConfig";
constexpr const char* kProgramName = "GoldSrc Quarvel";
constexpr const char* kDescription =
    "Converts a .map/.rmf/.jmf or J.A.C.K .obj into goldsrc .smd files for model creation.";

// The settings file written on the first run. Its first nine keys are the
// ones every version of the file has held; each key the program reads beyond
// them follows with a comment line saying what it does, inside [AppConfig],
// where a key appended at the end of the file would not land.
IniFile default_settings() {
  IniFile ini;
  ini.set(kAppConfig, "smoothing", "no");
  ini.set(kAppConfig, "smoothing threshold", "60.0");
#ifdef _WIN32
  ini.set(kAppConfig, "output directory", "\\converted");
#else
  // A rooted folder without a drive is the input drive's root on Windows but
  // the root of the whole file system here, where a user cannot write; a
  // folder beside the input is the useful default.
  ini.set(kAppConfig, "output directory", "converted");
#endif
  ini.set(kAppConfig, "steam directory", "C:\\Program Files (x86)\\Steam");
  ini.set(kAppConfig, "game config", "halflife");
  ini.set(kAppConfig, "wad cache", "10");
#ifdef _WIN32
  ini.set(kAppConfig, "studiomdl",
          "%(steam directory)s\\steamapps\\common\\Sven Co-op SDK\\modelling\\studiomdl.exe");
  ini.set(kAppConfig, "autocompile", "yes");
#else
  // The SDKs' compilers are Windows programs with no place on this host: the
  // user names one (or a stand-in) and turns compiling on.
  ini.set(kAppConfig, "studiomdl", "");
  ini.set(kAppConfig, "autocompile", "no");
#endif
  ini.set(kAppConfig, "wad list", "");
  ini.set(kAppConfig, "fit for studiomdl", "no",
          "Split and fit the model for the Half-Life SDK studiomdl's limits (as -f does): yes or no");
  ini.set(kAppConfig, "remove hidden faces", "",
          "Leave out faces hidden against or inside other brushes (as -r does): yes or no; "
          "empty: only in fit mode");
  ini.set(kAppConfig, "model origin", "level",
          "Where the model's origin goes (as --origin does): level, center (of the model's bounds) "
          "or bottom (the centre of its bottom face); an ORIGIN brush in the model wins");
  ini.set(kAppConfig, "split entities", "no",
          "Make every brush entity a model of its own and write <level>_placement.map (as "
          "--split_entities does): yes or no");
  ini.set(kAppConfig, "only", "",
          "Convert only the brush entity of this targetname, or the visibility group or "
          "TrenchBroom layer of this name (as --only does); empty: the whole level");
  ini.set(kAppConfig, "placement class", "cycler_sprite",
          "The class of the point entities in <level>_placement.map");
  // A section with both keys can be chosen as the game config. mod_path joins the two values under
  // the steam directory, so halflife leads to steamapps\common\Half-Life\valve.
  ini.set("halflife", "game", "Half-Life");
  ini.set("halflife", "mod", "valve");
  ini.set("svencoop", "game", "Sven Co-op");
  ini.set("svencoop", "mod", "svencoop");
  ini.set("cstrike", "game", "Half-Life");
  ini.set("cstrike", "mod", "cstrike");
  return ini;
}

// The getters look options up by their long name without the dashes, --wad_cache as "wad_cache"
// for instance. An option renamed here must be renamed in its getter and in the checks of
// parseargs too.
void declare_options(cmdline::ArgumentParser& parser) {
  using cmdline::Action;
  using cmdline::Option;
  using cmdline::ValueType;
  const std::string general = "general arguments";
  const std::string qc = ".qc options";
  // Returns the option, so that a number option can be given its range.
  const auto store = [](std::vector<std::string> names, const std::string& group, ValueType type,
                        std::vector<std::string> value_names, std::string help,
                        std::optional<std::string> default_text = {}) {
    Option option;
    option.names = std::move(names);
    option.type = type;
    // The number of values follows from the value names: x, y and z give --offset three, and an
    // empty list would still give one. It has to be read before the next line moves the names
    // away.
    option.count = static_cast<int>(std::max<std::size_t>(value_names.size(), 1));
    option.value_names = std::move(value_names);
    option.help = std::move(help);
    option.default_text = std::move(default_text);
    option.group = group;
    return option;
  };
  const auto flag = [](std::vector<std::string> names, const std::string& group,
                       std::string help) {
    Option option;
    option.names = std::move(names);
    option.action = Action::Flag;
    option.help = std::move(help);
    option.group = group;
    return option;
  };

  parser.set_positional("input",
                        ".map/.rmf/.jmf/.obj file to convert (several files, or a folder of "
                        "them, may be given)",
                        /*many=*/true);
  parser.add_group(general);
  parser.add_group(qc);

  Option version;
  version.names = {"-v", "--version"};
  version.action = Action::Version;
  version.help = "display current version";
  version.version = std::string(kProgramName) + " " + VERSION;
  parser.add_option(std::move(version));

  parser.add_option(
      store({"-o", "--output"}, general, ValueType::Text, {""}, "specify an output directory"));
  parser.add_option(store({"-g", "--game_config"}, general, ValueType::Text, {""},
                          "game setup to use from config.ini"));
  parser.add_option(
      store({"-m", "--studiomdl"}, general, ValueType::Text, {""}, "path to SC studiomdl.exe"));
  parser.add_option(store({"-w", "--wad_list"}, general, ValueType::Text, {""},
                          "path to text file listing .wad files"));
  Option wad_cache = store({"-c", "--wad_cache"}, general, ValueType::Whole, {""},
                           "max number of .wad files to keep in memory");
  wad_cache.at_least = 0.0;
  parser.add_option(std::move(wad_cache));
  Option smoothing =
      store({"-s", "--smoothing"}, general, ValueType::Number, {""},
            "angle threshold for applying smoothing (use %(default)s to smooth all edges)", "0.0");
  smoothing.at_least = 0.0;
  // Two faces cannot meet at more than 180 degrees, so a larger threshold would have no meaning.
  smoothing.at_most = 180.0;
  parser.add_option(std::move(smoothing));
  parser.add_option(flag({"-a", "--autocompile"}, general, "compile model after conversion"));
  parser.add_option(flag({"--no_autocompile"}, general,
                         "do not compile model after conversion, whatever config.ini says"));
  parser.add_option(flag({"-f", "--fit_studiomdl"}, general,
                         "split and fit the model for studiomdl's limits"));
  parser.add_option(flag({"-r", "--remove_hidden"}, general,
                         "leave out faces hidden against or inside other brushes"));
  parser.add_option(
      flag({"--no_pause"}, general,
           "do not wait for Enter at the end (for scripts and batch files)"));

  parser.add_option(store({"--origin"}, general, ValueType::Text, {"{level,center,bottom}"},
                          "put the model's origin at the level's origin, the centre of the "
                          "model's bounds or the centre of its bottom face (an ORIGIN brush in "
                          "the model wins; --offset is added)"));

  parser.add_option(flag({"--split_entities"}, general,
                         "make every brush entity a model of its own, and the world's brushes "
                         "another, with a <name>_placement.map that puts them back"));
  parser.add_option(store({"--only"}, general, ValueType::Text, {"NAME"},
                          "convert only the brush entity of this targetname, or the visibility "
                          "group or TrenchBroom layer of this name"));

  parser.add_option(
      store({"--outputname"}, qc, ValueType::Text, {""}, "filename for the finished model"));
  Option scale =
      store({"--scale"}, qc, ValueType::Number, {"1.0"}, "scale the model by this amount");
  // Zero is to be refused along with negative numbers, since it would shrink the whole model to a
  // point.
  scale.above_zero = true;
  parser.add_option(std::move(scale));
  parser.add_option(store({"--gamma"}, qc, ValueType::Number, {"1.8"},
                          "darken/brighten textures (default %(default)s)", "1.8"));
  parser.add_option(store({"--offset"}, qc, ValueType::Number, {"x", "y", "z"},
                          "X Y Z offset to apply to the model"));
  parser.add_option(store({"--rotate"}, qc, ValueType::Number, {"0.0"},
                          "rotate the model by this many degrees"));

  parser.set_epilog(
      "Drop a level file (or several, or a folder of them) on the program, or pass\n"
      "their paths. Settings are read from config.ini beside the program (it is\n"
      "written with the defaults on the first run); warnings and errors also go to\n" +
      hostfs::display("logs\\error_<date>.log") + " there.\n"
      "\n"
      "exit statuses:\n"
      "  0  every file was converted\n"
      "  1  a file could not be converted, or the settings could not be read\n"
      "  2  no input, an unsupported file type, or a mistake on the command line\n");
}

// Remainder with the sign of the divisor, so that angles land in [0, 360).
double floored_mod(double x, double y) {
  // fmod keeps the sign of x: for -90 and 360 it gives -90, whose sign differs from the divisor's,
  // so 360 is added and the result is 270.
  double m = std::fmod(x, y);
  if (m != 0.0) {
    if ((y < 0.0) != (m < 0.0)) m += y;
  } else {
    // For an exact multiple such as -360, fmod returns a negative zero. Giving it the divisor's
    // sign keeps a "-0" out of any text made from the angle.
    m = std::copysign(0.0, y);
  }
  return m;
}

}  // namespace

// A missing file is no error: the defaults are built in memory, and nothing reaches the disk until
// write_default_file is called. An exception from parsing an existing file is not caught here and
// leaves the object unbuilt; init_config handles that case.
ConfigUtil::ConfigUtil(const std::string& settings_path)
    : settings_path_(settings_path),
      settings_dir_(winpath::folder(settings_path)),
      config_(std::make_unique<IniFile>()) {
  if (hostfs::exists(settings_path)) {
    // Stays unset when reading fails, which keeps an unreadable file apart from an empty one,
    // whose text is still parsed. In neither case are defaults filled in, because the user does
    // have a file.
    std::optional<std::string> text;
    try {
      text = hostfs::read_file(settings_path);
    } catch (const QuarvelError&) {
      // An existing file that cannot be read leaves the settings without
      // sections; the first property that needs AppConfig reports it.
    }
    if (text) *config_ = IniFile::parse(*text, hostfs::to_host(settings_path).string());
  } else {
    *config_ = default_settings();
    // Lets write_default_file tell built defaults from settings that came out of a file.
    defaults_built_ = true;
  }
  parser_ = std::make_unique<cmdline::ArgumentParser>(kProgramName, kDescription);
}

// Takes settings text that is already in hand. The path is not opened, but it still gives the
// folder that relative settings start from and the name handed to the parser. The text is never
// marked as built defaults here.
ConfigUtil::ConfigUtil(const std::string& settings_path, std::string_view settings_text)
    : settings_path_(settings_path),
      settings_dir_(winpath::folder(settings_path)),
      config_(std::make_unique<IniFile>(
          IniFile::parse(settings_text, hostfs::to_host(settings_path).string()))),
      parser_(std::make_unique<cmdline::ArgumentParser>(kProgramName, kDescription)) {}

// Writes only when this object built the defaults and there is still no file at the path, so a
// file that has appeared since is left alone. A failure comes back as its message instead of an
// exception; an empty result means that the file was written or that there was nothing to do.
std::optional<std::string> ConfigUtil::write_default_file() const {
  if (!defaults_built_ || hostfs::exists(settings_path_)) return std::nullopt;
  try {
    hostfs::write_file(settings_path_, config_->write(hostfs::kLineBreak));
  } catch (const QuarvelError& failure) {
    return failure.what();
  }
  return std::nullopt;
}

// The parser reports a usage mistake by throwing ParserExit. It is turned into an ExitRequest with
// the same status, as parseargs does for mistakes the parser finds itself, so callers have one
// kind of exit to handle.
void ConfigUtil::usage_error(const std::string& message) const {
  try {
    parser_->fail_usage(message);
  } catch (const cmdline::ParserExit& done) {
    throw ExitRequest{done.status};
  }
}

// Ties a relative path from the settings file to that file's folder, so it means the same wherever
// the program is started. With settings in C:\tools, "wads\a.wad" becomes C:\tools\wads\a.wad. The
// getters don't send paths typed as options through here.
std::string ConfigUtil::settings_relative(const std::string& path) const {
  if (winpath::is_absolute(path)) return path;
  return winpath::join(settings_dir_, path);
}

// The unique_ptr members need complete types when they are destroyed, and this file includes the
// headers for them.
ConfigUtil::~ConfigUtil() = default;

// Parses the words, then makes the checks that involve several options or the settings file. args_
// must be filled before those checks, because given_text and qc_outname read through args().
void ConfigUtil::parseargs(int argc, const char* const* argv) {
  // The options belong to the parser, which outlives one call, so a second parseargs must not
  // declare them again.
  if (!options_declared_) {
    declare_options(*parser_);
    options_declared_ = true;
  }
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  try {
    args_ = std::make_unique<ParsedArgs>(parser_->parse(words));
  } catch (const cmdline::ParserExit& done) {
    throw ExitRequest{done.status};
  }
  if (!args_->positional) throw NoInputError("Attempted to run without providing file");
  input_ = *args_->positional;
  inputs_ = args_->positionals;
  // One name cannot serve several models. The name is taken from qc_outname, so one that is empty
  // or just ".mdl" does not count here; the latter is caught further down.
  if (inputs_.size() > 1 && qc_outname())
    usage_error("argument --outputname: not allowed with more than one input");
  if (const auto place = given_text("origin"); place && !origin_place_named(*place))
    usage_error("argument --origin: invalid choice: '" + *place +
                "' (choose from 'level', 'center', 'bottom')");
  if (args_->given("autocompile") && args_->given("no_autocompile"))
    usage_error("argument --no_autocompile: not allowed with argument -a/--autocompile");
  // For "--outputname .mdl" the option has text, but qc_outname strips it to nothing, and that
  // difference is the mistake reported. An empty value counts as not given and passes.
  if (const auto name = given_text("outputname"); name && !qc_outname())
    usage_error("argument --outputname: names no model: '" + *name + "'");
  if (const auto section = given_text("game_config")) check_game_section(*section);
}

// Checks a section named on the command line only. A wrong name in the file's own "game config" is
// not noticed until mod_path runs. With the default file, an unknown name is answered with
// halflife, svencoop and cstrike as the choices.
void ConfigUtil::check_game_section(const std::string& section) const {
  std::vector<std::string> complete;
  for (const std::string& name : config_->sections())
    if (config_->get_raw(name, "game") && config_->get_raw(name, "mod")) complete.push_back(name);
  if (std::find(complete.begin(), complete.end(), section) != complete.end()) return;
  std::string names;
  for (const std::string& name : complete) names += (names.empty() ? "" : ", ") + name;
  usage_error("argument -g/--game_config: '" + section +
              "' names no section of config.ini with both 'game' and 'mod'" +
              (names.empty() ? std::string(" (it has none)") : " (choose from " + names + ")"));
}

const ParsedArgs& ConfigUtil::args() const {
  if (!args_) throw std::logic_error("settings read before the command line was parsed");
  return *args_;
}

// An option given with an empty value counts as not given, so -o "" falls back to the file's
// output directory.
std::optional<std::string> ConfigUtil::given_text(const char* dest) const {
  const std::optional<std::string> text = args().text(dest);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Zero counts as not given: --gamma 0 yields the default 1.8, and --rotate 0 adds nothing. A
// getter for which zero is a real value must ask args() directly, as smoothing_treshhold does.
std::optional<double> ConfigUtil::given_number(const char* dest) const {
  std::optional<double> number = args().number(dest);
  if (number && *number == 0.0) number.reset();
  return number;
}

// The same rule for whole numbers: -c 0 leaves the cache size to the file's "wad cache", and to 10
// if that gives no number.
std::optional<long long> ConfigUtil::given_whole(const char* dest) const {
  std::optional<long long> whole = args().whole(dest);
  if (whole && *whole == 0) whole.reset();
  return whole;
}

// The compiler adds ".mdl" to the model name itself, so a name typed with
// it would end in ".mdl.mdl".
std::optional<std::string> ConfigUtil::qc_outname() const {
  // "Chair.MDL" becomes "Chair", as the suffix is compared without regard to case. The length is
  // tested first because the subtraction would wrap around for a name shorter than four
  // characters. One suffix at most is removed, so "a.mdl.mdl" becomes "a.mdl".
  std::optional<std::string> name = given_text("outputname");
  constexpr std::string_view kSuffix = ".mdl";
  if (name && name->size() >= kSuffix.size() &&
      text::equals_ignoring_case(std::string_view(*name).substr(name->size() - kSuffix.size()),
                                 kSuffix))
    name->resize(name->size() - kSuffix.size());
  if (name && name->empty()) name.reset();
  return name;
}

double ConfigUtil::qc_scale() const { return given_number("scale").value_or(1.0); }

double ConfigUtil::qc_gamma() const { return given_number("gamma").value_or(1.8); }

std::string ConfigUtil::qc_offset() const {
  std::string out;
  for (const std::string& text : qc_offset_texts()) out += (out.empty() ? "" : " ") + text;
  return out;
}

// Either source can turn splitting on. No option turns it off again, so a "yes" in the file holds
// for every run.
bool ConfigUtil::split_entities() const {
  return args().given("split_entities") ||
         config_->get_bool(kAppConfig, "split entities").value_or(false);
}

std::optional<std::string> ConfigUtil::only() const {
  if (auto given = given_text("only")) return given;
  const std::string name = config_->get(kAppConfig, "only").value_or("");
  if (name.empty()) return std::nullopt;
  return name;
}

std::string ConfigUtil::placement_class() const {
  const std::optional<std::string> name = config_->get(kAppConfig, "placement class");
  return name && !name->empty() ? *name : "cycler_sprite";
}

// Each number as typed, less the white space the number grammar allows
// around it: a line break would end the script's line.
std::vector<std::string> ConfigUtil::qc_offset_texts() const {
  if (!args().given("offset")) return {"0", "0", "0"};
  std::vector<std::string> texts = *args().texts("offset");
  for (std::string& text : texts) text = std::string(text::trim(text, text::Spaces::c_locale));
  return texts;
}

// parseargs has already refused an unknown --origin, so the file is consulted when no option was
// given. The file's word is lowered first, which lets "Center" pass. A wrong word there throws
// when the setting is used, not when the file is loaded.
OriginPlace ConfigUtil::origin_place() const {
  if (const auto given = given_text("origin")) {
    if (const auto place = origin_place_named(*given)) return *place;
  }
  const std::optional<std::string> word = config_->get(kAppConfig, "model origin");
  if (!word || word->empty()) return OriginPlace::level;
  if (const auto place = origin_place_named(text::lower_ascii(*word))) return *place;
  throw QuarvelError("The setting 'model origin' must be level, center or bottom, not '" + *word +
                     "'");
}

double ConfigUtil::qc_rotate() const {
  // A fixed 270 degrees is part of every rotation: without --rotate the result is 270, with 90 the
  // sum 360 wraps to 0, and with 180 the sum 450 wraps to 90. settings_text shows the typed angle
  // without this part.
  return floored_mod(270.0 + given_number("rotate").value_or(0.0), 360.0);
}

// The file's value is returned as written, without settings_relative, and an empty one comes back
// as an empty text and not as a missing value.
std::optional<std::string> ConfigUtil::output_dir() const {
  if (auto given = given_text("output")) return given;
  return config_->get(kAppConfig, "output directory");
}

std::optional<std::string> ConfigUtil::game_config() const {
  if (auto given = given_text("game_config")) return given;
  return config_->get(kAppConfig, "game config");
}

// A path typed with -m is returned as typed, and compile_model resolves it against the current
// folder; one from the file starts at the settings folder. An empty key, like an absent one, means
// that no compiler is set.
std::optional<std::string> ConfigUtil::studiomdl() const {
  if (auto given = given_text("studiomdl")) return given;
  const std::optional<std::string> path = config_->get(kAppConfig, "studiomdl");
  if (!path || path->empty()) return std::nullopt;
  return settings_relative(*path);
}

// No section name or no steam directory simply means no mod folder. Once both are named, a section
// that does not exist or lacks a key is an error, because the user asked for a game that cannot be
// located.
std::optional<std::string> ConfigUtil::mod_path() const {
  const std::optional<std::string> section = game_config();
  const std::optional<std::string> steam = config_->get(kAppConfig, "steam directory");
  if (!section || section->empty() || !steam || steam->empty()) return std::nullopt;
  if (!config_->has_section(*section))
    throw QuarvelError("Game config '" + *section + "' names no section of the settings file");
  // Only an absent key is an error here; a key with an empty value passes and is joined as it is.
  const auto required = [&](const char* key) {
    std::optional<std::string> value = config_->get(*section, key);
    if (!value)
      throw QuarvelError("Section [" + *section + "] of the settings file has no key '" + key +
                         "'");
    return *value;
  };
  const std::string game = required("game");
  const std::string mod = required("mod");
  // With the default Windows-style steam directory and the cstrike section this gives C:\Program
  // Files (x86)\Steam\steamapps\common\Half-Life\cstrike.
  return winpath::join(
      winpath::join(winpath::join(settings_relative(*steam), "steamapps\\common"), game), mod);
}

// A list file from the command line replaces the file's "wad list" instead of adding to it. Its
// paths are kept as written apart from trailing white space, and blank lines are dropped. If it
// cannot be read, the exception goes on to the caller.
std::vector<std::string> ConfigUtil::wad_list() const {
  std::vector<std::string> paths;
  if (auto list_file = given_text("wad_list")) {
    for (const std::string& line : text::split_lines(hostfs::read_file(*list_file))) {
      const std::string_view path = text::trim_right(line, text::Spaces::c_locale);
      if (!path.empty()) paths.emplace_back(path);
    }
    return paths;
  }
  std::string value = config_->get(kAppConfig, "wad list").value_or("");
  while (!value.empty() && (value.back() == ' ' || value.back() == ',')) value.pop_back();
  // Continuation lines were joined with line breaks; the entries themselves
  // are separated by commas only.
  std::erase(value, '\n');
  std::size_t start = 0;
  // For "a,,b" the start moves from 0 to 2, 3 and 5: the entries a and b are stored, the empty one
  // between them is skipped, and 5 is past the size of 4, which ends the loop. Without the min, a
  // last entry with no comma after it would make the start wrap around.
  while (start <= value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    if (comma > start) paths.push_back(settings_relative(value.substr(start, comma - start)));
    start = comma + 1;
  }
  return paths;
}

long long ConfigUtil::wad_cache() const {
  if (auto given = given_whole("wad_cache")) return *given;
  return config_->get_whole(kAppConfig, "wad cache").value_or(10);
}

// --no_autocompile leaves the file's value unread.
bool ConfigUtil::autocompile() const {
  if (args().given("no_autocompile")) return false;
  return args().given("autocompile") || config_->get_bool(kAppConfig, "autocompile").value_or(false);
}

bool ConfigUtil::fit_studiomdl() const {
  return args().given("fit_studiomdl") ||
         config_->get_bool(kAppConfig, "fit for studiomdl").value_or(false);
}

// Fit mode leaves out hidden faces too, unless config.ini says no. The
// first config.ini holds the key empty, which leaves it to fit mode as an
// absent key does.
bool ConfigUtil::remove_hidden() const {
  if (args().given("remove_hidden")) return true;
  const std::optional<std::string> text = config_->get(kAppConfig, "remove hidden faces");
  if (!text || text->empty()) return fit_studiomdl();
  return config_->get_bool(kAppConfig, "remove hidden faces").value_or(fit_studiomdl());
}

// An explicitly given --smoothing turns smoothing on even with the value 0,
// which the help offers as "smooth all edges".
bool ConfigUtil::smoothing() const {
  return args().given("smoothing") || config_->get_bool(kAppConfig, "smoothing").value_or(false);
}

// Reads the number past given_number, which would drop a zero: -s 0 must give 0 here and not the
// file's threshold. The value is dereferenced only after given() has confirmed the option.
double ConfigUtil::smoothing_treshhold() const {
  if (args().given("smoothing")) return *args().number("smoothing");
  return config_->get_number(kAppConfig, "smoothing threshold").value_or(60.0);
}

bool ConfigUtil::no_pause() const { return args().given("no_pause"); }

// Lists the settings in effect, one "key = value" line each, by calling the getters themselves.
// The text therefore shows the outcome of merging options, file and built-in values, not the
// file's contents.
std::string ConfigUtil::settings_text() const {
  const auto yes_no = [](bool on) { return std::string(on ? "yes" : "no"); };
  const auto path = [](const std::optional<std::string>& value) { return value.value_or(""); };
  const auto wad_list_text = [this] {
    // The list file is named but not opened here, so the text does not depend on whether it can be
    // read.
    if (auto list_file = wad_list_file()) return "packages listed in " + *list_file;
    std::string out;
    for (const std::string& package : wad_list()) out += (out.empty() ? "" : ", ") + package;
    return out;
  };
  // The value is held as a function so that it is worked out inside the try block below. Calling
  // the getters while the table is built would let one bad setting lose the whole text.
  struct Setting {
    const char* key;
    std::function<std::string()> value;
  };
  // Keys as config.ini names them where the file holds the setting; the
  // model-script values are named after their options.
  const Setting settings[] = {
      {"smoothing", [&] { return yes_no(smoothing()); }},
      {"smoothing threshold", [&] { return shortest_text(smoothing_treshhold()); }},
      {"output directory", [&] { return path(output_dir()); }},
      {"game config", [&] { return path(game_config()); }},
      {"mod folder", [&] { return path(mod_path()); }},
      {"wad list", wad_list_text},
      {"wad cache", [&] { return std::to_string(wad_cache()); }},
      {"studiomdl", [&] { return path(studiomdl()); }},
      {"autocompile", [&] { return yes_no(autocompile()); }},
      {"fit for studiomdl", [&] { return yes_no(fit_studiomdl()); }},
      {"remove hidden faces", [&] { return yes_no(remove_hidden()); }},
      {"model origin", [&] { return std::string(origin_place_word(origin_place())); }},
      {"split entities", [&] { return yes_no(split_entities()); }},
      {"only", [&] { return only().value_or(""); }},
      {"placement class", [&] { return placement_class(); }},
      {"outputname", [&] { return path(qc_outname()); }},
      {"scale", [&] { return shortest_text(qc_scale()); }},
      {"gamma", [&] { return shortest_text(qc_gamma()); }},
      {"offset", [&] { return qc_offset(); }},
      {"rotate", [&] { return shortest_text(given_number("rotate").value_or(0.0)); }},
  };
  std::string out;
  for (const Setting& setting : settings) {
    std::string value;
    try {
      value = setting.value();
    } catch (const QuarvelError& failure) {
      // A bad setting spoils its own line only: a wrong "model origin" shows its message in
      // brackets, and the settings after it are still listed.
      value = std::string("(unreadable: ") + failure.what() + ")";
    }
    out += std::string(setting.key) + " = " + value + "\n";
  }
  return out;
}

// Leaves by exception instead of ending the process on the spot, so objects on the stack are
// cleaned up on the way to the handler. The message is written as given, with no line break added.
void ConfigUtil::app_exit(int status, const std::string& message) {
  if (!message.empty()) {
    std::cerr << message;
    std::cerr.flush();
  }
  throw ExitRequest{status};
}

namespace {
std::unique_ptr<ConfigUtil> g_config;
}

// The global keeps ownership. The pointer may be null, and it is no longer valid once set_config
// puts another instance in place.
ConfigUtil* config() { return g_config.get(); }

void set_config(std::unique_ptr<ConfigUtil> cfg) { g_config = std::move(cfg); }

// The file is looked for beside the program and not in the current folder, so files dropped on the
// program from anywhere get the same settings.
void init_config() { init_config(winpath::join(hostfs::executable_dir(), "config.ini")); }

// Failures derived from std::exception while loading are logged, not passed on. The caller learns
// of them by finding config() null and has to check that before using it.
void init_config(const std::string& settings_path) {
  Logger& log = get_logger("configutil");
  try {
    set_config(std::make_unique<ConfigUtil>(settings_path));
  } catch (const DuplicateKeyError& failure) {
    // The constructor threw before set_config was reached, so an earlier instance would still be
    // in place. Clearing it keeps old settings from being taken for the new ones.
    set_config(nullptr);
    log.error("Config file parsing failed.", failure);
    log.info(
        "If using wad_list in config.ini, make sure each consequtive line is left-aligned with "
        "the first line.\n");
  } catch (const std::exception& failure) {
    set_config(nullptr);
    log.error("Config file parsing failed.", failure);
  }
  // Reached after success and after both handlers, so the logger is shut down in each of these
  // cases.
  shutdown_logger(log);
}

}  // namespace quarvel
