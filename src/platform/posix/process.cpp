#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"

namespace quarvel::process {

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

void open_pipe(Pipe& p, const std::string& program) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw QuarvelError("Could not start " + program + ": " + std::strerror(errno));
  p.read.reset(fds[0]);
  p.write.reset(fds[1]);
}

// One of posix_spawn's own objects (the actions it takes in the child, its
// attributes), released when the spawn is done.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() {
    if (Init(&object_) != 0) throw std::bad_alloc();
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  ~SpawnObject() { Destroy(&object_); }
  T* get() { return &object_; }

 private:
  T object_;
};

using SpawnActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                 posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// Starts the program in workdir with standard input empty and its output
// streams on the given pipe ends. A relative program path is looked up after
// entering workdir, and one without a separator on the search path.
pid_t spawn(const std::string& program, const std::string& host_program, char* const* argv,
            const std::string& workdir, const std::string& host_workdir, int out_fd, int err_fd) {
  SpawnActions actions;
  SpawnAttributes attributes;
  // The child gets the default disposition of SIGPIPE, which some hosts
  // ignore, and no blocked signals.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  int rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), host_workdir.c_str());
  if (rc == 0)
    rc = ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(actions.get(), out_fd, STDOUT_FILENO);
  if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(actions.get(), err_fd, STDERR_FILENO);
  if (rc == 0) rc = ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);
  if (rc == 0) rc = ::posix_spawnattr_setsigmask(attributes.get(), &none);
  if (rc == 0)
    rc = ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  if (rc != 0) throw QuarvelError("Could not start " + program + ": " + std::strerror(rc));

  pid_t pid = -1;
  rc = ::posix_spawnp(&pid, host_program.c_str(), actions.get(), attributes.get(), argv, environ);
  if (rc == 0) return pid;
  // The spawn reports one error for every step in the child; a working
  // folder that is not there is told apart by looking.
  if (!hostfs::is_dir(workdir))
    throw QuarvelError("Could not start " + program + " in folder " + hostfs::display(workdir) + ": " +
                       std::strerror(rc));
  throw QuarvelError("Could not start " + program + ": " + std::strerror(rc));
}

void kill_and_reap(pid_t pid) {
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// Reads whatever is available on fd into out; returns false at end of stream.
bool drain(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    return false;
  }
}

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return -WTERMSIG(wait_status);
  return -1;
}

}  // namespace

Result run(const std::string& program_path, const std::vector<std::string>& args,
           const std::string& workdir, std::chrono::milliseconds limit) {
  // Messages show the program as the host names it.
  const std::string program = hostfs::display(program_path);
  using Clock = std::chrono::steady_clock;
  const std::string host_program = hostfs::to_host(program_path).string();
  const std::string host_workdir = hostfs::to_host(workdir).string();

  std::vector<std::string> argv_text;
  argv_text.push_back(host_program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  Pipe out, err;
  open_pipe(out, program);
  open_pipe(err, program);

  const Clock::time_point deadline = Clock::now() + limit;
  const pid_t pid = spawn(program, host_program, argv.data(), workdir, host_workdir,
                          out.write.get(), err.write.get());
  // Our copies of the child's ends must go, or the pipes never report their end.
  out.write.reset();
  err.write.reset();

  ::fcntl(out.read.get(), F_SETFL, O_NONBLOCK);
  ::fcntl(err.read.get(), F_SETFL, O_NONBLOCK);

  // Both pipes are read while the child runs, so that a child filling one of
  // them never blocks waiting for us.
  Result result;
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) {
      kill_and_reap(pid);
      throw QuarvelError(describe_timeout(program, limit));
    }
    pollfd fds[2] = {{out_open ? out.read.get() : -1, POLLIN, 0},
                     {err_open ? err.read.get() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(remaining.count(), 1000)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      kill_and_reap(pid);
      throw QuarvelError("Could not read the output of " + program + ": " + std::strerror(e));
    }
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
      out_open = drain(out.read.get(), result.out);
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
      err_open = drain(err.read.get(), result.err);
  }

  // Both streams are closed; the child may still be running.
  for (;;) {
    int wait_status = 0;
    const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) {
      result.exit_status = exit_status_of(wait_status);
      return result;
    }
    if (done < 0 && errno != EINTR)
      throw QuarvelError("Could not wait for " + program + ": " + std::strerror(errno));
    if (Clock::now() >= deadline) {
      kill_and_reap(pid);
      throw QuarvelError(describe_timeout(program, limit));
    }
    ::usleep(10000);
  }
}

}  // namespace quarvel::process
