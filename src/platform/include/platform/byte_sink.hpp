#pragma once
// Where streamed output goes: a file, or memory. The writers of the model
// sources hand their bytes to a sink in pieces, so the same writer can fill
// a file on disk or a string in a test or a fuzz target.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quarvel {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

// Appends to a string the caller owns.
class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write(std::string_view bytes) override { out_ += bytes; }

 private:
  std::string& out_;
};

// A buffer of fixed size in front of a sink: small pieces are gathered and
// handed on in large ones, so memory does not grow with the output. The
// buffer is small enough to stay in the processor's cache between writes,
// and it is not cleared first: every byte handed on was written.
class BufferedOutput {
 public:
  static constexpr std::size_t kCapacity = std::size_t{64} << 10;

  explicit BufferedOutput(ByteSink& sink)
      : sink_(sink), buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  void put(std::string_view bytes) {
    if (bytes.size() <= kCapacity - used_) {
      bytes.copy(buffer_.get() + used_, bytes.size());
      used_ += bytes.size();
      return;
    }
    put_long(bytes);
  }
  void put(char c) {
    if (used_ == kCapacity) flush();
    buffer_[used_++] = c;
  }
  // Room for n bytes (at most kCapacity) written straight into the buffer;
  // commit(count) then takes count of them.
  char* room(std::size_t n) {
    if (n > kCapacity - used_) flush();
    return buffer_.get() + used_;
  }
  void commit(std::size_t count) { used_ += count; }
  // Hands everything gathered to the sink.
  void flush() {
    if (used_ == 0) return;
    sink_.write(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

 private:
  void put_long(std::string_view bytes);

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace quarvel
