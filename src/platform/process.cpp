/*
 * Words the timeout failure, turning milliseconds into seconds with %g, so 1500 reads as "1.5" and
 * 2000 as "2".
 */
#include "platform/process.hpp"

#include <cstdio>

namespace quarvel::process {

std::string describe_timeout(const std::string& program, std::chrono::milliseconds limit) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", static_cast<double>(limit.count()) / 1000.0);
  return program + " did not finish within " + seconds + " seconds and was stopped";
}

}  // namespace quarvel::process
