#include "formats/map_reader.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "formats/map_forms.hpp"
#include "formats/map_tokens.hpp"
#include "formats/standard_projection.hpp"
#include "formats/texture_scale.hpp"
#include "formats/valve_line.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

// Level lines are trimmed of their own white space (separator controls too).
std::string_view trim(std::string_view s) { return text::trim(s, text::Spaces::level_line); }

// Token positions of the numbers of a standard plane line, in the order they
// are read: the three points, then shift x, shift y, rotation and the two
// scales. Its texture name stands where a Valve 220 line has it.
constexpr std::size_t kStandardNumberTokens[] = {1, 2, 3, 6, 7, 8, 11, 12, 13, 16, 17, 18, 19, 20};
constexpr std::size_t kNameToken = map::kValveNameToken;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Without the faces' records, every brush's record is this one empty record,
// held without a count: a large level's thousands of records would be made
// and freed for nothing.
const map::Brush kEmptyBrush;
std::shared_ptr<const map::Brush> no_face_record() {
  return {std::shared_ptr<const map::Brush>(), &kEmptyBrush};
}

// A batch is built and taken in whenever it holds this many brushes, so that
// the planes of only so many are held at once.
constexpr std::size_t kBrushesPerBatch = 256;
// Each thread of the pool takes pieces of a batch of about this many
// brushes: fewer pieces would leave threads idle behind a slow brush, more
// would cost more in handing them out than they save.
constexpr std::size_t kBrushesPerPiece = 16;

// Builds the brush from its plane lines alone: planes made, corners found,
// welded and ordered, then (cut_faces) the faces cut into triangles. Nothing
// escapes: a failure is kept with the brush and raised when the brush is
// taken in.
void make_planes(map::BrushRecord& brush) noexcept {
  std::size_t made = 0;
  try {
    for (; made < brush.planes.size(); ++made) {
      Plane& plane = brush.planes[made];
      plane.make();
      if (brush.standard_axes[made]) {
        const TextureAxes axes = standard_texture_axes(plane.normal, plane.texture.angle);
        plane.texture.rightaxis = axes.right;
        plane.texture.downaxis = axes.down;
      }
    }
  } catch (...) {
    brush.plane_failure = std::current_exception();
    brush.planes.erase(brush.planes.begin() + static_cast<std::ptrdiff_t>(made), brush.planes.end());
  }
}

void order_corners(map::BrushRecord& brush, map::RebuildBuffers& buffers) noexcept {
  make_planes(brush);
  if (brush.partial || brush.plane_failure) return;
  try {
    map::order_brush_corners(brush.planes, brush.geometry, buffers);
  } catch (...) {
    brush.geometry.order_failure = std::current_exception();
  }
}

void cut_faces(map::BrushRecord& brush, map::RebuildBuffers& buffers) noexcept {
  if (brush.partial || brush.plane_failure || brush.geometry.order_failure) return;
  try {
    map::cut_brush_faces(brush.planes, &WadHandler::skip_face, brush.geometry, buffers);
  } catch (...) {
    brush.geometry.order_failure = std::current_exception();
  }
}

}  // namespace

void map::BrushRecord::clear() {
  textures.clear();
  planes.clear();
  standard_axes.clear();
  plane_failure = nullptr;
  end_line = 0;
  partial = false;
  record.reset();
  geometry.clear();
  entity = TakenBrush::kBareBrush;
}

// What parsing the text asks for, in file order: a worldspawn's package list
// (at its line) or a brush, and then the parsing's failure, if any. The
// brushes past `used` are kept from batches taken in before, emptied for the
// next ones: their arrays are used again, so reading a level allocates (and
// frees) next to nothing per brush once the first batch is made.
struct MapReader::Batch {
  struct Step {
    std::size_t brush = 0;  // into brushes, unless packages is set
    std::optional<std::vector<std::string>> packages;
    std::uint64_t line = 0;
  };
  std::vector<Step> steps;
  std::vector<map::BrushRecord> brushes;
  std::size_t used = 0;
  std::exception_ptr failure;
  std::uint64_t failure_line = 0;
  bool whole_level = false;  // parsed to the text's end at once

  // The brush to parse into next; it counts once added.
  map::BrushRecord& next_brush() {
    if (used == brushes.size()) return brushes.emplace_back();
    map::BrushRecord& brush = brushes[used];
    brush.clear();
    return brush;
  }
  void add_brush() {
    steps.push_back({used, std::nullopt, 0});
    ++used;
  }
  bool full() const { return !whole_level && used == kBrushesPerBatch; }
  void empty() {
    steps.clear();
    used = 0;
    failure = nullptr;
    failure_line = 0;
  }
};

MapReader::MapReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log, MapScene kept,
                     WorkerPool* pool, bool keep_solids)
    : MapReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log),
                kept, pool, keep_solids) {}

MapReader::MapReader(const std::string& input_path, FolderTextures&& provider, MapScene kept,
                     WorkerPool* pool, bool keep_solids)
    : MapReader(hostfs::FileBytes(input_path).view(), input_path, provider, kept, pool, {},
                keep_solids) {}

MapReader::MapReader(std::string_view text, const std::string& input_path,
                     TextureProvider& provider, MapScene kept, WorkerPool* pool,
                     map::FacePass face_pass, bool keep_solids)
    : BrushReader(input_path, provider),
      scene_(kept),
      pool_(pool),
      face_pass_(std::move(face_pass)) {
  if (keep_solids) level.solids.emplace();
  level.mesh.reserve_for_text(text.size());
  text::TextLines lines(text);
  read_listing_missing_textures(
      [&] {
        if (face_pass_) {
          read_whole_level(lines);
        } else {
          read_in_batches(lines);
        }
      },
      [&] { return InputLocation{filepath, failure_line_, std::nullopt}; });
  if (level.solids)
    level.solids->entity_drawn_solid.insert(level.solids->entity_drawn_solid.end(),
                                            entity_drawn_solid_.begin(), entity_drawn_solid_.end());
}

Level MapReader::take_level() && {
  level.scene = std::move(scene);
  return std::move(level);
}

// Every brush is parsed, then built (the face pass between ordering the
// corners and cutting the faces), then taken in.
void MapReader::read_whole_level(text::TextLines& lines) {
  Batch batch;
  batch.whole_level = true;
  parse_some(lines, batch);
  const std::size_t pieces = build_pieces(batch);
  const auto over_pieces = [&](void (*step)(map::BrushRecord&, map::RebuildBuffers&) noexcept) {
    run_pieces(pieces, [&](std::size_t p) { build_piece(batch, p, pieces, step); });
  };
  over_pieces(&order_corners);
  batch.brushes.resize(batch.used);
  face_pass_(batch.brushes);
  over_pieces(&cut_faces);
  take_in(batch);
}

// The three steps overlap, a batch each: while one batch is taken in, the
// next is built and the one after it parsed. Each step keeps to its own
// batch (the parsing to the scene records too, the taking in to the level),
// so the batches meet only when they move on to the next step. The parsing,
// which allocates the brushes' records, stays on the reading thread; the
// parsing keeps its failure in its batch, so the taking in's is raised
// first.
void MapReader::read_in_batches(text::TextLines& lines) {
  std::array<Batch, 3> batches;
  Batch* parsed = nullptr;  // to be built next
  Batch* built = nullptr;   // to be taken in next
  for (std::size_t round = 0; !text_ended_ || parsed != nullptr || built != nullptr; ++round) {
    Batch* parsing = text_ended_ ? nullptr : &batches[round % batches.size()];
    const std::size_t pieces = parsed == nullptr ? 0 : build_pieces(*parsed);
    const std::size_t first_piece = 1;
    const auto work = [&](std::size_t i) {
      if (i == 0) {
        if (built != nullptr) take_in(*built);
      } else {
        const std::size_t p = i - first_piece;
        build_piece(*parsed, p, pieces, [](map::BrushRecord& brush, map::RebuildBuffers& buffers) noexcept {
          order_corners(brush, buffers);
          cut_faces(brush, buffers);
        });
      }
    };
    const auto parse = [&] {
      if (parsing != nullptr) parse_some(lines, *parsing);
    };
    if (!pooled()) {
      // In file order: what is taken in before what is parsed.
      work(0);
      parse();
      for (std::size_t i = first_piece; i < first_piece + pieces; ++i) work(i);
    } else {
      pool_->for_each_beside(parse, first_piece + pieces, work);
    }
    built = parsed;
    parsed = parsing;
  }
}

bool MapReader::pooled() const { return pool_ != nullptr && pool_->threads() > 1; }

// The pool runs the pieces in order on the caller when it has one thread
// or there is one piece.
void MapReader::run_pieces(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (pooled()) {
    pool_->for_each(count, work);
  } else {
    for (std::size_t i = 0; i < count; ++i) work(i);
  }
}

// Step 2 in pieces of a few brushes, each with working buffers of its own;
// the number of pieces, one on a single thread.
std::size_t MapReader::build_pieces(const Batch& batch) {
  const std::size_t count = batch.used;
  const std::size_t pieces = !pooled()
                                 ? 1
                                 : std::max<std::size_t>(1, (count + kBrushesPerPiece - 1) / kBrushesPerPiece);
  while (build_buffers_.size() < pieces) build_buffers_.push_back(std::make_unique<map::RebuildBuffers>());
  return pieces;
}

void MapReader::build_piece(Batch& batch, std::size_t piece, std::size_t pieces,
                            void (*step)(map::BrushRecord&, map::RebuildBuffers&) noexcept) {
  const std::size_t count = batch.used;
  const std::size_t end = std::min(count, (piece + 1) * count / pieces);
  for (std::size_t i = piece * count / pieces; i < end; ++i) step(batch.brushes[i], *build_buffers_[piece]);
}

// Step 3: each package list is handed to the texture provider, each brush's
// textures are registered and its faces taken in; then the batch is emptied.
void MapReader::take_in(Batch& batch) {
  for (const Batch::Step& step : batch.steps) {
    if (step.packages) {
      failure_line_ = step.line;
      texture_provider().set_level_packages(*step.packages);
      continue;
    }
    take_in_brush(batch.brushes[step.brush]);
  }
  const std::exception_ptr failure = batch.failure;
  const std::uint64_t failure_line = batch.failure_line;
  batch.empty();
  if (failure) {
    failure_line_ = failure_line;
    std::rethrow_exception(failure);
  }
}

// The textures of the brush's plane lines are registered and sized at their
// lines; then, at the brush's end, its faces are taken in, failing where
// reading brush after brush would.
void MapReader::take_in_brush(map::BrushRecord& brush) {
  for (std::size_t k = 0; k < brush.textures.size(); ++k) {
    failure_line_ = brush.textures[k].line;
    const std::string& name = brush.textures[k].name;
    // Neighbouring faces mostly name one texture: registering and sizing it
    // again would change nothing.
    if (!last_texture_ || name != last_texture_->name) {
      register_texture(name);
      TextureRecord sized;
      sized.name = name;
      lookup_texture_size(sized);
      last_texture_ = std::move(sized);
    }
    if (k < brush.planes.size()) {
      brush.planes[k].texture.width = last_texture_->width;
      brush.planes[k].texture.height = last_texture_->height;
    } else if (brush.plane_failure) {
      // The plane of this line could not be made: reading stops here.
      std::rethrow_exception(brush.plane_failure);
    }
  }
  if (brush.partial) return;

  failure_line_ = brush.end_line;
  const map::BrushGeometry& geometry = brush.geometry;
  std::vector<map::Face> faces;
  if (scene_ == MapScene::whole) {
    faces = map::faces_of(brush.planes, geometry);
  } else {
    for (std::size_t f = 0; f < geometry.ordered; ++f)
      map::check_texture_divisors(brush.planes[f].texture);
    if (geometry.order_failure) std::rethrow_exception(geometry.order_failure);
  }

  MeshStore& mesh = level.mesh;
  begin_brush();
  level.taken_brushes.back().entity = brush.entity;
  if (level.solids) {
    SolidBrushRecord& record = level.solids->brushes.back();
    // The solids' entities: the world first, then the entity blocks.
    record.entity = brush.entity == TakenBrush::kBareBrush ? 0 : brush.entity + 1;
    for (std::size_t f = 0; f < brush.planes.size(); ++f) {
      const Plane& plane = brush.planes[f];
      record.planes.push_back({plane.normal, plane.d});
      // A plane that makes no face (one more than enough) is no hole.
      const bool has_face = f < geometry.ordered &&
                            geometry.corner_ends[f] - geometry.corner_begin(f) >= 3;
      if (has_face && see_through_texture(plane.texture.name)) record.faces_opaque = false;
    }
  }

  for (std::size_t f = 0; f < brush.planes.size(); ++f) {
    const Plane& plane = brush.planes[f];
    if (f < geometry.ordered)
      note_face({geometry.corners.data() + geometry.corner_begin(f),
                 geometry.corners.data() + geometry.corner_ends[f]},
                plane.texture);
    if (WadHandler::skip_face(plane.texture)) {
      ++level.tally.tool_faces;
      continue;
    }
    if (geometry.triangle_failure && f == geometry.triangle_failed)
      std::rethrow_exception(geometry.triangle_failure);
    const std::vector<PolyPoint>* corners = &face_corners_;
    if (scene_ == MapScene::whole) {
      corners = &faces[f].polypoints;
    } else {
      face_corners_.clear();
      for (std::size_t c = geometry.corner_begin(f); c < geometry.corner_ends[f]; ++c)
        face_corners_.push_back(map::face_corner(geometry.corners[c], plane.texture, plane.normal));
    }
    // A face a face pass left without polygons is not in the mesh.
    if (corners->empty()) continue;
    // One normal record for the face: smoothing tells corners of one face
    // apart from corners that merely have an equal normal.
    const auto first = static_cast<MeshIndex>(mesh.allpolypoints.size());
    const MeshIndex normal = mesh.add_normal(corners->front().n);
    for (const PolyPoint& corner : *corners) mesh.add_corner(corner.v, corner.t, normal);
    const MeshIndex texture = mesh.texture_index(plane.texture.name);
    const std::size_t first_triangle = mesh.allfaces.size();
    for (std::size_t t = geometry.triangle_begin(f); t < geometry.triangle_ends[f]; ++t) {
      const std::array<std::uint32_t, 3>& triangle = geometry.triangles[t];
      mesh.add_triangle(first + triangle[0], first + triangle[1], first + triangle[2], texture);
    }
    if (level.solids)
      level.solids->faces.push_back({static_cast<std::uint32_t>(level.solids->brushes.size() - 1),
                                     plane.normal, first,
                                     static_cast<MeshIndex>(corners->size()), first_triangle,
                                     mesh.allfaces.size() - first_triangle});
  }
  if (scene_ == MapScene::whole) brush.record->faces = std::move(faces);
}

// Parses on from where the last call stopped until the batch is full or the
// text ends. File level: every line beginning with "{" opens an entity, or a
// bare brush of the world (see opens_bare_brush); other lines are skipped.
// Within an entity, blank lines are skipped like comments; only "}" or the
// end of the file ends the entity. A failure of the parsing is kept in the
// batch, to be raised in its place in file order; the parsing ends there.
void MapReader::parse_some(text::TextLines& lines, Batch& batch) {
  try {
    std::string_view raw;
    while (!text_ended_ && !batch.full()) {
      if (!lines.next(raw)) {
        if (in_entity_) end_entity();
        text_ended_ = true;
        break;
      }
      parse_line_ = lines.line_number();
      if (!in_entity_) {
        if (!starts_with(trim(raw), "{")) continue;
        if (opens_bare_brush(lines)) {
          entity_block_ = TakenBrush::kBareBrush;
          scene.brushes.push_back(readbrush(lines, batch));
        } else {
          in_entity_ = true;
          entity_ = {};
          entity_block_ = static_cast<std::uint32_t>(scene.entity_of_block.size());
          scene.entity_of_block.push_back(TakenBrush::kBareBrush);
          entity_drawn_solid_.push_back(true);
        }
        continue;
      }
      const std::string_view line = trim(raw);
      if (line.empty() || starts_with(line, "//")) continue;
      if (starts_with(line, "\"")) {
        readkeyvalue(line, entity_, batch);
      } else if (starts_with(line, "{")) {
        std::shared_ptr<const map::Brush> brush = readbrush(lines, batch);
        entity_.brushes.push_back(brush);
        scene.brushes.push_back(std::move(brush));
      } else if (starts_with(line, "}")) {
        end_entity();
      } else {
        refuse_unreadable_block(line);
        throw QuarvelError("Unexpected entity data: " + std::string(line));
      }
    }
  } catch (...) {
    batch.failure = std::current_exception();
    batch.failure_line = parse_line_;
    text_ended_ = true;
  }
}

void MapReader::end_entity() {
  in_entity_ = false;
  entity_drawn_solid_[entity_block_] = entity_.classname == "worldspawn" ||
                                       entity_drawn_solid(entity_.classname, entity_.properties);
  if (entity_.classname == "worldspawn") {
    scene.properties = entity_.properties;
    scene.brushes = entity_.brushes;
  } else {
    scene.entity_of_block[entity_block_] = static_cast<std::uint32_t>(scene.entities.size());
    scene.entities.push_back(std::move(entity_));
  }
}

void MapReader::readkeyvalue(std::string_view line, map::Entity& entity, Batch& batch) {
  // The pieces between the quotes, five at most (a large level has tens of
  // thousands of such lines: no list is made for them).
  std::array<std::string_view, 5> pieces;
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t at = line.find('"', start);
    if (count == pieces.size())
      throw QuarvelError("Invalid keyvalue: " + map::quoted_list(map::split_at(line, '"')) + ".");
    pieces[count++] = line.substr(start, at == std::string_view::npos ? at : at - start);
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (count < 4)
    throw QuarvelError("Invalid keyvalue line (expected \"key\" \"value\"): " + std::string(line));

  std::string key(trim(pieces[1]));
  std::string value(trim(pieces[3]));
  if (key == "classname") {
    entity.classname = value;
  } else if (key == "wad" && entity.classname == "worldspawn") {
    std::vector<std::string> wads;
    for (const std::string_view wad : map::split_at(value, ';')) wads.emplace_back(wad);
    batch.steps.push_back({0, std::move(wads), parse_line_});
  }
  entity.properties.insert_or_assign(std::move(key), std::move(value));
}

// Blank lines are skipped like comments; only "}" or the end of the file
// ends the brush. A brush whose reading fails part way is kept with what was
// read, so that the textures of its earlier plane lines are registered as
// before.
std::shared_ptr<const map::Brush> MapReader::readbrush(text::TextLines& lines, Batch& batch) {
  const std::uint64_t open_line = lines.line_number();
  std::optional<std::uint64_t> close_line;
  map::BrushRecord& brush = batch.next_brush();
  brush.entity = entity_block_;
  // Most brushes have five to eight planes: room for them at once.
  constexpr std::size_t kUsualPlanes = 8;
  brush.planes.reserve(kUsualPlanes);
  brush.textures.reserve(kUsualPlanes);
  std::shared_ptr<const map::Brush> record = no_face_record();
  if (scene_ == MapScene::whole) {
    brush.record = std::make_shared<map::Brush>();
    record = brush.record;
  }
  try {
    std::string_view raw;
    while (lines.next(raw)) {
      parse_line_ = lines.line_number();
      const std::string_view line = trim(raw);
      if (line.empty() || starts_with(line, "//")) continue;
      if (starts_with(line, "(")) {
        readplane(line, brush);
      } else if (starts_with(line, "}")) {
        close_line = lines.line_number();
        break;
      } else {
        refuse_unreadable_block(line);
        throw QuarvelError("Unexpected face data: " + std::string(line));
      }
    }
  } catch (...) {
    brush.partial = true;
    if (!brush.textures.empty()) batch.add_brush();
    throw;
  }

  // Failures of the brush as a whole point at its closing line, or at its
  // opening line when the file ends first.
  brush.end_line = close_line.value_or(open_line);
  parse_line_ = brush.end_line;
  brush.geometry.reserve_for(brush.planes.size());
  batch.add_brush();
  return record;
}

// Brushes copied out of an editor (TrenchBroom's clipboard, files made of it)
// stand at file level with no entity around them: a "{" whose first line that
// is neither blank nor a comment is a plane line, or opens a block only found
// inside brushes. Such a block is a brush of the world. Reading goes on from
// the "{" line either way.
bool MapReader::opens_bare_brush(const text::TextLines& lines) {
  text::TextLines ahead = lines;
  std::string_view raw;
  while (ahead.next(raw)) {
    const std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "//")) continue;
    return starts_with(line, "(") || map::unreadable_block_text(line, "").has_value();
  }
  return false;
}

void MapReader::refuse_unreadable_block(std::string_view line) const {
  if (auto text = map::unreadable_block_text(line, hostfs::display(filepath)))
    throw InvalidFormatException(*text);
}

void MapReader::readplane(std::string_view line, map::BrushRecord& brush) {
  map::ValveLine valve;
  if (map::read_valve_line(line, valve)) return valveplane(valve, brush);
  map::split_space(line, tokens_);
  switch (const map::PlaneForm form = map::plane_form(tokens_)) {
    case map::PlaneForm::Valve220:
      return readvalveplane(brush);
    case map::PlaneForm::Standard:
      return readstandardplane(brush);
    case map::PlaneForm::Unknown:
      throw QuarvelError("Unexpected face data: " + std::string(line));
    default:
      throw InvalidFormatException(map::unreadable_form_text(form, hostfs::display(filepath)));
  }
}

void MapReader::readvalveplane(map::BrushRecord& brush) {
  map::ValveLine valve;
  for (std::size_t i = 0; i < map::kValveNumbers; ++i)
    valve.numbers[i] = map::parse_number(tokens_[map::kValveNumberTokens[i]]);
  valve.name = tokens_[map::kValveNameToken];
  return valveplane(valve, brush);
}

void MapReader::valveplane(const map::ValveLine& valve, map::BrushRecord& brush) {
  const double* numbers = valve.numbers;
  TextureRecord texture;
  texture.name = std::string(valve.name);
  texture.rightaxis = {numbers[9], numbers[10], numbers[11]};
  texture.shiftx = numbers[12];
  texture.downaxis = {numbers[13], numbers[14], numbers[15]};
  texture.shifty = numbers[16];
  texture.angle = numbers[17];
  texture.scalex = stored_scale(numbers[18]);
  texture.scaley = stored_scale(numbers[19]);
  addplane(numbers, std::move(texture), false, brush);
}

// Notes the texture for registration and size lookup when the brush is taken
// in (the size is filled in then), and the plane line's plane, made from the
// three points that start its numbers when the brush is built.
void MapReader::addplane(const double* numbers, TextureRecord texture, bool standard_axes,
                         map::BrushRecord& brush) {
  texture.width = 16;
  texture.height = 16;
  brush.textures.push_back({texture.name, parse_line_});
  brush.planes.emplace_back(std::array<Vector3D, 3>{Vector3D(numbers[0], numbers[1], numbers[2]),
                                                    Vector3D(numbers[3], numbers[4], numbers[5]),
                                                    Vector3D(numbers[6], numbers[7], numbers[8])},
                            std::move(texture), Plane::Unmade{});
  brush.standard_axes.push_back(standard_axes);
}

// The texture axes follow from the plane's normal and the rotation by the
// standard projection; the corner formula is the Valve one, unchanged.
void MapReader::readstandardplane(map::BrushRecord& brush) {
  double numbers[std::size(kStandardNumberTokens)];
  for (std::size_t i = 0; i < std::size(kStandardNumberTokens); ++i)
    numbers[i] = map::parse_number(tokens_[kStandardNumberTokens[i]]);

  TextureRecord texture;
  texture.name = std::string(tokens_[kNameToken]);
  texture.shiftx = numbers[9];
  texture.shifty = numbers[10];
  texture.angle = numbers[11];
  texture.scalex = stored_scale(numbers[12]);
  texture.scaley = stored_scale(numbers[13]);
  addplane(numbers, std::move(texture), true, brush);
}

}  // namespace quarvel
