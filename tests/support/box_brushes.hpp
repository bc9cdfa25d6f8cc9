/*
 * Turns boxes given by their lowest and highest corners into brushes, and whole levels of them
 * into the contents of a .map, .rmf or .jmf file. The geometry comes from box_faces alone:
 * map_box, rmf_box and jmf_box each recast its six faces, and map_level, rmf_level and jmf_level
 * put the brushes into the world and its entities. A test describes one BoxLevel and passes it to
 * box_level with a BoxFormat, so the same boxes can be tried in each format.
 */
#pragma once
// Axis-aligned box brushes in each level format, for tests that place
// brushes by their bounds: the brush text of a Valve 220 .map, the faces of
// an RMF solid and a JMF brush.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/fields.hpp"
#include "platform/numtext.hpp"
#include "support/jmf_fixture.hpp"
#include "support/rmf_fixture.hpp"

namespace quarvel::test {

struct BoxFace {
  std::array<Triple, 4> corners;  // clockwise seen from outside
  Triple normal;                  // outward
};

// Top, bottom, +x, -x, +y, -y.
inline std::array<BoxFace, 6> box_faces(const Triple& lo, const Triple& hi) {
  // Needs lo below hi on each axis. The normals are constants, so swapping the bounds of one axis
  // would mirror the corners and turn their order round while the normals stayed as they are.
  const double x0 = lo[0], y0 = lo[1], z0 = lo[2], x1 = hi[0], y1 = hi[1], z1 = hi[2];
  return {{
      {{{{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}}}, {0, 0, 1}},
      {{{{x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}}}, {0, 0, -1}},
      {{{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}}, {1, 0, 0}},
      {{{{x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}}}, {-1, 0, 0}},
      {{{{x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}, {x1, y1, z0}}}, {0, 1, 0}},
      {{{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}}, {0, -1, 0}},
  }};
}

// "{ ... }" with six plane lines; texture scale 8 keeps the coordinates of
// small boxes within studiomdl's range.
inline std::string map_box(const Triple& lo, const Triple& hi, const std::string& texture) {
  // Drops a trailing ".0", so "64.0" becomes "64" while "0.5" stays whole.
  const auto number = [](double v) {
    std::string t = shortest_text(v);
    if (t.size() > 2 && t.ends_with(".0")) t.resize(t.size() - 2);
    return t;
  };
  std::string brush = "{\n";
  for (const BoxFace& face : box_faces(lo, hi)) {
    // Three corners fix the plane; the fourth is left out, as a .map face is a plane and not a
    // polygon.
    for (int k = 0; k < 3; ++k)
      brush += "( " + number(face.corners[k][0]) + " " + number(face.corners[k][1]) + " " +
               number(face.corners[k][2]) + " ) ";
    // Every face gets the same texture axes, with no shift or rotation, so its texture coordinates
    // follow x and -y only.
    brush += texture + " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 8 8\n";
  }
  return brush + "}\n";
}

inline std::vector<RmfFace> rmf_box(const Triple& lo, const Triple& hi, const std::string& texture) {
  std::vector<RmfFace> faces;
  for (const BoxFace& box : box_faces(lo, hi)) {
    RmfFace face;
    face.texture = texture;
    face.vertices.assign(box.corners.begin(), box.corners.end());
    // The same three points that map_box writes, so both formats describe the same planes.
    face.plane = {box.corners[0], box.corners[1], box.corners[2]};
    face.scalex = face.scaley = 8;
    faces.push_back(face);
  }
  return faces;
}

inline JmfBrush jmf_box(const Triple& lo, const Triple& hi, const std::string& texture) {
  JmfBrush brush;
  for (const BoxFace& box : box_faces(lo, hi)) {
    JmfFace face;
    face.texture = texture;
    face.normal = box.normal;
    // Corners are narrowed to float: 0.5 stays exact, 0.1 is rounded. Tests that compare bounds
    // exactly need values a float can hold.
    for (const Triple& c : box.corners)
      face.vertices.push_back({static_cast<float>(c[0]), static_cast<float>(c[1]),
                               static_cast<float>(c[2]), 0, 0});
    brush.faces.push_back(face);
  }
  return brush;
}

// A level of box brushes: the world's, and brush entities with their keys.
// In an RMF level a brush may belong to a visibility group (id, 0: none).
struct BoxBrush {
  Triple lo, hi;
  std::string texture = "CRATE";
  // Read by rmf_level only; the other two formats leave it out.
  std::int32_t visgroup = 0;
};

struct BoxEntity {
  std::string classname;
  Pairs keys;  // besides "classname"
  std::vector<BoxBrush> brushes;
  std::int32_t visgroup = 0;
};

struct BoxLevel {
  std::vector<BoxBrush> world;
  std::vector<BoxEntity> entities;
  std::vector<RmfVisGroup> visgroups;  // RMF only
};

enum class BoxFormat { Map, Rmf, Jmf };

inline const char* box_suffix(BoxFormat format) {
  return format == BoxFormat::Map ? ".map" : format == BoxFormat::Rmf ? ".rmf" : ".jmf";
}

inline std::string map_level(const BoxLevel& level) {
  std::string text = "{\n\"classname\" \"worldspawn\"\n";
  for (const BoxBrush& b : level.world) text += map_box(b.lo, b.hi, b.texture);
  text += "}\n";
  for (const BoxEntity& e : level.entities) {
    text += "{\n\"classname\" \"" + e.classname + "\"\n";
    // Keys and values go in as they are, without escaping, so they must not contain a double
    // quote.
    for (const auto& [key, value] : e.keys) text += "\"" + key + "\" \"" + value + "\"\n";
    for (const BoxBrush& b : e.brushes) text += map_box(b.lo, b.hi, b.texture);
    text += "}\n";
  }
  return text;
}

inline std::string rmf_level(const BoxLevel& level) {
  ByteWriter w = rmf_begin(level.visgroups);
  // The count comes before the objects and covers the world's own brushes and the entities
  // together: two brushes and one entity give 3. Brushes inside an entity are not counted here,
  // since put_entity receives them with it.
  w.i32(static_cast<std::int32_t>(level.world.size() + level.entities.size()));
  for (const BoxBrush& b : level.world) put_solid(w, b.visgroup, rmf_box(b.lo, b.hi, b.texture));
  for (const BoxEntity& e : level.entities) {
    std::vector<std::vector<RmfFace>> brushes;
    for (const BoxBrush& b : e.brushes) brushes.push_back(rmf_box(b.lo, b.hi, b.texture));
    put_entity(w, e.visgroup, e.classname, brushes, e.keys);
  }
  put_world(w);
  w.i32(0);
  return w.bytes();
}

inline std::string jmf_level(const BoxLevel& level) {
  ByteWriter w = jmf_begin();
  JmfEntity world;
  world.classname = "worldspawn";
  // The world is written as an entity like the others, first and under the class name
  // "worldspawn".
  for (const BoxBrush& b : level.world) world.brushes.push_back(jmf_box(b.lo, b.hi, b.texture));
  put_entity(w, world);
  for (const BoxEntity& e : level.entities) {
    JmfEntity entity;
    entity.classname = e.classname;
    entity.properties = e.keys;
    for (const BoxBrush& b : e.brushes) entity.brushes.push_back(jmf_box(b.lo, b.hi, b.texture));
    put_entity(w, entity);
  }
  return w.bytes();
}

inline std::string box_level(BoxFormat format, const BoxLevel& level) {
  switch (format) {
    case BoxFormat::Map:
      return map_level(level);
    case BoxFormat::Rmf:
      return rmf_level(level);
    case BoxFormat::Jmf:
      return jmf_level(level);
  }
  // Reached only by a value outside the enumerators, which then gives an empty string.
  return {};
}

}  // namespace quarvel::test
