#include "app/configutil.hpp"

#include <gtest/gtest.h>
#include "support/process_id.hpp"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/logutil.hpp"
#include "platform/ini.hpp"
#include "platform/winpath.hpp"

namespace quarvel {
namespace {

namespace fs = std::filesystem;
using Argv = std::vector<const char*>;

template <class E, class F>
std::string failure_text(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "<nothing raised>";
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test gets its own folder for config.ini and wad list files.
class ConfigUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("quarvel_configutil_" + std::to_string(::quarvel::test::process_id()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  // A relative path from config.ini as the settings resolve it: beside the file.
  std::string beside(const char* name) const {
    return winpath::join(winpath::folder(path("config.ini")), name);
  }
  void write(const char* name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Settings built from this config.ini text, with the command line parsed.
  std::unique_ptr<ConfigUtil> settings(const std::string& ini_text, Argv argv = {"box.map"}) {
    write("config.ini", ini_text);
    auto cfg = std::make_unique<ConfigUtil>(path("config.ini"));
    parse(*cfg, argv);
    return cfg;
  }
  static void parse(ConfigUtil& cfg, Argv argv) {
    argv.insert(argv.begin(), "quarvel");
    cfg.parseargs(static_cast<int>(argv.size()), argv.data());
  }

  fs::path dir_;
};

// The settings file every version has written: 23 lines. The compiler
// path and autocompile are the Windows ones only there; elsewhere the SDKs'
// compilers have no place, and the file leaves compiling to the user.
#ifdef _WIN32
constexpr const char* kLineBreak = "\r\n";
constexpr const char* kStudiomdlDefault =
    "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Sven Co-op SDK\\modelling\\studiomdl.exe";
const std::vector<std::string> kFirstFileLines{
    "[AppConfig]",
    "smoothing = no",
    "smoothing threshold = 60.0",
    "output directory = \\converted",
    "steam directory = C:\\Program Files (x86)\\Steam",
    "game config = halflife",
    "wad cache = 10",
    "studiomdl = %(steam directory)s\\steamapps\\common\\Sven Co-op SDK\\modelling\\studiomdl.exe",
    "autocompile = yes",
#else
constexpr const char* kLineBreak = "\n";
const std::vector<std::string> kFirstFileLines{
    "[AppConfig]",
    "smoothing = no",
    "smoothing threshold = 60.0",
    "output directory = converted",
    "steam directory = C:\\Program Files (x86)\\Steam",
    "game config = halflife",
    "wad cache = 10",
    "studiomdl = ",
    "autocompile = no",
#endif
    "wad list = ",
    "",
    "[halflife]",
    "game = Half-Life",
    "mod = valve",
    "",
    "[svencoop]",
    "game = Sven Co-op",
    "mod = svencoop",
    "",
    "[cstrike]",
    "game = Half-Life",
    "mod = cstrike",
    ""};

std::string first_file_text() {
  std::string text;
  for (const std::string& line : kFirstFileLines) text += line + "\n";
  return text;
}

TEST_F(ConfigUtilTest, WritesAndUsesTheDefaultFileWhenMissing) {
  ConfigUtil cfg(path("config.ini"));
  parse(cfg, {"box.map"});
  // Nothing is written before the run asks for it (--help and --version
  // write nothing).
  EXPECT_FALSE(fs::exists(dir_ / "config.ini"));
  EXPECT_EQ(cfg.write_default_file(), std::nullopt);

  // The file holds the 23 lines in their order; every key beyond them is in
  // [AppConfig], after a comment line of its own.
  const std::string written = read_all(dir_ / "config.ini");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = written.find(kLineBreak, at)) != std::string::npos;
       at = end + std::string_view(kLineBreak).size())
    lines.push_back(written.substr(at, end - at));
  std::string rejoined;
  for (const std::string& line : lines) rejoined += line + kLineBreak;
  ASSERT_EQ(rejoined, written);  // every line ends with the host's line break
  std::vector<std::string> first_lines, added_keys;
  bool in_app_config = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i].front() == '[') in_app_config = lines[i] == "[AppConfig]";
    if (!lines[i].empty() && lines[i].front() == ';') {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_TRUE(in_app_config) << lines[i + 1];
      EXPECT_NE(lines[i + 1].find(" = "), std::string::npos) << lines[i + 1];
      added_keys.push_back(lines[++i]);
      continue;
    }
    first_lines.push_back(lines[i]);
  }
  EXPECT_EQ(first_lines, kFirstFileLines);
  EXPECT_EQ(added_keys,
            (std::vector<std::string>{"fit for studiomdl = no", "remove hidden faces = ",
                                      "model origin = level",
                                      "split entities = no", "only = ",
                                      "placement class = cycler_sprite"}));

  // The file read back, and the 23 lines alone, give the same settings as
  // those built in memory.
  const auto again = std::make_unique<ConfigUtil>(path("config.ini"));
  parse(*again, {"box.map"});
  ConfigUtil first(path("config.ini"), first_file_text());
  parse(first, {"box.map"});
  EXPECT_EQ(again->settings_text(), cfg.settings_text());
  EXPECT_EQ(first.settings_text(), cfg.settings_text());
  for (const ConfigUtil* c : {&cfg, again.get(), &first}) {
    EXPECT_EQ(c->input(), "box.map");
    EXPECT_FALSE(c->smoothing());
    EXPECT_EQ(c->smoothing_treshhold(), 60.0);
    EXPECT_EQ(c->game_config(), "halflife");
    EXPECT_EQ(c->wad_cache(), 10);
    EXPECT_TRUE(c->wad_list().empty());
    EXPECT_FALSE(c->fit_studiomdl());
    EXPECT_FALSE(c->remove_hidden());
    EXPECT_EQ(c->qc_outname(), std::nullopt);
    EXPECT_EQ(c->mod_path(), "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Half-Life\\valve");
#ifdef _WIN32
    EXPECT_TRUE(c->autocompile());
    EXPECT_EQ(c->studiomdl(), kStudiomdlDefault);
    EXPECT_EQ(c->output_dir(), "\\converted");
#else
    EXPECT_FALSE(c->autocompile());
    EXPECT_EQ(c->studiomdl(), std::nullopt);
    EXPECT_EQ(c->output_dir(), "converted");
#endif
  }
}

TEST_F(ConfigUtilTest, ModelScriptValuesComeFromTheCommandLine) {
  struct Case {
    Argv argv;
    double scale, gamma, rotate;
    std::string offset;
    std::optional<std::string> outname;
  };
  const std::vector<Case> cases{
      {{"box.map"}, 1.0, 1.8, 270.0, "0 0 0", std::nullopt},
      {{"box.map", "--rotate", "90"}, 1.0, 1.8, 0.0, "0 0 0", std::nullopt},
      {{"box.map", "--rotate", "-300"}, 1.0, 1.8, 330.0, "0 0 0", std::nullopt},
      {{"box.map", "--rotate", "45.5"}, 1.0, 1.8, 315.5, "0 0 0", std::nullopt},
      // 0 and empty texts count as not given
      {{"box.map", "--rotate", "0", "--gamma", "0", "--outputname", ""},
       1.0, 1.8, 270.0, "0 0 0", std::nullopt},
      {{"--scale", "2", "--gamma", "2.2", "--outputname", "crate", "--offset", "1", "2.50", "-3",
        "box.map"},
       2.0, 2.2, 270.0, "1 2.50 -3", "crate"},
      // The compiler adds ".mdl" itself; white space around a number stays
      // out of the script line.
      {{"box.map", "--outputname", "crate.MDL", "--offset", " 1\n", "\t2", "3 "},
       1.0, 1.8, 270.0, "1 2 3", "crate"},
      {{"box.map", "--outputname", "crate.mdl.mdl"}, 1.0, 1.8, 270.0, "0 0 0", "crate.mdl"},
      {{"box.map", "--outputname", "mdl"}, 1.0, 1.8, 270.0, "0 0 0", "mdl"},
  };
  for (const Case& c : cases) {
    const auto cfg = settings("[AppConfig]\n", c.argv);
    SCOPED_TRACE(c.offset + " " + std::to_string(c.rotate));
    EXPECT_EQ(cfg->qc_scale(), c.scale);
    EXPECT_EQ(cfg->qc_gamma(), c.gamma);
    EXPECT_EQ(cfg->qc_rotate(), c.rotate);
    EXPECT_EQ(cfg->qc_offset(), c.offset);
    EXPECT_EQ(cfg->qc_outname(), c.outname);
  }
  // A remainder of zero is +0.0 (the divisor's sign), as for -630 + 270 = -360.
  const auto full_turn = settings("[AppConfig]\n", {"box.map", "--rotate", "-630"});
  EXPECT_EQ(full_turn->qc_rotate(), 0.0);
  EXPECT_FALSE(std::signbit(full_turn->qc_rotate()));
}

TEST_F(ConfigUtilTest, SmoothingGivenOnTheCommandLineWinsEvenAtZero) {
  struct Case {
    const char* file;
    Argv argv;
    bool smoothing;
    double threshold;
  };
  const std::vector<Case> cases{
      {"smoothing = no\n", {"box.map", "--smoothing", "0"}, true, 0.0},
      {"smoothing = no\nsmoothing threshold = 45\n", {"box.map", "--smoothing", "30"}, true, 30.0},
      {"smoothing = yes\nsmoothing threshold = 45\n", {"box.map"}, true, 45.0},
      {"smoothing = off\n", {"box.map"}, false, 60.0},
      {"", {"box.map"}, false, 60.0},
      // a given value means the file is not consulted at all
      {"smoothing = maybe\nsmoothing threshold = steep\n", {"box.map", "-s", "10"}, true, 10.0},
  };
  for (const Case& c : cases) {
    const auto cfg = settings(std::string("[AppConfig]\n") + c.file, c.argv);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(cfg->smoothing(), c.smoothing);
    EXPECT_EQ(cfg->smoothing_treshhold(), c.threshold);
  }
  const auto bad = settings("[AppConfig]\nsmoothing = maybe\nsmoothing threshold = steep\n");
  EXPECT_EQ(failure_text<ConversionError>([&] { bad->smoothing(); }),
            "Setting 'smoothing' in section [AppConfig] is not a boolean: 'maybe'");
  EXPECT_EQ(failure_text<ConversionError>([&] { bad->smoothing_treshhold(); }),
            "Setting 'smoothing threshold' in section [AppConfig] is not a number: 'steep'");
}

TEST_F(ConfigUtilTest, CommandLineTextsWinOverTheFileUnlessEmpty) {
  const std::string file = R"([AppConfig]
output directory = models
game config = svencoop
studiomdl = %(game config)s\studiomdl.exe
wad cache = 4
autocompile = no
[cstrike]
game = Half-Life
mod = cstrike
)";
  const auto from_file = settings(file);
  EXPECT_EQ(from_file->output_dir(), "models");
  EXPECT_EQ(from_file->game_config(), "svencoop");
  EXPECT_EQ(from_file->studiomdl(), beside("svencoop\\studiomdl.exe"));
  EXPECT_EQ(from_file->wad_cache(), 4);
  EXPECT_FALSE(from_file->autocompile());

  const auto empty_given = settings(file, {"box.map", "-o", "", "-g", "", "-m", "", "-c", "0"});
  EXPECT_EQ(empty_given->output_dir(), "models");
  EXPECT_EQ(empty_given->game_config(), "svencoop");
  EXPECT_EQ(empty_given->studiomdl(), beside("svencoop\\studiomdl.exe"));
  EXPECT_EQ(empty_given->wad_cache(), 4);

  const auto given = settings(file, {"box.map", "-o", "D:\\out", "-g", "cstrike", "-m",
                                     "D:\\sdk\\studiomdl.exe", "-c", "3", "-a"});
  EXPECT_EQ(given->output_dir(), "D:\\out");
  EXPECT_EQ(given->game_config(), "cstrike");
  EXPECT_EQ(given->studiomdl(), "D:\\sdk\\studiomdl.exe");
  EXPECT_EQ(given->wad_cache(), 3);
  EXPECT_TRUE(given->autocompile());

  const auto missing = settings("[AppConfig]\nstudiomdl =\noutput directory =\n");
  EXPECT_EQ(missing->output_dir(), "");  // the input folder, for the driver
  EXPECT_EQ(missing->game_config(), std::nullopt);
  EXPECT_EQ(missing->studiomdl(), std::nullopt);
  EXPECT_EQ(missing->wad_cache(), 10);
  EXPECT_FALSE(missing->autocompile());
}

// Settings from text already read behave as the same text read from the
// file it names: relative paths lie beside that file, and nothing is read.
TEST_F(ConfigUtilTest, SettingsFromTextActAsTheFileTheyName) {
  const std::string text = "[AppConfig]\nstudiomdl = tools\\studiomdl.exe\nwad list = a.wad,\n"
                           "smoothing = yes\n";
  ConfigUtil from_text(path("config.ini"), text);
  parse(from_text, {"box.map"});
  EXPECT_EQ(from_text.write_default_file(), std::nullopt);
  EXPECT_FALSE(fs::exists(path("config.ini")));
  const auto from_file = settings(text);
  EXPECT_EQ(from_text.studiomdl(), beside("tools\\studiomdl.exe"));
  EXPECT_EQ(from_text.studiomdl(), from_file->studiomdl());
  EXPECT_EQ(from_text.wad_list(), from_file->wad_list());
  EXPECT_TRUE(from_text.smoothing());
  EXPECT_THROW(ConfigUtil(path("config.ini"), "[AppConfig]\nwad cache = 1\nwad cache = 2\n"),
               DuplicateKeyError);
}

TEST_F(ConfigUtilTest, FitForStudiomdlFromTheFileOrTheFlag) {
  struct Case {
    std::string file;
    Argv argv;
    bool fit;
  };
  const std::vector<Case> cases{
      {"", {"box.map"}, false},
      {"fit for studiomdl = no\n", {"box.map"}, false},
      {"fit for studiomdl = Yes\n", {"box.map"}, true},
      {"", {"box.map", "-f"}, true},
      {"fit for studiomdl = no\n", {"box.map", "--fit_studiomdl"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + c.argv.back());
    EXPECT_EQ(settings("[AppConfig]\n" + c.file, c.argv)->fit_studiomdl(), c.fit);
  }
  EXPECT_EQ(failure_text<ConversionError>(
                [&] { settings("[AppConfig]\nfit for studiomdl = perhaps\n")->fit_studiomdl(); }),
            "Setting 'fit for studiomdl' in section [AppConfig] is not a boolean: 'perhaps'");
}

TEST_F(ConfigUtilTest, SettingsOfTheWrongTypeFailWhenRead) {
  const auto cfg = settings(
      "[AppConfig]\nwad cache = 2.5\nautocompile = sometimes\nstudiomdl = %(sdk)s\\studiomdl.exe\n");
  EXPECT_EQ(failure_text<ConversionError>([&] { cfg->wad_cache(); }),
            "Setting 'wad cache' in section [AppConfig] is not a whole number: '2.5'");
  EXPECT_EQ(failure_text<ConversionError>([&] { cfg->autocompile(); }),
            "Setting 'autocompile' in section [AppConfig] is not a boolean: 'sometimes'");
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->studiomdl(); }),
            "Value of 'studiomdl' in section [AppConfig] ('%(sdk)s\\studiomdl.exe') refers to "
            "the missing key 'sdk'");
  // Values given on the command line leave the file alone.
  const auto given = settings("[AppConfig]\nwad cache = 2.5\nautocompile = sometimes\n",
                              {"box.map", "-c", "5", "-a"});
  EXPECT_EQ(given->wad_cache(), 5);
  EXPECT_TRUE(given->autocompile());
}

TEST_F(ConfigUtilTest, EveryPropertyReadingTheFileFailsWithoutAppConfig) {
  const auto cfg = settings("[halflife]\ngame = Half-Life\nmod = valve\n");
  const std::string message = "No section [AppConfig] in the settings file";
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->output_dir(); }), message);
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->wad_cache(); }), message);
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->smoothing(); }), message);
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->wad_list(); }), message);
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg->mod_path(); }), message);
  EXPECT_EQ(cfg->qc_rotate(), 270.0);  // command-line only
  const auto given = settings("[halflife]\n", {"box.map", "-o", "out", "-s", "20", "-a"});
  EXPECT_EQ(given->output_dir(), "out");
  EXPECT_TRUE(given->smoothing());
  EXPECT_TRUE(given->autocompile());
}

TEST_F(ConfigUtilTest, WadListSettingSplitsAtCommas) {
  struct Case {
    const char* lines;
    std::vector<std::string> paths;
  };
  // Relative entries are beside config.ini.
  const auto here = [this](const char* name) { return beside(name); };
  const std::vector<Case> cases{
      {"wad list = \n", {}},
      {"", {}},
      {"wad list = C:\\a.wad,\n    C:\\b.wad,\n", {"C:\\a.wad", "C:\\b.wad"}},
      {"wad list = a.wad, b.wad", {here("a.wad"), here(" b.wad")}},  // nothing but the end is trimmed
      {"wad list = a.wad,,b.wad, , ,,", {here("a.wad"), here("b.wad")}},
      {"wad list = a.wad, ,b.wad", {here("a.wad"), here(" "), here("b.wad")}},
      // without a comma the continuation runs into the line above
      {"wad list = a.wad\n  b.wad", {here("a.wadb.wad")}},
      // an unindented line is a key of its own (drive C) and drops out of the list
      {"wad list = C:\\a.wad,\nC:\\b.wad,\n", {"C:\\a.wad"}},
  };
  for (const Case& c : cases) {
    const auto cfg = settings(std::string("[AppConfig]\n") + c.lines);
    EXPECT_EQ(cfg->wad_list(), c.paths) << c.lines;
  }
}

TEST_F(ConfigUtilTest, WadListFileIsReadAnewAtEveryRead) {
  write("wads.txt", "C:\\a.wad  \n\n   \n  D:\\b.wad\t\r\nlast.wad");
  const auto cfg = settings("[AppConfig]\nwad list = ignored.wad\n",
                            {"box.map", "-w", path("wads.txt").c_str()});
  EXPECT_EQ(cfg->wad_list(), (std::vector<std::string>{"C:\\a.wad", "  D:\\b.wad", "last.wad"}));
  write("wads.txt", "other.wad\n");
  EXPECT_EQ(cfg->wad_list(), (std::vector<std::string>{"other.wad"}));
  EXPECT_EQ(failure_text<QuarvelError>([&] {
              settings("[AppConfig]\n", {"box.map", "-w", path("missing.txt").c_str()})->wad_list();
            }).rfind("Could not open ", 0),
            0u);
  // an empty -w counts as not given
  const auto empty = settings("[AppConfig]\nwad list = setting.wad\n", {"box.map", "-w", ""});
  EXPECT_EQ(empty->wad_list(), (std::vector<std::string>{beside("setting.wad")}));
}

TEST_F(ConfigUtilTest, ModPathJoinsSteamFolderGameAndMod) {
  const std::string file = R"([AppConfig]
steam directory = D:\Games\Steam\
game config = halflife
[DEFAULT]
game = Half-Life
[halflife]
mod = valve
[svencoop]
game = Sven Co-op
mod = svencoop
)";
  EXPECT_EQ(settings(file)->mod_path(), "D:\\Games\\Steam\\steamapps\\common\\Half-Life\\valve");
  EXPECT_EQ(settings(file, {"box.map", "-g", "svencoop"})->mod_path(),
            "D:\\Games\\Steam\\steamapps\\common\\Sven Co-op\\svencoop");
}

TEST_F(ConfigUtilTest, GameConfigMustNameACompleteSection) {
  const std::string base = "[AppConfig]\nsteam directory = C:\\Steam\n";
  const auto tfc = settings(base + "game config = tfc\n");
  EXPECT_EQ(failure_text<QuarvelError>([&] { tfc->mod_path(); }),
            "Game config 'tfc' names no section of the settings file");
  const auto no_mod = settings(base + "game config = half\n[half]\ngame = Half-Life\n");
  EXPECT_EQ(failure_text<QuarvelError>([&] { no_mod->mod_path(); }),
            "Section [half] of the settings file has no key 'mod'");
  // No game config, or no steam directory: no mod folder, and no failure.
  EXPECT_EQ(settings(base)->mod_path(), std::nullopt);
  EXPECT_EQ(settings(base + "game config =\n")->mod_path(), std::nullopt);
  EXPECT_EQ(settings("[AppConfig]\nsteam directory =\ngame config = tfc\n")->mod_path(),
            std::nullopt);
}

// The record of a run lists every setting in force, command line over file,
// in one fixed order; a value that does not read shows why and stops nothing.
TEST_F(ConfigUtilTest, SettingsTextListsTheSettingsInForce) {
  const std::string file =
      "[AppConfig]\nsmoothing = no\nsmoothing threshold = 45\noutput directory = D:\\out\n"
      "steam directory = D:\\Steam\ngame config = hl\nwad cache = 4\n"
      "studiomdl = D:\\sdk\\studiomdl.exe\nautocompile = yes\nwad list = D:\\a.wad,D:\\b.wad,\n"
      "[hl]\ngame = Half-Life\nmod = valve\n";
  EXPECT_EQ(settings(file)->settings_text(),
            "smoothing = no\n"
            "smoothing threshold = 45.0\n"
            "output directory = D:\\out\n"
            "game config = hl\n"
            "mod folder = D:\\Steam\\steamapps\\common\\Half-Life\\valve\n"
            "wad list = D:\\a.wad, D:\\b.wad\n"
            "wad cache = 4\n"
            "studiomdl = D:\\sdk\\studiomdl.exe\n"
            "autocompile = yes\n"
            "fit for studiomdl = no\n"
            "remove hidden faces = no\n"
            "model origin = level\n"
            "split entities = no\n"
            "only = \n"
            "placement class = cycler_sprite\n"
            "outputname = \n"
            "scale = 1.0\n"
            "gamma = 1.8\n"
            "offset = 0 0 0\n"
            "rotate = 0.0\n");
  const auto given = settings(file, {"box.map", "-s", "30", "-o", "E:\\models", "-c", "2", "-f",
                                     "--outputname", "crate", "--scale", "2.5", "--offset", "1",
                                     "2", "3", "--rotate", "-90", "-w", "D:\\list.txt",
                                     "--origin", "bottom"});
  const std::string text = given->settings_text();
  for (const char* line :
       {"smoothing = yes\n", "smoothing threshold = 30.0\n", "output directory = E:\\models\n",
        "wad list = packages listed in D:\\list.txt\n", "wad cache = 2\n",
        "fit for studiomdl = yes\n", "remove hidden faces = yes\n", "outputname = crate\n", "scale = 2.5\n",
        "offset = 1 2 3\n", "rotate = -90.0\n", "model origin = bottom\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;

  const std::string broken =
      settings("[AppConfig]\nwad cache = many\ngame config = tfc\nsteam directory = D:\\S\n")
          ->settings_text();
  EXPECT_NE(broken.find("wad cache = (unreadable: Setting 'wad cache' in section [AppConfig] is "
                        "not a whole number: 'many')\n"),
            std::string::npos)
      << broken;
  EXPECT_NE(broken.find("mod folder = (unreadable: Game config 'tfc' names no section of the "
                        "settings file)\n"),
            std::string::npos)
      << broken;
  EXPECT_NE(broken.find("\nrotate = 0.0\n"), std::string::npos) << broken;
}

TEST_F(ConfigUtilTest, ParseargsEndsOrFailsAsTheCommandLineSays) {
  write("config.ini", "[AppConfig]\n");
  ConfigUtil cfg(path("config.ini"));
  const auto status = [&](Argv argv) {
    try {
      parse(cfg, argv);
    } catch (const ExitRequest& exit) {
      return exit.status;
    }
    return -1;
  };

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(status({"--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "GoldSrc Quarvel 0.8.6-beta\n");

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(status({"-h"}), 0);
  // Compared with white space runs made single, so that wrapping does not matter.
  std::string help;
  for (const char c : ::testing::internal::GetCapturedStdout())
    if (!std::isspace(static_cast<unsigned char>(c)) || (!help.empty() && help.back() != ' '))
      help += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  for (const char* text :
       {"usage: GoldSrc Quarvel [-h] [-v] [-o] [-g] [-m] [-w] [-c] [-s] [-a] [--no_autocompile] "
        "[-f] [-r] [--no_pause] [--origin {level,center,bottom}] [--split_entities] [--only NAME] "
        "[--outputname]",
        "--origin {level,center,bottom} put the model's origin at the level's origin",
        "--no_autocompile do not compile model after conversion, whatever config.ini says",
        "-f, --fit_studiomdl split and fit the model for studiomdl's limits",
        "[input ...]", "config.ini beside the program", "exit statuses: 0 every file",
        "Converts a .map/.rmf/.jmf or J.A.C.K .obj into goldsrc .smd files for model creation.",
        "general arguments: -o, --output specify", "(use 0.0 to smooth all edges)",
        "--gamma 1.8 darken/brighten textures (default 1.8)", "--offset x y z X Y Z offset",
        ".qc options: --outputname filename"})
    EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(status({"box.map", "--bogus"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "GoldSrc Quarvel: error: unrecognized arguments: --bogus\n"),
            std::string::npos);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(status({"box.map", "--s", "1"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "ambiguous option: --s could match --studiomdl, --smoothing, --split_entities, --scale"),
            std::string::npos);

  EXPECT_EQ(failure_text<NoInputError>([&] { parse(cfg, {"--sc", "2"}); }),
            "Attempted to run without providing file");

  parse(cfg, {"--outputn", "crate", "--off", "-1", "0", "-2.5", "box.map"});
  EXPECT_EQ(cfg.qc_outname(), "crate");
  EXPECT_EQ(cfg.qc_offset(), "-1 0 -2.5");
  EXPECT_FALSE(cfg.no_pause());

  // Several inputs, in order; one model name cannot serve them all.
  parse(cfg, {"a.map", "--no_pause", "b.rmf"});
  EXPECT_EQ(cfg.inputs(), (std::vector<std::string>{"a.map", "b.rmf"}));
  EXPECT_TRUE(cfg.no_pause());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(status({"a.map", "b.map", "--outputname", "x"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                "GoldSrc Quarvel: error: argument --outputname: not allowed with more than one "
                "input\n"),
            std::string::npos);
}

// Mistakes that need the settings or more than one option to see are usage
// errors all the same: the usage line, the option named, status 2.
TEST_F(ConfigUtilTest, UsageMistakesBeyondTheParserEndWithStatus2) {
  const std::string file =
      "[AppConfig]\nsteam directory = C:\\Steam\ngame config = halflife\n"
      "[halflife]\ngame = Half-Life\nmod = valve\n[half]\ngame = Half-Life\n";
  struct Case {
    Argv argv;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"box.map", "-g", "tfc"},
       "argument -g/--game_config: 'tfc' names no section of config.ini with both 'game' and "
       "'mod' (choose from halflife)"},
      {{"box.map", "-g", "half"},
       "argument -g/--game_config: 'half' names no section of config.ini with both 'game' and "
       "'mod' (choose from halflife)"},
      {{"box.map", "-g", "AppConfig"},
       "argument -g/--game_config: 'AppConfig' names no section of config.ini with both 'game' "
       "and 'mod' (choose from halflife)"},
      {{"box.map", "-a", "--no_autocompile"},
       "argument --no_autocompile: not allowed with argument -a/--autocompile"},
      {{"box.map", "--outputname", ".MDL"}, "argument --outputname: names no model: '.MDL'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write("config.ini", file);
    ConfigUtil cfg(path("config.ini"));
    ::testing::internal::CaptureStderr();
    int status = -1;
    try {
      parse(cfg, c.argv);
    } catch (const ExitRequest& exit) {
      status = exit.status;
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("usage: GoldSrc Quarvel"), std::string::npos) << err;
    EXPECT_NE(err.find("GoldSrc Quarvel: error: " + c.message + "\n"), std::string::npos) << err;
  }
  EXPECT_EQ(settings(file, {"box.map", "-g", "halflife"})->mod_path(),
            "C:\\Steam\\steamapps\\common\\Half-Life\\valve");
}

// --no_autocompile wins over the file, and leaves its value unread.
TEST_F(ConfigUtilTest, NoAutocompileWinsOverTheFile) {
  EXPECT_TRUE(settings("[AppConfig]\nautocompile = yes\n")->autocompile());
  EXPECT_FALSE(settings("[AppConfig]\nautocompile = yes\n", {"box.map", "--no_autocompile"})
                   ->autocompile());
  EXPECT_FALSE(settings("[AppConfig]\nautocompile = sometimes\n", {"box.map", "--no_auto"})
                   ->autocompile());
}

// Paths in config.ini are meant from its folder (the executable's), wherever
// the run starts; paths on the command line stay as typed.
TEST_F(ConfigUtilTest, RelativePathsInTheFileAreBesideIt) {
  const auto here = [this](const char* name) { return beside(name); };
  const std::string file =
      "[AppConfig]\nstudiomdl = tools\\studiomdl.exe\nsteam directory = Steam\n"
      "game config = hl\nwad list = wads\\a.wad,D:\\b.wad\n[hl]\ngame = HL\nmod = valve\n";
  const auto cfg = settings(file);
  EXPECT_EQ(cfg->studiomdl(), here("tools\\studiomdl.exe"));
  EXPECT_EQ(cfg->mod_path(), here("Steam\\steamapps\\common\\HL\\valve"));
  EXPECT_EQ(cfg->wad_list(), (std::vector<std::string>{here("wads\\a.wad"), "D:\\b.wad"}));
  EXPECT_EQ(settings(file, {"box.map", "-m", "other\\studiomdl.exe"})->studiomdl(),
            "other\\studiomdl.exe");
}

// A folder the user cannot write: the defaults serve from memory and the
// reason is handed back once.
TEST_F(ConfigUtilTest, DefaultFileThatCannotBeWrittenLeavesTheDefaultsInMemory) {
  ConfigUtil cfg(path("missing/config.ini"));
  parse(cfg, {"box.map"});
  const std::optional<std::string> problem = cfg.write_default_file();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->rfind("Could not create ", 0), 0u) << *problem;
  ConfigUtil first(path("missing/config.ini"), first_file_text());
  parse(first, {"box.map"});
  EXPECT_EQ(cfg.settings_text(), first.settings_text());
}

TEST_F(ConfigUtilTest, AppExitWritesItsMessageUnchanged) {
  ::testing::internal::CaptureStderr();
  int status = -1;
  try {
    ConfigUtil::app_exit(2, "File type must be .obj, .rmf, or .jmf!");
  } catch (const ExitRequest& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "File type must be .obj, .rmf, or .jmf!");
}

TEST_F(ConfigUtilTest, AnExistingFileThatCannotBeReadLeavesNoSections) {
  fs::create_directory(dir_ / "config.ini");
  ConfigUtil cfg(path("config.ini"));
  parse(cfg, {"box.map"});
  EXPECT_EQ(failure_text<QuarvelError>([&] { cfg.output_dir(); }),
            "No section [AppConfig] in the settings file");
}

TEST_F(ConfigUtilTest, StartUpLeavesConfigAbsentWhenTheFileCannotBeUsed) {
  set_log_base_dir_for_testing(dir_.string());
  const std::string hint =
      "INFO     : If using wad_list in config.ini, make sure each consequtive line is "
      "left-aligned with the first line.\n\n";

  write("config.ini", "[AppConfig]\nwad list = C:\\a.wad,\nC:\\b.wad,\nC:\\c.wad,\n");
  ::testing::internal::CaptureStderr();
  init_config(path("config.ini"));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(config(), nullptr);
  EXPECT_EQ(err.rfind("ERROR    : Config file parsing failed.\n", 0), 0u) << err;
  EXPECT_NE(err.find("key 'c' appears twice in section [AppConfig]"), std::string::npos) << err;
  EXPECT_EQ(err.size() - err.rfind(hint), hint.size()) << err;

  write("config.ini", "wad cache = 3\n[AppConfig]\n");
  ::testing::internal::CaptureStderr();
  init_config(path("config.ini"));
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(config(), nullptr);
  EXPECT_EQ(err.rfind("ERROR    : Config file parsing failed.\n", 0), 0u) << err;
  EXPECT_NE(err.find("text before the first section: 'wad cache = 3'"), std::string::npos) << err;
  EXPECT_EQ(err.find("consequtive"), std::string::npos) << err;
  set_log_base_dir_for_testing("");

  write("config.ini", "[AppConfig]\nwad cache = 3\n");
  init_config(path("config.ini"));
  ASSERT_NE(config(), nullptr);
  parse(*config(), {"box.map"});
  EXPECT_EQ(config()->wad_cache(), 3);
  set_config(nullptr);
}

}  // namespace
}  // namespace quarvel
