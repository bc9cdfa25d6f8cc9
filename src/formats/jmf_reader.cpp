/*
 * Reads a JMF level from start to end into the inherited level and the reader's own scene. The
 * constructors delegate down to the one taking bytes, which runs the whole of readfile inside
 * read_listing_missing_textures, and take_level then hands over the result. One ByteReader is
 * passed through all the read functions, and its position is the only guide to the layout, so
 * fields nobody needs are still read or skipped in their stored order. Groups have to be read
 * before entities and brushes, which look theirs up by id.
 */
#include "formats/jmf_reader.hpp"

#include <algorithm>
#include <optional>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "formats/fields.hpp"
#include "formats/texture_scale.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

// Fixed sizes and unread stretches of the JMF layout.
namespace JmfLayout {
constexpr std::size_t kSignatureSize = 4;
constexpr std::string_view kSignature = "JHMF";
constexpr std::int32_t kBackgroundImageVersion = 122;  // from this version on
constexpr int kBackgroundImageCount = 3;
constexpr int kBackgroundImageInts = 6;
// Five 4-byte fields, as readgroup reads them: id, parent, two unused integers and the colour. The
// record sizes must agree with what the read functions consume.
constexpr std::size_t kGroupRecordSize = 20;
// Two vectors of 12 bytes, an integer and a colour: 12 + 12 + 4 + 4.
constexpr std::size_t kCameraRecordSize = 32;
constexpr std::size_t kIntSize = 4;
constexpr int kEntityTextCount = 13;
constexpr std::size_t kSkipEntityRaw = 4;        // after the int32 following the angles
constexpr std::size_t kSkipEntityTail = 28;      // before the property count
constexpr std::size_t kSkipFaceRaw = 16;         // before the texture name
constexpr std::size_t kTextureNameSize = 64;
// Three position floats, u, v and one unused float: 6 x 4 bytes.
constexpr std::size_t kVertexRecordSize = 24;
constexpr std::size_t kCurveRecordSize = 37004;  // 140 bytes of header, 1024 points of 36
}  // namespace JmfLayout

using namespace JmfLayout;

// A count below one gives an empty map, and a name that occurs twice keeps its last value.
Properties read_property_pairs(ByteReader& r, std::int32_t count) {
  Properties out;
  for (std::int32_t i = 0; i < count; ++i) {
    // The name is read in a statement of its own because the order in which call arguments are
    // evaluated is unspecified: with both reads in one call, name and value could change places.
    std::string name = read_lpstring2(r);
    out.insert_or_assign(std::move(name), read_lpstring2(r));
  }
  return out;
}

// So many integers (none for a count below one), checked to be there before
// room is made for them.
std::vector<std::int32_t> read_ints(ByteReader& r, std::int32_t count) {
  std::vector<std::int32_t> ints;
  if (count <= 0) return ints;
  require_records(r, count, kIntSize, "an integer");
  ints.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) ints.push_back(read_int(r));
  return ints;
}

}  // namespace

// The texture folder provider is a temporary that lives until the delegated constructor returns.
// The whole level is read within that time; the base's pointer to the provider must not be used
// later.
JmfReader::JmfReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log, bool keep_solids)
    : JmfReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log),
                keep_solids) {}

// The file's bytes are likewise held only while the constructor delegated to runs, so nothing kept
// in the level or scene may be a view into them.
JmfReader::JmfReader(const std::string& input_path, FolderTextures&& provider, bool keep_solids)
    : JmfReader(hostfs::FileBytes(input_path).view(), input_path, provider, keep_solids) {}

JmfReader::JmfReader(std::string_view bytes, const std::string& input_path,
                     TextureProvider& provider, bool keep_solids)
    : BrushReader(input_path, provider) {
  // Must come before the reading: solid_brush_count and the recording of brushes depend on whether
  // the solids exist.
  if (keep_solids) level.solids.emplace();
  ByteReader r(bytes);
  // The place is worked out when it is asked for, so a failure is reported at the offset the
  // reader has reached by then.
  read_listing_missing_textures([&] { readfile(r); },
                                [&] { return InputLocation{filepath, std::nullopt, r.offset()}; });
}

// Null when no group has the id; callers then leave the object's group link empty.
const JGroup* JmfReader::getgroup(std::int32_t id) const {
  const auto it = first_group_with_id_.find(id);
  return it == first_group_with_id_.end() ? nullptr : &scene.groups[it->second];
}

// The scene is moved out, so the reader is spent after this call.
Level JmfReader::take_level() && {
  level.scene = std::move(scene);
  return std::move(level);
}

void JmfReader::readfile(ByteReader& r) {
  // A file too short for the signature has a wrong signature, not a short one.
  if (r.bytes(std::min(kSignatureSize, r.remaining())) != kSignature) {
    throw InvalidFormatException(hostfs::display(filepath) + " is not a valid JMF file.");
  }
  const std::int32_t version = read_int(r);

  const std::int32_t export_path_count = read_int(r);
  for (std::int32_t i = 0; i < export_path_count; ++i) read_lpstring2(r);

  // A file of version 121 goes straight on to the group count, while one of version 122 has three
  // image records first. Reading them in the wrong case would shift every later field.
  if (version >= kBackgroundImageVersion) {
    for (int i = 0; i < kBackgroundImageCount; ++i) readbgimage(r);
  }

  const std::int32_t group_count = read_int(r);
  require_records(r, group_count, kGroupRecordSize, "a group");
  for (std::int32_t i = 0; i < group_count; ++i) readgroup(r);

  // These records hold a text of varying length, so their total size cannot be checked ahead as it
  // is for groups and cameras.
  const std::int32_t visgroup_count = read_int(r);
  for (std::int32_t i = 0; i < visgroup_count; ++i) readvisgroup(r);

  read_vector3D(r);
  read_vector3D(r);

  const std::int32_t camera_count = read_int(r);
  require_records(r, camera_count, kCameraRecordSize, "a camera");
  for (std::int32_t i = 0; i < camera_count; ++i) readcamera(r);

  const std::int32_t path_count = read_int(r);
  for (std::int32_t i = 0; i < path_count; ++i) readpath(r);

  // Entities run to the end of the file. A 4-byte text length cut short by
  // the end ends the list: the entity being read is dropped. Its texts all
  // precede its brushes, so it has taken in no faces.
  for (;;) {
    std::shared_ptr<Entity> entity;
    try {
      entity = readentity(r);
    } catch (const EndOfFileException&) {
      break;
    }
    // The world's brushes and properties go into the scene itself and its entity record is
    // dropped. Should there be several worldspawn entities, their brushes add up but the last
    // one's properties replace the earlier ones.
    if (entity->classname == "worldspawn") {
      scene.brushes.insert(scene.brushes.end(), entity->brushes.begin(), entity->brushes.end());
      scene.properties = entity->properties;
    } else {
      scene.entities.push_back(std::move(entity));
    }
  }
}

void JmfReader::readbgimage(ByteReader& r) {
  read_lpstring2(r);
  read_double(r);
  for (int i = 0; i < kBackgroundImageInts; ++i) read_int(r);
}

void JmfReader::readgroup(ByteReader& r) {
  const std::int32_t id = read_int(r);
  const std::int32_t parent = read_int(r);
  read_int(r);
  read_int(r);
  const ColourRGBA colour = read_colour_rgba(r);
  // A parent of 0 is taken as none. If two groups share id 5 with parents 2 and 3, the parent kept
  // for 5 is 3, while lookups by id still find the first group.
  if (parent != 0) scene.group_parents.insert_or_assign(id, parent);
  // The size before the append is the new group's index. An index stays right while the list
  // grows, where a pointer might not.
  first_group_with_id_.try_emplace(id, scene.groups.size());
  scene.groups.emplace_back(colour, id);
}

// Nothing is kept here: entities and brushes carry their visibility group ids just as stored,
// without a link to a record.
void JmfReader::readvisgroup(ByteReader& r) {
  read_lpstring2(r);  // name
  read_int(r);        // id
  read_colour_rgba(r);
  read_bool(r);  // visible
}

void JmfReader::readcamera(ByteReader& r) {
  read_vector3D(r);
  read_vector3D(r);
  read_int(r);
  read_colour_rgba(r);
}

void JmfReader::readpath(ByteReader& r) {
  read_lpstring2(r);
  read_lpstring2(r);
  read_int(r);
  r.skip(4);
  read_colour_rgba(r);
  const std::int32_t node_count = read_int(r);
  for (std::int32_t i = 0; i < node_count; ++i) readpathnode(r);
}

void JmfReader::readpathnode(ByteReader& r) {
  read_lpstring2(r);
  read_lpstring2(r);
  read_vector3D(r);
  read_angles(r);
  read_int(r);
  read_colour_rgba(r);
  read_property_pairs(r, read_int(r));
}

std::shared_ptr<Entity> JmfReader::readentity(ByteReader& r) {
  std::string classname = read_lpstring2(r);
  const Triple origin = read_vector3D(r);
  read_int(r);
  const std::int32_t group_id = read_int(r);
  read_int(r);
  const ColourRGBA colour = read_colour_rgba(r);
  for (int i = 0; i < kEntityTextCount; ++i) read_lpstring2(r);
  const std::int32_t flags = read_int(r);
  read_angles(r);
  read_int(r);
  r.skip(kSkipEntityRaw);
  read_int(r);
  read_int(r);
  read_short(r);
  read_short(r);
  read_int(r);
  read_float(r);
  read_float(r);
  read_float(r);
  r.skip(kSkipEntityTail);
  Properties entity_properties = read_property_pairs(r, read_int(r));
  std::vector<std::int32_t> visgroup_ids = read_ints(r, read_int(r));

  const std::int32_t brush_count = read_int(r);
  std::vector<std::shared_ptr<Brush>> entity_brushes;
  // With 7 brushes recorded so far and 3 in this entity, this is 7, and the records 7 to 9 become
  // the entity's. It is 0 when no solids are kept.
  const std::size_t first_solid = solid_brush_count();
  for (std::int32_t i = 0; i < brush_count; ++i) entity_brushes.push_back(readbrush(r));
  // Has to stand before the entity is made, since the class name and properties are moved away
  // there.
  end_solid_entity(first_solid, entity_drawn_solid(classname, entity_properties));

  auto entity = std::make_shared<Entity>(std::move(entity_brushes), colour, std::move(classname),
                                         flags, std::move(entity_properties), origin);
  entity->visgroup_ids = std::move(visgroup_ids);
  if (const JGroup* g = getgroup(group_id)) entity->group = g;
  return entity;
}

std::shared_ptr<Brush> JmfReader::readbrush(ByteReader& r) {
  // The curve count stands at the head of the brush, but the curves themselves follow the last
  // face.
  const std::int32_t curve_count = read_int(r);
  read_int(r);
  const std::int32_t group_id = read_int(r);
  read_int(r);
  const ColourRGBA colour = read_colour_rgba(r);
  std::vector<std::int32_t> visgroup_ids = read_ints(r, read_int(r));

  const std::int32_t face_count = read_int(r);
  std::vector<std::unique_ptr<BrushFace>> faces;
  std::vector<std::unique_ptr<BrushFace>> tool_faces;
  // Must precede the first take_in_face, which adds to the brush begun last.
  begin_brush();
  for (std::int32_t i = 0; i < face_count; ++i) {
    std::unique_ptr<JFace> face = readface(r);
    if (take_in_face(face->view())) {
      faces.push_back(std::move(face));
    } else {
      tool_faces.push_back(std::move(face));
    }
  }
  require_records(r, curve_count, kCurveRecordSize, "a curve");
  for (std::int32_t i = 0; i < curve_count; ++i) readcurve(r);

  auto brush = std::make_shared<Brush>(std::move(faces), colour);
  brush->tool_faces = std::move(tool_faces);
  brush->visgroup_ids = std::move(visgroup_ids);
  // The last entry has to be this brush's, so this runs before another brush begins. The pointer
  // does not own the brush; the shared pointer returned here must be kept for it to stay valid.
  level.taken_brushes.back().record = brush.get();
  if (const JGroup* g = getgroup(group_id)) brush->group = g;
  return brush;
}

std::unique_ptr<JFace> JmfReader::readface(ByteReader& r) {
  TextureRecord texture;
  read_int(r);
  const std::int32_t vertex_count = read_int(r);
  texture.rightaxis = read_finite_vector3D(r);
  texture.shiftx = read_finite_float(r);
  texture.downaxis = read_finite_vector3D(r);
  texture.shifty = read_finite_float(r);
  // A stored 0 becomes 1 here, so no later step divides by a zero scale.
  texture.scalex = stored_scale(read_finite_float(r));
  texture.scaley = stored_scale(read_finite_float(r));
  texture.angle = read_finite_float(r);
  read_int(r);
  r.skip(kSkipFaceRaw);
  texture.name = read_ntstring(r, kTextureNameSize);
  const Vector3D normal(read_finite_vector3D(r));
  read_float(r);
  read_int(r);

  // Registration asks the provider to make the image available, which the size lookup below relies
  // on.
  register_texture(texture.name);
  // The coordinates are stored, but a texture without an image still ends
  // the reading here, as in the other brush formats.
  lookup_texture_size(texture);

  // The count was read near the start of the face record, so it is checked only here, where the
  // vertices begin.
  require_records(r, vertex_count, kVertexRecordSize, "a vertex");
  std::vector<JVertex> vertices;
  for (std::int32_t i = 0; i < vertex_count; ++i) {
    const Triple p = read_finite_vector3D(r);
    const double u = read_finite_float(r);
    const double v = read_finite_float(r);
    read_float(r);
    vertices.push_back({p[0], p[1], p[2], u, v});
  }
  return std::make_unique<JFace>(vertices, std::move(texture), normal);
}

// Moves on by exactly one record of 37004 bytes, which leaves the reader at the next curve, brush
// or entity.
void JmfReader::readcurve(ByteReader& r) {
  // Curves are not converted. The record ends in typed fields (its curve
  // points), so a record cut short fails as truncated input whether it is
  // read field by field or skipped whole.
  r.skip(kCurveRecordSize, "a curve");
}

}  // namespace quarvel
