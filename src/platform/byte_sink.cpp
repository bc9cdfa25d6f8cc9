#include "platform/byte_sink.hpp"

#include <algorithm>

namespace quarvel {

void BufferedOutput::put_long(std::string_view bytes) {
  // Of a piece as long as the buffer, what fills the buffer goes with it,
  // then whole buffers' worth straight to the sink, and the rest into the
  // buffer: every piece handed on but the last then starts and ends at a
  // multiple of the buffer's size, as a file takes new bytes fastest (a
  // write ending inside a page of the file costs more than the whole page).
  if (bytes.size() >= kCapacity) {
    const std::size_t top_up = (kCapacity - used_) % kCapacity;
    bytes.substr(0, top_up).copy(buffer_.get() + used_, top_up);
    used_ += top_up;
    bytes.remove_prefix(top_up);
    flush();
    const std::size_t whole = bytes.size() - bytes.size() % kCapacity;
    sink_.write(bytes.substr(0, whole));
    bytes.remove_prefix(whole);
    bytes.copy(buffer_.get(), bytes.size());
    used_ = bytes.size();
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
