/*
 * Takes the faces of brush levels into one Level: mesh, tally, texture sizes, origin brushes and,
 * when kept, solids. A reader opens each brush with begin_brush and passes its faces to
 * take_in_face, which updates the brush's records, drops tool faces and appends the rest to the
 * mesh. The whole reading runs inside read_listing_missing_textures, which lets get_texture
 * postpone a missing texture.
 */
#include "formats/reader.hpp"

#include <algorithm>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "platform/text.hpp"

namespace quarvel {

void register_texture_name(const std::string& name, std::vector<std::string>& checked,
                           std::unordered_set<std::string>& seen, TextureProvider& textures,
                           LevelTally& level_tally) {
  if (seen.contains(name)) return;
  TextureTally& tally = level_tally.textures;
  switch (textures.provide(name)) {
    // A tool texture is counted nowhere, yet its name is still registered below.
    case TextureSource::Tool: break;
    case TextureSource::Kept: ++tally.kept; break;
    case TextureSource::Copied:
      ++tally.copied;
      tally.written.push_back(name + ".bmp");
      break;
    case TextureSource::Extracted:
      ++tally.extracted;
      tally.written.push_back(name + ".bmp");
      break;
    case TextureSource::Missing:
      ++tally.missing;
      level_tally.missing_textures = true;
      break;
  }
  if (name.starts_with('{')) {
    bool listed = false;
    // The tally is passed apart from seen, so a name new to seen may already be listed there; this
    // search keeps the list free of duplicates.
    for (const auto& masked : level_tally.masked_textures) listed = listed || masked == name;
    if (!listed) level_tally.masked_textures.push_back(name);
  }
  checked.push_back(name);
  seen.insert(name);
}

BrushReader::BrushReader(const std::string& input_path, TextureProvider& texture_provider)
    : filepath(input_path), texture_provider_(&texture_provider) {}

void BrushReader::register_texture(const std::string& name) {
  register_texture_name(name, checked, checked_set_, *texture_provider_, level.tally);
}

void BrushReader::lookup_texture_size(TextureRecord& texture) {
  if (WadHandler::is_skip_texture(texture.name)) {
    texture.width = 16;
    texture.height = 16;
    return;
  }
  const auto [width, height] = get_texture(texture.name);
  texture.width = width;
  texture.height = height;
}

std::pair<int, int> BrushReader::get_texture(const std::string& name) {
  TextureSizes& sizes = level.texture_sizes;
  if (const auto hit = sizes.find(name); hit != sizes.end()) return hit->second;
  const std::optional<std::pair<int, int>> size = texture_provider_->image_size(name);
  if (!size) {
    if (!where_) throw MissingTextureException("Could not find texture " + name);
    // Only the first miss is kept, with its location taken now, because where_() moves on with the
    // reading.
    if (!first_missing_) {
      first_missing_.emplace("Could not find texture " + name);
      first_missing_->set_input_location(where_());
    }
    // The stand-in size serves the rest of the reading, which is not kept.
    const std::pair<int, int> stand_in{16, 16};
    sizes.emplace(name, stand_in);
    return stand_in;
  }
  sizes.emplace(name, *size);
  return *size;
}

void BrushReader::read_listing_missing_textures(const std::function<void()>& read,
                                                const std::function<InputLocation()>& where) {
  where_ = where;
  try {
    read();
  } catch (QuarvelError& e) {
    where_ = nullptr;
    if (first_missing_) throw *first_missing_;
    // The exception is caught by reference, so the rethrow below passes on the same object, with
    // its own type and this location.
    e.set_input_location(where());
    throw;
  }
  // where may refer to locals of the caller, so it is dropped once the reading is over;
  // get_texture then throws at once again.
  where_ = nullptr;
  if (first_missing_) throw *first_missing_;
}

// Must precede the brush's faces: take_in_face and note_face work on the last brush in each list.
void BrushReader::begin_brush() {
  TakenBrush brush;
  brush.first_triangle = static_cast<MeshIndex>(level.mesh.allfaces.size());
  brush_faces_ = 0;
  brush_corners_ = false;
  level.taken_brushes.push_back(brush);
  if (level.solids) level.solids->brushes.emplace_back();
}

// Finds brushes whose faces all carry the origin texture, and their bounding box. The first face
// opens an entry and a later face with another texture withdraws it; after that the brush's
// remaining faces return early.
void BrushReader::note_face(std::span<const Vector3D> corners, const TextureRecord& texture) {
  if (level.taken_brushes.empty()) return;
  TakenBrush& brush = level.taken_brushes.back();
  const bool first = brush_faces_++ == 0;
  if (!first && !brush.origin) return;
  if (!text::equals_ignoring_case(texture.name, "origin")) {
    // The last entry is this brush's own, since only its first face can have added it.
    if (brush.origin) level.origin_brushes.pop_back();
    brush.origin = false;
    return;
  }
  if (first) {
    brush.origin = true;
    level.origin_brushes.push_back({level.taken_brushes.size() - 1, {}, {}});
  }
  OriginBrush& bounds = level.origin_brushes.back();
  for (const Vector3D& corner : corners) {
    // The box starts from a real corner, not from zero: corners at x 64 and 96 give 64 to 96,
    // where a zero start would give 0 to 96.
    if (!brush_corners_) {
      bounds.low = bounds.high = corner;
      brush_corners_ = true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
      bounds.low[i] = std::min(bounds.low[i], corner[i]);
      bounds.high[i] = std::max(bounds.high[i], corner[i]);
    }
  }
}

// Call this after the entity's brushes and before any later brush, as everything from first_brush
// to the end is assigned to it. With first_brush 5 and 8 brushes, those are 5, 6 and 7.
void BrushReader::end_solid_entity(std::size_t first_brush, bool drawn_solid) {
  if (!level.solids) return;
  const auto entity = static_cast<std::uint32_t>(level.solids->entity_drawn_solid.size());
  level.solids->entity_drawn_solid.push_back(drawn_solid);
  for (std::size_t b = first_brush; b < level.solids->brushes.size(); ++b)
    level.solids->brushes[b].entity = entity;
}

bool BrushReader::take_in_face(const FaceView& face) {
  // Runs before the tool texture test, as do the plane records below, so that tool faces count
  // towards the origin box and the solid's planes.
  note_face(face.vertices, face.texture);
  const bool solid = level.solids && !level.solids->brushes.empty() &&
                     face.vertices.size() >= 3 && !face.polypoints.empty();
  Vector3D normal;
  if (solid) {
    SolidBrushRecord& brush = level.solids->brushes.back();
    normal = face.polypoints.front().n;
    const double length = mag(normal);
    // A zero normal gives no plane and would divide by zero. Otherwise the plane is a unit normal
    // and its distance: normal (0, 0, 2) with a vertex at z 32 is stored as (0, 0, 1) and 32.
    if (length > 0.0) {
      normal = normal / length;
      brush.planes.push_back({normal, dot(normal, face.vertices.front())});
    }
    if (see_through_texture(face.texture.name)) brush.faces_opaque = false;
  }
  if (WadHandler::skip_face(face.texture)) {
    ++level.tally.tool_faces;
    return false;
  }
  // A face that cannot be cut into triangles ends the reading before any of
  // its corners is registered.
  triangulate_face(face.vertices, triangles_, outline_);
  // Taken before addpolyface so that the difference gives the face's triangle count: 10 before and
  // 12 after are stored as start 10, count 2.
  const std::size_t first_triangle = level.mesh.allfaces.size();
  const MeshIndex first_corner = register_corners(face);
  addpolyface(face, first_corner);
  if (solid)
    level.solids->faces.push_back({static_cast<std::uint32_t>(level.solids->brushes.size() - 1),
                                   normal, first_corner,
                                   static_cast<MeshIndex>(face.polypoints.size()), first_triangle,
                                   level.mesh.allfaces.size() - first_triangle});
  return true;
}

// The corners are appended in one unbroken run, which lets addpolyface reach corner i as the
// returned index plus i. Four corners add one normal when it is shared, otherwise four, even if
// they are equal.
MeshIndex BrushReader::register_corners(const FaceView& face) {
  MeshStore& mesh = level.mesh;
  const auto first = static_cast<MeshIndex>(mesh.allpolypoints.size());
  if (face.polypoints.empty()) return first;
  const MeshIndex shared = face.shared_normal ? mesh.add_normal(face.polypoints.front().n) : 0;
  for (const PolyPoint& corner : face.polypoints)
    mesh.add_corner(corner.v, corner.t, face.shared_normal ? shared : mesh.add_normal(corner.n));
  return first;
}

// Uses triangles_ as triangulate_face last left it, so both must be given the same face.
void BrushReader::addpolyface(const FaceView& face, MeshIndex first_corner) {
  const MeshIndex texture = level.mesh.texture_index(face.texture.name);
  // The triangles' corner numbers are those of the face's positions, which
  // its corners follow one for one.
  for (const CornerTriple& triangle : triangles_) {
    // With first_corner 40, the triangle 0, 2, 3 becomes 40, 42, 43.
    level.mesh.add_triangle(first_corner + static_cast<MeshIndex>(triangle[0]),
                            first_corner + static_cast<MeshIndex>(triangle[1]),
                            first_corner + static_cast<MeshIndex>(triangle[2]), texture);
  }
}

}  // namespace quarvel
