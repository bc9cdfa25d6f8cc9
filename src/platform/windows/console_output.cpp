// A Windows console window shows the bytes a program writes in its own code
// page (often 437 or 850), which garbles UTF-8 file names. Text bound for a
// console window therefore goes through WriteConsoleW as UTF-16; a stream
// sent to a file or pipe keeps its bytes.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/console.hpp"
#include "platform/utf8.hpp"
#include "platform/windows/wide.hpp"

namespace quarvel::console {

namespace {

HANDLE console_of(DWORD std_id) {
  const HANDLE h = ::GetStdHandle(std_id);
  DWORD mode = 0;
  if (h == nullptr || h == INVALID_HANDLE_VALUE || !::GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

void show(HANDLE console, const std::wstring& text) {
  // In pieces, as older consoles refuse large writes; a pair of surrogates
  // stays together.
  constexpr std::size_t kPiece = 8192;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t n = std::min(text.size() - at, kPiece);
    if (at + n < text.size() && IS_HIGH_SURROGATE(text[at + n - 1])) --n;
    DWORD put = 0;
    if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(n), &put, nullptr) ||
        put == 0)
      return;
    at += put;
  }
}

// One standard stream. A character split over two writes (one byte at a
// time through a stream buffer) is held back until it is whole.
class Stream {
 public:
  Stream(DWORD std_id, std::FILE* file) : std_id_(std_id), file_(file) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void write(std::string_view text) {
    const HANDLE console = console_of(std_id_);
    if (console == nullptr) {
      std::fwrite(text.data(), 1, text.size(), file_);
      return;
    }
    // What went out through the C runtime comes first.
    std::fflush(stdout);
    std::fflush(stderr);
    held_.append(text);
    const std::size_t whole = utf8::complete_prefix(held_);
    show(console, wide::widen(std::string_view(held_).substr(0, whole)));
    held_.erase(0, whole);
  }

  // Shows what is held back as it is; for the end of the run.
  void finish() {
    const HANDLE console = console_of(std_id_);
    if (console != nullptr && !held_.empty()) show(console, wide::widen(held_));
    held_.clear();
  }

  std::FILE* file() const { return file_; }

 private:
  DWORD std_id_;
  std::FILE* file_;
  std::string held_;
};

Stream& out_stream() {
  static Stream stream(STD_OUTPUT_HANDLE, stdout);
  return stream;
}

Stream& err_stream() {
  static Stream stream(STD_ERROR_HANDLE, stderr);
  return stream;
}

// An unbuffered stream buffer over a Stream, for std::cout and std::cerr.
class StreamBuffer final : public std::streambuf {
 public:
  explicit StreamBuffer(Stream& stream) : stream_(stream) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char ch = traits_type::to_char_type(c);
      stream_.write(std::string_view(&ch, 1));
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    stream_.write(std::string_view(s, static_cast<std::size_t>(n)));
    return n;
  }
  int sync() override { return std::fflush(stream_.file()) == 0 ? 0 : -1; }

 private:
  Stream& stream_;
};

// Puts the buffers in place for streams that are console windows, and the
// standard library's own back before the library flushes them at exit.
class Routing {
 public:
  Routing() : out_buffer_(out_stream()), err_buffer_(err_stream()) {
    if (console_of(STD_OUTPUT_HANDLE)) old_out_ = std::cout.rdbuf(&out_buffer_);
    if (console_of(STD_ERROR_HANDLE)) old_err_ = std::cerr.rdbuf(&err_buffer_);
  }
  Routing(const Routing&) = delete;
  Routing& operator=(const Routing&) = delete;
  ~Routing() {
    if (old_out_) std::cout.rdbuf(old_out_);
    if (old_err_) std::cerr.rdbuf(old_err_);
    out_stream().finish();
    err_stream().finish();
  }

 private:
  StreamBuffer out_buffer_;
  StreamBuffer err_buffer_;
  std::streambuf* old_out_ = nullptr;
  std::streambuf* old_err_ = nullptr;
};

}  // namespace

void write_err(std::string_view text) {
  err_stream().write(text);
  std::fflush(stderr);
}

void route_standard_streams() { static Routing routing; }

}  // namespace quarvel::console
