#pragma once
// Reader of .jmf level files (J.A.C.K). Faces store a texture coordinate with
// every vertex. Every brush of every entity is converted; the class name only
// decides where the entity is filed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/byte_reader.hpp"
#include "formats/folder_textures.hpp"
#include "formats/reader.hpp"
#include "formats/scene.hpp"

namespace quarvel {

class JmfReader : public BrushReader {
 public:
  // Reads the whole level from its bytes. input_path names the level in
  // messages and failure locations.
  // With keep_solids, the brushes and faces are kept in solids as well.
  JmfReader(std::string_view bytes, const std::string& input_path, TextureProvider& provider,
            bool keep_solids = false);
  // Reads the file; textures are placed in output_dir.
  JmfReader(const std::string& input_path, const std::string& output_dir,
            const WadSettings& settings, const LogSink& log, bool keep_solids = false);

  JmfSceneRecords scene;  // handed over in the level

  // The first group in file order with that id, or nullptr.
  const JGroup* getgroup(std::int32_t id) const;

  // The level read, with its scene.
  Level take_level() &&;

 private:
  // The textures are made before the file is read.
  JmfReader(const std::string& input_path, FolderTextures&& provider, bool keep_solids);

  void readfile(ByteReader& r);
  void readbgimage(ByteReader& r);
  void readgroup(ByteReader& r);
  void readvisgroup(ByteReader& r);
  void readcamera(ByteReader& r);
  void readpath(ByteReader& r);
  void readpathnode(ByteReader& r);
  std::shared_ptr<Entity> readentity(ByteReader& r);
  std::shared_ptr<Brush> readbrush(ByteReader& r);
  std::unique_ptr<JFace> readface(ByteReader& r);
  void readcurve(ByteReader& r);

  std::unordered_map<std::int32_t, std::size_t> first_group_with_id_;
};

}  // namespace quarvel
