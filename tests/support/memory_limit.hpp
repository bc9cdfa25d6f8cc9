#pragma once
// Runs a piece of work in a child process whose address space may grow by a
// given number of bytes only, so that a test can show that the work fits in
// that much memory: an allocation past the limit fails in the child
// (std::bad_alloc), and the parent hears how the child ended. POSIX only.

#include <cstddef>
#include <functional>
#include <string>

namespace quarvel::test {

struct LimitedRun {
  bool completed = false;  // the work returned within the limit
  std::string failure;     // otherwise what ended it
};

LimitedRun run_within_memory(std::size_t extra_bytes, const std::function<void()>& work);

}  // namespace quarvel::test
