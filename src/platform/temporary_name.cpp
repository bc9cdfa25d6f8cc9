/*
 * Joins a process number and an atomic counter, so simultaneous calls get different suffixes, like
 * ".812-0.tmp".
 */
#include "platform/temporary_name.hpp"

#include <atomic>

namespace quarvel {

std::string temporary_suffix(unsigned long process) {
  static std::atomic<unsigned long> count{0};
  return "." + std::to_string(process) + "-" + std::to_string(count++) + ".tmp";
}

}  // namespace quarvel
