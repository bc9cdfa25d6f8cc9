#pragma once
// Two pieces of work at once, one on the calling thread and one on another
// thread: on POSIX systems a std::thread kept from one call to the next, the
// two on CPUs of their own; on Windows a thread made by CreateThread for each
// call (MinGW's win32 thread model has no std::thread, and the executable
// imports only KERNEL32 and msvcrt). A failure of either piece is raised once
// both have ended, the calling thread's first.

#include <functional>

namespace quarvel {

void run_both(const std::function<void()>& here, const std::function<void()>& beside);

// Lets another thread run while this one waits for its work.
void yield_thread();

}  // namespace quarvel
