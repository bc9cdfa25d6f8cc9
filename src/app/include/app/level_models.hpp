#pragma once
// The models a level makes. Without a choice, the whole level is one model.
// With --split_entities every brush entity becomes a model of its own, and
// the world's brushes (func_group entities, which hold the editors' groups
// and layers, among them) another; with --only the model is the brush entity
// of that targetname, or the brushes of the editor's visibility group or
// TrenchBroom layer of that name.
//
// An ORIGIN brush (every face textured ORIGIN) among a model's brushes puts
// the model's origin at its centre; of the whole level as one model, those
// of the world count.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/level.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

// The brush entities of a level and which of them holds each brush the
// reader took in.
struct LevelEntity {
  std::string classname;
  std::string targetname;
  // TrenchBroom's keys: a func_group is a group or a layer (_tb_type) with a
  // name and id; an entity in a layer names its id (_tb_layer).
  std::string tb_type, tb_name, tb_id, tb_layer;
  std::string visgroup;  // the name of the editor's visibility group (RMF)
};

struct LevelBrushes {
  static constexpr std::uint32_t kWorld = UINT32_MAX;
  std::vector<LevelEntity> entities;  // file order
  // Per brush of Level::taken_brushes: its entity (or kWorld) and the name of
  // its visibility group ("" for none).
  std::vector<std::uint32_t> owner;
  std::vector<std::string> visgroup;
  std::vector<std::string> visgroup_names;  // every visibility group of the level
};

LevelBrushes level_brushes(const Level& level);

// One model to write.
struct LevelModel {
  std::string suffix;  // "" for <base>, else "_<name>"
  bool whole = false;  // every triangle of the level, in order
  std::vector<std::uint32_t> triangles;  // otherwise these, in order
  std::optional<Vector3D> origin_brush;  // the centre of its first ORIGIN brush
  std::size_t origin_brushes = 0;        // how many it has
};

struct ModelChoice {
  bool split_entities = false;
  std::optional<std::string> only;
};

// The models, in file order (the world's first). Warnings (two entities of
// one name) are appended to warnings. A --only name that nothing matches is
// a failure listing the names the level offers.
std::vector<LevelModel> level_models(const Level& level, const ModelChoice& choice,
                                     std::vector<std::string>& warnings);

// A targetname made a file name's part: letters, digits, '_' and '-' kept,
// anything else '_'.
std::string name_part(const std::string& text);

// The level of some of the level's triangles: their mesh, the tally with the
// masked textures those triangles use, the texture sizes found; no scene.
Level model_level(const Level& level, const std::vector<std::uint32_t>& triangles);

}  // namespace quarvel
