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

// Starts program with args in workdir (standard input closed), reads both
// pipes while waiting, and kills it at the time limit. Throws QuarvelError when
// it cannot be started or outlives the limit.
Result run(const std::string& program, const std::vector<std::string>& args,
           const std::string& workdir, std::chrono::milliseconds limit);

}  // namespace quarvel::process
