#pragma once
// The scene records that the RMF and JMF readers build while they read:
// visibility groups, brushes, entities, groups and paths. Plain records,
// handed over in the level's scene (level.hpp). The links `visgroup` and
// `group` point at records the scene also holds in its own lists.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "formats/brush_faces.hpp"
#include "formats/fields.hpp"

namespace quarvel {

// A stored colour: RGB in RMF files, RGBA in JMF files.
using Colour = std::variant<ColourRGB, ColourRGBA>;
using Properties = std::map<std::string, std::string>;
// The world's keys in an RMF file: "spawnflags" holds the integer of the
// world's spawn flags field unless a key of that name replaced it with its
// text.
using RmfWorldProperties = std::map<std::string, std::variant<std::int32_t, std::string>>;

struct VisGroup {
  VisGroup(std::int32_t id_, std::string name_, Colour colour_, bool visible_)
      : id(id_), name(std::move(name_)), colour(colour_), visible(visible_) {}
  std::int32_t id;
  std::string name;
  Colour colour;
  bool visible;
};

struct Group;
struct JGroup;
// The group holding an object: a Group in RMF files, a JGroup in JMF files.
using GroupLink = std::variant<std::monostate, Group*, const JGroup*>;

struct MapObject {
  explicit MapObject(Colour colour_) : colour(colour_) {}
  virtual ~MapObject() = default;
  Colour colour;
  const VisGroup* visgroup = nullptr;      // RMF: the group the object links to
  std::vector<std::int32_t> visgroup_ids;  // JMF: the ids of the groups it is in, as stored
  GroupLink group;
};

struct Brush : MapObject {
  Brush(std::vector<std::unique_ptr<BrushFace>> faces_, Colour colour_)
      : MapObject(colour_), faces(std::move(faces_)) {}
  std::vector<std::unique_ptr<BrushFace>> faces;  // the faces taken into the mesh, file order
  // The faces left out of the mesh for their tool texture (ORIGIN, CLIP,
  // ...), file order.
  std::vector<std::unique_ptr<BrushFace>> tool_faces;
};

struct Entity : MapObject {
  // The origin is kept only for an entity without brushes.
  Entity(std::vector<std::shared_ptr<Brush>> brushes_, Colour colour_, std::string classname_,
         std::int32_t flags_, Properties properties_, const Triple& origin_)
      : MapObject(colour_),
        brushes(std::move(brushes_)),
        classname(std::move(classname_)),
        flags(flags_),
        properties(std::move(properties_)) {
    if (brushes.empty()) origin = origin_;
  }
  std::vector<std::shared_ptr<Brush>> brushes;
  std::string classname;
  std::int32_t flags;
  Properties properties;
  std::optional<Triple> origin;
};

struct Group : MapObject {
  Group(Colour colour_, std::vector<std::shared_ptr<MapObject>> objects_)
      : MapObject(colour_), objects(std::move(objects_)) {}
  std::vector<std::shared_ptr<MapObject>> objects;  // brushes, entities, groups; file order
  std::optional<int> id;  // set when the reader lists the group
};

struct JGroup {
  JGroup(ColourRGBA colour_, std::int32_t id_) : colour(colour_), id(id_) {}
  ColourRGBA colour;
  std::int32_t id;
};

struct PathNode {
  PathNode(const Triple& position_, std::int32_t index_, std::string name_override_,
           Properties properties_)
      : position(position_),
        index(index_),
        name_override(std::move(name_override_)),
        properties(std::move(properties_)) {}
  Triple position;
  std::int32_t index;
  std::string name_override;
  Properties properties;
};

struct EntityPath {
  EntityPath(std::string name_, std::string classname_, std::int32_t pathtype_,
             std::vector<PathNode> nodes_)
      : name(std::move(name_)),
        classname(std::move(classname_)),
        pathtype(pathtype_),
        nodes(std::move(nodes_)) {}
  std::string name;
  std::string classname;
  std::int32_t pathtype;
  std::vector<PathNode> nodes;
};

}  // namespace quarvel
