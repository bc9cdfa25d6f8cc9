#pragma once
// What reading a level gives: a Level, a plain value that the reader returns
// and the later stages take.
//
// - mesh: corners, normals and triangles (geometry/mesh_store.hpp), the faces
//   left out for their tool texture not among them.
// - scene: the level's own records, by format. A .map scene holds every
//   entity with its class name and keys (worldspawn's keys apart), and every
//   brush in reading order; with MapScene::whole each brush keeps a Face per
//   plane, tool-textured ones (ORIGIN, CLIP, ...) included, with corners and
//   texture records. An RMF or JMF scene holds the entities (class name, keys,
//   their brushes), the brushes with their visibility group and group, and
//   every face of each brush: those taken into the mesh, and those left out
//   for their tool texture (Brush::tool_faces), with their corners.
// - tally: what the run's summary and the later stages need to know of the
//   reading: how the textures were made available, the faces left out, the
//   masked textures, whether a texture was found nowhere.
// - texture_sizes: the size of every texture picture the reading found, by
//   exact name, so that later stages need not read the pictures again.
//
// The faces of a .map brush are built from its planes between parsing and
// taking in; a stage that changes them there (cutting away hidden parts,
// for one) is given to the reader as map::FacePass (map_reader.hpp).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "formats/map_scene.hpp"
#include "formats/solid_records.hpp"
#include "formats/scene.hpp"
#include "geometry/mesh_store.hpp"
#include "geometry/vector3d.hpp"

namespace quarvel {

// How the level's textures were made available, for the run's summary.
struct TextureTally {
  std::size_t kept = 0;       // already in the output folder
  std::size_t copied = 0;     // copied from the input folder
  std::size_t extracted = 0;  // extracted from a package
  std::size_t missing = 0;    // found nowhere (or refused as a file name)
  std::vector<std::string> written;  // <texture>.bmp files copied or extracted, in order
};

struct LevelTally {
  TextureTally textures;
  std::size_t tool_faces = 0;                 // faces left out for their tool texture
  std::vector<std::string> masked_textures;   // names beginning with "{", first-met order
  bool missing_textures = false;              // some texture was found nowhere
};

// A brush of a brush format as it was taken into the mesh. Its triangles
// begin at first_triangle and end where the next brush's begin (or with the
// mesh).
struct TakenBrush {
  // The entity holding it: MAP, the number of its entity block in file order
  // (kBareBrush for a brush outside any; MapSceneRecords::entity_of_block);
  // RMF and JMF, its Brush record.
  static constexpr std::uint32_t kBareBrush = UINT32_MAX;
  const void* record = nullptr;
  std::uint32_t entity = kBareBrush;
  MeshIndex first_triangle = 0;
  // Every face of it has the texture ORIGIN (any letter case).
  bool origin = false;
};

// The bounds of the corners of an ORIGIN brush (TakenBrush::origin).
struct OriginBrush {
  std::size_t brush;  // into Level::taken_brushes
  Vector3D low, high;
};

// Texture picture sizes (width, height) by exact name.
using TextureSizes = std::unordered_map<std::string, std::pair<int, int>>;

// The scene of a .map level.
struct MapSceneRecords {
  std::vector<map::Entity> entities;                        // all but worldspawn, file order
  std::unordered_map<std::string, std::string> properties;  // of worldspawn
  // Brushes in reading order, bare ones included; from the worldspawn's end
  // on, its own brushes followed by those read after it.
  std::vector<std::shared_ptr<const map::Brush>> brushes;
  // Per entity block in file order: its place in entities, or
  // TakenBrush::kBareBrush for a worldspawn.
  std::vector<std::uint32_t> entity_of_block;
};

// The scene of an .rmf level.
struct RmfSceneRecords {
  double version = 0.0;                           // as stored
  std::map<std::int32_t, VisGroup> visgroups;     // by id; a later record replaces
  std::vector<std::shared_ptr<Entity>> entities;  // top level and in groups
  std::vector<std::shared_ptr<Brush>> brushes;    // top level and in groups
  std::vector<std::shared_ptr<Group>> groups;     // id = position here
  RmfWorldProperties properties;
  std::vector<EntityPath> entity_paths;
};

// The scene of a .jmf level (the records of its visibility groups and paths
// are read past, not kept; each object keeps the ids of its groups).
struct JmfSceneRecords {
  std::vector<JGroup> groups;                          // file order
  std::map<std::int32_t, std::int32_t> group_parents;  // id → parent id, when not 0
  std::vector<std::shared_ptr<Entity>> entities;       // class not "worldspawn"
  std::vector<std::shared_ptr<Brush>> brushes;         // of every "worldspawn" entity
  Properties properties;                               // of the last "worldspawn" entity
};

// An OBJ level has no scene beyond its mesh.
using LevelScene = std::variant<std::monostate, MapSceneRecords, RmfSceneRecords, JmfSceneRecords>;

struct Level {
  MeshStore mesh;
  LevelScene scene;
  LevelTally tally;
  TextureSizes texture_sizes;
  // The brushes in the order they were taken in (none for OBJ), and the
  // ORIGIN brushes among them in the same order.
  std::vector<TakenBrush> taken_brushes;
  std::vector<OriginBrush> origin_brushes;
  // The brushes and faces for leaving out hidden faces, when the reader was
  // asked to keep them (brush formats only).
  std::optional<SolidRecords> solids;
};

}  // namespace quarvel
