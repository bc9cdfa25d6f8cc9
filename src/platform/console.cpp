#include "platform/console.hpp"

#include <cstdio>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quarvel::console {

void prompt() {
  std::cout << "Press Enter to exit..." << std::flush;
  // A closed or exhausted standard input ends the wait at once.
  std::cin.clear();
  std::string line;
  std::getline(std::cin, line);
  std::cin.clear();
}

void keep_standard_streams_open() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is fd: the lower ones are open by now.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != -1 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
#endif
}

}  // namespace quarvel::console
