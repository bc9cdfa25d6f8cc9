#pragma once
// File-system calls on Windows-rule path texts. On a non-Windows host the
// computed path is converted first (backslashes become slashes, a drive
// prefix is dropped); paths shown in messages use the host's separator.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_sink.hpp"

namespace quarvel::hostfs {

// The platform's line break for text files.
#ifdef _WIN32
inline constexpr const char* kLineBreak = "\r\n";
#else
inline constexpr const char* kLineBreak = "\n";
#endif

std::filesystem::path to_host(const std::string& winpath);
// Normal form with the host's separator, for messages.
std::string display(const std::string& winpath);

bool exists(const std::string& p);
bool is_file(const std::string& p);
bool is_dir(const std::string& p);
// Creates one folder level; throws QuarvelError when that fails.
void make_dir(const std::string& p);
// Names of the entries of folder matching "*.wad" (without regard to case),
// in the order the file system lists them; nothing when the folder is absent.
std::vector<std::string> list_wads(const std::string& folder);
// Names of the regular files directly in folder (not in its subfolders),
// sorted by their bytes; throws QuarvelError when the folder cannot be read.
std::vector<std::string> regular_files(const std::string& folder);
// Whole file as bytes; throws QuarvelError when it cannot be read.
std::string read_file(const std::string& p);
// A regular file held open for reading pieces of it at given offsets, so
// that a large file is read only where it is needed. Opening fails as
// read_file does.
class FileReader {
 public:
  explicit FileReader(const std::string& p);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }
  // Up to n bytes from offset on: fewer only where the file ends (it may
  // have been cut short since it was opened). Throws QuarvelError when the
  // file cannot be read.
  std::string read(std::uint64_t offset, std::size_t n) const;

 private:
  std::string path_;
  std::intptr_t handle_;  // a descriptor on POSIX, a HANDLE on Windows
  std::uint64_t size_ = 0;
};
// A whole file held for reading, for the level readers: the bytes read_file
// reads. The file is read, never mapped: a file cut short while it is read
// (an editor saving over it) is then a short read, not a fault that kills
// the process. Where the system can, the memory read into has its pages
// taken in one call rather than faulted in one by one as the read fills
// them.
class FileBytes {
 public:
  explicit FileBytes(const std::string& p);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  std::string_view view() const { return view_; }

 private:
  std::string bytes_;            // the bytes, when they are not in room_
  void* room_ = nullptr;         // the memory read into, when there is
  std::size_t room_size_ = 0;
  std::string_view view_;
};
// Writes bytes over the file in place (created when missing, cut to their
// length); throws QuarvelError on failure.
void write_file(const std::string& p, const std::string& bytes);
// The bytes of a file that a FileSink replaced, still held: they are freed
// when it is dropped (or released), by the thread that drops it.
class HeldFile {
 public:
  HeldFile() = default;
  explicit HeldFile(std::intptr_t handle) : handle_(handle) {}
  HeldFile(HeldFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  HeldFile& operator=(HeldFile&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = other.handle_;
      other.handle_ = kNone;
    }
    return *this;
  }
  ~HeldFile() { release(); }
  void release() noexcept;

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor on POSIX; never held on Windows
};
// A file written whole or not at all. The bytes go to a new file beside it
// (see temporary_name.hpp), which close() renames over the old one: until
// then the old file stays as it was, and a run that ends early (a failure,
// a full disk, the process killed) leaves either the old file or the new
// one, never a mix. Other names of the old file (hard links) keep the old
// bytes; the new file gets the permissions of a new one. A sink dropped
// unclosed removes its new file without a word; a failed write or close
// removes it too. Failures throw QuarvelError naming the file itself.
class FileSink : public ByteSink {
 public:
  explicit FileSink(const std::string& p);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void write(std::string_view bytes) override;
  void close();
  // As close(), but the bytes of the file replaced stay held by the result,
  // so that the caller chooses the thread that waits while they are freed:
  // on a file system that discards freed blocks, freeing a large file waits
  // for the disk (some 3 ms for a mesh of 12 MB here) and would hold up
  // everything after the rename.
  HeldFile close_keeping_old();

 private:
  std::string path_;       // as given, for messages
  std::string host_;       // the file, in the host's form
  std::string temporary_;  // the new bytes' file, in the host's form
  std::intptr_t handle_;   // a descriptor on POSIX, a HANDLE on Windows
  bool open_ = true;
};
// Copies a file keeping its timestamps, whole or not at all as FileSink
// writes; throws QuarvelError on failure.
void copy_with_times(const std::string& from, const std::string& to);
// The working folder as a Windows-rule path text (on POSIX, "/a/b").
std::string current_dir();
// Folder of the running executable.
std::string executable_dir();

}  // namespace quarvel::hostfs
