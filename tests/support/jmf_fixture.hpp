/*
 * Puts a level together front to back in one byte writer: jmf_begin returns a writer filled up to
 * the entities, and put_entity is then called on it once per entity, writing that entity's brushes
 * and their faces on the way down. Nothing is patched later, so each count goes out ahead of what
 * it counts and the order of calls is the order of the bytes. The structs hold the values a test
 * can vary; the other fields are written as fixed fillers.
 */
#pragma once
// Writers of JMF test fixtures (J.A.C.K 121 and 122): faces, brushes,
// entities and everything that comes before the entities.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/fields.hpp"
#include "support/byte_writer.hpp"

namespace quarvel::test {

struct JmfVertex {
  float x, y, z, u, v;
};

struct JmfFace {
  std::string texture = "NULL";
  std::vector<JmfVertex> vertices;
  Triple normal{0, 0, 1};
  float scalex = 1, scaley = 1;
};

struct JmfBrush {
  std::vector<JmfFace> faces;
  std::int32_t group = 0;
  std::int32_t curves = 0;
};

using JmfPairs = std::vector<std::pair<std::string, std::string>>;

struct JmfEntity {
  std::string classname = "info_target";
  Triple origin{0, 0, 0};
  std::int32_t group = 0;
  std::int32_t flags = 0;
  JmfPairs properties;
  std::vector<JmfBrush> brushes;
};

struct JmfGroup {
  std::int32_t id, parent;
  std::uint8_t red = 0;
};

inline void put_jmf_vec(ByteWriter& w, const Triple& v) {
  w.vec(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

inline void put_face(ByteWriter& w, const JmfFace& f) {
  w.i32(0).i32(static_cast<std::int32_t>(f.vertices.size()));
  w.vec(1, 0, 0).f32(0).vec(0, -1, 0).f32(0).f32(f.scalex).f32(f.scaley).f32(0).i32(0).zeros(16);
  w.fixed(f.texture, 64);
  put_jmf_vec(w, f.normal);
  w.f32(0).i32(0);
  // Six floats a vertex: the position, u, v and a fixed 99. Their count went out at the head of
  // the face, before the texture name and the normal.
  for (const auto& v : f.vertices) w.vec(v.x, v.y, v.z).f32(v.u).f32(v.v).f32(99);
}

inline void put_brush(ByteWriter& w, const JmfBrush& b) {
  // The curve count opens the brush, but the curve data follows the faces: each counted curve adds
  // 37004 zero bytes at the end, so curves = 2 adds 74008.
  w.i32(b.curves).i32(0).i32(b.group).i32(0).rgba(1, 2, 3, 4).i32(2).i32(11).i32(12);
  w.i32(static_cast<std::int32_t>(b.faces.size()));
  for (const auto& f : b.faces) put_face(w, f);
  for (int i = 0; i < b.curves; ++i) w.zeros(37004);
}

// The entity up to the first of its 13 texts.
inline void put_entity_head(ByteWriter& w, const JmfEntity& e) {
  w.lp2(e.classname);
  put_jmf_vec(w, e.origin);
  w.i32(0).i32(e.group).i32(0).rgba(5, 6, 7, 8);
}

inline void put_entity(ByteWriter& w, const JmfEntity& e) {
  put_entity_head(w, e);
  // Even positions hold "text" and odd ones are empty, so seven of the thirteen are filled and a
  // reader meets both kinds.
  for (int i = 0; i < 13; ++i) w.lp2(i % 2 ? "" : "text");
  w.i32(e.flags).vec(0, 90, 0).i32(0).zeros(4).i32(0).i32(0).i16(0).i16(0).i32(0);
  w.f32(0).f32(0).f32(0).zeros(28);
  w.i32(static_cast<std::int32_t>(e.properties.size()));
  for (const auto& [k, v] : e.properties) w.lp2(k).lp2(v);
  w.i32(2).i32(1).i32(2);  // visibility group ids
  w.i32(static_cast<std::int32_t>(e.brushes.size()));
  for (const auto& b : e.brushes) put_brush(w, b);
}

// Everything before the entities: export paths, background images (from
// version 122), groups, one visibility group, cameras and one path.
inline ByteWriter jmf_begin(std::int32_t version = 122, const std::vector<JmfGroup>& groups = {}) {
  ByteWriter w;
  w.raw("JHMF").i32(version).i32(2).lp2("C:\\export\\a.map").lp2("");
  // Version 121 has no image records; writing them there would shift everything that follows.
  if (version >= 122) {
    for (int i = 0; i < 3; ++i) w.lp2("bg.bmp").f64(1.0).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6);
  }
  w.i32(static_cast<std::int32_t>(groups.size()));
  for (const auto& g : groups) w.i32(g.id).i32(g.parent).i32(0).i32(0).rgba(g.red, 0, 0, 255);
  w.i32(1).lp2("visgroup").i32(1).rgba(1, 1, 1, 1).boolean(true);
  w.vec(0, 0, 0).vec(1, 1, 1);
  w.i32(1).vec(0, 0, 0).vec(1, 0, 0).i32(0).rgba(0, 0, 0, 0);
  w.i32(1).lp2("path").lp2("path_corner").i32(0).zeros(4).rgba(0, 0, 0, 0).i32(1);
  w.lp2("node").lp2("").vec(1, 2, 3).vec(0, 0, 0).i32(0).rgba(0, 0, 0, 0);
  w.i32(1).lp2("speed").lp2("10");
  return w;
}

}  // namespace quarvel::test
