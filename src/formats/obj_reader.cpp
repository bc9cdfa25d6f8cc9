/*
 * Reads an OBJ model line by line into level.mesh in a single pass, all of it during construction.
 * Positions, texture coordinates and normals collect in lists, and a face line looks its corners
 * up in them, so it can refer only to entries above it. A material line sets the current texture,
 * which holds for the faces after it until the next one. Each face is triangulated at once, and
 * malformed coordinates or corners end the reading with an exception.
 */
#include "formats/obj_reader.hpp"

#include <optional>
#include <stdexcept>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "formats/level_numbers.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

// Splits text at every single space, calling piece(part) for each part; two
// spaces in a row give an empty part.
template <class Piece>
void for_each_space_piece(std::string_view text, Piece&& piece) {
  // Text without a space is passed on whole, so piece is called at least once, even for empty
  // text.
  std::size_t start = 0;
  while (true) {
    const std::size_t space = text.find(' ', start);
    if (space == std::string_view::npos) {
      piece(text.substr(start));
      return;
    }
    piece(text.substr(start, space - start));
    start = space + 1;
  }
}

// Adds the quotes only; nothing inside the text is escaped.
std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// A number of a coordinate line. Infinity and nan are refused: no position,
// normal or texture coordinate means them, and they would reach the output.
double read_number(std::string_view piece) {
  const text::NumberRead read = numbers::read_obj_number(piece);
  if (read.ok()) return read.value;
  if (read.fault == text::NumberFault::not_finite)
    throw ConversionError("Could not convert " + quoted(piece) + " to a finite number");
  throw ConversionError("Could not convert " + quoted(piece) + " to a number");
}

}  // namespace

// Accepts exactly three numbers with single spaces between them: "1 2 3" is read, while "1 2" and
// "1 2 3 4" are refused with their counts. This holds for texture coordinates too, which must
// carry a third number.
Vector3D parseCoord(std::string_view text) {
  std::array<double, 3> values{};
  std::size_t count = 0;
  // Every piece must read as a number before the count is looked at.
  for_each_space_piece(text, [&](std::string_view piece) {
    const double value = read_number(piece);
    // Pieces past the third are counted but not stored, which keeps the write inside the array and
    // still lets the message give the true count.
    if (count < values.size()) values[count] = value;
    ++count;
  });
  if (count != values.size())
    throw QuarvelError("Expected three numbers but found " + std::to_string(count) + ": " +
                       std::string(text));
  return Vector3D(values);
}

ObjReader::ObjReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log)
    : ObjReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log),
                log) {}

// The temporary FileBytes lives until the constructor delegated to returns, so the view stays
// valid for the whole reading. As a named parameter, provider is an lvalue here and binds to the
// TextureProvider reference.
ObjReader::ObjReader(const std::string& input_path, FolderTextures&& provider, const LogSink& log)
    : ObjReader(hostfs::FileBytes(input_path).view(), input_path, provider, log) {}

ObjReader::ObjReader(std::string_view text, const std::string& input_path,
                     TextureProvider& provider, const LogSink& log)
    : filepath(input_path), textures_(&provider), log_(log) {
  level.mesh.reserve_for_text(text.size());
  text::TextLines lines(text);
  text::read_lines_located(lines, filepath, [this](text::TextLines& in) {
    std::string_view line;
    while (in.next(line)) read_line(line);
  });
}

// Handles one line by its prefix; a line that matches none is passed over without a message. The
// '#' test comes before trimming, and only the right end is trimmed, so an indented line matches
// only a prefix that starts with that space.
void ObjReader::read_line(std::string_view line) {
  if (line.starts_with('#')) return;
  // A space left at the end would give for_each_space_piece an extra empty part, which would count
  // as another number or corner.
  line = text::trim_right(line, text::Spaces::level_line);
  if (line.starts_with(vertex_prefix)) {
    vertexcoords.push_back(parseCoord(line.substr(vertex_prefix.size())));
  } else if (line.starts_with(texture_coord_prefix)) {
    texturecoords.push_back(parseCoord(line.substr(texture_coord_prefix.size())));
  } else if (line.starts_with(vertex_normal_prefix)) {
    // Keeps what add_normal returns, one entry per normal line, so that the normal numbers in
    // corner references stay in step with the file.
    normalcoords.push_back(level.mesh.add_normal(parseCoord(line.substr(vertex_normal_prefix.size()))));
  } else if (line.starts_with(object_prefix) || line.starts_with(smooth_prefix) ||
             line.starts_with(group_prefix)) {
    // Objects, smoothing groups and groups do not shape the model.
  } else if (line.starts_with(usemtl_prefix)) {
    current_texture = std::string(line.substr(usemtl_prefix.size()));
    have_material_ = true;
    // Registered as soon as it is named, whether or not a face follows that uses it.
    register_texture_name(current_texture, checked, checked_set_, *textures_, level.tally);
  } else if (line.starts_with(poly_face_prefix)) {
    read_polygon(line, line.substr(poly_face_prefix.size()));
  }
}

// Appends the line's corners to the mesh, triangulates their positions and adds the triangles
// under the current texture. Faces with a skip texture are only tallied: their corner references
// are not even parsed, so a malformed one there goes unnoticed.
void ObjReader::read_polygon(std::string_view line, std::string_view corner_refs) {
  if (WadHandler::is_skip_texture(current_texture)) {
    ++level.tally.tool_faces;
    return;
  }
  if (!have_material_)
    throw QuarvelError("Polygon line before any material line: " + std::string(line));

  // The line's corners are appended to allpolypoints one after another.
  const auto first = static_cast<MeshIndex>(level.mesh.allpolypoints.size());
  line_positions_.clear();
  for_each_space_piece(corner_refs, [&](std::string_view corner_ref) {
    make_corner(corner_ref, line);
    // Position i of line_positions_ belongs to mesh corner first + i; the triangle indices below
    // rely on the two growing together.
    line_positions_.push_back(level.mesh.allpolypoints.back().v);
  });

  std::vector<CornerTriple> triangles;
  try {
    triangles = triangulate_face(line_positions_);
  } catch (const QuarvelError& failure) {
    // Logged here, then rethrown unchanged, so the caller still sees the original exception type.
    // The line's corners are already in the mesh by then.
    log_.error("Face triangulation failed", &failure);
    throw;
  }
  const MeshIndex texture = level.mesh.texture_index(current_texture);
  // A corner reference repeated within the line makes two corners; the
  // triangles name the first.
  for (const CornerTriple& triangle : triangles) {
    // Triangle indices count from 0 within the line. If the mesh held 8 corners before it, a
    // triangle (0, 2, 3) becomes corners 8, 10 and 11.
    level.mesh.add_triangle(first + static_cast<MeshIndex>(triangle[0]),
                            first + static_cast<MeshIndex>(triangle[1]),
                            first + static_cast<MeshIndex>(triangle[2]), texture);
  }
}

// Turns a reference such as 7/3/2 into one mesh corner made of position 7, texture coordinate 3
// and normal 2, stored in the lists at 6, 2 and 1. All three numbers are required, so 7/3 is
// refused.
void ObjReader::make_corner(std::string_view corner_ref, std::string_view line) {
  std::array<long long, 3> index{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = corner_ref.find('/', start);
    const std::string_view piece = corner_ref.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const std::optional<long long> value = numbers::read_obj_whole(piece);
    if (!value) {
      // Zero can't equal the required three, so the check after the loop reports this case along
      // with a wrong number of pieces.
      count = 0;  // any piece that is no whole number spoils the reference
      break;
    }
    if (count < index.size()) index[count] = *value;
    ++count;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (count != index.size())
    throw ConversionError("Corner " + quoted(corner_ref) +
                          " is not three whole numbers joined by '/': " + std::string(line));

  // Entries count from 1 into what has been read so far.
  const auto entry = [&](long long i, std::size_t available, const char* what, const char* whats) {
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one. With 5 entries read, 5 gives index 4, while 6, 0 and -1 are refused.
    if (i >= 1 && static_cast<unsigned long long>(i) <= available)
      return static_cast<std::size_t>(i - 1);
    const std::string refers =
        "Corner " + quoted(corner_ref) + " refers to " + what + " " + std::to_string(i);
    if (i < 1)
      throw QuarvelError(refers + ", but " + whats + " count from 1: " + std::string(line));
    throw QuarvelError(refers + ", but only " + std::to_string(available) + " " + whats +
                       " come before it: " + std::string(line));
  };
  // All three are looked up before add_corner, so a bad reference adds no corner; the first bad
  // one in this order is reported.
  const std::size_t iv = entry(index[0], vertexcoords.size(), "position", "positions");
  const std::size_t it =
      entry(index[1], texturecoords.size(), "texture coordinate", "texture coordinates");
  const std::size_t in = entry(index[2], normalcoords.size(), "normal", "normals");
  level.mesh.add_corner(vertexcoords[iv], texturecoords[it], normalcoords[in]);
}

}  // namespace quarvel
