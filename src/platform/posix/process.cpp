#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// What the child reports through its status pipe when it cannot exec.
struct ChildFailure {
  int stage;  // 0: working folder, 1: standard input, 2: exec
  int error;
};

[[noreturn]] void child_fail(int status_fd, int stage) {
  const ChildFailure f{stage, errno};
  [[maybe_unused]] const ssize_t n = ::write(status_fd, &f, sizeof f);
  ::_exit(127);
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const char* file, char* const* argv, const char* workdir, int out_fd,
                             int err_fd, int status_fd) {
  if (::chdir(workdir) != 0) child_fail(status_fd, 0);
  const int null_fd = ::open("/dev/null", O_RDONLY);
  if (null_fd < 0) child_fail(status_fd, 1);
  if (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
      ::dup2(err_fd, STDERR_FILENO) < 0)
    child_fail(status_fd, 1);
  // Restore the default disposition of SIGPIPE, which some hosts ignore.
  ::signal(SIGPIPE, SIG_DFL);
  ::execvp(file, argv);
  child_fail(status_fd, 2);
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

Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& workdir, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const std::string host_program = hostfs::to_host(program).string();
  const std::string host_workdir = hostfs::to_host(workdir).string();

  // Everything the child needs is prepared before fork.
  std::vector<std::string> argv_text;
  argv_text.push_back(host_program);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  Pipe out, err, status;
  open_pipe(out, program);
  open_pipe(err, program);
  open_pipe(status, program);

  const Clock::time_point deadline = Clock::now() + limit;
  const pid_t pid = ::fork();
  if (pid < 0) throw QuarvelError("Could not start " + program + ": " + std::strerror(errno));
  if (pid == 0)
    exec_child(host_program.c_str(), argv.data(), host_workdir.c_str(), out.write.get(),
               err.write.get(), status.write.get());

  out.write.reset();
  err.write.reset();
  status.write.reset();

  // The status pipe closes on a successful exec (close-on-exec) and carries
  // the error otherwise.
  ChildFailure failure{};
  ssize_t got;
  while ((got = ::read(status.read.get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    const std::string cause = std::strerror(failure.error);
    if (failure.stage == 0)
      throw QuarvelError("Could not start " + program + " in folder " + workdir +
                         ": " + cause);
    throw QuarvelError("Could not start " + program + ": " + cause);
  }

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
