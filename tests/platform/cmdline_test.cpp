/*
 * Checks the command line parser through a fixture that builds one parser and feeds it lists of
 * words. A successful parse returns a ParsedArgs, read by long option name without the dashes;
 * help, version and usage mistakes end in a ParserExit, with status 0 for the first two and 2 for
 * mistakes. The parser prints to two string streams owned by the fixture, so its output can be
 * compared exactly. The streams keep growing from parse to parse, so a test empties them before
 * checking the next output.
 */
#include "platform/cmdline.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>


namespace quarvel::cmdline {
namespace {

// A parser shaped like the program's own: names that share prefixes, typed
// values, a flag, a three-value option and a version option.
class CmdlineTest : public ::testing::Test {
 protected:
  // The number of value names sets how many words an option takes: {""} is one value shown without
  // a name, {"x", "y", "z"} is three. The version option names no group, so the help lists it
  // under "options:" beside -h.
  CmdlineTest() : parser_("Tool", "Does a thing with a file.", out_, err_) {
    parser_.set_positional("input", "file to read");
    parser_.add_group("general arguments");
    Option version;
    version.names = {"-v", "--version"};
    version.action = Action::Version;
    version.help = "display current version";
    version.version = "Tool 1.2";
    parser_.add_option(version);
    add({"-o", "--output"}, ValueType::Text, {""}, "output folder");
    Option cache = make({"-c", "--wad_cache"}, ValueType::Whole, {""}, "cache size");
    cache.at_least = 0;
    parser_.add_option(cache);
    // The default text "0.0" serves twice: it replaces %(default)s in the help, and
    // number("smoothing") returns it as 0.0 when the option is not given.
    Option smoothing = make({"-s", "--smoothing"}, ValueType::Number, {""},
                            "threshold (use %(default)s for all)", "0.0");
    // Both limits include their ends, so 0 and 180 are accepted; above_zero on --scale leaves 0
    // itself out.
    smoothing.at_least = 0;
    smoothing.at_most = 180;
    parser_.add_option(smoothing);
    Option flag;
    flag.names = {"-a", "--autocompile"};
    flag.action = Action::Flag;
    flag.help = "compile";
    flag.group = "general arguments";
    parser_.add_option(flag);
    add({"--outputname"}, ValueType::Text, {""}, "model name");
    Option scale = make({"--scale"}, ValueType::Number, {"1.0"}, "scale");
    scale.above_zero = true;
    parser_.add_option(scale);
    add({"--offset"}, ValueType::Number, {"x", "y", "z"}, "offset");
  }

  void add(std::vector<std::string> names, ValueType type, std::vector<std::string> value_names,
           std::string help, std::optional<std::string> default_text = {}) {
    parser_.add_option(make(std::move(names), type, std::move(value_names), std::move(help),
                            std::move(default_text)));
  }
  static Option make(std::vector<std::string> names, ValueType type,
                     std::vector<std::string> value_names, std::string help,
                     std::optional<std::string> default_text = {}) {
    Option option;
    option.names = std::move(names);
    option.type = type;
    // Counted before value_names is moved from on the next line; afterwards its size would no
    // longer tell the number of values.
    option.count = static_cast<int>(value_names.size());
    option.value_names = std::move(value_names);
    option.help = std::move(help);
    option.default_text = std::move(default_text);
    option.group = "general arguments";
    return option;
  }

  ParsedArgs parse(std::vector<std::string> words) { return parser_.parse(words); }

  // Status of the ParserExit that parsing words ends with; -1 when it does not.
  int exit_status(std::vector<std::string> words) {
    // Only ParserExit is caught; another exception goes on to GoogleTest and fails the test.
    try {
      parser_.parse(words);
    } catch (const ParserExit& exit) {
      return exit.status;
    }
    return -1;
  }

  // Declared before parser_, which is handed them in the constructor: members are built in this
  // order and destroyed in reverse, so the streams exist for the parser's whole life.
  std::ostringstream out_, err_;
  ArgumentParser parser_;
};

TEST_F(CmdlineTest, ReadsOptionsInEveryForm) {
  // "--wad_c" and "--outputn" are prefixes that fit one option each, the second with its value
  // after "=". "-as" holds the flag -a and then -s, which takes the next word, 0.5. "-1" and "-3"
  // are values of --offset although they start with a dash. The input path may stand between
  // options.
  const ParsedArgs args = parse({"-o", "out", "box.map", "--scale=2.5", "--wad_c", "4",
                                 "--outputn=crate", "-as", "0.5", "--offset", "-1", "2.50", "-3"});
  EXPECT_EQ(args.positional, "box.map");
  EXPECT_EQ(args.text("output"), "out");
  EXPECT_EQ(args.number("scale"), 2.5);
  EXPECT_EQ(args.whole("wad_cache"), 4);
  EXPECT_EQ(args.text("outputname"), "crate");
  EXPECT_TRUE(args.given("autocompile"));
  EXPECT_EQ(args.number("smoothing"), 0.5);
  EXPECT_EQ(args.texts("offset"), (std::vector<std::string>{"-1", "2.50", "-3"}));

  // "-s30" has its value attached. "--output" is an exact name and so not ambiguous, though
  // "--outputname" starts with it; its value replaces the one from "-o=a=b". After "--" a word
  // with a dash is the input path.
  const ParsedArgs attached = parse({"-s30", "-o=a=b", "--output", "last wins", "--", "-x.map"});
  EXPECT_EQ(attached.number("smoothing"), 30.0);
  EXPECT_EQ(attached.text("output"), "last wins");
  EXPECT_EQ(attached.positional, "-x.map");
}

TEST_F(CmdlineTest, TellsGivenOptionsFromDefaults) {
  const ParsedArgs none = parse({});
  EXPECT_EQ(none.positional, std::nullopt);
  EXPECT_FALSE(none.given("smoothing"));
  EXPECT_EQ(none.number("smoothing"), 0.0);  // the default
  // The "1.0" in the fixture is only the value name shown in the help; without a default text the
  // option reads as nullopt.
  EXPECT_EQ(none.number("scale"), std::nullopt);
  EXPECT_EQ(none.texts("offset"), std::nullopt);
  EXPECT_FALSE(none.given("autocompile"));

  // A value equal to the default, or an empty text, still counts as given, so callers can tell
  // "--smoothing 0" from no option at all.
  const ParsedArgs zero = parse({"--smoothing", "0", "-o", ""});
  EXPECT_TRUE(zero.given("smoothing"));
  EXPECT_EQ(zero.number("smoothing"), 0.0);
  EXPECT_EQ(zero.text("output"), "");
}

// A value missing, not of its type or out of its range is a usage mistake
// like an unknown word: the usage line, the option named, status 2.
TEST_F(CmdlineTest, EndsWithStatus2OnBadOrMissingValues) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // A word with a leading dash is taken as a value when it is a number: "-1" reaches the range
  // check of -c, while "-a", a known option, leaves --output without its value. "1e999" is too
  // large for a double and fails as a number, as "nan" does, before the range is looked at.
  const std::vector<Case> cases{
      {{"box.map", "--scale", "abc"}, "argument --scale: invalid number value: 'abc'"},
      {{"box.map", "--scale", "nan"}, "argument --scale: invalid number value: 'nan'"},
      {{"box.map", "--scale", "1e999"}, "argument --scale: invalid number value: '1e999'"},
      {{"box.map", "--scale", "0"}, "argument --scale: invalid value: '0' (must be greater than 0)"},
      {{"box.map", "--scale=-2"},
       "argument --scale: invalid value: '-2' (must be greater than 0)"},
      {{"-c", "1.5"}, "argument -c/--wad_cache: invalid whole number value: '1.5'"},
      {{"-c", "-1", "box.map"}, "argument -c/--wad_cache: invalid value: '-1' (must be 0 or more)"},
      {{"-s", "-0.5"}, "argument -s/--smoothing: invalid value: '-0.5' (must be from 0 to 180)"},
      {{"-s180.5"}, "argument -s/--smoothing: invalid value: '180.5' (must be from 0 to 180)"},
      {{"box.map", "--scale"}, "argument --scale: expected one argument"},
      {{"--output", "-a", "box.map"}, "argument -o/--output: expected one argument"},
      {{"box.map", "-o"}, "argument -o/--output: expected one argument"},
      {{"--offset", "1", "2", "-a"}, "argument --offset: expected 3 arguments"},
      {{"--offset=1"}, "argument --offset: expected 3 arguments"},
      {{"--offset", "1", "2", "abc"}, "argument --offset: invalid number value: 'abc'"},
      // The input path is not taken for a missing number.
      {{"--offset", "1", "2", "level.map"}, "argument --offset: invalid number value: 'level.map'"},
      {{"--autocompile=yes"}, "argument -a/--autocompile: ignored explicit argument 'yes'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Without this the usage texts of earlier cases would still stand before the one compared.
    err_.str("");
    EXPECT_EQ(exit_status(c.words), 2);
    EXPECT_EQ(err_.str(), parser_.format_usage() + "Tool: error: " + c.message + "\n");
  }
  // The ends of each range are values, and a number keeps the text as typed.
  const ParsedArgs ends = parse({"-s", "180", "-c", "0", "--scale", "1e-9", "--offset", "-1",
                                 "2.50", "+3", "box.map"});
  EXPECT_EQ(ends.number("smoothing"), 180.0);
  EXPECT_EQ(ends.whole("wad_cache"), 0);
  EXPECT_EQ(ends.number("scale"), 1e-9);
  EXPECT_EQ(ends.texts("offset"), (std::vector<std::string>{"-1", "2.50", "+3"}));
  EXPECT_EQ(parse({"-s0"}).number("smoothing"), 0.0);
  // Covers every parse above: mistakes print nothing to standard output.
  EXPECT_EQ(out_.str(), "");
}

TEST_F(CmdlineTest, EndsWithStatus2OnUnrecognisedOrAmbiguousWords) {
  // box.map takes the single positional place, so other.map is left over and reported with the
  // unknown options, in the order typed.
  EXPECT_EQ(exit_status({"box.map", "--bogus", "-x", "other.map"}), 2);
  EXPECT_EQ(err_.str(), parser_.format_usage() +
                            "Tool: error: unrecognized arguments: --bogus -x other.map\n");
  err_.str("");
  // Ambiguity is found before any value is read, so it wins over a bad value.
  EXPECT_EQ(exit_status({"--scale", "abc", "--out", "x"}), 2);
  EXPECT_EQ(err_.str(), parser_.format_usage() +
                            "Tool: error: ambiguous option: --out could match --output, "
                            "--outputname\n");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(CmdlineTest, PrintsVersionAndHelpToStandardOutput) {
  EXPECT_EQ(exit_status({"--vers"}), 0);  // no input needed
  EXPECT_EQ(out_.str(), "Tool 1.2\n");
  out_.str("");
  // One word for the flag -a followed by -v.
  EXPECT_EQ(exit_status({"-av"}), 0);
  EXPECT_EQ(out_.str(), "Tool 1.2\n");
  out_.str("");
  // An unknown word does not end the parse where it stands, so the -h after it is still reached
  // and the exit status is 0.
  EXPECT_EQ(exit_status({"--bogus", "-h"}), 0);
  EXPECT_EQ(out_.str(), parser_.format_help());
  EXPECT_EQ(err_.str(), "");
}

TEST_F(CmdlineTest, HelpListsGroupsValueNamesAndDefaults) {
  // The usage line shows each option by its first name and wraps under the first bracket, 12
  // columns in, the length of "usage: Tool ". Help texts start at one column in every group, two
  // spaces past "-a, --autocompile", the longest entry. -h is listed although the fixture never
  // adds it.
  EXPECT_EQ(parser_.format_help(),
            "usage: Tool [-h] [-v] [-o] [-c] [-s] [-a] [--outputname] [--scale 1.0]\n"
            "            [--offset x y z] [input]\n"
            "\n"
            "Does a thing with a file.\n"
            "\n"
            "positional arguments:\n"
            "  input              file to read\n"
            "\n"
            "options:\n"
            "  -h, --help         show this help message and exit\n"
            "  -v, --version      display current version\n"
            "\n"
            "general arguments:\n"
            "  -o, --output       output folder\n"
            "  -c, --wad_cache    cache size\n"
            "  -s, --smoothing    threshold (use 0.0 for all)\n"
            "  -a, --autocompile  compile\n"
            "  --outputname       model name\n"
            "  --scale 1.0        scale\n"
            "  --offset x y z     offset\n");
}

}  // namespace
}  // namespace quarvel::cmdline
