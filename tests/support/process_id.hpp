#pragma once
// The test process's id, for folder names that must not collide between runs.
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace quarvel::test {
inline long process_id() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}
}  // namespace quarvel::test
