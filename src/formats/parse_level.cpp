/*
 * Turns level or package contents already held in memory into a Level or a package reader. The
 * level readers do their whole reading while being constructed, so the level can be moved straight
 * out of a temporary.
 */
#include "formats/parse_level.hpp"

#include <utility>

namespace quarvel {

Level parse_map(std::string_view text, TextureProvider& textures, const ParseSettings& settings) {
  return MapReader(text, settings.path, textures, settings.map_scene, settings.pool,
                   settings.map_face_pass, settings.keep_solids)
      .take_level();
}

Level parse_obj(std::string_view text, TextureProvider& textures, const ParseSettings& settings) {
  return std::move(ObjReader(text, settings.path, textures, settings.log).level);
}

Level parse_rmf(std::string_view bytes, TextureProvider& textures, const ParseSettings& settings) {
  // take_level() moves the reader's scene into its level first, so the reader is spent afterwards.
  return RmfReader(bytes, settings.path, textures, settings.keep_solids).take_level();
}

Level parse_jmf(std::string_view bytes, TextureProvider& textures, const ParseSettings& settings) {
  return JmfReader(bytes, settings.path, textures, settings.keep_solids).take_level();
}

std::unique_ptr<Wad3Reader> parse_wad3(std::string_view bytes, const ParseSettings& settings) {
  return std::make_unique<Wad3Reader>(bytes, settings.path);
}

}  // namespace quarvel
