#include "formats/rmf_reader.hpp"

#include <algorithm>
#include <optional>

#include "formats/level_errors.hpp"
#include "platform/errors.hpp"
#include "formats/fields.hpp"
#include "formats/rmf_versions.hpp"
#include "formats/standard_projection.hpp"
#include "formats/texture_scale.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

// Fixed sizes and unread stretches of the RMF layout.
namespace RmfLayout {
constexpr std::size_t kSignatureSize = 3;
constexpr std::string_view kSignature = "RMF";
constexpr std::size_t kVisGroupRecordSize = 140;
constexpr std::size_t kWorldVisGroupRecordSize = 136;  // 0.8 and 0.9
constexpr std::size_t kVisGroupNameSize = 128;
constexpr std::size_t kTextureNameSize = 256;
constexpr std::size_t kPathNameSize = 128;
constexpr std::size_t kVectorSize = 12;
constexpr std::size_t kSkipAfterDocInfo = 7;  // after the text following the visgroups
constexpr std::size_t kSkipWorldColour = 3;   // the world's colour, after its visgroup id(s)
constexpr std::size_t kSkipBeforeWorld = 4;   // after the text following the objects
constexpr std::size_t kSkipVisGroupPad = 1;   // after a visgroup colour
constexpr std::size_t kSkipVisGroupTail = 3;  // after a visgroup's visible flag
constexpr std::size_t kSkipWorldVisGroupPad = 1;   // the fourth colour byte (0.8, 0.9)
constexpr std::size_t kSkipWorldVisGroupTail = 2;  // after the visible flag (0.8, 0.9)
constexpr std::size_t kSkipSolidHeader = 4;   // after a solid's colour
constexpr std::size_t kSkipFaceAfterName = 4;
constexpr std::size_t kSkipFaceAfterScales = 16;
constexpr std::size_t kSkipEntityAfterClass = 4;
constexpr std::size_t kSkipEntityBeforeOrigin = 2;  // after the entity data's tail
constexpr std::size_t kSkipEntityTail = 4;
}  // namespace RmfLayout

using namespace RmfLayout;

Properties read_property_pairs(ByteReader& r, std::int32_t count) {
  Properties out;
  for (std::int32_t i = 0; i < count; ++i) {
    std::string name = read_lpstring(r);
    out.insert_or_assign(std::move(name), read_lpstring(r));
  }
  return out;
}

}  // namespace

RmfReader::RmfReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log, bool keep_solids)
    : RmfReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log),
                keep_solids) {}

RmfReader::RmfReader(const std::string& input_path, FolderTextures&& provider, bool keep_solids)
    : RmfReader(hostfs::FileBytes(input_path).view(), input_path, provider, keep_solids) {}

RmfReader::RmfReader(std::string_view bytes, const std::string& input_path,
                     TextureProvider& provider, bool keep_solids)
    : BrushReader(input_path, provider) {
  if (keep_solids) level.solids.emplace();
  ByteReader r(bytes);
  read_listing_missing_textures([&] { readfile(r); },
                                [&] { return InputLocation{filepath, std::nullopt, r.offset()}; });
}

Level RmfReader::take_level() && {
  level.scene = std::move(scene);
  return std::move(level);
}

void RmfReader::readfile(ByteReader& r) {
  scene.version = read_float(r);
  // A file too short for the signature has a wrong signature, not a short one.
  if (r.bytes(std::min(kSignatureSize, r.remaining())) != kSignature) {
    throw InvalidFormatException(hostfs::display(filepath) + " is not a valid RMF file.");
  }
  layout_ = rmf::layout_for_version(scene.version);
  if (layout_ == nullptr) {
    InvalidFormatException e(hostfs::display(filepath) + " is an RMF file of version " +
                             rmf::version_text(scene.version) + ", which this program cannot read.");
    e.set_input_location(InputLocation{filepath, std::nullopt, 0});
    throw e;
  }

  if (!layout_->visgroups_in_world) {
    const std::int32_t visgroup_count = read_int(r);
    require_records(r, visgroup_count, kVisGroupRecordSize, "a visibility group");
    for (std::int32_t i = 0; i < visgroup_count; ++i) readvisgroup(r);
  }

  // The world object: its type text, the visibility group part of its header
  // and its colour, then its children, the top-level objects.
  read_lpstring(r);
  if (layout_->visgroups_in_world) {
    readvisgroupid(r);
    r.skip(kSkipWorldColour);
  } else {
    r.skip(kSkipAfterDocInfo);
  }

  // Objects are linked to their visibility group once the records are known:
  // before 0.9 they follow the objects.
  const std::int32_t object_count = read_int(r);
  std::vector<ObjectRead> top_level;
  for (std::int32_t i = 0; i < object_count; ++i) {
    ObjectRead object = readobject(r);
    addobject(object.first);
    top_level.push_back(std::move(object));
  }

  read_lpstring(r);
  r.skip(kSkipBeforeWorld);
  scene.properties.insert_or_assign("spawnflags", read_int(r));
  const std::int32_t property_count = read_int(r);
  for (std::int32_t i = 0; i < property_count; ++i) {
    std::string name = read_lpstring(r);
    scene.properties.insert_or_assign(std::move(name), read_lpstring(r));
  }
  r.skip(layout_->entity_data_tail);

  if (layout_->visgroups_in_world) {
    const std::int32_t visgroup_count = read_int(r);
    require_records(r, visgroup_count, kWorldVisGroupRecordSize, "a visibility group");
    for (std::int32_t i = 0; i < visgroup_count; ++i) readworldvisgroup(r);
  }
  for (const ObjectRead& object : top_level) link(object);
  // Files before 1.4 end with the world's visibility groups.
  if (layout_->visgroups_in_world) return;

  const std::int32_t path_count = read_int(r);
  for (std::int32_t i = 0; i < path_count; ++i) scene.entity_paths.push_back(readpath(r));
  // Whatever follows the last path is not part of the level.
}

void RmfReader::readvisgroup(ByteReader& r) {
  std::string name = read_ntstring(r, kVisGroupNameSize);
  const ColourRGB colour = read_colour(r);
  r.skip(kSkipVisGroupPad);
  const std::int32_t id = read_int(r);
  const bool visible = read_bool(r);
  r.skip(kSkipVisGroupTail);
  scene.visgroups.insert_or_assign(id, VisGroup(id, std::move(name), colour, visible));
}

// A record of 0.8 and 0.9, stored inside the world.
void RmfReader::readworldvisgroup(ByteReader& r) {
  std::string name = read_ntstring(r, kVisGroupNameSize);
  const ColourRGB colour = read_colour(r);
  r.skip(kSkipWorldVisGroupPad);
  const std::int32_t id = r.u8("a visibility group id");
  const bool visible = read_bool(r);
  r.skip(kSkipWorldVisGroupTail);
  scene.visgroups.insert_or_assign(id, VisGroup(id, std::move(name), colour, visible));
}

// The visibility group part of an object header. Before 1.4 an object may
// belong to several groups, stored as a count and that many byte ids (unused
// slots 0); an object links to one group, the first one listed.
std::int32_t RmfReader::readvisgroupid(ByteReader& r) {
  if (!layout_->visgroups_in_world) return read_int(r);
  const std::int32_t count = read_int(r);
  require_records(r, count, 1, "a visibility group id");
  std::int32_t first = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t id = r.u8("a visibility group id");
    if (first == 0) first = id;
  }
  return first;
}

RmfReader::ObjectRead RmfReader::readobject(ByteReader& r) {
  std::int32_t member_count = 0;
  ObjectRead top = readobjectbody(r, member_count);

  // Groups hold object records, groups among them, to any depth the file
  // has. Their members are read with an explicit stack rather than by
  // recursion, so that deep nesting cannot exhaust the call stack.
  struct OpenGroup {
    Group* group;
    std::int32_t left;
  };
  std::vector<OpenGroup> open;
  if (member_count > 0) open.push_back({static_cast<Group*>(top.first.get()), member_count});
  while (!open.empty()) {
    if (open.back().left <= 0) {
      open.pop_back();
      continue;
    }
    --open.back().left;
    Group* parent = open.back().group;
    std::int32_t count = 0;
    std::shared_ptr<MapObject> member =
        readobjectbody(r, count).first;  // its visgroup id is not used
    member->group = parent;
    parent->objects.push_back(member);
    if (count > 0) open.push_back({static_cast<Group*>(member.get()), count});
  }
  return top;
}

// One object record without the members of a group: for a group, its header
// is read and member_count receives the number of member records that follow.
RmfReader::ObjectRead RmfReader::readobjectbody(ByteReader& r, std::int32_t& member_count) {
  member_count = 0;
  const std::string type = read_lpstring(r);
  if (type == "CMapSolid") return readbrush(r);
  if (type == "CMapEntity") return readentity(r);
  if (type == "CMapGroup") return readgroup(r, member_count);
  throw QuarvelError("Invalid object type: " + type);
}

// The group record up to its members: the group is created with no members
// at once; member_count receives the number of member records that follow.
RmfReader::ObjectRead RmfReader::readgroup(ByteReader& r, std::int32_t& member_count) {
  const std::int32_t visgroup_id = readvisgroupid(r);
  const ColourRGB colour = read_colour(r);
  auto group = std::make_shared<Group>(colour, std::vector<std::shared_ptr<MapObject>>{});
  member_count = read_int(r);
  return {group, visgroup_id};
}

std::pair<std::shared_ptr<Brush>, std::int32_t> RmfReader::readbrush(ByteReader& r) {
  const std::int32_t visgroup_id = readvisgroupid(r);
  const ColourRGB colour = read_colour(r);
  r.skip(kSkipSolidHeader);
  const std::int32_t face_count = read_int(r);
  std::vector<std::unique_ptr<BrushFace>> faces;
  std::vector<std::unique_ptr<BrushFace>> tool_faces;
  begin_brush();
  for (std::int32_t i = 0; i < face_count; ++i) {
    std::unique_ptr<Face> face = layout_->face_axes ? readface(r) : readfacewithoutaxes(r);
    if (take_in_face(face->view())) {
      faces.push_back(std::move(face));
    } else {
      tool_faces.push_back(std::move(face));
    }
  }
  auto brush = std::make_shared<Brush>(std::move(faces), colour);
  brush->tool_faces = std::move(tool_faces);
  level.taken_brushes.back().record = brush.get();
  return {std::move(brush), visgroup_id};
}

std::unique_ptr<Face> RmfReader::readface(ByteReader& r) {
  TextureRecord texture;
  texture.name = read_ntstring(r, kTextureNameSize);
  register_texture(texture.name);
  r.skip(kSkipFaceAfterName);
  texture.rightaxis = read_finite_vector3D(r);
  texture.shiftx = read_finite_float(r);
  texture.downaxis = read_finite_vector3D(r);
  texture.shifty = read_finite_float(r);
  texture.angle = read_finite_float(r);
  std::vector<Vector3D> vertices;
  std::array<Vector3D, 3> plane_points;
  readfacetail(r, texture, kSkipFaceAfterScales, vertices, plane_points);
  return std::make_unique<Face>(std::move(vertices), plane_points, std::move(texture));
}

// A face before 2.2: rotation, shifts and scales, but no texture axes. They
// are those of the standard projection of the face's plane, turned by the
// rotation; the corners are then projected as in a 2.2 face.
std::unique_ptr<Face> RmfReader::readfacewithoutaxes(ByteReader& r) {
  TextureRecord texture;
  texture.name = read_ntstring(r, layout_->face_name_size);
  register_texture(texture.name);
  r.skip(layout_->face_skip_after_name);
  texture.angle = read_finite_float(r);
  texture.shiftx = read_finite_float(r);
  texture.shifty = read_finite_float(r);
  std::vector<Vector3D> vertices;
  std::array<Vector3D, 3> plane_points;
  readfacetail(r, texture, layout_->face_skip_after_scales, vertices, plane_points);
  const TextureAxes axes = standard_texture_axes(
      plane_normal(plane_points[0], plane_points[1], plane_points[2]), texture.angle);
  texture.rightaxis = axes.right;
  texture.downaxis = axes.down;
  return std::make_unique<Face>(std::move(vertices), plane_points, std::move(texture));
}

// What ends every face record: the scales, after which the texture size is
// looked up, raw bytes, then the vertices and the three plane points, both
// turned into the reverse of their stored order.
void RmfReader::readfacetail(ByteReader& r, TextureRecord& texture, std::size_t skip_after_scales,
                             std::vector<Vector3D>& vertices,
                             std::array<Vector3D, 3>& plane_points) {
  texture.scalex = stored_scale(read_finite_float(r));
  texture.scaley = stored_scale(read_finite_float(r));
  lookup_texture_size(texture);
  r.skip(skip_after_scales);

  const std::int32_t vertex_count = read_int(r);
  require_records(r, vertex_count, kVectorSize, "a vector");
  for (std::int32_t i = 0; i < vertex_count; ++i) vertices.emplace_back(read_finite_vector3D(r));
  std::reverse(vertices.begin(), vertices.end());
  for (std::size_t i = 3; i-- > 0;) plane_points[i] = Vector3D(read_finite_vector3D(r));
}

std::pair<std::shared_ptr<Entity>, std::int32_t> RmfReader::readentity(ByteReader& r) {
  const std::int32_t visgroup_id = readvisgroupid(r);
  const ColourRGB colour = read_colour(r);
  const std::int32_t brush_count = read_int(r);
  const std::size_t first_solid = solid_brush_count();
  std::vector<std::shared_ptr<Brush>> entity_brushes;
  for (std::int32_t i = 0; i < brush_count; ++i) {
    read_lpstring(r);  // the object type of the brush; not compared
    entity_brushes.push_back(readbrush(r).first);
  }
  std::string classname = read_lpstring(r);
  r.skip(kSkipEntityAfterClass);
  const std::int32_t flags = read_int(r);
  Properties entity_properties = read_property_pairs(r, read_int(r));
  end_solid_entity(first_solid, entity_drawn_solid(classname, entity_properties));
  r.skip(layout_->entity_data_tail + kSkipEntityBeforeOrigin);
  const Triple origin = read_vector3D(r);
  r.skip(kSkipEntityTail);
  return {std::make_shared<Entity>(std::move(entity_brushes), colour, std::move(classname), flags,
                                   std::move(entity_properties), origin),
          visgroup_id};
}

void RmfReader::link(const ObjectRead& object) {
  const auto& [target, visgroup_id] = object;
  if (visgroup_id <= 0) return;
  if (const auto it = scene.visgroups.find(visgroup_id); it != scene.visgroups.end()) {
    target->visgroup = &it->second;
  }
}

void RmfReader::addobject(const std::shared_ptr<MapObject>& object) {
  // Lists one object; a group is numbered and returned so that its members
  // are listed next (depth first, a group before its members).
  const auto list = [this](const std::shared_ptr<MapObject>& o) -> Group* {
    if (auto entity = std::dynamic_pointer_cast<Entity>(o)) {
      scene.entities.push_back(std::move(entity));
    } else if (auto brush = std::dynamic_pointer_cast<Brush>(o)) {
      scene.brushes.push_back(std::move(brush));
    } else if (auto group = std::dynamic_pointer_cast<Group>(o)) {
      group->id = static_cast<int>(scene.groups.size());
      scene.groups.push_back(group);
      return group.get();
    }
    return nullptr;
  };

  struct OpenGroup {
    const Group* group;
    std::size_t next;
  };
  std::vector<OpenGroup> open;
  if (const Group* g = list(object)) open.push_back({g, 0});
  while (!open.empty()) {
    OpenGroup& top = open.back();
    if (top.next == top.group->objects.size()) {
      open.pop_back();
      continue;
    }
    const std::shared_ptr<MapObject>& member = top.group->objects[top.next++];
    if (const Group* g = list(member)) open.push_back({g, 0});
  }
}

EntityPath RmfReader::readpath(ByteReader& r) {
  std::string name = read_ntstring(r, kPathNameSize);
  std::string classname = read_ntstring(r, kPathNameSize);
  const std::int32_t pathtype = read_int(r);
  const std::int32_t node_count = read_int(r);
  std::vector<PathNode> nodes;
  for (std::int32_t i = 0; i < node_count; ++i) nodes.push_back(readpathnode(r));
  return EntityPath(std::move(name), std::move(classname), pathtype, std::move(nodes));
}

PathNode RmfReader::readpathnode(ByteReader& r) {
  const Triple position = read_vector3D(r);
  const std::int32_t index = read_int(r);
  std::string name_override = read_ntstring(r, kPathNameSize);
  Properties node_properties = read_property_pairs(r, read_int(r));
  return PathNode(position, index, std::move(name_override), std::move(node_properties));
}

}  // namespace quarvel
