#include "formats/map_reader.hpp"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/errors.hpp"
#include "formats/map_forms.hpp"
#include "formats/map_tokens.hpp"
#include "formats/standard_projection.hpp"
#include "formats/texture_scale.hpp"
#include "formats/valve_line.hpp"
#include "platform/hostfs.hpp"
#include "platform/parallel.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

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

// Levels with fewer brushes are rebuilt on the reading thread alone: a
// second thread would cost more than it saves.
constexpr std::size_t kBrushesForTwoThreads = 64;
// The plan is carried out whenever it holds this many brushes, so that the
// planes of only so many are held at once.
constexpr std::size_t kBrushesPerPlan = 128;
// From this much text on, a second thread plans the text while the reading
// thread carries the plans out.
constexpr std::size_t kTextToPlanBeside = 256 * 1024;

}  // namespace

// A brush as planned: its planes, the textures its plane lines name (in the
// order they are registered, with their lines; one more than the planes when
// the plane of the last could not be made), and, once rebuilt, its geometry.
// A brush whose reading failed part way holds what was read before.
struct MapReader::PendingBrush {
  struct Registration {
    std::string name;
    std::uint64_t line = 0;
  };
  std::vector<Plane> planes;
  std::vector<Registration> registrations;
  std::uint64_t end_line = 0;  // where failures of the brush as a whole point
  bool partial = false;
  std::shared_ptr<map::Brush> record;
  map::BrushGeometry geometry;

  // Empties the brush for the next one, keeping the room of its arrays.
  void clear() {
    planes.clear();
    registrations.clear();
    end_line = 0;
    partial = false;
    record.reset();
    geometry.clear();
  }

  // Rebuilds the brush from its planes alone: corners found, welded and
  // ordered, faces cut into triangles. Nothing escapes: a failure is kept
  // with the brush and raised when the brush is taken in (a brush claimed
  // must always be marked built, or a thread would wait for it forever).
  void rebuild(map::RebuildBuffers& buffers) noexcept {
    try {
      if (!partial) {
        map::order_brush_corners(planes, geometry, buffers);
        if (!geometry.order_failure)
          map::cut_brush_faces(planes, &WadHandler::skip_face, geometry, buffers);
      }
    } catch (...) {
      geometry.order_failure = std::current_exception();
    }
  }
};

// What reading the text asks for, in file order: a worldspawn's package list
// (at its line) or a brush, and then the reading's failure, if any.
struct MapReader::Plan {
  struct Step {
    std::size_t brush = 0;  // into brushes, unless packages is set
    std::optional<std::vector<std::string>> packages;
    std::uint64_t line = 0;
  };
  std::vector<Step> steps;
  std::vector<PendingBrush> brushes;
  std::exception_ptr failure;
  std::uint64_t failure_line = 0;
  bool carried_out_failure = false;  // carrying out a full plan failed
  bool last = false;                 // nothing is planned after it
  // Brushes of a plan carried out, emptied one by one for the brushes
  // planned next: their arrays are used again, so reading a level allocates
  // (and frees) next to nothing per brush once the first plans are made.
  std::vector<PendingBrush> spare;

  // Moves every brush of from to the spares, emptying from.
  void keep_as_spares(std::vector<PendingBrush>& from) {
    if (spare.empty()) {
      std::swap(spare, from);
    } else {
      for (PendingBrush& brush : from) spare.push_back(std::move(brush));
      from.clear();
    }
  }

  PendingBrush next_brush() {
    if (spare.empty()) return {};
    PendingBrush brush = std::move(spare.back());
    spare.pop_back();
    brush.clear();
    return brush;
  }
  // Makes the plan, once carried out, empty for planning again; its brushes
  // are kept as spares.
  void recycle() {
    steps.clear();
    keep_as_spares(brushes);
    failure = nullptr;
    failure_line = 0;
    carried_out_failure = false;
    last = false;
    built.reset();
  }

  // Rebuilding, once the plan is complete: any thread takes the next brush
  // not yet claimed and marks it built.
  std::atomic<std::size_t> next_claim{0};
  std::unique_ptr<std::atomic<bool>[]> built;

  void open_claims() {
    built.reset(new std::atomic<bool>[brushes.size()]);
    for (std::size_t i = 0; i < brushes.size(); ++i) built[i].store(false, std::memory_order_relaxed);
    next_claim.store(0, std::memory_order_relaxed);
  }
  bool unclaimed() const { return next_claim.load(std::memory_order_relaxed) < brushes.size(); }
  // Rebuilds the next unclaimed brush with the calling thread's buffers;
  // false when none is left.
  bool rebuild_next(map::RebuildBuffers& buffers) {
    const std::size_t i = next_claim.fetch_add(1, std::memory_order_relaxed);
    if (i >= brushes.size()) return false;
    brushes[i].rebuild(buffers);
    built[i].store(true, std::memory_order_release);
    return true;
  }
};

// Plans handed from the thread that plans the text to the one that carries
// them out, in file order. While a plan waits to be carried out, the
// planning thread rebuilds brushes of the plan being carried out, then of
// the waiting one, instead of planning further: so at most three plans are
// filled at once. Plans carried out are given back, and the planning fills
// them again. Before the carrying thread has started (or when the system
// gave no second thread and the planning runs first) plans are queued
// without a wait.
class MapReader::PlanHandoff {
 public:
  // False when the carrying out has stopped: planning further is in vain.
  bool hand_over(std::shared_ptr<Plan> plan, map::RebuildBuffers& buffers) {
    std::unique_lock lock(mutex_);
    while (!stopped_ && started_ && !waiting_.empty()) {
      if (const std::shared_ptr<Plan> help = plan_to_help()) {
        lock.unlock();
        help->rebuild_next(buffers);
        lock.lock();
      } else {
        changed_.wait(lock);
      }
    }
    if (stopped_) return false;
    waiting_.push_back(std::move(plan));
    changed_.notify_all();
    return true;
  }

  // Rebuilds what is left unclaimed until the last plan is taken and every
  // brush claimed (or at once, when no thread carries plans out yet: the
  // carrying thread rebuilds what is left itself).
  void help_until_done(map::RebuildBuffers& buffers) {
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      if (const std::shared_ptr<Plan> help = plan_to_help()) {
        lock.unlock();
        help->rebuild_next(buffers);
        lock.lock();
        continue;
      }
      if (!started_ || (done_ && waiting_.empty())) return;
      changed_.wait(lock);
    }
  }

  // A plan carried out, for the planning to fill again.
  void give_back(std::shared_ptr<Plan> plan) {
    const std::lock_guard lock(mutex_);
    if (current_ == plan) current_.reset();
    spent_.push_back(std::move(plan));
  }

  // A plan to fill: one given back, emptied, or a new one.
  std::shared_ptr<Plan> empty_plan() {
    std::shared_ptr<Plan> plan;
    {
      const std::lock_guard lock(mutex_);
      if (spent_.empty()) return std::make_shared<Plan>();
      plan = std::move(spent_.back());
      spent_.pop_back();
    }
    plan->recycle();
    return plan;
  }

  // The next plan to carry out, waiting for it; the planning's own failure
  // when it gave up before handing over its last plan.
  std::shared_ptr<Plan> take() {
    std::unique_lock lock(mutex_);
    started_ = true;
    changed_.wait(lock, [&] { return !waiting_.empty() || abandoned_; });
    if (waiting_.empty()) std::rethrow_exception(abandoned_);
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    done_ = current_->last;
    changed_.notify_all();
    return current_;
  }

  void stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

  // The planning failed outside the plans (it could not even hand one
  // over): the carrying thread must not wait for more.
  void abandon(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    abandoned_ = std::move(failure);
    changed_.notify_all();
  }

 private:
  std::shared_ptr<Plan> plan_to_help() const {
    if (current_ && current_->unclaimed()) return current_;
    for (const std::shared_ptr<Plan>& plan : waiting_)
      if (plan->unclaimed()) return plan;
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Plan>> waiting_;
  std::shared_ptr<Plan> current_;
  std::vector<std::shared_ptr<Plan>> spent_;
  bool started_ = false;
  bool stopped_ = false;
  bool done_ = false;  // the last plan has been taken
  std::exception_ptr abandoned_;
};

MapReader::MapReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log, MapScene scene)
    : MapReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log),
                scene) {}

MapReader::MapReader(const std::string& input_path, FolderTextures&& provider, MapScene scene)
    : MapReader(hostfs::FileBytes(input_path).view(), input_path, provider, scene) {}

MapReader::MapReader(std::string_view text, const std::string& input_path,
                     TextureProvider& provider, MapScene scene)
    : BrushReader(input_path, provider), scene_(scene) {
  reserve_for_text(text.size());
  read_listing_missing_textures(
      [&] {
        if (text.size() >= kTextToPlanBeside) {
          read_planning_beside(text);
        } else {
          read_planning_here(text);
        }
      },
      [&] { return InputLocation{filepath, failure_line_, std::nullopt}; });
}

namespace {
// Thrown through the planning when the carrying out has stopped.
struct PlanningStopped {};
}  // namespace

// Plans the whole text, plan_full_ taking each full part. A failure of the
// planning is kept in the plan, to be raised in its place in file order; a
// failure of carrying a part out, and a stop, pass through.
void MapReader::plan_text(std::string_view text, Plan& plan) {
  text::TextLines lines(text);
  try {
    parse(lines, plan);
  } catch (const PlanningStopped&) {
    throw;
  } catch (...) {
    if (plan.carried_out_failure) throw;
    plan.failure = std::current_exception();
    plan.failure_line = parse_line_;
  }
}

// One thread plans and carries out in turn, every kBrushesPerPlan brushes.
void MapReader::read_planning_here(std::string_view text) {
  Plan plan;
  plan_full_ = [this](Plan& full) {
    try {
      carry_out(full, true);
    } catch (...) {
      full.carried_out_failure = true;
      throw;
    }
    full.recycle();
  };
  plan_text(text, plan);
  carry_out(plan, true);
}

// A second thread plans the text (and rebuilds brushes while a plan waits)
// while this one carries the plans out. The carrying out is as with one
// thread: a failure of the planning is raised in its place in file order,
// and a failure of the carrying out stops the planning.
void MapReader::read_planning_beside(std::string_view text) {
  PlanHandoff handoff;
  const auto carry_out_plans = [&] {
    try {
      while (true) {
        std::shared_ptr<Plan> plan = handoff.take();
        carry_out(*plan, false);
        if (plan->last) break;
        handoff.give_back(std::move(plan));
      }
    } catch (...) {
      handoff.stop();
      throw;
    }
  };
  const auto plan_text = [&] {
    try {
      plan_text_handing_over(text, handoff);
    } catch (...) {
      handoff.abandon(std::current_exception());
      throw;
    }
  };
  run_both(carry_out_plans, plan_text);
}

void MapReader::plan_text_handing_over(std::string_view text, PlanHandoff& handoff) {
  map::RebuildBuffers buffers;
  const auto hand_over = [&](Plan& from, bool last) {
    // The plan handed over takes what was planned; the one planned in next
    // gets the emptied arrays and the spare brushes of a plan given back.
    std::shared_ptr<Plan> plan = handoff.empty_plan();
    std::swap(plan->steps, from.steps);
    std::swap(plan->brushes, from.brushes);
    from.keep_as_spares(plan->spare);
    plan->failure = from.failure;
    plan->failure_line = from.failure_line;
    plan->last = last;
    plan->open_claims();
    return handoff.hand_over(std::move(plan), buffers);
  };
  plan_full_ = [&](Plan& full) {
    if (!hand_over(full, false)) throw PlanningStopped{};
  };
  Plan plan;
  try {
    plan_text(text, plan);
  } catch (const PlanningStopped&) {
    return;
  }
  if (hand_over(plan, true)) handoff.help_until_done(buffers);
}

// Carries out the plan in file order: each package list is handed to the
// texture provider, each brush's textures are registered and its faces taken
// in. Brushes are rebuilt from their planes alone, so with enough of them a
// second thread rebuilds them ahead while this one takes them in; both take
// the next brush not yet claimed, and this one waits for a brush only when
// it is being rebuilt beside. The mesh, the log and every failure come out
// as from reading brush after brush.
void MapReader::carry_out(Plan& plan, bool rebuild_beside) {
  if (!plan.built) plan.open_claims();
  std::atomic<bool> stop{false};
  const auto take_in = [&] {
    try {
      for (const Plan::Step& step : plan.steps) {
        if (step.packages) {
          failure_line_ = step.line;
          texture_provider().set_level_packages(*step.packages);
          continue;
        }
        while (!plan.built[step.brush].load(std::memory_order_acquire))
          if (!plan.rebuild_next(rebuild_buffers_)) yield_thread();
        take_in_brush(plan.brushes[step.brush]);
      }
    } catch (...) {
      stop.store(true, std::memory_order_relaxed);
      throw;
    }
  };

  if (rebuild_beside && plan.brushes.size() >= kBrushesForTwoThreads) {
    run_both(take_in, [&] {
      map::RebuildBuffers buffers;
      while (!stop.load(std::memory_order_relaxed) && plan.rebuild_next(buffers)) {
      }
    });
  } else {
    take_in();
  }
  plan.built.reset();
  if (plan.failure) {
    failure_line_ = plan.failure_line;
    std::rethrow_exception(plan.failure);
  }
}

// The textures of the brush's plane lines are registered and sized at their
// lines; then, at the brush's end, its faces are made and taken in, failing
// where reading brush after brush would. The brush's arrays are kept for a
// brush planned later (Plan::next_brush).
void MapReader::take_in_brush(PendingBrush& brush) {
  for (std::size_t k = 0; k < brush.registrations.size(); ++k) {
    failure_line_ = brush.registrations[k].line;
    const std::string& name = brush.registrations[k].name;
    // Neighbouring faces mostly name one texture.
    if (last_sized_ == nullptr || name != last_sized_->first) {
      auto known = sized_.find(name);
      if (known == sized_.end()) {
        register_texture(name);
        TextureRecord sized;
        sized.name = name;
        lookup_texture_size(sized);
        known = sized_.emplace(name, std::pair{sized.width, sized.height}).first;
      }
      last_sized_ = &*known;
    }
    if (k < brush.planes.size()) {
      brush.planes[k].texture.width = last_sized_->second.first;
      brush.planes[k].texture.height = last_sized_->second.second;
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

  for (std::size_t f = 0; f < brush.planes.size(); ++f) {
    const Plane& plane = brush.planes[f];
    if (WadHandler::skip_face(plane.texture)) {
      ++tool_faces;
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
    // One normal record for the face: smoothing tells corners of one face
    // apart from corners that merely have an equal normal.
    const auto first = static_cast<MeshIndex>(allpolypoints.size());
    const MeshIndex normal = add_normal(corners->front().n);
    for (const PolyPoint& corner : *corners) add_corner(corner.v, corner.t, normal);
    const MeshIndex texture = texture_index(plane.texture.name);
    for (std::size_t t = geometry.triangle_begin(f); t < geometry.triangle_ends[f]; ++t) {
      const std::array<std::uint32_t, 3>& triangle = geometry.triangles[t];
      add_triangle(first + triangle[0], first + triangle[1], first + triangle[2], texture);
    }
  }
  if (scene_ == MapScene::whole) brush.record->faces = std::move(faces);
}

// File level: every line beginning with "{" opens an entity, or a bare brush
// of the world (see opens_bare_brush); other lines are skipped.
void MapReader::parse(text::TextLines& lines, Plan& plan) {
  std::string_view line;
  while (lines.next(line)) {
    parse_line_ = lines.line_number();
    if (!starts_with(trim(line), "{")) continue;
    if (opens_bare_brush(lines)) {
      brushes.push_back(readbrush(lines, plan));
      continue;
    }
    map::Entity entity = readentity(lines, plan);
    if (entity.classname == "worldspawn") {
      properties = entity.properties;
      brushes = entity.brushes;
    } else {
      entities.push_back(std::move(entity));
    }
  }
}

// Blank lines are skipped like comments; only "}" or the end of the file
// ends the entity.
map::Entity MapReader::readentity(text::TextLines& lines, Plan& plan) {
  map::Entity entity;
  std::string_view raw;
  while (lines.next(raw)) {
    parse_line_ = lines.line_number();
    const std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "//")) continue;
    if (starts_with(line, "\"")) {
      readkeyvalue(line, entity, plan);
    } else if (starts_with(line, "{")) {
      std::shared_ptr<const map::Brush> brush = readbrush(lines, plan);
      entity.brushes.push_back(brush);
      brushes.push_back(std::move(brush));
    } else if (starts_with(line, "}")) {
      break;
    } else {
      refuse_unreadable_block(line);
      throw QuarvelError("Unexpected entity data: " + std::string(line));
    }
  }
  return entity;
}

void MapReader::readkeyvalue(std::string_view line, map::Entity& entity, Plan& plan) {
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
    plan.steps.push_back({0, std::move(wads), parse_line_});
  }
  entity.properties.insert_or_assign(std::move(key), std::move(value));
}

// Blank lines are skipped like comments; only "}" or the end of the file
// ends the brush. Its faces are all built before the first is taken in. A
// brush whose reading fails part way is planned with what was read, so that
// the textures of its earlier plane lines are registered as before.
std::shared_ptr<const map::Brush> MapReader::readbrush(text::TextLines& lines, Plan& plan) {
  const std::uint64_t open_line = lines.line_number();
  std::optional<std::uint64_t> close_line;
  PendingBrush brush = plan.next_brush();
  // Most brushes have five to eight planes: room for them at once.
  constexpr std::size_t kUsualPlanes = 8;
  brush.planes.reserve(kUsualPlanes);
  brush.registrations.reserve(kUsualPlanes);
  std::shared_ptr<const map::Brush> record = no_face_record();
  if (scene_ == MapScene::whole) {
    brush.record = std::make_shared<map::Brush>();
    record = brush.record;
  }
  const auto plan_brush = [&] {
    plan.steps.push_back({plan.brushes.size(), std::nullopt, 0});
    plan.brushes.push_back(std::move(brush));
  };
  try {
    std::string_view raw;
    while (lines.next(raw)) {
      parse_line_ = lines.line_number();
      const std::string_view line = trim(raw);
      if (line.empty() || starts_with(line, "//")) continue;
      if (starts_with(line, "(")) {
        brush.planes.push_back(readplane(line, brush));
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
    if (!brush.registrations.empty()) plan_brush();
    throw;
  }

  // Failures of the brush as a whole point at its closing line, or at its
  // opening line when the file ends first.
  brush.end_line = close_line.value_or(open_line);
  parse_line_ = brush.end_line;
  plan_brush();
  if (plan.brushes.size() == kBrushesPerPlan) plan_full_(plan);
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

Plane MapReader::readplane(std::string_view line, PendingBrush& brush) {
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

Plane MapReader::readvalveplane(PendingBrush& brush) {
  map::ValveLine valve;
  for (std::size_t i = 0; i < map::kValveNumbers; ++i)
    valve.numbers[i] = map::parse_number(tokens_[map::kValveNumberTokens[i]]);
  valve.name = tokens_[map::kValveNameToken];
  return valveplane(valve, brush);
}

Plane MapReader::valveplane(const map::ValveLine& valve, PendingBrush& brush) {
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
  return makeplane(numbers, std::move(texture), brush);
}

// Plans the texture's registration and size lookup (the size is filled in
// then) and makes the plane of the three points that start a plane line's
// numbers.
Plane MapReader::makeplane(const double* numbers, TextureRecord texture, PendingBrush& brush) {
  texture.width = 16;
  texture.height = 16;
  brush.registrations.push_back({texture.name, parse_line_});

  plane_points_.assign({Vector3D(numbers[0], numbers[1], numbers[2]),
                        Vector3D(numbers[3], numbers[4], numbers[5]),
                        Vector3D(numbers[6], numbers[7], numbers[8])});
  return Plane(plane_points_, std::move(texture));
}

// The texture axes follow from the plane's normal and the rotation by the
// standard projection; the corner formula is the Valve one, unchanged.
Plane MapReader::readstandardplane(PendingBrush& brush) {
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
  Plane plane = makeplane(numbers, std::move(texture), brush);
  const TextureAxes axes = standard_texture_axes(plane.normal, plane.texture.angle);
  plane.texture.rightaxis = axes.right;
  plane.texture.downaxis = axes.down;
  return plane;
}

}  // namespace quarvel
