// File-system calls on Windows through the wide (UTF-16) API, so that any
// file name works whatever the system's code page. Paths are UTF-8 inside;
// texts from level files that are not UTF-8 are taken by the ANSI code page
// (see wide.hpp).
#include "platform/hostfs.hpp"

#include <algorithm>
#include <string>

#include "platform/errors.hpp"
#include "platform/temporary_name.hpp"
#include "platform/windows/wide.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel::hostfs {

namespace {

std::wstring native(const std::string& p) { return wide::widen(p.empty() ? std::string(".") : p); }

DWORD attributes(const std::string& p) { return GetFileAttributesW(native(p).c_str()); }

bool lower_ends_with_wad(const std::string& name) {
  if (name.size() < 4) return false;
  return text::equals_ignoring_case(std::string_view(name).substr(name.size() - 4), ".wad");
}

struct Handle {
  HANDLE h;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// The system's last error is read before any text is built, which could
// disturb it.
[[noreturn]] void fail(const char* action, const std::string& path) {
  const std::string cause = wide::last_error_text();
  throw QuarvelError(action + display(path) + ": " + cause);
}

[[noreturn]] void refuse_not_regular(const std::string& path) {
  throw QuarvelError("Could not open " + display(path) + ": not a regular file");
}

// The text a buffer-filling call of the API gives, in a buffer grown until
// it fits: GetCurrentDirectoryW reports the size it needs, GetModuleFileNameW
// fills the whole buffer when it cut the name. Empty when the call failed.
template <typename Call>
std::wstring grown_text(Call call) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = call(buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(std::max<std::size_t>(n, buf.size() * 2));
  }
}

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
  if (!CreateDirectoryW(native(p).c_str(), nullptr)) fail("Could not create folder ", p);
}

std::vector<std::string> list_wads(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATAW data;
  const std::wstring pattern = native(winpath::join(folder.empty() ? "." : folder, "*"));
  HANDLE h = FindFirstFileW(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = wide::narrow(data.cFileName);
    if (name.size() > 4 && lower_ends_with_wad(name)) out.push_back(name);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return out;
}

namespace {

// Opens a file on a disk for reading; its size into size. Only files on a
// disk: reading a device (CON, COM1) waits for typing, and a pipe for a
// writer. Paths can come from a level file's "wad" key. A device name is
// refused before it is opened at all.
HANDLE open_disk_file(const std::string& p, LARGE_INTEGER& size) {
  if (winpath::names_device(winpath::last_component(p))) refuse_not_regular(p);
  Handle f{CreateFileW(native(p).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (f.h == INVALID_HANDLE_VALUE) fail("Could not open ", p);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(f.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(f.h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    refuse_not_regular(p);
  if (!GetFileSizeEx(f.h, &size)) fail("Could not read ", p);
  const HANDLE opened = f.h;
  f.h = INVALID_HANDLE_VALUE;
  return opened;
}

}  // namespace

std::string read_file(const std::string& p) {
  LARGE_INTEGER size;
  const Handle f{open_disk_file(p, size)};
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!ReadFile(f.h, bytes.data() + done, want, &got, nullptr)) fail("Could not read ", p);
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

FileBytes::FileBytes(const std::string& p) : bytes_(read_file(p)), view_(bytes_) {}

FileBytes::~FileBytes() = default;

FileReader::FileReader(const std::string& p) : path_(p) {
  LARGE_INTEGER size;
  handle_ = reinterpret_cast<std::intptr_t>(open_disk_file(p, size));
  size_ = static_cast<std::uint64_t>(size.QuadPart);
}

FileReader::~FileReader() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::string FileReader::read(std::uint64_t offset, std::size_t n) const {
  std::string bytes(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n - done, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), bytes.data() + done, want, &got, &where)) {
      // Reading from the end of the file on is an end, not a failure.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      fail("Could not read ", path_);
    }
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

void write_file(const std::string& p, const std::string& bytes) {
  Handle f{CreateFileW(native(p).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (f.h == INVALID_HANDLE_VALUE) fail("Could not create ", p);
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(f.h, bytes.data() + done, want, &put, nullptr))
      fail("Could not write ", p);
    done += put;
  }
}

namespace {

// Refuses, as opening it to write would, a file that cannot be replaced: a
// folder or a read-only file. (Such a file is met only at the renaming,
// after the new bytes are written.)
void refuse_unreplaceable(const std::string& p) {
  const DWORD a = attributes(p);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return;
  SetLastError(ERROR_ACCESS_DENIED);
  fail("Could not create ", p);
}

// Creates the file that is to hold the new bytes of the file p, named into
// temporary; INVALID_HANDLE_VALUE (the last error set) when it cannot.
HANDLE create_beside(const std::string& p, std::string& temporary) {
  for (;;) {
    temporary = p + temporary_suffix(GetCurrentProcessId());
    const HANDLE h = CreateFileW(native(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
}

// Puts the finished file temporary in the place of to; false (the last
// error set, temporary removed) when that fails.
bool replace_with(const std::string& temporary, const std::string& to) {
  if (MoveFileExW(native(temporary).c_str(), native(to).c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  const DWORD cause = GetLastError();
  DeleteFileW(native(temporary).c_str());
  SetLastError(cause);
  return false;
}

}  // namespace

FileSink::FileSink(const std::string& p) : path_(p), host_(p) {
  refuse_unreplaceable(p);
  const HANDLE h = create_beside(p, temporary_);
  if (h == INVALID_HANDLE_VALUE) fail("Could not create ", p);
  handle_ = reinterpret_cast<std::intptr_t>(h);
}

FileSink::~FileSink() {
  if (!open_) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  DeleteFileW(native(temporary_).c_str());
}

void FileSink::write(std::string_view bytes) {
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(h, bytes.data(), want, &put, nullptr) || put == 0) fail("Could not write ", path_);
    bytes.remove_prefix(put);
  }
}

void FileSink::close() {
  if (!open_) return;
  open_ = false;
  if (!CloseHandle(reinterpret_cast<HANDLE>(handle_))) {
    const std::string cause = wide::last_error_text();
    DeleteFileW(native(temporary_).c_str());
    throw QuarvelError("Could not write " + display(path_) + ": " + cause);
  }
  if (!replace_with(temporary_, host_)) fail("Could not write ", path_);
}

// Replacing a file frees its bytes at once here.
HeldFile FileSink::close_keeping_old() {
  close();
  return {};
}

void HeldFile::release() noexcept { handle_ = kNone; }

void copy_with_times(const std::string& from, const std::string& to) {
  std::string temporary;
  const HANDLE made = create_beside(to, temporary);
  bool copied = made != INVALID_HANDLE_VALUE;
  if (copied) {
    CloseHandle(made);
    copied = CopyFileW(native(from).c_str(), native(temporary).c_str(), FALSE) != 0;
    if (copied) {
      // CopyFile keeps the modification time; carry the creation and access times too.
      Handle src{CreateFileW(native(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
      Handle dst{CreateFileW(native(temporary).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
      FILETIME created, accessed, written;
      if (src.h != INVALID_HANDLE_VALUE && dst.h != INVALID_HANDLE_VALUE &&
          GetFileTime(src.h, &created, &accessed, &written))
        SetFileTime(dst.h, &created, &accessed, &written);
    } else {
      const DWORD cause = GetLastError();
      DeleteFileW(native(temporary).c_str());
      SetLastError(cause);
    }
    copied = copied && replace_with(temporary, to);
  }
  if (!copied) {
    const std::string cause = wide::last_error_text();
    throw QuarvelError("Could not copy " + display(from) + " to " + display(to) + ": " + cause);
  }
}

std::string current_dir() {
  const std::wstring dir =
      grown_text([](wchar_t* buf, DWORD size) { return GetCurrentDirectoryW(size, buf); });
  if (dir.empty()) {
    const std::string cause = wide::last_error_text();
    throw QuarvelError("Could not read the working folder: " + cause);
  }
  return wide::narrow(dir);
}

std::string executable_dir() {
  const std::wstring exe =
      grown_text([](wchar_t* buf, DWORD size) { return GetModuleFileNameW(nullptr, buf, size); });
  if (exe.empty()) throw QuarvelError("Could not find the executable's folder");
  return winpath::folder(wide::narrow(exe));
}

}  // namespace quarvel::hostfs
