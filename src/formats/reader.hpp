#pragma once
// What every level reader hands to the driver, and the state and steps that
// the three brush-format readers (MAP, RMF, JMF) share.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/texture_provider.hpp"
#include "platform/errors.hpp"
#include "formats/wad_handler.hpp"
#include "geometry/geoutil.hpp"
#include "formats/texture_record.hpp"
#include "geometry/mesh_store.hpp"

namespace quarvel {

// How the level's textures were made available, for the run's summary.
struct TextureTally {
  std::size_t kept = 0;       // already in the output folder
  std::size_t copied = 0;     // copied from the input folder
  std::size_t extracted = 0;  // extracted from a package
  std::size_t missing = 0;    // found nowhere (or refused as a file name)
  std::vector<std::string> written;  // <texture>.bmp files copied or extracted, in order
};

// The reader result: the mesh (allfaces, allpolypoints, their normals and
// texture names; vn_map() builds the position index on request) and what the
// later stages need besides. The triangles of allfaces refer to the corners
// of allpolypoints by index, so a normal replaced there shows in the mesh.
struct ReaderResult : MeshStore {
  std::vector<std::string> maskedtextures;  // names beginning with "{", first-met order
  bool missing_textures = false;
  TextureTally texture_tally;
  std::size_t tool_faces = 0;  // faces left out for their tool texture
  // The sizes of the texture pictures the reading found in the output folder
  // (<name>.bmp), by exact name, so that later stages need not read them
  // again.
  std::unordered_map<std::string, std::pair<int, int>> picture_sizes;
};

// Base of every reader: it does all its reading in its constructor.
class LevelReader : public ReaderResult {
 public:
  virtual ~LevelReader() = default;
};

// Texture registration as every reader does it: the first time an exact name
// (case-sensitive) is met, ask the texture provider to make its image
// available, flag the result when it was found nowhere, and collect names
// beginning with "{". `checked` keeps the names in the order met; `seen`
// mirrors it so that the test stays cheap for readers that register per face.
void register_texture_name(const std::string& name, std::vector<std::string>& checked,
                           std::unordered_set<std::string>& seen, TextureProvider& textures,
                           ReaderResult& result);

// A face as the shared steps see it: positions, one corner per position in
// the same order, and the texture record. With shared_normal the corners
// hold one normal record (a MAP face's plane normal); otherwise each corner
// holds its own, equal or not.
struct FaceView {
  const std::vector<Vector3D>& vertices;
  const std::vector<PolyPoint>& polypoints;
  const TextureRecord& texture;
  bool shared_normal;
};

// State and steps shared by MapReader, RmfReader and JmfReader. The texture
// provider is used while the reader's constructor reads, never after.
class BrushReader : public LevelReader {
 public:
  // input_path names the level in messages and failure locations.
  BrushReader(const std::string& input_path, TextureProvider& texture_provider);

  std::string filepath;
  std::vector<std::string> checked;  // registered names, exact, in order met
  std::unordered_map<std::string, std::pair<int, int>> textures;  // size cache

 protected:
  // Runs read (the whole of the reading) so that a texture found nowhere
  // does not stop it at once: reading goes on and every other texture of the
  // level is looked for, each missing one warned about, so that one run lists
  // them all. Then the first missing texture ends the reading, ahead of any
  // failure met after it, at the place where where() pointed when it was
  // met. Other failures get where()'s place of the moment.
  void read_listing_missing_textures(const std::function<void()>& read,
                                     const std::function<InputLocation()>& where);
  // Texture registration: once per exact name.
  void register_texture(const std::string& name);
  // Fills width and height (16 x 16 for a tool texture).
  void lookup_texture_size(TextureRecord& texture);
  // Width and height of the provider's image, cached per exact name. When
  // there is none: MissingTextureException, or within
  // read_listing_missing_textures a stand-in size of 16 x 16 (nothing is
  // written from a reading that ends with a missing texture).
  std::pair<int, int> get_texture(const std::string& name);
  // skip_face, then corner registration and addpolyface. True when taken in.
  bool take_in_face(const FaceView& face);
  // Appends the face's corners (and normals) to the mesh; returns the index
  // of the first.
  MeshIndex register_corners(const FaceView& face);
  // Appends the triangles of the face, whose corners were registered from
  // first_corner on.
  void addpolyface(const FaceView& face, MeshIndex first_corner);

  TextureProvider& texture_provider() { return *texture_provider_; }

 private:
  TextureProvider* texture_provider_;
  std::unordered_set<std::string> checked_set_;      // mirrors checked
  std::function<InputLocation()> where_;             // set while reading goes on past a miss
  std::optional<MissingTextureException> first_missing_;
  std::vector<Triangle> triangles_;  // of the face being taken in
  std::vector<Vector3D> outline_;    // working room of its cutting
};

}  // namespace quarvel
