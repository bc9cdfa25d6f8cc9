#pragma once
// The lines of the model source files: the .smd mesh (header, corner lines,
// end) and the .qc compile script. Shared by the plain writer and the writer
// of the pieces that the studiomdl fitting stage makes.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/mesh_numbers.hpp"
#include "platform/byte_sink.hpp"

namespace quarvel {

class ConfigUtil;

// The text of one mesh, streamed through a buffer of fixed size into a sink.
class SmdWriter {
 public:
  // Writes the nine header lines, ending with "triangles".
  explicit SmdWriter(ByteSink& sink);
  // Writes only the lines put: a part of the triangles, to go between the
  // header and the end of a text written elsewhere.
  struct Lines {};
  SmdWriter(ByteSink& sink, Lines) : out_(sink) {}
  // A texture line: the name and ".bmp".
  void texture(std::string_view name);
  // The numbers of a corner line: x y z, nx ny nz, u v.
  using CornerNumbers = std::array<double, 8>;
  // "0<TAB>x y z<TAB>nx ny nz<TAB>u v" and a line break; every number a mesh
  // number (six digits after the point).
  void corner(const CornerNumbers& numbers);
  // Room that corner_chars may fill.
  static constexpr std::size_t kCornerRoom = 8 * kMeshNumberRoom + 16;
  // The line of corner() into out (kCornerRoom bytes of room); its end, or
  // nullptr for a line with a number only the general formatting writes
  // (infinities, NaN, magnitudes of 2^63 and more).
  static char* corner_chars(char* out, const CornerNumbers& numbers);
  // A part of that line: the numbers [first, end) with the separators before
  // each, and the line break when the part ends the line.
  struct CornerPart {
    std::size_t first;
    std::size_t end;
  };
  static constexpr CornerPart kPosition{0, 3};
  static constexpr CornerPart kNormal{3, 6};
  static constexpr CornerPart kTextureCoordinates{6, 8};
  static constexpr CornerPart kWholeCorner{0, 8};
  static char* corner_part_chars(char* out, const CornerNumbers& numbers, CornerPart part);
  // Corner lines formatted before, as they are.
  void lines(std::string_view text) { out_.put(text); }
  // The "end" line; everything is then in the sink.
  void finish();
  // Everything put so far into the sink (a writer of Lines ends with it).
  void flush() { out_.flush(); }

 private:
  BufferedOutput out_;
};

// One "$body <name> "<mesh>"" line.
struct QcBody {
  std::string name;  // body part name
  std::string mesh;  // the .smd file's name without ".smd"
};

struct QcScript {
  std::string model_name;           // "$modelname <model_name>.mdl"
  std::vector<std::string> masked;  // one "$texrendermode <name>.bmp masked" each
  std::vector<QcBody> bodies;       // the first one's mesh is also the sequence
  // "$origin <origin> <rotation>"; the settings' offset when not given.
  std::optional<std::string> origin;
};

// A script token as written: between double quotes when it holds white
// space, which the compiler would otherwise take for the token's end
// ("$modelname big crate.mdl" writes big.mdl); unchanged otherwise.
std::string qc_token(const std::string& text);

// The whole script, with $scale, $gamma and the rotation of $origin from the
// settings.
std::string qc_text(const QcScript& script, const ConfigUtil& cfg);

}  // namespace quarvel
