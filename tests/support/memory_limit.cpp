/*
 * Forks a child that caps its own address space and then does the work, so the cap leaves the
 * parent untouched. The child reports a failure as text through a pipe and by its exit status; the
 * parent reads the pipe to its end, collects the child and turns both into a LimitedRun. Whatever
 * the work changes in memory stays in the child.
 */
#ifndef _WIN32
#include "support/memory_limit.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <new>

namespace quarvel::test {

namespace {

// The child's address space when it starts, in bytes (the first figure of
// /proc/self/statm, in pages).
std::size_t address_space_now() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void report_and_exit(int pipe_end, const std::string& text, int status) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(pipe_end, text.data() + done, text.size() - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  ::_exit(status);
}

}  // namespace

LimitedRun run_within_memory(std::size_t extra_bytes, const std::function<void()>& work) {
  int ends[2];
  if (::pipe(ends) != 0) return {false, "no pipe to the child"};
  // Output still in the stdio buffers would be copied into the child and could be written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return {false, "no child process"};
  if (child == 0) {
    ::close(ends[0]);
    // RLIMIT_AS caps the whole address space, so what is already mapped is added to the allowance.
    const rlimit limit{address_space_now() + extra_bytes, address_space_now() + extra_bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) report_and_exit(ends[1], "the limit could not be set", 3);
    try {
      work();
    } catch (const std::bad_alloc&) {
      report_and_exit(ends[1], "out of memory", 1);
    } catch (const std::exception& e) {
      report_and_exit(ends[1], std::string("failed: ") + e.what(), 2);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  // The read loop ends once no write end is open, which is why the parent closed its own first.
  // Waiting comes after it, so a child with a long message cannot hang on a full pipe.
  std::string heard;
  char buffer[512];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) heard.append(buffer, static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return {false, "the child was lost"};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, {}};
  // A child killed during the work sends no text, so the wait status supplies it.
  if (heard.empty()) heard = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                 : "exit status " + std::to_string(WEXITSTATUS(status));
  return {false, heard};
}

}  // namespace quarvel::test
#endif
