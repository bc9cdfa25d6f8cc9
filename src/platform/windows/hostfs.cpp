// File-system calls on Windows. Paths are byte texts in the system's ANSI code
// page, exactly as read from level files and the command line, so the ANSI
// ("A") functions of the Windows API take them unchanged.
#include "platform/hostfs.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

#include "errors.hpp"
#include "platform/winpath.hpp"

namespace quarvel::hostfs {

namespace {
std::string last_error_text() {
  const DWORD code = GetLastError();
  char* buf = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&buf), 0, nullptr);
  std::string text = n && buf ? std::string(buf, n) : "error " + std::to_string(code);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::string native(const std::string& p) { return p.empty() ? std::string(".") : p; }

DWORD attributes(const std::string& p) { return GetFileAttributesA(native(p).c_str()); }

bool lower_ends_with_wad(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return tail == ".wad";
}

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};
}  // namespace

std::filesystem::path to_host(const std::string& winpath) { return native(winpath); }

std::string display(const std::string& winpath) { return winpath::normpath(winpath); }

bool exists(const std::string& p) { return attributes(p) != INVALID_FILE_ATTRIBUTES; }

bool is_file(const std::string& p) {
  const DWORD a = attributes(p);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_dir(const std::string& p) {
  const DWORD a = attributes(p);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void make_dir(const std::string& p) {
  if (!CreateDirectoryA(native(p).c_str(), nullptr))
    throw QuarvelError("Could not create folder " + display(p) + ": " + last_error_text());
}

std::vector<std::string> list_wads(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA data;
  const std::string pattern = winpath::join(native(folder), "*");
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = data.cFileName;
    if (name.size() > 4 && lower_ends_with_wad(name)) out.push_back(name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return out;
}

void copy_with_times(const std::string& from, const std::string& to) {
  if (!CopyFileA(native(from).c_str(), native(to).c_str(), FALSE))
    throw QuarvelError("Could not copy " + display(from) + " to " + display(to) + ": " +
                       last_error_text());
  // CopyFile keeps the modification time; carry the creation and access times too.
  Handle src{CreateFileA(native(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)};
  Handle dst{CreateFileA(native(to).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  FILETIME created, accessed, written;
  if (src.h != INVALID_HANDLE_VALUE && dst.h != INVALID_HANDLE_VALUE &&
      GetFileTime(src.h, &created, &accessed, &written))
    SetFileTime(dst.h, &created, &accessed, &written);
}

std::string read_file(const std::string& p) {
  Handle f{CreateFileA(native(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (f.h == INVALID_HANDLE_VALUE)
    throw QuarvelError("Could not open " + display(p) + ": " + last_error_text());
  LARGE_INTEGER size;
  if (!GetFileSizeEx(f.h, &size))
    throw QuarvelError("Could not read " + display(p) + ": " + last_error_text());
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!ReadFile(f.h, bytes.data() + done, want, &got, nullptr))
      throw QuarvelError("Could not read " + display(p) + ": " + last_error_text());
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

void write_file(const std::string& p, const std::string& bytes) {
  Handle f{CreateFileA(native(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (f.h == INVALID_HANDLE_VALUE)
    throw QuarvelError("Could not create " + display(p) + ": " + last_error_text());
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(f.h, bytes.data() + done, want, &put, nullptr))
      throw QuarvelError("Could not write " + display(p) + ": " + last_error_text());
    done += put;
  }
}

std::string current_dir() {
  char buf[MAX_PATH * 4];
  const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  if (n == 0 || n >= sizeof buf)
    throw QuarvelError("Could not read the working folder: " + last_error_text());
  return std::string(buf, n);
}

void change_dir(const std::string& p) {
  if (!SetCurrentDirectoryA(native(p).c_str()))
    throw QuarvelError("Could not change into " + display(p) + ": " + last_error_text());
}

std::string executable_dir() {
  char buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) throw QuarvelError("Could not find the executable's folder");
  return winpath::folder(std::string(buf, n));
}

}  // namespace quarvel::hostfs
