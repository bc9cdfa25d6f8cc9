#pragma once
// Writers of RMF test fixtures in the layout of any version Worldcraft and
// Hammer wrote (0.8 to 2.2), one record at a time: version and signature,
// objects, the world, and what ends the file.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/fields.hpp"
#include "support/byte_writer.hpp"

namespace quarvel::test {

// The layout facts the writers need, by version.
struct RmfVersion {
  float value = 2.2f;
  bool id_lists() const { return value < 1.0f; }     // 0.8, 0.9: visgroup id lists, world visgroups, no paths
  bool entity_tail() const { return value > 1.5f; }  // 1.6 on: 12 bytes end the entity data
  std::size_t name_size() const { return value < 0.85f ? 16 : value < 1.7f ? 40 : 256; }
  std::size_t name_pad() const { return value > 1.7f ? 4 : 0; }
  bool axes() const { return value > 2.0f; }
  std::size_t skip_after_scales() const { return value < 1.0f ? 0 : value < 1.7f ? 4 : 16; }
};

inline constexpr float kRmfVersions[] = {0.8f, 0.9f, 1.4f, 1.6f, 1.8f, 2.2f};

struct RmfFace {
  std::string texture = "CLIP";
  std::vector<Triple> vertices;  // in file order (the reader reverses them)
  std::array<Triple, 3> plane{Triple{0, 0, 0}, Triple{0, 0, 1}, Triple{1, 0, 0}};  // file order
  Triple right{1, 0, 0};  // stored from 2.2 on
  Triple down{0, 0, -1};
  float shiftx = 0, shifty = 0, angle = 0, scalex = 1, scaley = 1;
};

inline void put_vec(ByteWriter& w, const Triple& v) {
  w.vec(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

inline void put_face(ByteWriter& w, const RmfFace& f, RmfVersion v = {}) {
  w.fixed(f.texture, v.name_size()).zeros(v.name_pad());
  if (v.axes()) {
    put_vec(w, f.right);
    w.f32(f.shiftx);
    put_vec(w, f.down);
    w.f32(f.shifty).f32(f.angle);
  } else {
    w.f32(f.angle).f32(f.shiftx).f32(f.shifty);
  }
  w.f32(f.scalex).f32(f.scaley).zeros(v.skip_after_scales());
  w.i32(static_cast<std::int32_t>(f.vertices.size()));
  for (const auto& p : f.vertices) put_vec(w, p);
  for (const auto& p : f.plane) put_vec(w, p);
}

// The visibility group part of an object header: one int32, or before 1.4 a
// list of 8 byte ids holding this one first.
inline void put_visgroup_id(ByteWriter& w, std::int32_t visgroup, RmfVersion v) {
  if (!v.id_lists()) {
    w.i32(visgroup);
    return;
  }
  w.i32(8).u8(static_cast<std::uint8_t>(visgroup)).zeros(7);
}

// A solid body (no type text).
inline void put_solid_body(ByteWriter& w, std::int32_t visgroup, const std::vector<RmfFace>& faces,
                           RmfVersion v = {}) {
  put_visgroup_id(w, visgroup, v);
  w.rgb(10, 20, 30).zeros(4).i32(static_cast<std::int32_t>(faces.size()));
  for (const auto& f : faces) put_face(w, f, v);
}

inline void put_solid(ByteWriter& w, std::int32_t visgroup, const std::vector<RmfFace>& faces = {},
                      RmfVersion v = {}) {
  w.lp("CMapSolid");
  put_solid_body(w, visgroup, faces, v);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline void put_pairs(ByteWriter& w, const Pairs& pairs) {
  w.i32(static_cast<std::int32_t>(pairs.size()));
  for (const auto& [k, val] : pairs) w.lp(k).lp(val);
}

inline void put_entity(ByteWriter& w, std::int32_t visgroup, const std::string& classname,
                       const std::vector<std::vector<RmfFace>>& brushes, const Pairs& props = {},
                       Triple origin = {0, 0, 0}, std::int32_t flags = 0, RmfVersion v = {}) {
  w.lp("CMapEntity");
  put_visgroup_id(w, visgroup, v);
  w.rgb(1, 2, 3).i32(static_cast<std::int32_t>(brushes.size()));
  for (const auto& b : brushes) {
    w.lp("anything");
    put_solid_body(w, 7, b, v);
  }
  w.lp(classname).zeros(4).i32(flags);
  put_pairs(w, props);
  w.zeros(v.entity_tail() ? 14 : 2);
  put_vec(w, origin);
  w.zeros(4);
}

inline void put_group(ByteWriter& w, std::int32_t visgroup, std::int32_t members,
                      RmfVersion v = {}) {
  w.lp("CMapGroup");
  put_visgroup_id(w, visgroup, v);
  w.rgb(4, 5, 6).i32(members);
}

struct RmfVisGroup {
  std::string name;
  std::int32_t id;
  bool visible;
};

// Version, signature, visgroups (from 1.4 on) and the world's header; the
// object count comes next.
inline ByteWriter rmf_begin(const std::vector<RmfVisGroup>& visgroups = {}, RmfVersion v = {}) {
  ByteWriter w;
  w.f32(v.value).raw("RMF");
  if (!v.id_lists()) {
    w.i32(static_cast<std::int32_t>(visgroups.size()));
    for (const auto& g : visgroups)
      w.fixed(g.name, 128).rgb(9, 8, 7).zeros(1).i32(g.id).boolean(g.visible).zeros(3);
  }
  w.lp("CMapWorld");
  put_visgroup_id(w, 0, v);
  w.rgb(220, 220, 220);
  return w;
}

// The world's entity data after the objects. From 1.4 on the path count
// comes next; before, the world's visibility groups (put_world_visgroups).
inline void put_world(ByteWriter& w, std::int32_t spawnflags = 0, const Pairs& props = {},
                      RmfVersion v = {}) {
  w.lp("worldspawn").zeros(4).i32(spawnflags);
  put_pairs(w, props);
  w.zeros(v.entity_tail() ? 12 : 0);
}

// The 136-byte records that end a 0.8 or 0.9 file.
inline void put_world_visgroups(ByteWriter& w, const std::vector<RmfVisGroup>& visgroups) {
  w.i32(static_cast<std::int32_t>(visgroups.size()));
  for (const auto& g : visgroups)
    w.fixed(g.name, 128).rgba(9, 8, 7, 0).u8(static_cast<std::uint8_t>(g.id)).boolean(g.visible)
        .zeros(2);
}

}  // namespace quarvel::test
