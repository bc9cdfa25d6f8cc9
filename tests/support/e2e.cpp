/*
 * Runs the built program in a temporary folder of its own and collects its output, exit status and
 * files. The Sandbox constructor makes the folder and copies the program in, run starts that copy
 * as a child process and reads both its output pipes until they end or time runs out, and the
 * destructor removes the folder. Paths given to the methods are taken relative to that folder.
 */
#include "support/e2e.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarvel::test {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to be called before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("e2e: " + what + ": " + std::strerror(errno));
}

// Marks the descriptor as closed with -1, so a second call does nothing and poll skips the entry.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Sandbox::Sandbox() {
  // mkdtemp needs the six X at the end and replaces them in place, so templ holds the real path
  // afterwards.
  std::string templ = (fs::temp_directory_path() / "quarvel-e2e-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) fail("mkdtemp");
  dir_ = templ;
  // copy_file keeps the permission bits, so the copy stays executable.
  fs::copy_file(QUARVEL_EXE_PATH, exe());
}

Sandbox::~Sandbox() {
  const char* keep = std::getenv("QUARVEL_KEEP_E2E");
  if (keep != nullptr && std::string(keep) == "1") return;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

RunResult Sandbox::run(const std::vector<std::string>& args, const fs::path& workdir, Stdin input,
                       int timeout_seconds, std::optional<FileSizeLimit> file_size_limit) const {
  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are made.
  const std::string exe_path = exe().string();
  const std::string cwd = (workdir.empty() ? dir_ : dir_ / workdir).string();
  std::vector<std::string> argv_text{exe_path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers lead into argv_text, which must not change or go away before execv.
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC closes the child's original pipe ends at execv; the copies dup2 makes on 1 and 2 do
  // not carry the flag and stay open.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    fail("pipe");
  }

  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    // A failed setup step ends the child with 126 and a failed execv with 127, which the caller
    // sees as an ordinary exit status.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (input == Stdin::Closed) {
      ::close(0);
    } else {
      const int null_fd = ::open("/dev/null", O_RDONLY);
      if (null_fd < 0 || ::dup2(null_fd, 0) < 0) ::_exit(126);
    }
    if (::dup2(out_pipe[1], 1) < 0 || ::dup2(err_pipe[1], 2) < 0) ::_exit(126);
    // Past the limit, SIGXFSZ either kills the program or, when ignored, lets the write fail with
    // an error. An ignored signal stays ignored across execv.
    if (file_size_limit) {
      const rlimit limit{file_size_limit->bytes, file_size_limit->bytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      ::signal(SIGXFSZ, file_size_limit->kills ? SIG_DFL : SIG_IGN);
    }
    ::execv(exe_path.c_str(), argv.data());
    ::_exit(127);
  }

  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The parent has closed its write ends by now; otherwise read would never report the end of the
  // output.
  int fds[2] = {out_pipe[0], err_pipe[0]};
  std::string* sinks[2];
  RunResult result;
  sinks[0] = &result.out;
  sinks[1] = &result.err;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  // Both pipes are read in one loop, since a child blocked on a full pipe would hang if the other
  // were drained first.
  while (fds[0] >= 0 || fds[1] >= 0) {
    // Worked out anew each round from a fixed deadline, so steady output cannot stretch the
    // timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd pfds[2];
    for (int i = 0; i < 2; ++i) pfds[i] = pollfd{fds[i], POLLIN, 0};
    const int ready = ::poll(pfds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) fail("poll");
    for (int i = 0; i < 2 && ready > 0; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data must reach read, which returns 0
      // and closes the entry.
      if (fds[i] < 0 || pfds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[i], buf, sizeof buf);
      if (n > 0)
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        close_fd(fds[i]);
    }
  }
  close_fd(fds[0]);
  close_fd(fds[1]);

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  // A signal gives 128 plus its number, as shells report it: SIGKILL (9) after a timeout gives
  // 137.
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
  return result;
}

void Sandbox::write(const fs::path& rel, const std::string& bytes) const {
  const fs::path p = dir_ / rel;
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("e2e: cannot write " + p.string());
}

std::string Sandbox::read(const fs::path& rel) const {
  std::ifstream in(dir_ / rel, std::ios::binary);
  // A file that cannot be opened reads as empty text; exists tells a missing file from an empty
  // one.
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Sandbox::exists(const fs::path& rel) const { return fs::exists(dir_ / rel); }

// The date is taken at the time of this call, so a run that crosses midnight may have logged under
// the day before.
fs::path Sandbox::todays_log() const { return dir_ / "logs" / ("error_" + local_date() + ".log"); }

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace quarvel::test
