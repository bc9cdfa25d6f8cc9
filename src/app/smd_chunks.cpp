#include "app/smd_chunks.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/model_text.hpp"
#include "app/stages.hpp"
#include "geometry/position_bits.hpp"

namespace quarvel {

namespace {

// How far a helper may run ahead of the writing, in chunks.
constexpr std::size_t kChunksAhead = 4;

std::size_t chunk_count(std::size_t triangles, std::size_t per_chunk) {
  if (per_chunk == 0) throw std::logic_error("SmdChunks: a chunk needs a triangle");
  return (triangles + per_chunk - 1) / per_chunk;
}

// The position texts of corner lines formatted lately, by the bits of the
// position (the faces of a brush come together).
class RecentPositionTexts {
 public:
  // Writes the position part of the line at out and returns its end;
  // nullptr when it needs the general formatting.
  char* put(char* out, const SmdWriter::CornerNumbers& numbers) {
    const PositionBits position = PositionBits::of(numbers.data());
    if (const Text* kept = texts_.find(position)) {
      std::memcpy(out, kept->chars, kept->length);
      return out + kept->length;
    }
    char* const end = SmdWriter::corner_part_chars(out, numbers, SmdWriter::kPosition);
    if (end == nullptr) return nullptr;
    const auto length = static_cast<std::size_t>(end - out);
    if (length <= sizeof(Text::chars)) {
      Text& text = texts_.keep(position);
      std::memcpy(text.chars, out, length);
      text.length = length;
    }
    return end;
  }

 private:
  struct Text {
    std::size_t length;
    char chars[80];
  };
  RecentPositions<Text, 8> texts_;
};

// The lines of corners formatted lately, by corner index. A face's triangles
// come one after the other and share its corners, whose indices are
// consecutive: a face of n corners makes 3(n - 2) corner lines of n corners.
// A corner's line depends on the corner alone, so each is formatted about
// once. The corners of a face share its normal record too, whose text is
// kept for the next corner, and the positions of recent corners are kept
// (RecentPositionTexts). Lines that need the general number formatting are
// not kept.
class RecentCorners {
 public:
  // The line of the corner, or an empty text when it is not kept.
  std::string_view find(MeshIndex corner) const {
    const Entry& entry = entries_[corner % kEntries];
    return entry.corner == corner ? std::string_view(entry.text, entry.length) : std::string_view();
  }
  // Formats the corner's line and keeps it; an empty text when it needs the
  // general formatting.
  std::string_view keep(MeshIndex corner, MeshIndex normal,
                        const SmdWriter::CornerNumbers& numbers) {
    Entry& entry = entries_[corner % kEntries];
    entry.corner = kNone;
    char* end = positions_.put(entry.text, numbers);
    if (end == nullptr) return {};
    if (normal != normal_ || normal == kNone) {
      char* const normal_end = SmdWriter::corner_part_chars(end, numbers, SmdWriter::kNormal);
      if (normal_end == nullptr) return {};
      normal_length_ = static_cast<std::size_t>(normal_end - end);
      std::memcpy(normal_text_, end, normal_length_);
      normal_ = normal;
      end = normal_end;
    } else {
      std::memcpy(end, normal_text_, normal_length_);
      end += normal_length_;
    }
    end = SmdWriter::corner_part_chars(end, numbers, SmdWriter::kTextureCoordinates);
    if (end == nullptr) return {};
    entry.corner = corner;
    entry.length = static_cast<std::size_t>(end - entry.text);
    return {entry.text, entry.length};
  }

 private:
  static constexpr std::size_t kEntries = 32;
  static constexpr MeshIndex kNone = ~MeshIndex{0};
  struct Entry {
    MeshIndex corner = kNone;
    std::size_t length = 0;
    char text[SmdWriter::kCornerRoom];
  };
  Entry entries_[kEntries];
  RecentPositionTexts positions_;
  MeshIndex normal_ = kNone;  // the normal record whose text is kept
  std::size_t normal_length_ = 0;
  char normal_text_[SmdWriter::kCornerRoom];
};

}  // namespace

SmdChunks::SmdChunks(const MeshStore& mesh, bool obj_axes, std::size_t triangles_per_chunk)
    : mesh_(mesh),
      obj_axes_(obj_axes),
      per_chunk_(triangles_per_chunk),
      chunks_(chunk_count(mesh.allfaces.size(), triangles_per_chunk)) {}

void SmdChunks::format(std::size_t chunk, SmdWriter& out) const {
  const std::size_t first = chunk * per_chunk_;
  const std::size_t end = std::min(first + per_chunk_, mesh_.allfaces.size());
  RecentCorners recent;
  for (std::size_t i = first; i < end; ++i) {
    const MeshTriangle& triangle = mesh_.allfaces[i];
    out.texture(mesh_.texture_of(triangle));
    for (const MeshIndex index : triangle.corners) {
      std::string_view line = recent.find(index);
      if (line.empty()) {
        const MeshCorner& corner = mesh_.allpolypoints[index];
        const Vector3D& v = corner.v;
        const Vector3D& n = mesh_.normal_of(corner);
        // OBJ files are y-up: (x, y, z) becomes (x, -z, y).
        const SmdWriter::CornerNumbers numbers =
            obj_axes_ ? SmdWriter::CornerNumbers{v.x(), -v.z(), v.y(), n.x(), -n.z(), n.y(),
                                                 corner.t[0], corner.t[1] + 1}
                      : SmdWriter::CornerNumbers{v.x(), v.y(), v.z(), n.x(), n.y(), n.z(),
                                                 corner.t[0], corner.t[1] + 1};
        line = recent.keep(index, corner.n, numbers);
        if (line.empty()) {
          out.corner(numbers);
          continue;
        }
      }
      out.lines(line);
    }
  }
}

void SmdChunks::write(ByteSink& sink) {
  {
    const std::lock_guard lock(mutex_);
    if (started_) throw std::logic_error("SmdChunks: the text is written once");
    started_ = true;
  }
  // Written or failed, the writing ends: a helper waiting for it to move on
  // must not wait for ever.
  const auto end_writing = [&] {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  };
  try {
    SmdWriter out(sink);
    write_chunks(out);
    out.finish();
  } catch (...) {
    end_writing();
    throw;
  }
  end_writing();
}

void SmdChunks::write_chunks(SmdWriter& out) {
  for (std::size_t chunk = 0; chunk < chunks_; ++chunk) {
    std::unique_lock lock(mutex_);
    if (next_ == chunk) {
      next_ = chunk + 1;
      lock.unlock();
      format(chunk, out);
    } else {
      // A helper claimed it: its text, or the chunk back when the helper
      // stopped without it.
      changed_.wait(lock, [&] { return ready_.count(chunk) != 0 || helper_gone_; });
      const auto text = ready_.find(chunk);
      if (text == ready_.end()) {
        lock.unlock();
        format(chunk, out);
      } else {
        const std::string lines = std::move(text->second);
        ready_.erase(text);
        lock.unlock();
        out.lines(lines);
      }
    }
    lock.lock();
    written_ = chunk + 1;
    changed_.notify_all();
  }
}

std::size_t SmdChunks::help() {
  std::unique_lock lock(mutex_);
  if (!started_) return 0;
  std::size_t formatted = 0;
  // However the helping ends, a chunk it claimed and did not hand over goes
  // back to the writing thread.
  const auto stop_helping = [&] {
    if (!lock.owns_lock()) lock.lock();
    helper_gone_ = true;
    changed_.notify_all();
  };
  try {
    while (!ended_ && next_ < chunks_) {
      if (next_ >= written_ + kChunksAhead) {
        changed_.wait(lock);
        continue;
      }
      const std::size_t chunk = next_++;
      lock.unlock();
      std::string lines;
      lines.reserve(smd_text_room(per_chunk_));
      StringSink sink(lines);
      SmdWriter out(sink, SmdWriter::kLinesOnly);
      format(chunk, out);
      out.flush();
      lock.lock();
      ready_.emplace(chunk, std::move(lines));
      ++formatted;
      changed_.notify_all();
    }
  } catch (...) {
    stop_helping();
    throw;
  }
  stop_helping();
  return formatted;
}

}  // namespace quarvel
