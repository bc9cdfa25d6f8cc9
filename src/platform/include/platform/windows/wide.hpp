#pragma once
// Texts between the program and the wide (UTF-16) Windows API. Inside, paths
// and messages are UTF-8; texts from level files keep their bytes, which are
// often in the editor's code page, so widen() converts well-formed UTF-8 as
// UTF-8 and every other byte by the system's ANSI code page, as the ANSI API
// would have taken it.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::wide {

std::wstring widen(std::string_view text);
// UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

// The system's description of an error code, without its final line break
// and full stop.
std::string error_text(DWORD code);
// The same for GetLastError(); read it before building any other text.
std::string last_error_text();

// The command line of wmain as UTF-8 argument texts, in the argc/argv form.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, wchar_t** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;
  int argc() const { return static_cast<int>(texts_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;  // into texts_, ending with a null pointer
};

}  // namespace quarvel::wide
