#include "app/smd_text.hpp"

#include <algorithm>
#include <utility>

namespace quarvel {

namespace {

// Some 150 KB of text: enough pieces for the threads to share a mesh
// evenly, few enough that taking one costs next to nothing.
constexpr std::size_t kTrianglesPerPiece = 512;
// A triangle's text is a texture line and three corner lines of some 80
// bytes: the room a buffer gets at once, so that it seldom grows (and is
// copied) while a piece is formatted into it.
constexpr std::size_t kUsualTriangleBytes = 320;

}  // namespace

SmdTextPieces::SmdTextPieces(const MeshStore& mesh, bool obj_axes)
    : SmdTextPieces(mesh.allfaces.size(),
                    [&mesh, obj_axes](std::size_t begin, std::size_t end, SmdWriter& out) {
                      put_smd_triangles(mesh, obj_axes, begin, end, out);
                    }) {}

SmdTextPieces::SmdTextPieces(std::size_t triangles, PutTriangles put)
    : triangles_(triangles),
      put_(std::move(put)),
      pieces_((triangles + kTrianglesPerPiece - 1) / kTrianglesPerPiece) {}

void SmdTextPieces::format(std::size_t p) {
  Buffer& buffer = buffers_[p % kBuffers];
  buffer.text.clear();
  buffer.text.reserve(kTrianglesPerPiece * kUsualTriangleBytes);
  StringSink sink(buffer.text);
  SmdWriter out(sink, SmdWriter::Lines{});
  const std::size_t begin = p * kTrianglesPerPiece;
  put_(begin, std::min(triangles_, begin + kTrianglesPerPiece), out);
  out.flush();
}

// A piece is taken in order; its buffer is free once the piece kBuffers
// before it is written. The writer always finds the piece it writes next
// taken by a thread at work or free to take, so nobody waits for ever.
void SmdTextPieces::help() noexcept {
  gate_.lock();
  while (!stopped_ && next_ < pieces_) {
    const std::size_t p = next_++;
    while (!stopped_ && p >= written_ + kBuffers) gate_.wait(kWritten);
    if (stopped_) break;
    gate_.unlock();
    std::exception_ptr failure;
    try {
      format(p);
    } catch (...) {
      failure = std::current_exception();
    }
    gate_.lock();
    if (failure) {
      if (!failure_) failure_ = failure;
      stopped_ = true;
      gate_.wake_all(kWritten);
    }
    buffers_[p % kBuffers].formatted = true;
    gate_.wake_all(kFormatted);
  }
  gate_.unlock();
}

void SmdTextPieces::write(ByteSink& sink) {
  SmdWriter out(sink);
  for (std::size_t p = 0; p < pieces_; ++p) {
    Buffer& buffer = buffers_[p % kBuffers];
    gate_.lock();
    const bool mine = p == next_;
    if (mine) ++next_;
    gate_.unlock();
    if (mine) format(p);
    gate_.lock();
    while (!mine && !buffer.formatted && !failure_) gate_.wait(kFormatted);
    const std::exception_ptr failure = mine ? nullptr : failure_;
    gate_.unlock();
    if (failure) std::rethrow_exception(failure);
    out.lines(buffer.text);
    gate_.lock();
    buffer.formatted = false;
    written_ = p + 1;
    gate_.wake_all(kWritten);
    gate_.unlock();
  }
  out.finish();
}

void SmdTextPieces::stop() noexcept {
  gate_.lock();
  stopped_ = true;
  gate_.wake_all(kWritten);
  gate_.unlock();
}

}  // namespace quarvel
