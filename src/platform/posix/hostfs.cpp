#include "platform/hostfs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/temporary_name.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel::hostfs {

namespace {
std::string host_string(const std::string& winpath) {
  std::string p = winpath;
  // A drive prefix ("C:") has no meaning here: drop it.
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
    p.erase(0, 2);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty()) p = ".";
  return p;
}

std::string errno_text() { return std::strerror(errno); }

bool lower_ends_with_wad(const std::string& name) {
  if (name.size() < 4) return false;
  return text::equals_ignoring_case(std::string_view(name).substr(name.size() - 4), ".wad");
}
}  // namespace

std::filesystem::path to_host(const std::string& winpath) { return host_string(winpath); }

std::string display(const std::string& winpath) {
  std::string p = winpath::normpath(winpath);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool exists(const std::string& p) {
  struct stat st{};
  return ::stat(host_string(p).c_str(), &st) == 0;
}

bool is_file(const std::string& p) {
  struct stat st{};
  return ::stat(host_string(p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string& p) {
  struct stat st{};
  return ::stat(host_string(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void make_dir(const std::string& p) {
  if (::mkdir(host_string(p).c_str(), 0777) != 0)
    throw QuarvelError("Could not create folder " + display(p) + ": " + errno_text());
}

std::vector<std::string> list_wads(const std::string& folder) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(host_string(folder).c_str());
  if (!dir) return out;
  while (const dirent* ent = ::readdir(dir)) {
    std::string name = ent->d_name;
    if (name.size() > 4 && lower_ends_with_wad(name)) out.push_back(name);
  }
  ::closedir(dir);
  return out;
}

namespace {

// Opens a regular file for reading. Only regular files: a device such as
// /dev/zero never ends, and opening a pipe waits for a writer. Paths can come
// from a level file's "wad" key.
int open_regular(const std::string& p) {
  const std::string host = host_string(p);
  // What the path names is looked at once, before it is opened.
  struct stat st{};
  if (::stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      throw QuarvelError("Could not open " + display(p) + ": " + std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
      throw QuarvelError("Could not open " + display(p) + ": not a regular file");
  }
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw QuarvelError("Could not open " + display(p) + ": " + errno_text());
  return fd;
}

std::size_t file_size(int fd) {
  struct stat st{};
  return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Reads into [into, into + room) up to the end of the file or of the room;
// the count read.
std::size_t read_into(int fd, char* into, std::size_t room, const std::string& p) {
  std::size_t done = 0;
  while (done < room) {
    const ssize_t got = ::read(fd, into + done, room - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      throw QuarvelError("Could not read " + display(p));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// Appends what is left of the file (it grew, or has no size) in small reads:
// growing the string to look would double its size.
void read_rest(int fd, std::string& bytes, const std::string& p) {
  char probe[4096];
  while (const std::size_t got = read_into(fd, probe, sizeof probe, p)) bytes.append(probe, got);
}

}  // namespace

namespace {

// Reads the open file whole and closes it.
std::string read_open(int fd, std::size_t size, const std::string& p) {
  // Read straight into a string of the file's size: one allocation and one
  // copy, where a stream copies through its buffers and grows its string.
  std::string bytes;
  if (size > 0) {
    bytes.resize(size);
    bytes.resize(read_into(fd, bytes.data(), size, p));
  }
  read_rest(fd, bytes, p);
  ::close(fd);
  return bytes;
}

}  // namespace

std::string read_file(const std::string& p) {
  const int fd = open_regular(p);
  return read_open(fd, file_size(fd), p);
}

FileBytes::FileBytes(const std::string& p) {
  const int fd = open_regular(p);
  const std::size_t size = file_size(fd);
#ifdef MAP_POPULATE
  // Memory of the file's size with every page taken at once: read() into
  // fresh heap memory would fault each of its pages in on its own.
  if (size > 0) {
    void* const at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (at != MAP_FAILED) {
      room_ = at;
      room_size_ = size;
      std::size_t got = 0;
      try {
        got = read_into(fd, static_cast<char*>(at), size, p);
        if (got == size) read_rest(fd, bytes_, p);  // the file grew since its size was taken
      } catch (...) {
        ::munmap(room_, room_size_);
        throw;
      }
      ::close(fd);
      if (bytes_.empty()) {
        view_ = std::string_view(static_cast<const char*>(at), got);
        return;
      }
      bytes_.insert(0, static_cast<const char*>(at), got);
      ::munmap(room_, room_size_);
      room_ = nullptr;
      view_ = bytes_;
      return;
    }
  }
#endif
  bytes_ = read_open(fd, size, p);
  view_ = bytes_;
}

FileBytes::~FileBytes() {
  if (room_ != nullptr) ::munmap(room_, room_size_);
}

namespace {

// Opens a file for replacing its bytes: created when missing, its old bytes
// kept until they are written over or cut off by end_replacing. Emptying
// the file at once would have the file system free its blocks only to take
// them again, and on a file system that discards freed blocks (ext4 mounted
// with "discard") every emptying waits for the disk: about 3 ms a file
// here, as long as writing a large mesh. A level converted again mostly
// writes the same number of bytes, so nothing is freed at all.
int open_replacing(const std::string& p) {
  return ::open(host_string(p).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

// Writes bytes at the file's offset; returns how many were written before
// a failure (errno tells it), or all of them.
std::size_t write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  return done;
}

// Cuts off the old bytes that lie past the written ones. Only a regular
// file that is longer is cut (a device or pipe has no length to cut).
bool end_replacing(int fd, std::uint64_t written) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) <= written) return true;
  return ::ftruncate(fd, static_cast<off_t>(written)) == 0;
}

}  // namespace

void write_file(const std::string& p, const std::string& bytes) {
  const int fd = open_replacing(p);
  if (fd < 0) throw QuarvelError("Could not create " + display(p) + ": " + errno_text());
  const std::size_t done = write_all(fd, bytes);
  const bool ended = end_replacing(fd, done) && done == bytes.size();
  if (::close(fd) != 0 || !ended) throw QuarvelError("Could not write " + display(p));
}

namespace {

// Creates the file that is to hold the new bytes of the file at host, named
// into temporary; its descriptor, or -1 with errno set.
int create_beside(const std::string& host, std::string& temporary) {
  for (;;) {
    temporary = host + temporary_suffix(static_cast<unsigned long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

// Refuses, as opening it to write would, a file that cannot be replaced: a
// folder or a file the user may not write. (Renaming over a read-only file
// would succeed, and a folder is met only when the new bytes are written.)
void refuse_unreplaceable(const std::string& host, const std::string& p) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return;  // missing: made anew
  if (S_ISDIR(st.st_mode))
    errno = EISDIR;
  else if (::access(host.c_str(), W_OK) == 0)
    return;
  throw QuarvelError("Could not create " + display(p) + ": " + errno_text());
}

}  // namespace

FileSink::FileSink(const std::string& p) : path_(p), host_(host_string(p)) {
  refuse_unreplaceable(host_, p);
  const int fd = create_beside(host_, temporary_);
  if (fd < 0) throw QuarvelError("Could not create " + display(p) + ": " + errno_text());
  handle_ = fd;
}

FileSink::~FileSink() {
  if (!open_) return;
  ::close(static_cast<int>(handle_));
  ::unlink(temporary_.c_str());
}

void FileSink::write(std::string_view bytes) {
  if (write_all(static_cast<int>(handle_), bytes) < bytes.size())
    throw QuarvelError("Could not write " + display(path_) + ": " + errno_text());
}

void FileSink::close() {
  if (!open_) return;
  open_ = false;
  if (::close(static_cast<int>(handle_)) == 0 && ::rename(temporary_.c_str(), host_.c_str()) == 0)
    return;
  const int cause = errno;
  ::unlink(temporary_.c_str());
  errno = cause;
  throw QuarvelError("Could not write " + display(path_) + ": " + errno_text());
}

HeldFile FileSink::close_keeping_old() {
  if (!open_) return {};
  // Only a regular file is held; opening without waiting, as a pipe would.
  HeldFile held;
  const int old = ::open(host_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (old >= 0) {
    struct stat st {};
    if (::fstat(old, &st) == 0 && S_ISREG(st.st_mode))
      held = HeldFile(old);
    else
      ::close(old);
  }
  close();
  return held;
}

void HeldFile::release() noexcept {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

void copy_with_times(const std::string& from, const std::string& to) {
  const std::string src = host_string(from), dst = host_string(to);
  std::string temporary;
  const int fd = create_beside(dst, temporary);
  std::error_code ec(errno, std::generic_category());
  if (fd >= 0) {
    ::close(fd);
    ec.clear();
    std::filesystem::copy_file(src, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    struct stat st {};
    if (!ec && ::stat(src.c_str(), &st) == 0) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, temporary.c_str(), times, 0);
    }
    if (!ec && ::rename(temporary.c_str(), dst.c_str()) != 0)
      ec.assign(errno, std::generic_category());
    if (ec) ::unlink(temporary.c_str());
  }
  if (ec) throw QuarvelError("Could not copy " + display(from) + " to " + display(to) + ": " + ec.message());
}

FileReader::FileReader(const std::string& p) : path_(p), handle_(open_regular(p)) {
  size_ = file_size(static_cast<int>(handle_));
}

FileReader::~FileReader() { ::close(static_cast<int>(handle_)); }

std::string FileReader::read(std::uint64_t offset, std::size_t n) const {
  std::string bytes(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(static_cast<int>(handle_), bytes.data() + done, n - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw QuarvelError("Could not read " + display(path_) + ": " + errno_text());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::string current_dir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (ec) throw QuarvelError("Could not read the working folder: " + ec.message());
  return cwd.string();
}

std::string executable_dir() {
  char buf[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) throw QuarvelError("Could not find the executable's folder");
  std::filesystem::path exe(std::string(buf, static_cast<std::size_t>(n)));
  return exe.parent_path().string();
}

}  // namespace quarvel::hostfs
