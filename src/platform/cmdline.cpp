/*
 * Turns command line words into checked values by option name, and lays out the usage and help
 * texts from the same option list. Options are registered first; parse then has classify settle
 * what each word is, walks the result, and stores texts through convert. Defaults pass through
 * convert too, so the accessors of ParsedArgs return them like given values, and the given flag
 * tells the two apart. Help, version and wrong usage leave parse by throwing ParserExit once their
 * text is written and flushed, so the caller decides how to end the process.
 */
#include "platform/cmdline.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/numtext.hpp"
#include "platform/text.hpp"

namespace quarvel {

// ---- ParsedArgs ---------------------------------------------------------

const ParsedArgs::Value* ParsedArgs::with_texts(std::string_view dest) const {
  // Null both for an unknown dest and for one without texts, such as an option that takes no
  // value; the pointer otherwise points into values and lasts no longer than its entry.
  const auto it = values.find(dest);
  return it == values.end() || it->second.texts.empty() ? nullptr : &it->second;
}

// Stays false when the value came from the option's default, so a caller can tell a default from
// the same value typed by the user.
bool ParsedArgs::given(std::string_view dest) const {
  const auto it = values.find(dest);
  return it != values.end() && it->second.given;
}

std::optional<std::string> ParsedArgs::text(std::string_view dest) const {
  const Value* v = with_texts(dest);
  return v ? std::optional<std::string>(v->texts.front()) : std::nullopt;
}

std::optional<std::vector<std::string>> ParsedArgs::texts(std::string_view dest) const {
  const Value* v = with_texts(dest);
  return v ? std::optional<std::vector<std::string>>(v->texts) : std::nullopt;
}

// convert fills numbers for the type Number alone, so an option of type Whole gives nothing here
// and has to be read with whole.
std::optional<double> ParsedArgs::number(std::string_view dest) const {
  const Value* v = with_texts(dest);
  return v && !v->numbers.empty() ? std::optional<double>(v->numbers.front()) : std::nullopt;
}

std::optional<long long> ParsedArgs::whole(std::string_view dest) const {
  const Value* v = with_texts(dest);
  return v && !v->wholes.empty() ? std::optional<long long>(v->wholes.front()) : std::nullopt;
}

namespace cmdline {

namespace {

constexpr std::size_t kWidth = 78;           // help text is wrapped to this many columns
constexpr std::size_t kMaxHelpColumn = 24;   // where option help starts at the latest

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  // The separator is added once out holds text, so empty parts at the front leave no separator
  // behind.
  for (const std::string& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// "-o/--output", as failure messages name an option.
std::string names_text(const Option& option) { return join(option.names, "/"); }

// The value names an option shows after its name, e.g. "x y z"; empty for
// options without values and for values named by the empty text.
std::string values_text(const Option& option) {
  if (option.action != Action::Store || option.value_names.empty()) return {};
  std::vector<std::string> shown;
  for (int k = 0; k < option.count; ++k) {
    // With one name per value each value shows its own; otherwise the first name stands for them
    // all, so a count of 3 with the single name "N" shows "N N N".
    const std::size_t index = option.value_names.size() == static_cast<std::size_t>(option.count)
                                  ? static_cast<std::size_t>(k)
                                  : 0;
    if (!option.value_names[index].empty()) shown.push_back(option.value_names[index]);
  }
  return join(shown, " ");
}

std::string help_text(const Option& option) {
  std::string text = option.help;
  const std::string token = "%(default)s";
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
    const std::string shown = option.default_text.value_or("None");
    text.replace(at, token.size(), shown);
    // Searching on behind the inserted text keeps a default that itself contains the token from
    // being expanded again, which would never end.
    at += shown.size();
  }
  return text;
}

// Words of text laid out in lines of at most width columns (a longer word
// gets a line of its own).
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream words{std::string(text)};
  for (std::string word; words >> word;) {
    // The 1 is the space before the word: at width 10, "hello" and "world" need 11 columns and go
    // on separate lines. An empty line is never pushed, so a too long word gets no blank line
    // before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// "0 or more", as the range of a value is told to the user.
std::string range_text(const Option& option) {
  // Whole bounds read best without a point: "0 to 180".
  const auto shown = [](double bound) {
    // A bound is whole when it survives the trip through an integer: 180.0 does and shows as
    // "180", while 0.5 becomes 0 and keeps its point.
    const auto whole = static_cast<long long>(bound);
    return static_cast<double>(whole) == bound ? std::to_string(whole) : shortest_text(bound);
  };
  if (option.at_least && option.at_most)
    return "from " + shown(*option.at_least) + " to " + shown(*option.at_most);
  if (option.above_zero) return option.at_most ? "above 0, at most " + shown(*option.at_most)
                                               : std::string("greater than 0");
  if (option.at_least) return shown(*option.at_least) + " or more";
  if (option.at_most) return shown(*option.at_most) + " or less";
  return {};
}

// at_least and at_most let the bound itself through, above_zero refuses zero; a limit that is not
// set refuses nothing.
bool in_range(const Option& option, double value) {
  return !(option.at_least && value < *option.at_least) &&
         !(option.at_most && value > *option.at_most) && !(option.above_zero && value <= 0.0);
}

// Stores the texts in value, read as the option's type; the reason when one
// is not of that type or not in the option's range.
std::optional<std::string> convert(const Option& option, const std::vector<std::string>& texts,
                                   ParsedArgs::Value& value) {
  // Replacing what an earlier occurrence of the option stored makes the last one win. The texts
  // are stored before they are checked, so after a failure value must not be used; both uses in
  // parse throw then.
  value.texts = texts;
  value.numbers.clear();
  value.wholes.clear();
  const std::string lead = "argument " + names_text(option) + ": ";
  for (const std::string& text : texts) {
    double number = 0.0;
    if (option.type == ValueType::Number) {
      const text::NumberRead read = text::read_number(text);
      if (!read.ok()) return lead + "invalid number value: '" + text + "'";
      number = read.value;
      value.numbers.push_back(number);
    } else if (option.type == ValueType::Whole) {
      const auto whole = text::read_whole(text);
      if (!whole) return lead + "invalid whole number value: '" + text + "'";
      number = static_cast<double>(*whole);
      value.wholes.push_back(*whole);
    } else {
      // Plain text has no number to hold against a range, so the check below is skipped.
      continue;
    }
    if (!in_range(option, number))
      return lead + "invalid value: '" + text + "' (must be " + range_text(option) + ")";
  }
  return std::nullopt;
}

}  // namespace

// One word of the command line as classify sees it. option points into the parser's options_, so a
// Word is good only while that list is unchanged.
struct ArgumentParser::Word {
  enum class Kind { Value, Option, Unknown };
  Kind kind = Kind::Value;
  std::string text;
  const Option* option = nullptr;
  std::string option_string;                  // the option's name as matched
  std::optional<std::string> explicit_value;  // from "--name=value" or "-nvalue"
};

// The streams are kept as pointers and must outlive the parser. Help is registered here, before
// the caller can add anything, and so comes first in the usage and option lists.
ArgumentParser::ArgumentParser(std::string prog, std::string description, std::ostream& out,
                               std::ostream& err)
    : prog_(std::move(prog)), description_(std::move(description)), out_(&out), err_(&err) {
  Option help;
  help.names = {"-h", "--help"};
  help.action = Action::Help;
  help.help = "show this help message and exit";
  add_option(std::move(help));
}

// A second call replaces the first: there is one positional name, and many decides whether it
// takes one value or any number of them.
void ArgumentParser::set_positional(std::string name, std::string help, bool many) {
  positional_.emplace(std::move(name), std::move(help));
  many_positionals_ = many;
}

// An option is listed in the help under a group only if its group text equals a title added here;
// titles appear in the order they were added.
void ArgumentParser::add_group(std::string title) { groups_.push_back(std::move(title)); }

// Without a dest, the first long name gives it, or else the first name, less its leading dashes:
// "-o", "--output" is stored under "output". Such an option must have at least one name.
void ArgumentParser::add_option(Option option) {
  if (option.dest.empty()) {
    const auto long_name = std::find_if(option.names.begin(), option.names.end(),
                                        [](const std::string& n) { return starts_with(n, "--"); });
    const std::string& name = long_name != option.names.end() ? *long_name : option.names.front();
    option.dest = name.substr(name.find_first_not_of('-'));
  }
  options_.push_back(std::move(option));
}

const Option* ArgumentParser::find_exact(std::string_view name) const {
  for (const Option& option : options_)
    for (const std::string& n : option.names)
      if (n == name) return &option;
  return nullptr;
}

// Does not return: callers go on as if the checked condition held.
void ArgumentParser::fail_usage(const std::string& message) const {
  *err_ << format_usage() << prog_ << ": error: " << message << "\n";
  err_->flush();
  throw ParserExit{2};
}

// Sorts the words before any values are taken, so that parse can stop an option's values at the
// next option. Names are tried from the strictest match to the loosest: the whole word, the part
// before "=", the beginning of a long name, then a short name with its value attached.
std::vector<ArgumentParser::Word> ArgumentParser::classify(
    const std::vector<std::string>& words) const {
  std::vector<Word> out;
  bool only_values = false;
  for (const std::string& text : words) {
    Word word;
    word.text = text;
    // A lone "-" and an empty word are values, and so is a second "--" once the first has been
    // seen.
    if (only_values || text.size() < 2 || text.front() != '-') {
      out.push_back(std::move(word));
      continue;
    }
    if (text == "--") {  // everything after it is a value
      only_values = true;
      continue;
    }
    word.kind = Word::Kind::Option;
    const std::size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    if ((word.option = find_exact(text))) {
      word.option_string = text;
    } else if (eq != std::string::npos && (word.option = find_exact(name))) {
      word.option_string = name;
      // "--name=" gives an empty value, which is not the same as none: parse then takes no
      // following word.
      word.explicit_value = text.substr(eq + 1);
    } else if (starts_with(text, "--")) {
      // A shortened long name is accepted if it fits exactly one name: "--out=x" finds "--output"
      // when no other long name starts with "--out". Names are counted, not options, so two
      // fitting names of one option are ambiguous as well.
      std::vector<std::pair<const Option*, std::string>> matches;
      for (const Option& option : options_)
        for (const std::string& n : option.names)
          if (starts_with(n, "--") && starts_with(n, name)) matches.emplace_back(&option, n);
      if (matches.size() > 1) {
        std::vector<std::string> names;
        for (const auto& match : matches) names.push_back(match.second);
        fail_usage("ambiguous option: " + text + " could match " + join(names, ", "));
      }
      if (matches.size() == 1) {
        word.option = matches.front().first;
        word.option_string = matches.front().second;
        if (eq != std::string::npos) word.explicit_value = text.substr(eq + 1);
      }
    } else if ((word.option = find_exact(text.substr(0, 2)))) {  // "-s30": value attached
      word.option_string = text.substr(0, 2);
      word.explicit_value = text.substr(2);
    }
    if (!word.option) {
      // A negative number, or a word with a space in it, is a value even
      // though it begins with "-"; anything else is an option we do not know.
      const bool value = text::is_negative_number(text) ||
                         text.find(' ') != std::string::npos;
      word.kind = value ? Word::Kind::Value : Word::Kind::Unknown;
    }
    out.push_back(std::move(word));
  }
  return out;
}

ParsedArgs ArgumentParser::parse(const std::vector<std::string>& arguments) const {
  const std::vector<Word> words = classify(arguments);
  ParsedArgs result;
  // Creates an entry for every dest, so the result holds options that were not given too.
  for (const Option& option : options_) result.values[option.dest];
  std::vector<std::string> unrecognised;

  for (std::size_t i = 0; i < words.size();) {
    const Word& word = words[i++];
    if (word.kind == Word::Kind::Unknown) {
      unrecognised.push_back(word.text);
      continue;
    }
    if (word.kind == Word::Kind::Value) {
      // Without many, the first value is taken and later ones are reported as unrecognised.
      if (positional_ && (many_positionals_ || !result.positional)) {
        if (!result.positional) result.positional = word.text;
        result.positionals.push_back(word.text);
      } else
        unrecognised.push_back(word.text);
      continue;
    }

    const Option* option = word.option;
    std::string name = word.option_string;
    std::optional<std::string> attached = word.explicit_value;
    // Goes round once per option in the word. For "-avn5", where -n takes a value, -a leaves
    // "vn5", -v leaves "n5", and -n stores "5".
    for (;;) {
      ParsedArgs::Value& value = result.values[option->dest];
      if (option->action == Action::Store) {
        std::vector<std::string> texts;
        // An attached value counts as one text and following words are not added, so an option
        // with a count of 3 fails on "--name=1".
        if (attached) {
          texts.push_back(*attached);
        } else {
          while (texts.size() < static_cast<std::size_t>(option->count) && i < words.size() &&
                 words[i].kind == Word::Kind::Value)
            texts.push_back(words[i++].text);
        }
        if (texts.size() != static_cast<std::size_t>(option->count))
          fail_usage("argument " + names_text(*option) + ": expected " +
                     (option->count == 1 ? std::string("one argument")
                                         : std::to_string(option->count) + " arguments"));
        if (const auto problem = convert(*option, texts, value)) fail_usage(*problem);
        value.given = true;
        break;
      }

      // Options without values may run together after one dash: "-av".
      std::optional<std::pair<const Option*, std::string>> next;
      // The follower is looked up before the action runs, so help or version with an unknown
      // letter attached is a usage error instead of printing its text.
      if (attached) {
        const bool short_name = name.size() == 2 && name[1] != '-';
        const Option* follower =
            short_name && !attached->empty() ? find_exact(std::string("-") + attached->front())
                                             : nullptr;
        if (!follower)
          fail_usage("argument " + names_text(*option) + ": ignored explicit argument '" +
                     *attached + "'");
        next.emplace(follower, std::string("-") + attached->front());
      }
      // Exits at once, so unrecognised words seen earlier go unreported; a bad option value before
      // it has already failed.
      if (option->action == Action::Help) {
        *out_ << format_help();
        out_->flush();
        throw ParserExit{0};
      }
      if (option->action == Action::Version) {
        *out_ << option->version << "\n";
        out_->flush();
        throw ParserExit{0};
      }
      value.given = true;
      if (!next) break;
      const std::string rest = attached->substr(1);
      option = next->first;
      name = next->second;
      attached = rest.empty() ? std::nullopt : std::optional<std::string>(rest);
    }
  }

  // Reported after the walk, so that one message names all of them.
  if (!unrecognised.empty()) fail_usage("unrecognized arguments: " + join(unrecognised, " "));

  for (const Option& option : options_) {
    // Options may share a dest: once one of them is given, the defaults of the others are left
    // out. The default is passed as a single text whatever the count, and given stays false.
    ParsedArgs::Value& value = result.values[option.dest];
    if (!value.given && option.default_text && convert(option, {*option.default_text}, value))
      throw std::logic_error("the default of " + names_text(option) + " is not a valid value");
  }
  return result;
}

std::string ArgumentParser::format_usage() const {
  std::vector<std::string> parts;
  for (const Option& option : options_) {
    const std::string values = values_text(option);
    parts.push_back("[" + option.names.front() + (values.empty() ? "" : " " + values) + "]");
  }
  if (positional_)
    parts.push_back("[" + positional_->first + (many_positionals_ ? " ...]" : "]"));

  const std::string lead = "usage: " + prog_ + " ";
  std::string out = lead;
  std::size_t column = lead.size();
  bool line_empty = true;
  for (const std::string& part : parts) {
    // line_empty keeps a part wider than the line from leaving a blank one before it. At column 60
    // a part of 17 characters still fits, since 60 + 1 + 17 is 78; one of 18 moves down, indented
    // to below the first part.
    if (!line_empty && column + 1 + part.size() > kWidth) {
      out += "\n" + std::string(lead.size(), ' ');
      column = lead.size();
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += part;
    column += part.size();
    line_empty = false;
  }
  return out + "\n";
}

std::string ArgumentParser::format_help() const {
  struct Entry {
    std::string invocation;
    std::string help;
  };
  std::vector<std::pair<std::string, std::vector<Entry>>> sections;
  if (positional_)
    sections.push_back({"positional arguments", {{positional_->first, positional_->second}}});
  sections.push_back({"options", {}});
  for (const std::string& group : groups_) sections.push_back({group, {}});

  std::size_t longest = 0;
  for (const Option& option : options_) {
    std::vector<std::string> forms;
    const std::string values = values_text(option);
    for (const std::string& n : option.names) forms.push_back(values.empty() ? n : n + " " + values);
    Entry entry{join(forms, ", "), help_text(option)};
    longest = std::max(longest, entry.invocation.size());
    const std::string& title = option.group.empty() ? std::string("options") : option.group;
    // An option whose group has no section here is left out of the listing, though it still counts
    // towards the column width and appears in the usage.
    for (auto& section : sections)
      if (section.first == title) section.second.push_back(std::move(entry));
  }
  if (positional_) longest = std::max(longest, positional_->first.size());

  // The 4 is two columns of indent and two of gap: a longest form of 10 characters, as "-h,
  // --help", puts the help at column 14. Beyond 20 characters the column stays at 24.
  const std::size_t help_column = std::min(longest + 4, kMaxHelpColumn);
  std::string out = format_usage() + "\n";
  for (const std::string& line : wrap(description_, kWidth)) out += line + "\n";
  for (const auto& [title, entries] : sections) {
    out += "\n" + title + ":\n";
    for (const Entry& entry : entries) {
      std::string line = "  " + entry.invocation;
      // A form too long to leave the gap gets a line of its own, and its help starts on the next
      // one.
      if (line.size() + 2 > help_column) {
        out += line + "\n";
        line.clear();
      }
      const std::vector<std::string> help_lines = wrap(entry.help, kWidth - help_column);
      for (const std::string& help_line : help_lines) {
        // Pads the form on the first line, and an empty line on those after it, out to the help
        // column.
        line.resize(help_column, ' ');
        out += line + help_line + "\n";
        line.clear();
      }
      // Still filled only when the entry has no help text; the form must be printed all the same.
      if (!line.empty()) out += line + "\n";
    }
  }
  // The epilog is laid out by its author, line by line.
  if (!epilog_.empty()) out += "\n" + epilog_;
  return out;
}

}  // namespace cmdline
}  // namespace quarvel
