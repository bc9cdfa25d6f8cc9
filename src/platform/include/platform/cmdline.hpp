#pragma once
// A small command-line parser of our own: named options with short and long
// forms, option groups for the generated help, typed values, a help and a
// version option, long options shortened to any unambiguous prefix, and
// "-<number>" words taken as values, number values checked against a range.
// Every mistake (an unrecognised or ambiguous word, a missing value, a value
// not of its option's type or outside its range) ends parsing with status 2
// after the usage line and an error message naming the option.

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// What the command line said, by option name (dest).
struct ParsedArgs {
  struct Value {
    bool given = false;              // named on the command line, not just defaulted
    std::vector<std::string> texts;  // each value as typed, or the default's text
    std::vector<double> numbers;     // number options: the texts as numbers
    std::vector<long long> wholes;   // whole-number options: the texts as numbers
  };

  std::optional<std::string> positional;  // the first positional word
  std::vector<std::string> positionals;   // every positional word, in order
  // Every declared option; one that is neither given nor defaulted has no texts.
  std::map<std::string, Value, std::less<>> values;

  bool given(std::string_view dest) const;
  // No value when the option was not given and has no default.
  std::optional<std::string> text(std::string_view dest) const;
  std::optional<std::vector<std::string>> texts(std::string_view dest) const;
  std::optional<double> number(std::string_view dest) const;
  std::optional<long long> whole(std::string_view dest) const;

 private:
  const Value* with_texts(std::string_view dest) const;
};

namespace cmdline {

enum class ValueType { Text, Whole, Number };
enum class Action { Store, Flag, Help, Version };

struct Option {
  std::vector<std::string> names;           // e.g. "-o", "--output"
  std::string dest;                          // result key; empty: first long name without "--"
  Action action = Action::Store;
  ValueType type = ValueType::Text;
  int count = 1;                             // values taken by a Store option
  std::vector<std::string> value_names;      // help names of the values (one per value,
                                             // or one for all); an empty text shows none
  std::string help;                          // "%(default)s" shows default_text
  std::optional<std::string> default_text;   // value when the option is not given
  std::string version;                       // what a Version option prints
  std::string group;                         // group title; empty: the parser's own list
  // Number and whole-number values must lie in [at_least, at_most]; with
  // above_zero they must also be greater than 0.
  std::optional<double> at_least;
  std::optional<double> at_most;
  bool above_zero = false;
};

// Parsing ended the run with this status after writing its output
// (--help, --version: 0; a usage mistake: 2).
struct ParserExit {
  int status;
};

class ArgumentParser {
 public:
  // Help and version text go to out, usage errors to err.
  ArgumentParser(std::string prog, std::string description, std::ostream& out = std::cout,
                 std::ostream& err = std::cerr);

  // The optional positional argument; with many, any number of them.
  void set_positional(std::string name, std::string help, bool many = false);
  // Groups are listed in the help in the order they are added.
  void add_group(std::string title);
  void add_option(Option option);

  // Parses the words after the program name. Throws ParserExit.
  ParsedArgs parse(const std::vector<std::string>& words) const;

  std::string format_usage() const;
  std::string format_help() const;
  // Text shown as it is at the end of the help (lines ended by line breaks).
  void set_epilog(std::string epilog) { epilog_ = std::move(epilog); }

  // Writes the usage line and "<prog>: error: <message>" to the error
  // stream and throws ParserExit{2}: for usage mistakes found after parsing.
  [[noreturn]] void fail_usage(const std::string& message) const;

 private:
  struct Word;
  std::vector<Word> classify(const std::vector<std::string>& words) const;
  const Option* find_exact(std::string_view name) const;

  std::string prog_;
  std::string description_;
  std::ostream* out_;
  std::ostream* err_;
  std::optional<std::pair<std::string, std::string>> positional_;  // name, help
  bool many_positionals_ = false;
  std::string epilog_;
  std::vector<std::string> groups_;
  std::vector<Option> options_;
};

}  // namespace cmdline
}  // namespace quarvel
