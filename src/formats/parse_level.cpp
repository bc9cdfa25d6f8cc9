/*
 * Gives each format a function that constructs its reader on the heap and returns it with the
 * input already read, because the constructors do the whole work. A failure leaves as an
 * exception, never as a null pointer. Of the settings, path goes to every reader, map_scene only
 * to the MAP reader and log only to the OBJ reader.
 */
#include "formats/parse_level.hpp"

namespace quarvel {

std::unique_ptr<MapReader> parse_map(std::string_view text, TextureProvider& textures,
                                     const ParseSettings& settings) {
  return std::make_unique<MapReader>(text, settings.path, textures, settings.map_scene);
}

std::unique_ptr<ObjReader> parse_obj(std::string_view text, TextureProvider& textures,
                                     const ParseSettings& settings) {
  return std::make_unique<ObjReader>(text, settings.path, textures, settings.log);
}

std::unique_ptr<RmfReader> parse_rmf(std::string_view bytes, TextureProvider& textures,
                                     const ParseSettings& settings) {
  return std::make_unique<RmfReader>(bytes, settings.path, textures);
}

std::unique_ptr<JmfReader> parse_jmf(std::string_view bytes, TextureProvider& textures,
                                     const ParseSettings& settings) {
  return std::make_unique<JmfReader>(bytes, settings.path, textures);
}

std::unique_ptr<Wad3Reader> parse_wad3(std::string_view bytes, const ParseSettings& settings) {
  return std::make_unique<Wad3Reader>(bytes, settings.path);
}

}  // namespace quarvel
