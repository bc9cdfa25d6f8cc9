#pragma once
// The settings-file dialect of config.ini. A small module of our own, because
// the dialect is specific: "=" or ":" delimiters (the first of either),
// keys compared without letter case, indented continuation lines joined with
// line breaks, "#"/";" comment lines, a DEFAULT section that lends its keys
// to every other section, %(key)s references replaced when a value is read
// ("%%" reads as "%"), and duplicate keys told apart from other malformed
// content so that the caller can give the user a hint.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.hpp"

namespace quarvel {

// The same key twice in one section.
class DuplicateKeyError : public QuarvelError {
 public:
  using QuarvelError::QuarvelError;
  const char* kind() const noexcept override { return "DuplicateKeyError"; }
};

// Any other malformed settings text: a section named twice, key lines before
// the first section, lines that are neither section, key nor comment.
class IniSyntaxError : public QuarvelError {
 public:
  using QuarvelError::QuarvelError;
  const char* kind() const noexcept override { return "IniSyntaxError"; }
};

class IniFile {
 public:
  static constexpr std::string_view kDefaultSection = "DEFAULT";
  // References nested deeper than this are taken for a reference loop.
  static constexpr int kMaxReferenceDepth = 10;

  IniFile() = default;

  // Parses settings text. source names the text in failure messages.
  // Throws DuplicateKeyError or IniSyntaxError.
  static IniFile parse(std::string_view text, const std::string& source = "<text>");

  // Section names in file order, DEFAULT not among them.
  std::vector<std::string> sections() const;
  // True for every named section and for DEFAULT, which can always be read.
  bool has_section(std::string_view name) const;

  // The value as stored (references not replaced), from the section or else
  // DEFAULT; no value when neither holds the key. Throws QuarvelError when
  // the section does not exist.
  std::optional<std::string> get_raw(std::string_view section, std::string_view key) const;
  // The value with its references replaced. Throws QuarvelError for a
  // reference to a missing key, a malformed "%", or a reference loop.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  // Typed readers over get(); ConversionError when the text is not of the type.
  std::optional<bool> get_bool(std::string_view section, std::string_view key) const;
  std::optional<long long> get_whole(std::string_view section, std::string_view key) const;
  std::optional<double> get_number(std::string_view section, std::string_view key) const;

  // Adds or replaces a key (lower-cased), creating the section when needed.
  // A comment that is not empty is written as a "; " line before the key's
  // line (a parsed text keeps no comments).
  void set(std::string_view section, std::string_view key, std::string value,
           std::string comment = {});

  // The file text: DEFAULT first when it holds keys, then each section as
  // "[name]", "key = value" lines (each after its comment line, if any) and
  // an empty line; line breaks inside a value become an indented
  // continuation line. Lines end with line_break.
  std::string write(std::string_view line_break) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // key (lower case), value
    std::vector<std::pair<std::string, std::string>> comments;  // key (lower case), comment
  };

  const Section* find_section(std::string_view name) const;
  Section& section_for_write(std::string_view name);
  const Section& require_section(std::string_view name) const;
  void interpolate(const Section& section, std::string_view key, std::string_view raw,
                   std::string_view rest, int depth, std::string& out) const;

  Section defaults_{std::string(kDefaultSection), {}, {}};
  std::vector<Section> sections_;
};

}  // namespace quarvel
