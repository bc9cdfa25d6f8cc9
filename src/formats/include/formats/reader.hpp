#pragma once
// The state and steps that the level readers share while they fill a Level
// (level.hpp): texture registration, sizes, and taking faces into the mesh.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "formats/texture_provider.hpp"
#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "formats/wad_handler.hpp"
#include "geometry/geoutil.hpp"
#include "formats/texture_record.hpp"
#include "formats/face_view.hpp"
#include "formats/level.hpp"
#include "geometry/mesh_store.hpp"

namespace quarvel {

// Texture registration as every reader does it: the first time an exact name
// (case-sensitive) is met, ask the texture provider to make its image
// available, flag the result when it was found nowhere, and collect names
// beginning with "{", counting each in the tally. `checked` keeps the names in
// the order met; `seen` mirrors it so that the test stays cheap for readers
// that register per face.
void register_texture_name(const std::string& name, std::vector<std::string>& checked,
                           std::unordered_set<std::string>& seen, TextureProvider& textures,
                           LevelTally& tally);

// State and steps shared by MapReader, RmfReader and JmfReader, which fill
// `level` as they read. The texture provider is used while the reader's
// constructor reads, never after.
class BrushReader {
 public:
  // input_path names the level in messages and failure locations.
  BrushReader(const std::string& input_path, TextureProvider& texture_provider);
  BrushReader(const BrushReader&) = delete;
  BrushReader& operator=(const BrushReader&) = delete;

  std::string filepath;
  std::vector<std::string> checked;  // registered names, exact, in order met
  // The mesh, the tally and the texture sizes (cached per exact name, found
  // or, within read_listing_missing_textures, stand-ins); the scene is the
  // reader's own until it hands the level over.
  Level level;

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
  // A brush begins: its faces follow (take_in_face or note_face).
  void begin_brush();
  // Notes a face of the brush begun last, taken in or not, for telling
  // whether all of its faces are ORIGIN faces.
  void note_face(std::span<const Vector3D> corners, const TextureRecord& texture);
  // note_face, skip_face, then corner registration and addpolyface. True
  // when taken in.
  bool take_in_face(const FaceView& face);
  // Appends the face's corners (and normals) to the mesh; returns the index
  // of the first.
  MeshIndex register_corners(const FaceView& face);
  // Appends the triangles of the face, whose corners were registered from
  // first_corner on.
  void addpolyface(const FaceView& face, MeshIndex first_corner);

  TextureProvider& texture_provider() { return *texture_provider_; }

  // The solids' records, when kept: begin_brush begins a brush, its faces
  // follow through take_in_face (every face gives the brush a plane, taken
  // in or not); the brushes from first_brush on belong to one entity.
  void end_solid_entity(std::size_t first_brush, bool drawn_solid);
  std::size_t solid_brush_count() const {
    return level.solids ? level.solids->brushes.size() : 0;
  }

 private:
  TextureProvider* texture_provider_;
  std::unordered_set<std::string> checked_set_;      // mirrors checked
  std::function<InputLocation()> where_;             // set while reading goes on past a miss
  std::optional<MissingTextureException> first_missing_;
  std::size_t brush_faces_ = 0;  // of the brush begun last, noted so far
  bool brush_corners_ = false;   // its ORIGIN faces' bounds hold a corner
  std::vector<CornerTriple> triangles_;  // of the face being taken in
  std::vector<Vector3D> outline_;    // working room of its cutting
};

}  // namespace quarvel
