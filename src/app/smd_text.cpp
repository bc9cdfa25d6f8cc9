// The .smd mesh text of a store. Writing the numbers of a large mesh is
// most of the work after reading (a level of 40,000 triangles has a million
// of them), so the lines of corners and positions met lately are kept and
// written again instead of formatted again.

#include <cstring>
#include <string_view>

#include "app/model_text.hpp"
#include "app/smd_text.hpp"
#include "app/stages.hpp"
#include "geometry/position_bits.hpp"

namespace quarvel {

namespace {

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

void put_smd_triangles(const MeshStore& mesh, bool obj_axes, std::size_t begin, std::size_t end,
                       SmdWriter& out) {
  RecentCorners recent;
  for (std::size_t t = begin; t < end; ++t) {
    const MeshTriangle& triangle = mesh.allfaces[t];
    out.texture(mesh.texture_of(triangle));
    for (const MeshIndex index : triangle.corners) {
      std::string_view line = recent.find(index);
      if (line.empty()) {
        const MeshCorner& corner = mesh.allpolypoints[index];
        const Vector3D& v = corner.v;
        const Vector3D& n = mesh.normal_of(corner);
        // OBJ files are y-up: (x, y, z) becomes (x, -z, y).
        const SmdWriter::CornerNumbers numbers =
            obj_axes ? SmdWriter::CornerNumbers{v.x(), -v.z(), v.y(), n.x(), -n.z(), n.y(),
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

void write_smd_text(const MeshStore& mesh, bool obj_axes, ByteSink& sink) {
  SmdWriter out(sink);
  put_smd_triangles(mesh, obj_axes, 0, mesh.allfaces.size(), out);
  out.finish();
}

}  // namespace quarvel
