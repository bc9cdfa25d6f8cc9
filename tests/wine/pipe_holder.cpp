// Holds a named pipe open for the Wine tests without ever writing to it, as
// a program that owns a pipe might: reading it would wait forever. Usage:
// pipe_holder <\\.\pipe\name> <seconds>. Prints "ready" once the pipe
// exists, and ends after the given time.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::puts("usage: pipe_holder <\\\\.\\pipe\\name> <seconds>");
    return 2;
  }
  // A few instances, so that every opening of the pipe finds one free.
  for (int i = 0; i < 4; ++i) {
    const HANDLE pipe = ::CreateNamedPipeA(argv[1], PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                           PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      std::printf("cannot create %s: error %lu\n", argv[1], ::GetLastError());
      return 1;
    }
  }
  std::puts("ready");
  std::fflush(stdout);
  ::Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
  return 0;
}
