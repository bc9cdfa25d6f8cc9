#pragma once
// Windows path rules as pure functions on texts, used on every host so that
// the same inputs give the same folders everywhere: drive letters, "\" and
// "/" both separate components.

#include <string>
#include <string_view>

namespace quarvel::winpath {

struct DriveSplit {
  std::string drive;  // "C:" or "" (UNC prefixes count as a drive too)
  std::string rest;
};
DriveSplit splitdrive(const std::string& p);
bool has_root(const std::string& p);      // rest begins with a separator
bool is_absolute(const std::string& p);   // drive and root
// Joins b onto a by Windows rules: a rooted b keeps a's drive; b with a drive
// replaces a unless the drives match (letters compared without case).
std::string join(const std::string& a, const std::string& b);
// Single backslashes, "." components, repeated and trailing separators dropped,
// ".." resolved where possible; "" becomes ".".
std::string normpath(const std::string& p);
// The path without its last component; "." for a bare file name.
std::string folder(const std::string& p);
// The last component.
std::string last_component(const std::string& p);
// The last component's suffix as typed, from its last "."; empty when it has
// none, or when that "." is the component's first or last character.
std::string suffix(const std::string& p);
// The last component without its suffix.
std::string base_name(const std::string& p);
// Made absolute against cwd (itself a Windows-rule path), normal form.
std::string absolute(const std::string& p, const std::string& cwd);
// Whether Windows takes a file name for a device whatever extension follows
// it ("CON.bmp" is the console, "com1.wad" a serial port): CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 in any letter case, spaces allowed
// before the extension.
bool names_device(std::string_view name);

}  // namespace quarvel::winpath
