#include "platform/byte_sink.hpp"

#include <algorithm>

namespace quarvel {

void BufferedOutput::put_long(std::string_view bytes) {
  // A piece as long as the buffer goes to the sink as it is, after what the
  // buffer holds.
  if (bytes.size() >= kCapacity) {
    flush();
    sink_.write(bytes);
    return;
  }
  while (!bytes.empty()) {
    if (used_ == kCapacity) flush();
    const std::size_t part = std::min(bytes.size(), kCapacity - used_);
    bytes.substr(0, part).copy(buffer_.get() + used_, part);
    used_ += part;
    bytes.remove_prefix(part);
  }
}

}  // namespace quarvel
