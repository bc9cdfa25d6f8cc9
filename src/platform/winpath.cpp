/*
 * Splits, joins and normalises Windows paths by text alone, never asking the file system, so
 * results depend only on the arguments. The path functions start from splitdrive, which separates
 * a drive or UNC share from the rest; the rest is then cut into components and put back together
 * with backslashes. Results that need cleaning go through normpath last, as in folder and
 * absolute. No state is shared, so calls may come in any order.
 */
#include "platform/winpath.hpp"

#include <vector>

#include "platform/text.hpp"

namespace quarvel::winpath {

namespace {

constexpr char kSep = '\\';

bool is_sep(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_drive(const std::string& a, const std::string& b) {
  return text::equals_ignoring_case(a, b);
}

// Tells a UNC drive from "C:" by its first character, so it expects a drive as splitdrive returns
// it.
bool is_unc_drive(const std::string& drive) { return drive.size() >= 2 && is_sep(drive[0]); }

std::string with_backslashes(std::string p) {
  for (char& c : p)
    if (c == '/') c = kSep;
  return p;
}

// The components of a drive-less path text, without empty and "." ones.
std::vector<std::string> components(const std::string& rest) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_sep(rest[i])) ++i;
    std::size_t j = i;
    while (j < rest.size() && !is_sep(rest[j])) ++j;
    if (j > i) {
      std::string comp = rest.substr(i, j - i);
      if (comp != ".") out.push_back(std::move(comp));
    }
    i = j;
  }
  return out;
}

// count must not exceed comps.size(), as the index is not checked.
std::string join_components(const std::vector<std::string>& comps, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += kSep;
    out += comps[i];
  }
  return out;
}

}  // namespace

// drive + rest always gives back p unchanged. "\\srv\share\x" splits into "\\srv\share" and "\x",
// while "\\srv" alone has no share and stays wholly in rest.
DriveSplit splitdrive(const std::string& p) {
  // UNC: \\server\share is the drive; a third leading separator is not UNC.
  if (p.size() >= 3 && is_sep(p[0]) && is_sep(p[1]) && !is_sep(p[2])) {
    std::size_t server_end = 2;
    while (server_end < p.size() && !is_sep(p[server_end])) ++server_end;
    if (server_end == p.size()) return {"", p};
    std::size_t share_end = server_end + 1;
    if (share_end < p.size() && is_sep(p[share_end])) return {"", p};  // empty share name
    while (share_end < p.size() && !is_sep(p[share_end])) ++share_end;
    return {p.substr(0, share_end), p.substr(share_end)};
  }
  if (p.size() >= 2 && p[1] == ':' && is_letter(p[0])) return {p.substr(0, 2), p.substr(2)};
  return {"", p};
}

bool has_root(const std::string& p) {
  const std::string rest = splitdrive(p).rest;
  return !rest.empty() && is_sep(rest[0]);
}

bool is_absolute(const std::string& p) {
  const DriveSplit s = splitdrive(p);
  if (s.drive.empty()) return false;
  // A UNC share is absolute even with nothing after it; "C:x" is not, since it has a drive but no
  // root.
  return is_unc_drive(s.drive) || (!s.rest.empty() && is_sep(s.rest[0]));
}

std::string join(const std::string& a, const std::string& b) {
  DriveSplit left = splitdrive(a);
  const DriveSplit right = splitdrive(b);
  if (!right.rest.empty() && is_sep(right.rest[0])) {
    // A rooted b replaces a's path but keeps a's drive unless it names its own.
    if (!right.drive.empty()) left.drive = right.drive;
    left.rest = right.rest;
  } else if (!right.drive.empty() && !same_drive(right.drive, left.drive)) {
    // Another drive: a plays no part.
    return b;
  } else {
    // Relative to a (on a's drive, also when b names the same drive in another case).
    if (!left.rest.empty() && !is_sep(left.rest.back())) left.rest += kSep;
    left.rest += right.rest;
  }
  // A share name needs a separator before the first component: "\\srv\share" and "x" would
  // otherwise run together as "\\srv\sharex".
  if (!left.rest.empty() && !is_sep(left.rest[0]) && is_unc_drive(left.drive))
    return left.drive + kSep + left.rest;
  return left.drive + left.rest;
}

std::string normpath(const std::string& p) {
  // Converting first means the drive comes out with backslashes too, and the root test needs to
  // compare with kSep only.
  const DriveSplit s = splitdrive(with_backslashes(p));
  std::string prefix = s.drive;
  const bool rooted = !s.rest.empty() && s.rest[0] == kSep;
  if (rooted) prefix += kSep;

  std::vector<std::string> comps;
  for (std::string& comp : components(s.rest)) {
    if (comp == "..") {
      // A kept ".." cannot be cancelled by the next one: "a\..\..\b" becomes "..\b", and "..\.."
      // stays as it is.
      if (!comps.empty() && comps.back() != "..") {
        comps.pop_back();
        continue;
      }
      if (rooted) continue;  // nothing lies above a root
    }
    comps.push_back(std::move(comp));
  }
  if (prefix.empty() && comps.empty()) return ".";
  return prefix + join_components(comps, comps.size());
}

std::string folder(const std::string& p) {
  const DriveSplit s = splitdrive(p);
  const bool rooted = !s.rest.empty() && is_sep(s.rest[0]);
  const std::vector<std::string> comps = components(s.rest);
  std::string parent = s.drive + (rooted ? std::string(1, kSep) : std::string());
  // The last component goes before ".." is resolved, so "a\.." gives "a". The emptiness check
  // keeps size() - 1 from wrapping around.
  if (!comps.empty()) parent += join_components(comps, comps.size() - 1);
  return normpath(parent);
}

std::string last_component(const std::string& p) {
  const std::vector<std::string> comps = components(splitdrive(p).rest);
  return comps.empty() ? std::string() : comps.back();
}

std::string suffix(const std::string& p) {
  const std::string name = last_component(p);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return {};
  return name.substr(dot);
}

std::string base_name(const std::string& p) {
  const std::string name = last_component(p);
  // Without a suffix the whole name remains: "box.rmf" gives "box", ".rmf" stays ".rmf".
  return name.substr(0, name.size() - suffix(name).size());
}

std::string absolute(const std::string& p, const std::string& cwd) {
  if (is_absolute(p)) return normpath(p);
  std::string joined = join(cwd, p);
  // "D:x" beside a cwd on another drive: the only folder we can name on D: is its root.
  DriveSplit s = splitdrive(joined);
  // Also roots a result without a drive, as when cwd has none. UNC results are left out because
  // join has already placed their separator.
  if (!is_unc_drive(s.drive) && (s.rest.empty() || !is_sep(s.rest[0])))
    joined = s.drive + kSep + s.rest;
  return normpath(joined);
}

// Expects a bare file name, since folders in front would become part of the stem. "nul .txt" is
// cut to "nul " at the dot, then to "nul".
bool names_device(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string low = text::lower_ascii(stem);
  if (low == "con" || low == "prn" || low == "aux" || low == "nul" || low == "conin$" ||
      low == "conout$")
    return true;
  // The exact length keeps "com10" and "com" from matching.
  return low.size() == 4 && (low.starts_with("com") || low.starts_with("lpt")) && low[3] >= '0' &&
         low[3] <= '9';
}

}  // namespace quarvel::winpath
