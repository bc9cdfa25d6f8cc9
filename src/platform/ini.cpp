/*
 * Turns settings text into sections of ordered entries, answers lookups on them and writes them
 * back as text. parse walks the lines once, keeping track of the current section and of the value
 * still open for continuation lines. Values are stored with their references unresolved: get_raw
 * finds the entry and get expands it anew on each call, so a later set shows in values that refer
 * to the key. The typed readers build on get, while write uses the stored text, which keeps
 * references intact.
 */
#include "platform/ini.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/text.hpp"

namespace quarvel {

namespace tv = text;

namespace {

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string where(const std::string& source, std::size_t line_number) {
  return source + ", line " + std::to_string(line_number);
}

// Counts bytes, so a tab weighs as much as one space: a line indented by one tab is not deeper
// than a key indented by two spaces.
std::size_t indent_of(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && tv::is_space(line[i])) ++i;
  return i;
}

// Editors on Windows may put a UTF-8 byte order mark in front of the text.
std::string_view without_bom(std::string_view text) {
  // Left in place, the mark would hide the "[" of a section on the first line from the check in
  // parse.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace

IniFile IniFile::parse(std::string_view text, const std::string& source) {
  IniFile ini;
  // Both point into ini; each is set again right after anything that could
  // move the element it points to.
  Section* current = nullptr;                // section receiving key lines
  std::string* value = nullptr;              // value receiving continuation lines
  std::size_t key_indent = 0;                // indentation of the last section or key line
  // The DEFAULT section exists in ini before a line is read, so ini alone could not show whether
  // the text has already named it.
  std::vector<std::string> seen_sections;    // named in this text, DEFAULT included
  std::vector<std::string> bad_lines;        // reported together at the end

  const std::vector<std::string> lines = tv::split_lines(without_bom(text));
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t line_number = index + 1;
    const std::string_view line = lines[index];
    const std::string_view stripped = tv::trim(line, tv::Spaces::c_locale);

    // Tested ahead of the continuation rule, so an indented "# note" between continuation lines is
    // dropped without closing the value.
    if (!stripped.empty() && (stripped.front() == '#' || stripped.front() == ';')) continue;
    if (stripped.empty()) {
      // An empty line stays part of a value that continues below it; the
      // empty lines at a value's end are dropped when the file is done.
      if (value) *value += '\n';
      continue;
    }

    const std::size_t indent = indent_of(line);
    // Only a strictly deeper line continues a value, and it is not examined further: "  x = 1"
    // below an unindented key is value text. With "k = a", an empty line and "  b", the value
    // grows from "a" to "a\n" and then "a\n\nb".
    if (value && indent > key_indent) {
      *value += '\n';
      *value += stripped;
      continue;
    }
    key_indent = indent;

    // The last bracket ends the name, and text after it is ignored. The name needs at least one
    // character: in "[]" close is 1, so the line falls through to the key handling.
    const std::size_t close = stripped.rfind(']');
    if (stripped.front() == '[' && close != std::string_view::npos && close >= 2) {
      const std::string name(stripped.substr(1, close - 1));
      if (std::find(seen_sections.begin(), seen_sections.end(), name) != seen_sections.end())
        throw IniSyntaxError(where(source, line_number) + ": section [" + name +
                             "] appears twice");
      seen_sections.push_back(name);
      current = &ini.section_for_write(name);
      // Keeps an indented line below the section line from joining the last value of the section
      // before.
      value = nullptr;
      continue;
    }
    if (!current)
      throw IniSyntaxError(where(source, line_number) +
                           ": text before the first section: " + quoted(stripped));

    const std::size_t delimiter = stripped.find_first_of("=:");
    const std::string key =
        delimiter == std::string_view::npos
            ? std::string()
            : tv::lower_ascii(tv::trim(stripped.substr(0, delimiter), tv::Spaces::c_locale));
    // Catches lines without a delimiter and lines such as "= 5". Reading goes on so that one
    // failure can list them together; closing the value makes deeper lines below stand on their
    // own instead of joining an earlier key.
    if (key.empty()) {
      bad_lines.push_back(where(source, line_number) + ": " + quoted(stripped));
      value = nullptr;
      continue;
    }
    const auto existing = std::find_if(current->entries.begin(), current->entries.end(),
                                       [&](const auto& entry) { return entry.first == key; });
    // Thrown at once, ahead of the report on malformed lines gathered so far. Only the current
    // section is searched, so a section may repeat a DEFAULT key to override it.
    if (existing != current->entries.end())
      throw DuplicateKeyError(where(source, line_number) + ": key " + quoted(key) +
                              " appears twice in section [" + current->name + "]");
    current->entries.emplace_back(key, std::string(tv::trim(stripped.substr(delimiter + 1), tv::Spaces::c_locale)));
    value = &current->entries.back().second;
  }

  if (!bad_lines.empty()) {
    std::string message = source + " holds lines that are neither a section, a key nor a comment:";
    for (const std::string& bad : bad_lines) message += "\n  " + bad;
    throw IniSyntaxError(message);
  }
  // Trims the right end only: a value begun on the line below its key, as in "k =" and then "  v",
  // is stored as "\nv".
  const auto drop_trailing_breaks = [](Section& section) {
    for (auto& entry : section.entries) entry.second = std::string(tv::trim_right(entry.second, tv::Spaces::c_locale));
  };
  drop_trailing_breaks(ini.defaults_);
  for (Section& section : ini.sections_) drop_trailing_breaks(section);
  return ini;
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

bool IniFile::has_section(std::string_view name) const { return find_section(name) != nullptr; }

// Section names are compared exactly, letter case included, unlike keys. A pointer into sections_
// holds only until another section is added.
const IniFile::Section* IniFile::find_section(std::string_view name) const {
  if (name == kDefaultSection) return &defaults_;
  for (const Section& section : sections_)
    if (section.name == name) return &section;
  return nullptr;
}

IniFile::Section& IniFile::section_for_write(std::string_view name) {
  if (name == kDefaultSection) return defaults_;
  for (Section& section : sections_)
    if (section.name == name) return section;
  sections_.push_back(Section{std::string(name), {}, {}});
  return sections_.back();
}

const IniFile::Section& IniFile::require_section(std::string_view name) const {
  const Section* section = find_section(name);
  if (!section) throw QuarvelError("No section [" + std::string(name) + "] in the settings file");
  return *section;
}

std::optional<std::string> IniFile::get_raw(std::string_view section,
                                            std::string_view key) const {
  const Section& own = require_section(section);
  const std::string lower = tv::lower_ascii(key);
  // The section's own entries are searched first, so they win over those of DEFAULT.
  for (const Section* s : {&own, &defaults_})
    for (const auto& entry : s->entries)
      if (entry.first == lower) return entry.second;
  return std::nullopt;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
  std::optional<std::string> raw = get_raw(section, key);
  if (!raw) return raw;
  std::string out;
  interpolate(require_section(section), tv::lower_ascii(key), *raw, *raw, 1, out);
  return out;
}

// Appends rest to out with its references replaced, calling itself for referenced values that hold
// a "%". section, key and raw pass down unchanged: nested references resolve from the section
// being read even when a value came from DEFAULT, and failures name the setting first asked for.
void IniFile::interpolate(const Section& section, std::string_view key, std::string_view raw,
                          std::string_view rest, int depth, std::string& out) const {
  const std::string context =
      "Value of " + quoted(key) + " in section [" + section.name + "] (" + quoted(raw) + ")";
  // The stored value itself is depth 1, so "a = %(a)s" runs through depths 1 to 10 and throws at
  // 11.
  if (depth > kMaxReferenceDepth)
    throw QuarvelError(context + " nests references more than " +
                       std::to_string(kMaxReferenceDepth) + " deep (a reference loop?)");
  while (!rest.empty()) {
    const std::size_t percent = rest.find('%');
    out += rest.substr(0, percent);
    if (percent == std::string_view::npos) return;
    rest.remove_prefix(percent);
    if (rest.substr(0, 2) == "%%") {
      out += '%';
      rest.remove_prefix(2);
      continue;
    }
    const std::size_t close = rest.find(')');
    // In "%(dir)s" close is 5 and the name is the 3 characters from position 2; a close below 3
    // means an empty name. The npos test must precede the last substr, which throws for a start
    // beyond the end.
    if (rest.substr(0, 2) != "%(" || close == std::string_view::npos || close < 3 ||
        rest.substr(close, 2) != ")s")
      throw QuarvelError(context + ": '%' must be followed by '%' or a reference %(key)s: " +
                         quoted(rest));
    const std::string name = tv::lower_ascii(rest.substr(2, close - 2));
    rest.remove_prefix(close + 2);
    // A copy held in this call, because the nested call reads it through a view.
    std::optional<std::string> referenced;
    for (const Section* s : {&section, &defaults_})
      for (const auto& entry : s->entries)
        if (!referenced && entry.first == name) referenced = entry.second;
    if (!referenced)
      throw QuarvelError(context + " refers to the missing key " + quoted(name));
    if (referenced->find('%') == std::string::npos)
      out += *referenced;
    else
      interpolate(section, key, raw, *referenced, depth + 1, out);
  }
}

// A missing key gives no value, while text that does not parse throws, so a mistyped setting is
// not taken for an absent one.
std::optional<bool> IniFile::get_bool(std::string_view section, std::string_view key) const {
  const std::optional<std::string> text = get(section, key);
  if (!text) return std::nullopt;
  const std::optional<bool> value = tv::read_bool(*text);
  if (!value)
    throw ConversionError("Setting " + quoted(tv::lower_ascii(key)) + " in section [" +
                          std::string(section) + "] is not a boolean: " + quoted(*text));
  return value;
}

std::optional<long long> IniFile::get_whole(std::string_view section,
                                            std::string_view key) const {
  const std::optional<std::string> text = get(section, key);
  if (!text) return std::nullopt;
  const std::optional<long long> value = tv::read_whole(*text);
  if (!value)
    throw ConversionError("Setting " + quoted(tv::lower_ascii(key)) + " in section [" +
                          std::string(section) + "] is not a whole number: " + quoted(*text));
  return value;
}

std::optional<double> IniFile::get_number(std::string_view section,
                                          std::string_view key) const {
  const std::optional<std::string> text = get(section, key);
  if (!text) return std::nullopt;
  const tv::NumberRead value = tv::read_number(*text);
  if (!value.ok())
    throw ConversionError("Setting " + quoted(tv::lower_ascii(key)) + " in section [" +
                          std::string(section) + "] is not a" +
                          (value.fault == tv::NumberFault::not_finite ? " finite" : "") +
                          " number: " + quoted(*text));
  return value.value;
}

void IniFile::set(std::string_view section, std::string_view key, std::string value,
                  std::string comment) {
  Section& target = section_for_write(section);
  const std::string lower = tv::lower_ascii(key);
  // The part after a break would land on a line without "; ", where parse would not see a comment.
  if (comment.find('\n') != std::string::npos)
    throw std::logic_error("a settings comment spans more than one line");
  // An empty comment leaves an earlier one for the key in place. This step comes before the entry
  // loop because that loop returns on a match.
  if (!comment.empty()) {
    const auto same = std::find_if(target.comments.begin(), target.comments.end(),
                                   [&](const auto& entry) { return entry.first == lower; });
    if (same != target.comments.end())
      same->second = std::move(comment);
    else
      target.comments.emplace_back(lower, std::move(comment));
  }
  for (auto& entry : target.entries)
    if (entry.first == lower) {
      entry.second = std::move(value);
      return;
    }
  target.entries.emplace_back(lower, std::move(value));
}

std::string IniFile::write(std::string_view line_break) const {
  std::string out;
  const auto write_section = [&](const Section& section) {
    out += "[" + section.name + "]";
    out += line_break;
    for (const auto& [key, value] : section.entries) {
      for (const auto& [commented, comment] : section.comments)
        if (commented == key) {
          out += "; " + comment;
          out += line_break;
        }
      out += key + " = ";
      // Keys are written without indentation, so the tab makes the next line deeper and parse
      // joins it to the value again.
      for (char c : value) {
        if (c == '\n') {
          out += line_break;
          out += '\t';
        } else {
          out += c;
        }
      }
      out += line_break;
    }
    out += line_break;
  };
  // Unlike DEFAULT, a named section is written even without keys, so it still exists when the text
  // is read back.
  if (!defaults_.entries.empty()) write_section(defaults_);
  for (const Section& section : sections_) write_section(section);
  return out;
}

}  // namespace quarvel
