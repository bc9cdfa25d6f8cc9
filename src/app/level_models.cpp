/*
 * Decides which triangles of a level go into which model, and cuts them out into levels of their
 * own. level_brushes lays two lists beside read.taken_brushes, the owning entity and the
 * visibility group of each brush. level_models picks brushes by tests over those lists and
 * collects their triangle numbers; model_level then copies the numbered triangles into a small
 * Level. The lists share one index, the brush's place in taken_brushes, so they must stay in step
 * with it and with the mesh's triangle order.
 */
#include "app/level_models.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "platform/errors.hpp"
#include "platform/text.hpp"

namespace quarvel {

namespace {

// A missing key gives an empty string, so later tests such as targetname.empty() treat an absent
// key and an empty one alike.
template <class Keys>
std::string key_of(const Keys& keys, const std::string& key) {
  const auto it = keys.find(key);
  return it == keys.end() ? std::string() : it->second;
}

// The values are matched to LevelEntity by position, so their order must follow its declaration.
// owners_by_record sets visgroup afterwards.
template <class Keys>
LevelEntity entity_of(const std::string& classname, const Keys& keys) {
  return {classname,           key_of(keys, "targetname"), key_of(keys, "_tb_type"),
          key_of(keys, "_tb_name"), key_of(keys, "_tb_id"), key_of(keys, "_tb_layer"),
          {}};
}

// The object's own visibility group wins; without one the search climbs through the enclosing
// groups, and the nearest one that has a visibility group names it. Empty when none has.
std::string visgroup_name(const MapObject& object) {
  if (object.visgroup != nullptr) return object.visgroup->name;
  if (const auto* group = std::get_if<Group*>(&object.group); group && *group)
    return visgroup_name(**group);
  return {};
}

// RMF and JMF: each brush record's entity.
template <class Scene>
void owners_by_record(const Scene& scene, const Level& read, LevelBrushes& level) {
  // Keyed by the address of the brush record, which TakenBrush::record holds too. The addresses
  // are compared here, not followed.
  std::unordered_map<const void*, std::uint32_t> owner;
  for (const std::shared_ptr<Entity>& entity : scene.entities) {
    // Taken before the push, so it is the place the entity is about to get in level.entities.
    const auto index = static_cast<std::uint32_t>(level.entities.size());
    level.entities.push_back(entity_of(entity->classname, entity->properties));
    level.entities.back().visgroup = visgroup_name(*entity);
    for (const std::shared_ptr<Brush>& brush : entity->brushes) owner[brush.get()] = index;
  }
  std::unordered_map<const void*, std::string> visgroup;
  for (const std::shared_ptr<Brush>& brush : scene.brushes)
    visgroup[brush.get()] = visgroup_name(*brush);
  for (const TakenBrush& brush : read.taken_brushes) {
    // A brush that no entity lists belongs to the world.
    const auto found = owner.find(brush.record);
    const std::uint32_t entity = found == owner.end() ? LevelBrushes::kWorld : found->second;
    level.owner.push_back(entity);
    // The brush's own visibility group goes before its entity's: an ungrouped brush of an entity
    // in "doors" counts as in "doors", while one that is itself in "glass" counts as in "glass".
    if (const auto own = visgroup.find(brush.record); own != visgroup.end() && !own->second.empty())
      level.visgroup.push_back(own->second);
    else
      level.visgroup.push_back(entity == LevelBrushes::kWorld ? std::string()
                                                              : level.entities[entity].visgroup);
  }
}

// A func_group just gathers brushes in the editor. Its brushes are taken as the world's, and it
// makes no model of its own.
bool is_group(const LevelEntity& entity) { return entity.classname == "func_group"; }

// Appends the triangles of brush b.
void add_triangles_of(const Level& level, std::size_t b, std::vector<std::uint32_t>& triangles) {
  const std::vector<TakenBrush>& brushes = level.taken_brushes;
  // A brush's triangles run up to the next brush's first one, or to the end of the mesh for the
  // last brush. With first triangles 0, 12, 12 and 20 triangles in all, the brushes get 0 to 11,
  // none, and 12 to 19.
  const std::size_t end =
      b + 1 < brushes.size() ? brushes[b + 1].first_triangle : level.mesh.allfaces.size();
  for (std::size_t t = brushes[b].first_triangle; t < end; ++t)
    triangles.push_back(static_cast<std::uint32_t>(t));
}

// The triangles of the brushes for which take(brush) holds, in order.
template <class Take>
std::vector<std::uint32_t> triangles_of(const Level& level, Take take) {
  std::vector<std::uint32_t> triangles;
  for (std::size_t b = 0; b < level.taken_brushes.size(); ++b)
    if (take(b)) add_triangles_of(level, b, triangles);
  return triangles;
}

// The first ORIGIN brush for which take(brush) holds, and their number.
template <class Take>
void origin_of(const Level& level, Take take, LevelModel& model) {
  // The count goes on past the first match, so that write_level_sources can warn of several; the
  // position stays the first one's. A box from 0 0 0 to 16 16 32 gives the origin 8 8 16.
  for (const OriginBrush& brush : level.origin_brushes) {
    if (!take(brush.brush)) continue;
    if (model.origin_brushes++ == 0)
      model.origin_brush = (brush.low + brush.high) / 2.0;
  }
}

// Keeps the order of first appearance and drops empty names and repeats, for the list shown when
// --only finds nothing.
void add_name(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
    names.push_back(name);
}

}  // namespace

// Builds the owner and visgroup lists, one entry per taken brush in the same order, from whichever
// scene the reader left.
LevelBrushes level_brushes(const Level& read) {
  LevelBrushes level;
  if (const auto* map = std::get_if<MapSceneRecords>(&read.scene)) {
    for (const map::Entity& entity : map->entities)
      level.entities.push_back(entity_of(entity.classname, entity.properties));
    for (const TakenBrush& brush : read.taken_brushes) {
      // brush.entity is a block number, not an entity index, so it goes through entity_of_block. A
      // number past that table leaves the brush with the world.
      std::uint32_t owner = LevelBrushes::kWorld;
      if (brush.entity < map->entity_of_block.size()) owner = map->entity_of_block[brush.entity];
      level.owner.push_back(owner);
      // An empty entry keeps this list as long as owner, since both are read with the same brush
      // number.
      level.visgroup.emplace_back();
    }
  } else if (const auto* rmf = std::get_if<RmfSceneRecords>(&read.scene)) {
    owners_by_record(*rmf, read, level);
    for (const auto& [id, group] : rmf->visgroups) add_name(level.visgroup_names, group.name);
  } else if (const auto* jmf = std::get_if<JmfSceneRecords>(&read.scene)) {
    owners_by_record(*jmf, read, level);
  }
  // Callers index owner by brush number without a check, so a list of another length has to stop
  // here. Brushes taken in with a scene of none of the three kinds end here too.
  if (level.owner.size() != read.taken_brushes.size())
    throw std::logic_error("A brush taken in without its entity");
  return level;
}

// Works byte by byte and keeps the length: "door 1.a" becomes "door_1_a", and a letter of two
// UTF-8 bytes becomes two underscores. Different names can come out equal, which level_models has
// to allow for.
std::string name_part(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (!(text::is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
          c == '-'))
      c = '_';
  return out;
}

// Gives one whole model, the one model that --only names, or the world and a model per entity. An
// --only name takes precedence over splitting. When splitting, the result is empty if no brush
// gave a triangle.
std::vector<LevelModel> level_models(const Level& read, const ModelChoice& choice,
                                     std::vector<std::string>& warnings) {
  // An OBJ level has no brushes: it is one model, and names nothing.
  const bool brush_format = !read.taken_brushes.empty();
  if (!brush_format && choice.only)
    throw QuarvelError("Nothing in the level is named " + *choice.only +
                       " (--only): it names no entity, visibility group or layer");
  if (!brush_format || (!choice.split_entities && !choice.only)) {
    // A whole model carries no triangle list; the flag tells the caller to use the level as read.
    LevelModel whole;
    whole.whole = true;
    if (!read.origin_brushes.empty()) {
      const LevelBrushes level = level_brushes(read);
      // An ORIGIN brush of an entity marks that entity's origin, so it must not move the whole
      // model.
      origin_of(read, [&](std::size_t b) { return level.owner[b] == LevelBrushes::kWorld; },
                whole);
    }
    return {whole};
  }
  const LevelBrushes level = level_brushes(read);
  const auto in_world = [&](std::size_t b) {
    const std::uint32_t owner = level.owner[b];
    return owner == LevelBrushes::kWorld || is_group(level.entities[owner]);
  };

  if (choice.only) {
    const std::string& name = *choice.only;
    // Brushes and entities refer to a layer by its id, not its name, so the name is first turned
    // into ids. Several layers may share a name, and then all of them are taken.
    std::set<std::string> layer_ids;
    for (const LevelEntity& entity : level.entities)
      if (is_group(entity) && entity.tb_type == "_tb_layer" && entity.tb_name == name)
        layer_ids.insert(entity.tb_id);
    const auto chosen = [&](std::size_t b) {
      if (level.visgroup[b] == name) return true;
      const std::uint32_t owner = level.owner[b];
      if (owner == LevelBrushes::kWorld) return false;
      const LevelEntity& entity = level.entities[owner];
      if (!is_group(entity) && entity.targetname == name) return true;
      if (layer_ids.empty()) return false;
      // Either the owner is the layer's own func_group, or it is an entity or group that refers to
      // the layer through _tb_layer.
      return (entity.tb_type == "_tb_layer" && layer_ids.count(entity.tb_id) != 0) ||
             layer_ids.count(entity.tb_layer) != 0;
    };
    LevelModel model;
    model.triangles = triangles_of(read, chosen);
    origin_of(read, chosen, model);
    if (model.triangles.empty()) {
      std::vector<std::string> names;
      for (const LevelEntity& entity : level.entities) {
        if (!is_group(entity)) add_name(names, entity.targetname);
        if (is_group(entity) && entity.tb_type == "_tb_layer") add_name(names, entity.tb_name);
      }
      for (const std::string& visgroup : level.visgroup_names) add_name(names, visgroup);
      // Keeps the message readable in a large level: of 23 names, 20 are listed, followed by " and
      // 3 more".
      constexpr std::size_t kMostNames = 20;
      std::string listed;
      for (std::size_t i = 0; i < names.size() && i < kMostNames; ++i)
        listed += (i == 0 ? "" : ", ") + names[i];
      if (names.size() > kMostNames)
        listed += " and " + std::to_string(names.size() - kMostNames) + " more";
      throw QuarvelError("Nothing in the level is named " + name + " (--only): " +
                         (names.empty() ? std::string("it names no entity, visibility group or layer")
                                        : "it offers " + listed));
    }
    return {model};
  }

  std::vector<LevelModel> models;
  LevelModel world;
  world.triangles = triangles_of(read, in_world);
  origin_of(read, in_world, world);
  // The world comes first and gets no suffix, so it keeps the plain base name. A level with
  // nothing but entity brushes has no world model.
  if (!world.triangles.empty()) models.push_back(world);

  // Each entity's brushes in file order, found in one pass over the brushes.
  std::vector<std::vector<std::size_t>> owned(level.entities.size());
  // The bound leaves out kWorld, which is not an index into the entities.
  for (std::size_t b = 0; b < level.owner.size(); ++b)
    if (level.owner[b] < owned.size()) owned[level.owner[b]].push_back(b);

  // Counted only for entities that give triangles: two unnamed func_door entities become
  // func_door_1 and func_door_2, and an empty one between them uses up no number.
  std::map<std::string, std::size_t> unnamed;  // per class name
  std::map<std::string, std::size_t, std::less<>> used;  // names given, by lower case
  for (std::uint32_t e = 0; e < level.entities.size(); ++e) {
    const LevelEntity& entity = level.entities[e];
    if (is_group(entity)) continue;
    const auto own = [&](std::size_t b) { return level.owner[b] == e; };
    LevelModel model;
    for (const std::size_t b : owned[e]) add_triangles_of(read, b, model.triangles);
    if (model.triangles.empty()) continue;
    origin_of(read, own, model);
    std::string name = entity.targetname.empty()
                           ? name_part(entity.classname) + "_" +
                                 std::to_string(++unnamed[entity.classname])
                           : name_part(entity.targetname);
    // Lower case, because Windows takes file names that differ only in case as the same file.
    const std::string key = text::lower_ascii(name);
    // The count is read before it is raised. For "Door" and then "door" the key is "door" both
    // times: the first finds 0 and keeps its name, the second finds 1 and becomes "door_2".
    if (const std::size_t times = used[key]++; times > 0) {
      const std::string again = name + "_" + std::to_string(times + 1);
      warnings.push_back("Two entities would make the model " + name + "; the later one is " +
                         again);
      name = again;
    }
    model.suffix = "_" + name;
    models.push_back(std::move(model));
  }
  return models;
}

// Copies the listed triangles with just the corners and normals they use. The part has no scene,
// brushes or ORIGIN brushes, which is why LevelModel carries the origin separately.
Level model_level(const Level& level, const std::vector<std::uint32_t>& triangles) {
  Level part;
  const MeshStore& mesh = level.mesh;
  MeshStore& own = part.mesh;
  // Marks an old corner or normal that has no copy yet; the two tables map old numbers to new
  // ones.
  constexpr MeshIndex kNone = ~MeshIndex{0};
  std::vector<MeshIndex> corner_of(mesh.allpolypoints.size(), kNone);
  std::vector<MeshIndex> normal_of(mesh.normals.size(), kNone);
  for (const std::uint32_t t : triangles) {
    const MeshTriangle& triangle = mesh.allfaces[t];
    std::array<MeshIndex, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      const MeshIndex old = triangle.corners[k];
      // A corner shared by several triangles is copied once and stays shared: triangles 5 6 7 and
      // 7 6 8 add four corners, not six. The corner's normal number must be translated as well, as
      // it counts in the old mesh.
      if (corner_of[old] == kNone) {
        const MeshCorner& corner = mesh.allpolypoints[old];
        if (normal_of[corner.n] == kNone) normal_of[corner.n] = own.add_normal(mesh.normals[corner.n]);
        corner_of[old] = own.add_corner(corner.v, corner.t, normal_of[corner.n]);
      }
      corners[k] = corner_of[old];
    }
    // Goes through the texture's name, because the part numbers its textures anew.
    own.add_triangle(corners[0], corners[1], corners[2], own.texture_index(mesh.texture_of(triangle)));
  }
  // The counts stay those of the full level; the masked names are cut down to textures of this
  // part. That has to follow the loop above, which gives the part its textures.
  part.tally = level.tally;
  part.tally.masked_textures.clear();
  for (const std::string& masked : level.tally.masked_textures)
    if (std::find(own.texture_names.begin(), own.texture_names.end(), masked) !=
        own.texture_names.end())
      part.tally.masked_textures.push_back(masked);
  part.texture_sizes = level.texture_sizes;
  return part;
}

}  // namespace quarvel
