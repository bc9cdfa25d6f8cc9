#pragma once
// The triangles of the .smd text of a store, written by one thread
// (write_smd_text in stages.hpp) or formatted by several side by side
// (SmdTextPieces). Both write the same bytes.

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>

#include "app/model_text.hpp"
#include "geometry/mesh_store.hpp"
#include "platform/pool_threads.hpp"

namespace quarvel {

// The texture line and the three corner lines of each triangle of
// [begin, end) of the mesh.
void put_smd_triangles(const MeshStore& mesh, bool obj_axes, std::size_t begin, std::size_t end,
                       SmdWriter& out);

// The .smd text of a mesh, its triangles cut into pieces that threads
// format side by side into buffers of their own while one thread, the
// writer, hands the buffers to the file in order. Formatting is most of the
// time of writing a large mesh; the file takes the text as fast as one
// thread hands it on. A piece waits for a buffer (a few are held), so
// memory does not grow with the mesh. The writer formats every piece no
// other thread has taken yet itself, so the text is complete however many
// threads help, none included.
class SmdTextPieces {
 public:
  // Puts the triangles [begin, end) of the text into out.
  using PutTriangles = std::function<void(std::size_t begin, std::size_t end, SmdWriter& out)>;

  SmdTextPieces(const MeshStore& mesh, bool obj_axes);
  // The text of `triangles` triangles, each piece put by put.
  SmdTextPieces(std::size_t triangles, PutTriangles put);
  SmdTextPieces(const SmdTextPieces&) = delete;
  SmdTextPieces& operator=(const SmdTextPieces&) = delete;

  // On a helping thread: formats pieces until none is left or the writing
  // has stopped. A failure is kept, for the writer to raise.
  void help() noexcept;
  // On the writer's thread: the whole text into sink. Raises a helper's
  // failure, or the sink's.
  void write(ByteSink& sink);
  // The writing is over (done or failed): helpers waiting for a buffer
  // leave. The writer's thread calls it however the writing ended.
  void stop() noexcept;

 private:
  static constexpr std::size_t kBuffers = 8;
  static constexpr int kFormatted = 0;  // the gate's conditions
  static constexpr int kWritten = 1;

  struct Buffer {
    std::string text;
    bool formatted = false;
  };
  // Formats piece p into its buffer.
  void format(std::size_t p);

  const std::size_t triangles_;
  const PutTriangles put_;
  const std::size_t pieces_;
  // Guards what follows.
  pool_threads::Gate gate_;
  std::size_t next_ = 0;     // the first piece no thread has taken
  std::size_t written_ = 0;  // the pieces handed to the sink
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::array<Buffer, kBuffers> buffers_;  // piece p in buffers_[p % kBuffers]
};

}  // namespace quarvel
