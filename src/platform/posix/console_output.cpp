// Terminals take UTF-8 bytes as they are.
#include <cstdio>

#include "platform/console.hpp"

namespace quarvel::console {

void write_err(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void route_standard_streams() {}

}  // namespace quarvel::console
