#pragma once
// Reader of .rmf level files of every version Worldcraft and Hammer wrote
// (0.8 to 2.2): world brushes, entities, groups of objects, visibility groups
// and paths. Every brush, wherever it stands, is converted; faces are taken in
// in file order.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formats/byte_reader.hpp"
#include "formats/folder_textures.hpp"
#include "formats/reader.hpp"
#include "formats/rmf_versions.hpp"
#include "formats/scene.hpp"

namespace quarvel {

class RmfReader : public BrushReader {
 public:
  // Reads the whole level from its bytes. input_path names the level in
  // messages and failure locations.
  // With keep_solids, the brushes and faces are kept in solids as well.
  RmfReader(std::string_view bytes, const std::string& input_path, TextureProvider& provider,
            bool keep_solids = false);
  // Reads the file; textures are placed in output_dir.
  RmfReader(const std::string& input_path, const std::string& output_dir,
            const WadSettings& settings, const LogSink& log, bool keep_solids = false);

  RmfSceneRecords scene;  // handed over in the level

  // The level read, with its scene.
  Level take_level() &&;

 private:
  // The textures are made before the file is read.
  RmfReader(const std::string& input_path, FolderTextures&& provider, bool keep_solids);

  // An object together with the visibility group id read from its body.
  using ObjectRead = std::pair<std::shared_ptr<MapObject>, std::int32_t>;

  void readfile(ByteReader& r);
  void readvisgroup(ByteReader& r);
  void readworldvisgroup(ByteReader& r);
  std::int32_t readvisgroupid(ByteReader& r);
  ObjectRead readobject(ByteReader& r);
  ObjectRead readobjectbody(ByteReader& r, std::int32_t& member_count);
  std::pair<std::shared_ptr<Brush>, std::int32_t> readbrush(ByteReader& r);
  std::unique_ptr<Face> readface(ByteReader& r);
  std::unique_ptr<Face> readfacewithoutaxes(ByteReader& r);
  void readfacetail(ByteReader& r, TextureRecord& texture, std::size_t skip_after_scales,
                    std::vector<Vector3D>& vertices, std::array<Vector3D, 3>& plane_points);
  std::pair<std::shared_ptr<Entity>, std::int32_t> readentity(ByteReader& r);
  ObjectRead readgroup(ByteReader& r, std::int32_t& member_count);
  void link(const ObjectRead& object);
  void addobject(const std::shared_ptr<MapObject>& object);
  EntityPath readpath(ByteReader& r);
  PathNode readpathnode(ByteReader& r);

  const rmf::VersionLayout* layout_ = nullptr;  // of the version read
};

}  // namespace quarvel
