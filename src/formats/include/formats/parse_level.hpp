#pragma once
// Parsing levels and packages from memory: each reader's whole work as a
// function of the input's bytes (RMF, JMF, WAD3) or text (MAP, OBJ), a
// texture provider and plain settings to a Level (level.hpp), with nothing
// read from files or global state. The file readers (MapReader(path, ...)
// and the like) read the file and do the same; tests, fuzz targets and
// benchmarks call these.
//
// Every malformed input ends in one of the program's own failure kinds
// (QuarvelError and the kinds derived from it), located in the input.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "formats/jmf_reader.hpp"
#include "formats/level.hpp"
#include "formats/log_sink.hpp"
#include "formats/map_reader.hpp"
#include "formats/memory_textures.hpp"
#include "formats/obj_reader.hpp"
#include "formats/rmf_reader.hpp"
#include "formats/texture_provider.hpp"
#include "formats/wad3_reader.hpp"

namespace quarvel {

struct ParseSettings {
  ParseSettings() = default;
  ParseSettings(std::string path_, LogSink log_ = {})  // NOLINT: a path alone converts
      : path(std::move(path_)), log(std::move(log_)) {}

  // Names the input in messages and failure locations; nothing is read from it.
  std::string path = "level";
  // Where log lines go (none by default).
  LogSink log;
  // What a .map reader keeps besides the mesh (a conversion keeps no Face records).
  MapScene map_scene = MapScene::whole;
  // The threads that build a .map level's brushes (none: the calling thread).
  WorkerPool* pool = nullptr;
  // A stage between building a .map level's brushes and taking them in.
  map::FacePass map_face_pass;
  // The brush readers keep their solids' records (for leaving out hidden faces).
  bool keep_solids = false;
};

Level parse_map(std::string_view text, TextureProvider& textures, const ParseSettings& settings = {});
Level parse_obj(std::string_view text, TextureProvider& textures, const ParseSettings& settings = {});
Level parse_rmf(std::string_view bytes, TextureProvider& textures, const ParseSettings& settings = {});
Level parse_jmf(std::string_view bytes, TextureProvider& textures, const ParseSettings& settings = {});

// The scene of a level of that format (std::bad_variant_access for another).
inline const MapSceneRecords& map_scene(const Level& level) {
  return std::get<MapSceneRecords>(level.scene);
}
inline const RmfSceneRecords& rmf_scene(const Level& level) {
  return std::get<RmfSceneRecords>(level.scene);
}
inline const JmfSceneRecords& jmf_scene(const Level& level) {
  return std::get<JmfSceneRecords>(level.scene);
}
std::unique_ptr<Wad3Reader> parse_wad3(std::string_view bytes, const ParseSettings& settings = {});

}  // namespace quarvel
