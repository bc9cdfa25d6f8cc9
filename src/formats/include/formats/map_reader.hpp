#pragma once
// Reader of .map levels: entities of key/value lines and brushes, each brush a
// list of planes given by three points and a texture projection, in the Valve
// 220 or the standard (Quake) form. Brushes may also stand bare at file level.
//
// Reading goes in three steps, a batch of brushes at a time:
// 1. parse: the text becomes plain records (map::BrushRecord: planes with
//    their texture records and the lines that named them; entities with their
//    keys; the worldspawn's package lists, at their lines), with no side
//    effect; a failure is kept with the records, at its line;
// 2. build: each brush's faces are made from its planes alone (corners
//    found, welded and ordered, faces cut into triangles), a pure step over
//    the records that the run's worker pool spreads over its threads; a
//    failure is kept with the brush;
// 3. take in: one pass in file order hands each package list to the texture
//    provider, registers and sizes each plane's texture at its line, raises
//    the first failure at its recorded place and fills the mesh.
// So the mesh, the log and every failure come out as from reading brush
// after brush. A map::FacePass given to the reader sees every brush between
// building its corners and cutting them into triangles (then the whole level
// is parsed before anything is built).

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/brush_plane.hpp"
#include "formats/folder_textures.hpp"
#include "formats/map_faces.hpp"
#include "formats/map_scene.hpp"
#include "formats/reader.hpp"
#include "platform/text.hpp"

namespace quarvel {

class WorkerPool;

namespace map {
struct ValveLine;

// A texture a plane line names, at its line.
struct TextureUse {
  std::string name;
  std::uint64_t line = 0;
};

// A brush as parsed and then built: the textures its plane lines name (in
// the order they are registered), its planes, and once built its geometry.
// Parsed, a plane holds its line's points and texture record (without the
// size) unmade (Plane::Unmade), and standard_axes whether its texture axes
// follow from the plane by the standard projection (a line of the standard
// form); built, the planes are made until one cannot be (plane_failure, for
// the plane after the last made, which are all that is kept). A brush whose
// parsing failed part way holds what was read before; its planes are made,
// its geometry is not.
struct BrushRecord {
  std::vector<TextureUse> textures;
  std::vector<Plane> planes;
  std::vector<bool> standard_axes;  // one per parsed plane
  std::exception_ptr plane_failure;
  std::uint64_t end_line = 0;  // where failures of the brush as a whole point
  bool partial = false;
  std::shared_ptr<Brush> record;  // its scene record (MapScene::whole), filled when taken in
  BrushGeometry geometry;
  // The number of the entity block holding it in file order
  // (TakenBrush::kBareBrush outside any).
  std::uint32_t entity = TakenBrush::kBareBrush;

  // Empties the brush for the next one, keeping the room of its arrays.
  void clear();
};

// A stage between building and taking in: it sees every brush of the level,
// in reading order, with its planes and its faces' corners ordered (a brush
// whose planes or corners could not be made holds plane_failure or
// geometry.order_failure; one whose parsing failed is `partial`), and may replace
// the polygons of a face (set_face_polygons) before they are cut into
// triangles. The planes' texture sizes are not known yet.
using FacePass = std::function<void(std::vector<BrushRecord>& brushes)>;

}  // namespace map

// What a MapReader keeps besides the mesh: the whole scene, or the scene
// without the brushes' Face records (a conversion needs only the mesh, and
// the records of a large level take more memory than the mesh itself).
enum class MapScene { whole, without_faces };

class MapReader : public BrushReader {
 public:
  // Reads the whole level from its text: every entity's brushes are
  // converted. input_path names the level in messages and failure locations.
  // The pool builds the brushes; without one, the reading thread does.
  // With keep_solids, the brushes and faces are kept in level.solids too.
  MapReader(std::string_view text, const std::string& input_path, TextureProvider& provider,
            MapScene kept = MapScene::whole, WorkerPool* pool = nullptr,
            map::FacePass face_pass = {}, bool keep_solids = false);
  // Reads the file; textures are placed in output_dir.
  MapReader(const std::string& input_path, const std::string& output_dir,
            const WadSettings& settings, const LogSink& log, MapScene kept = MapScene::whole,
            WorkerPool* pool = nullptr, bool keep_solids = false);

  // The scene as read; brushes keep their faces with MapScene::whole,
  // without them all share one empty record.
  MapSceneRecords scene;

  // The level read, with its scene.
  Level take_level() &&;

 private:
  struct Batch;

  // The textures are made before the file is read.
  MapReader(const std::string& input_path, FolderTextures&& provider, MapScene kept,
            WorkerPool* pool, bool keep_solids);

  void read_whole_level(text::TextLines& lines);
  void read_in_batches(text::TextLines& lines);
  // work(i) for every i below count, on the pool when there is one.
  void run_pieces(std::size_t count, const std::function<void(std::size_t)>& work);

  // Step 1: the text into records, until the batch is full.
  void parse_some(text::TextLines& lines, Batch& batch);
  void end_entity();
  std::shared_ptr<const map::Brush> readbrush(text::TextLines& lines, Batch& batch);
  void readkeyvalue(std::string_view line, map::Entity& entity, Batch& batch);
  bool opens_bare_brush(const text::TextLines& lines);
  // InvalidFormatException when the line opens a block of another game's
  // editor (a patch, a terrain, a brush-primitive brush).
  void refuse_unreadable_block(std::string_view line) const;
  void readplane(std::string_view line, map::BrushRecord& brush);
  void readvalveplane(map::BrushRecord& brush);     // the plane line split into tokens_
  void valveplane(const map::ValveLine& valve, map::BrushRecord& brush);
  void readstandardplane(map::BrushRecord& brush);  // likewise
  void addplane(const double* numbers, TextureRecord texture, bool standard_axes,
                map::BrushRecord& brush);

  // Step 2, a piece of the batch at a time, and step 3, after which the
  // batch is emptied for the next.
  std::size_t build_pieces(const Batch& batch);
  void build_piece(Batch& batch, std::size_t piece, std::size_t pieces,
                   void (*step)(map::BrushRecord&, map::RebuildBuffers&) noexcept);
  void take_in(Batch& batch);
  void take_in_brush(map::BrushRecord& brush);
  // A pool of more than one thread to run the steps on.
  bool pooled() const;

  MapScene scene_;
  WorkerPool* pool_;
  map::FacePass face_pass_;
  std::vector<std::string_view> tokens_;  // reused by every plane line
  std::vector<PolyPoint> face_corners_;   // likewise, by every face taken in
  std::optional<TextureRecord> last_texture_;  // the one a plane line named last, sized
  // Building's working buffers, one set per piece of a batch that the pool
  // hands out, kept from batch to batch.
  std::vector<std::unique_ptr<map::RebuildBuffers>> build_buffers_;
  std::uint64_t failure_line_ = 0;        // the line a failure is reported at
  std::uint64_t parse_line_ = 0;          // the line being parsed
  bool text_ended_ = false;               // or the parsing failed
  bool in_entity_ = false;                // within entity_, parsed so far
  map::Entity entity_;
  std::uint32_t entity_block_ = TakenBrush::kBareBrush;  // the one being parsed
  // Per entity block parsed, whether it is drawn solid (solids' records).
  std::vector<bool> entity_drawn_solid_;
};

}  // namespace quarvel
