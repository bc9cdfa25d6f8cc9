#pragma once
// The .smd mesh text of a store, formatted on up to two threads. Writing the
// numbers of a large mesh is most of the work after reading (a level of
// 40,000 triangles has a million of them), and the thread that works out the
// studiomdl report beside the writing is done well before it.
//
// The triangles are taken in chunks, in file order. The writing thread
// writes every chunk in turn: it formats the chunk itself unless a helping
// thread has claimed it already, and then waits for that chunk's text. A
// helper runs at most a few chunks ahead of the writing, so the memory held
// stays small, and the bytes are the same whoever formats a chunk.

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

#include "geometry/mesh_store.hpp"
#include "platform/byte_sink.hpp"

namespace quarvel {

class SmdWriter;

class SmdChunks {
 public:
  static constexpr std::size_t kTrianglesPerChunk = 1024;
  // obj_axes: the mesh is y-up (OBJ) and is turned for the .smd.
  SmdChunks(const MeshStore& mesh, bool obj_axes,
            std::size_t triangles_per_chunk = kTrianglesPerChunk);

  // The whole text into the sink, on this thread. Once only.
  void write(ByteSink& sink);
  // Formats chunks ahead of the writing until every chunk is claimed or the
  // writing has ended; returns how many it formatted. Returns at once when
  // the writing has not begun (no thread would take what it formats).
  std::size_t help();

 private:
  // A chunk's triangle and corner lines.
  void format(std::size_t chunk, SmdWriter& out) const;
  void write_chunks(SmdWriter& out);

  const MeshStore& mesh_;
  bool obj_axes_;
  std::size_t per_chunk_;
  std::size_t chunks_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;       // the writing has begun
  bool ended_ = false;         // the writing has ended, written or failed
  bool helper_gone_ = false;   // a helper stopped, perhaps leaving its chunk undone
  std::size_t next_ = 0;       // the first chunk nobody has claimed
  std::size_t written_ = 0;    // chunks written
  std::map<std::size_t, std::string> ready_;  // formatted by a helper, not yet written
};

}  // namespace quarvel
