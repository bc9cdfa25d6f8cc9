#include "formats/reader.hpp"

#include "platform/errors.hpp"

namespace quarvel {

void register_texture_name(const std::string& name, std::vector<std::string>& checked,
                           std::unordered_set<std::string>& seen, TextureProvider& textures,
                           ReaderResult& result) {
  if (seen.contains(name)) return;
  TextureTally& tally = result.texture_tally;
  switch (textures.provide(name)) {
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
      result.missing_textures = true;
      break;
  }
  if (name.starts_with('{')) {
    bool listed = false;
    for (const auto& masked : result.maskedtextures) listed = listed || masked == name;
    if (!listed) result.maskedtextures.push_back(name);
  }
  checked.push_back(name);
  seen.insert(name);
}

BrushReader::BrushReader(const std::string& input_path, TextureProvider& texture_provider)
    : filepath(input_path), texture_provider_(&texture_provider) {}

void BrushReader::register_texture(const std::string& name) {
  register_texture_name(name, checked, checked_set_, *texture_provider_, *this);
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
  if (const auto hit = textures.find(name); hit != textures.end()) return hit->second;
  const std::optional<std::pair<int, int>> size = texture_provider_->image_size(name);
  if (!size) {
    if (!where_) throw MissingTextureException("Could not find texture " + name);
    if (!first_missing_) {
      first_missing_.emplace("Could not find texture " + name);
      first_missing_->set_input_location(where_());
    }
    // The stand-in size serves the rest of the reading, which is not kept.
    const std::pair<int, int> stand_in{16, 16};
    textures.emplace(name, stand_in);
    return stand_in;
  }
  textures.emplace(name, *size);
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
    e.set_input_location(where());
    throw;
  }
  where_ = nullptr;
  if (first_missing_) throw *first_missing_;
}

bool BrushReader::take_in_face(const FaceView& face) {
  if (WadHandler::skip_face(face.texture)) {
    ++tool_faces;
    return false;
  }
  addpolyface(face);
  register_corners(face);
  return true;
}

void BrushReader::addpolyface(const FaceView& face) {
  const std::vector<Triangle> triangles = triangulate_face(face.vertices);
  for (const Triangle& triangle : triangles) {
    std::vector<PolyPointRef> corners;
    corners.reserve(3);
    for (const Vector3D& position : triangle) {
      // The first corner at that position: a face that holds a position twice
      // always answers with the earlier corner.
      const PolyPointRef* found = nullptr;
      for (const PolyPointRef& corner : face.polypoints) {
        if (corner->v == position) {
          found = &corner;
          break;
        }
      }
      if (!found) throw std::logic_error("Triangle corner is not one of the face's corners");
      corners.push_back(*found);
    }
    allfaces.emplace_back(std::move(corners), face.texture.name);
  }
}

void BrushReader::register_corners(const FaceView& face) {
  for (const PolyPointRef& corner : face.polypoints) {
    if (corner->listed) continue;
    corner->listed = true;
    allpolypoints.push_back(corner);
    vn_map[corner->v].push_back(corner->n);
  }
}

}  // namespace quarvel
