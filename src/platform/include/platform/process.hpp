#pragma once
// Runs an outside program with captured output and a time limit.

#include <chrono>
#include <string>
#include <vector>

namespace quarvel::process {

struct Result {
  int exit_status = 0;
  std::string out;  // standard output, whole
  std::string err;  // error output, whole
};

// Starts program with args in workdir (standard input empty), reads both
// pipes while waiting, and kills it at the time limit. Throws QuarvelError when
// it cannot be started or outlives the limit.
// program and workdir are path texts by Windows rules (converted for the
// host); a program without any separator is looked up on the search path.
// exit_status is negative (minus the signal number) for a child ended by a
// signal on POSIX.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& workdir, std::chrono::milliseconds limit);

// The failure text for a program stopped at its time limit.
std::string describe_timeout(const std::string& program, std::chrono::milliseconds limit);

}  // namespace quarvel::process
