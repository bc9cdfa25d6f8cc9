#pragma once
// Reader of .map levels: entities of key/value lines and brushes, each brush a
// list of planes given by three points and a texture projection, in the Valve
// 220 or the standard (Quake) form. Brushes may also stand bare at file level.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/brush_plane.hpp"
#include "formats/folder_textures.hpp"
#include "formats/map_faces.hpp"
#include "formats/reader.hpp"
#include "platform/text.hpp"

namespace quarvel {

namespace map {
struct ValveLine;

// One brush: a face per plane, in plane order, tool-textured faces included.
struct Brush {
  std::vector<Face> faces;
};

struct Entity {
  std::string classname;  // empty without a "classname" key
  std::unordered_map<std::string, std::string> properties;  // a later key replaces
  std::vector<std::shared_ptr<const Brush>> brushes;        // file order
};

}  // namespace map

// What a MapReader keeps besides the mesh: the whole scene, or the scene
// without the brushes' Face records (a conversion needs only the mesh, and
// the records of a large level take more memory than the mesh itself).
enum class MapScene { whole, without_faces };

class MapReader : public BrushReader {
 public:
  // Reads the whole level from its text: every entity's brushes are
  // converted. input_path names the level in messages and failure locations.
  MapReader(std::string_view text, const std::string& input_path, TextureProvider& provider,
            MapScene scene = MapScene::whole);
  // Reads the file; textures are placed in output_dir.
  MapReader(const std::string& input_path, const std::string& output_dir,
            const WadSettings& settings, const LogSink& log, MapScene scene = MapScene::whole);

  std::vector<map::Entity> entities;  // all but worldspawn, in file order
  std::unordered_map<std::string, std::string> properties;  // of worldspawn
  // Brushes in reading order, bare ones included; from the worldspawn's end
  // on, its own brushes followed by those read after it. Their faces are
  // kept with MapScene::whole; without them, all share one empty record.
  std::vector<std::shared_ptr<const map::Brush>> brushes;

 private:
  struct Plan;
  struct PendingBrush;
  class PlanHandoff;

  // The textures are made before the file is read.
  MapReader(const std::string& input_path, FolderTextures&& provider, MapScene scene);

  // Reading is planned from the text first, without a side effect; then the
  // plan is carried out in file order while the brushes are rebuilt.
  void parse(text::TextLines& lines, Plan& plan);
  map::Entity readentity(text::TextLines& lines, Plan& plan);
  std::shared_ptr<const map::Brush> readbrush(text::TextLines& lines, Plan& plan);
  void readkeyvalue(std::string_view line, map::Entity& entity, Plan& plan);
  bool opens_bare_brush(const text::TextLines& lines);
  // InvalidFormatException when the line opens a block of another game's
  // editor (a patch, a terrain, a brush-primitive brush).
  void refuse_unreadable_block(std::string_view line) const;
  Plane readplane(std::string_view line, PendingBrush& brush);
  Plane readvalveplane(PendingBrush& brush);     // the plane line split into tokens_
  Plane valveplane(const map::ValveLine& valve, PendingBrush& brush);
  Plane readstandardplane(PendingBrush& brush);  // likewise
  Plane makeplane(const double* numbers, TextureRecord texture, PendingBrush& brush);

  void plan_text(std::string_view text, Plan& plan);
  void read_planning_here(std::string_view text);
  void read_planning_beside(std::string_view text);
  // The planning thread's part: plans handed over as they fill.
  void plan_text_handing_over(std::string_view text, PlanHandoff& handoff);
  // Carries the plan out; rebuild_beside: with a thread of its own helping
  // to rebuild the brushes (when no other thread helps already).
  void carry_out(Plan& plan, bool rebuild_beside);
  void take_in_brush(PendingBrush& brush);

  MapScene scene_;
  std::vector<std::string_view> tokens_;  // reused by every plane line
  std::vector<Vector3D> plane_points_;    // likewise
  std::vector<PolyPoint> face_corners_;   // likewise, by every face taken in
  // Every texture registered and sized so far, with its size: registering
  // and sizing a name again changes nothing, so it is looked up once here
  // instead of in the texture lists and sizes one by one.
  std::unordered_map<std::string, std::pair<int, int>> sized_;
  const decltype(sized_)::value_type* last_sized_ = nullptr;  // the one a plane line named last
  map::RebuildBuffers rebuild_buffers_;   // of brushes rebuilt on the reading thread
  std::uint64_t failure_line_ = 0;        // the line a failure is reported at
  std::uint64_t parse_line_ = 0;          // the line being planned
  // What planning does with a plan of kBrushesPerPlan brushes.
  std::function<void(Plan&)> plan_full_;
};

}  // namespace quarvel
