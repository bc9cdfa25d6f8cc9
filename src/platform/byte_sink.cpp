#include "platform/byte_sink.hpp"

#include <algorithm>

namespace quarvel {

void BufferedOutput::put_long(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kCapacity) flush();
    const std::size_t part = std::min(bytes.size(), kCapacity - used_);
    bytes.substr(0, part).copy(buffer_.get() + used_, part);
    used_ += part;
    bytes.remove_prefix(part);
  }
}

}  // namespace quarvel
