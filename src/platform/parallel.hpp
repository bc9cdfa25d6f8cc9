#pragma once
// Two pieces of work at once, one on the calling thread and one on a thread
// made for the call (a std::thread on POSIX systems, CreateThread on Windows:
// MinGW's win32 thread model has no std::thread). A failure of either piece is
// raised once both have ended, the calling thread's first.

#include <functional>

namespace quarvel {

void run_both(const std::function<void()>& here, const std::function<void()>& beside);

// Lets another thread run while this one waits for its work.
void yield_thread();

}  // namespace quarvel
