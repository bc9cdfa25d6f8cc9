#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/model_text.hpp"
#include "app/smd_text.hpp"
#include "app/stages.hpp"
#include "formats/reader.hpp"
#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {
namespace {

// Triangles whose lines differ from one to the next (each its own position,
// normal, texture coordinate and, now and then, texture).
MeshStore numbered_mesh(int triangles) {
  MeshStore mesh;
  for (int i = 0; i < triangles; ++i) {
    const double x = i * 0.25;
    const MeshIndex n = mesh.add_normal({0, x, 1});
    const MeshIndex a = mesh.add_corner({x, -x, 1}, {0.5, x, 0}, n);
    const MeshIndex b = mesh.add_corner({x + 1, 2, -x}, {x, 0.125, 0}, n);
    const MeshIndex c = mesh.add_corner({3, x, x}, {-x, 1, 0}, n);
    mesh.add_triangle(a, b, c, mesh.texture_index(i % 5 == 0 ? "CRATE" : "{FENCE"));
  }
  return mesh;
}

std::string smd_text(const MeshStore& mesh, bool obj_axes) {
  std::string text;
  StringSink sink(text);
  write_smd_text(mesh, obj_axes, sink);
  return text;
}

// The text with every corner line formatted on its own, nothing kept.
std::string one_by_one(const MeshStore& mesh, bool obj_axes) {
  std::string text;
  StringSink sink(text);
  SmdWriter out(sink);
  for (const MeshTriangle& triangle : mesh.allfaces) {
    out.texture(mesh.texture_of(triangle));
    for (const MeshIndex index : triangle.corners) {
      const MeshCorner& c = mesh.allpolypoints[index];
      const Vector3D& v = c.v;
      const Vector3D& n = mesh.normal_of(c);
      if (obj_axes)
        out.corner({v.x(), -v.z(), v.y(), n.x(), -n.z(), n.y(), c.t[0], c.t[1] + 1});
      else
        out.corner({v.x(), v.y(), v.z(), n.x(), n.y(), n.z(), c.t[0], c.t[1] + 1});
    }
  }
  out.finish();
  return text;
}

// Meshes of no triangle to many, either axes: the text is the one of every
// corner line formatted on its own, ending with "end".
TEST(SmdText, EveryMeshGivesTheLinesOfItsCornersOneByOne) {
  for (const int triangles : {0, 1, 7, 64, 2000}) {
    for (const bool obj_axes : {false, true}) {
      SCOPED_TRACE(testing::Message() << triangles << " triangles, obj axes " << obj_axes);
      const MeshStore mesh = numbered_mesh(triangles);
      const std::string text = smd_text(mesh, obj_axes);
      EXPECT_EQ(text, one_by_one(mesh, obj_axes));
      EXPECT_EQ(text.rfind("end"), text.size() - 3 - std::string(hostfs::kLineBreak).size());
    }
  }
}

// Corners shared as a face's triangles share them, and corners met again
// far apart (32 and more corners later), some with numbers of the general
// formatting: every line is the corner's own, as written one by one.
TEST(SmdText, SharedCornersAreWrittenAsEachTriangleNamesThem) {
  MeshStore mesh;
  // The corners of a face mostly share a normal record; some faces share
  // one, some corners have their own, and one normal needs the general
  // formatting.
  const MeshIndex normals[] = {mesh.add_normal({0, 0, 1}), mesh.add_normal({0.6, -0.8, 0}),
                               mesh.add_normal({0, 0, 1}),
                               mesh.add_normal({std::numeric_limits<double>::infinity(), 0, 0})};
  const MeshIndex crate = mesh.texture_index("CRATE");
  // Some corners repeat the position of an earlier one (as the faces
  // meeting at a brush's corner do); two differ only in the sign of a zero.
  for (int k = 0; k < 80; ++k) {
    const double x = k == 7 ? 1e300 : k == 40 ? -std::numeric_limits<double>::infinity() : k;
    const MeshIndex normal = k == 50 ? normals[3] : k % 5 == 4 ? normals[1] : normals[k / 6 % 3];
    Vector3D position{x, k * 0.5, -1};
    if (k % 9 == 8) position = mesh.allpolypoints[static_cast<std::size_t>(k - 5)].v;
    if (k == 60 || k == 61) position = {k == 60 ? 0.0 : -0.0, 2, -1};
    mesh.add_corner(position, {0.25 * k, 1, 0}, normal);
  }
  // Fans of faces of 6 corners, then triangles naming corners across the
  // whole list.
  for (MeshIndex face = 0; face + 6 <= 80; face += 6)
    for (MeshIndex k = 1; k + 1 < 6; ++k) mesh.add_triangle(face, face + k, face + k + 1, crate);
  for (MeshIndex k = 0; k + 64 < 80; ++k) mesh.add_triangle(k, k + 32, k + 64, crate);
  mesh.add_triangle(7, 40, 7, crate);

  const std::string expected = one_by_one(mesh, false);
  ASSERT_NE(expected.find("inf"), std::string::npos);
  EXPECT_EQ(smd_text(mesh, false), expected);
}

// The text of the pieces, written by the caller while `helpers` threads of
// a pool help format them, as a conversion does beside its report.
std::string pieces_text(const MeshStore& mesh, bool obj_axes, unsigned helpers, ByteSink* sink = nullptr) {
  std::string text;
  StringSink into(text);
  SmdTextPieces pieces(mesh, obj_axes);
  WorkerPool pool(helpers + 1);
  pool.for_each_beside(
      [&] {
        try {
          pieces.write(sink != nullptr ? *sink : into);
        } catch (...) {
          pieces.stop();
          throw;
        }
        pieces.stop();
      },
      helpers, [&](std::size_t) { pieces.help(); });
  return text;
}

// Meshes of no piece, of part of one and of many more pieces than there are
// buffers (a piece is 256 triangles, 8 are held), written with no helper or
// with several: the text is write_smd_text's, byte for byte.
TEST(SmdText, PiecesFormattedSideBySideGiveTheTextOfOneWriter) {
  for (const int triangles : {0, 1, 255, 256, 257, 9000}) {
    const MeshStore mesh = numbered_mesh(triangles);
    for (const bool obj_axes : {false, true}) {
      const std::string expected = smd_text(mesh, obj_axes);
      for (const unsigned helpers : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << triangles << " triangles, obj axes " << obj_axes << ", "
                                        << helpers << " helpers");
        EXPECT_EQ(pieces_text(mesh, obj_axes, helpers), expected);
      }
    }
  }
}

// A sink that fails once it holds more than `room` bytes.
class FullSink : public ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  void write(std::string_view bytes) override {
    if (bytes.size() > room_) throw QuarvelError("disk full");
    room_ -= bytes.size();
  }

 private:
  std::size_t room_;
};

// The file failing part way: the writer raises its failure, and the helpers,
// some waiting for a buffer, leave (the pool's call returns).
TEST(SmdText, PiecesStopWhenTheFileFails) {
  const MeshStore mesh = numbered_mesh(20000);
  for (const std::size_t room : {std::size_t{0}, std::size_t{1} << 20}) {
    for (const unsigned helpers : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << room << " bytes of room, " << helpers << " helpers");
      FullSink sink(room);
      try {
        pieces_text(mesh, false, helpers, &sink);
        ADD_FAILURE() << "the text fitted";
      } catch (const QuarvelError& e) {
        EXPECT_STREQ(e.what(), "disk full");
      }
    }
  }
}

}  // namespace
}  // namespace quarvel
