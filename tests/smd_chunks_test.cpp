#include "app/smd_chunks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>

#include "app/model_text.hpp"
#include "app/stages.hpp"
#include "formats/reader.hpp"
#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/parallel.hpp"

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

std::string alone(const MeshStore& mesh, bool obj_axes, std::size_t per_chunk) {
  std::string text;
  StringSink sink(text);
  SmdChunks(mesh, obj_axes, per_chunk).write(sink);
  return text;
}

// Writes on this thread while another helps once the writing has begun;
// returns the chunks the helper formatted.
std::size_t write_helped(SmdChunks& chunks, ByteSink& sink) {
  std::atomic<bool> writing{false};
  std::size_t helped = 0;
  run_both(
      [&] {
        writing = true;
        chunks.write(sink);
      },
      [&] {
        while (!writing) yield_thread();
        helped = chunks.help();
      });
  return helped;
}

// Whatever the chunks and whoever formats them, the text is the one of a
// single chunk written on one thread. A helper that starts before the
// writing formats nothing (the writing thread may be the helper's own).
TEST(SmdChunks, TheTextIsTheSameWhoeverFormatsTheChunks) {
  for (const int triangles : {0, 1, 7, 64, 2000}) {
    for (const bool obj_axes : {false, true}) {
      const MeshStore mesh = numbered_mesh(triangles);
      const std::string whole = alone(mesh, obj_axes, 1 << 20);
      ASSERT_EQ(whole.rfind("end"), whole.size() - 3 - std::string(hostfs::kLineBreak).size());
      for (const std::size_t per_chunk : {1u, 3u, 64u, 1024u}) {
        SCOPED_TRACE(testing::Message()
                     << triangles << " triangles, " << per_chunk << " per chunk");
        EXPECT_EQ(alone(mesh, obj_axes, per_chunk), whole);

        SmdChunks early(mesh, obj_axes, per_chunk);
        EXPECT_EQ(early.help(), 0u);
        std::string text;
        StringSink sink(text);
        early.write(sink);
        EXPECT_EQ(text, whole);
      }
    }
  }
}

// Corners shared as a face's triangles share them, and corners met again
// far apart (32 and more corners later), some with numbers of the general
// formatting: every line is the corner's own, as written one by one.
TEST(SmdChunks, SharedCornersAreWrittenAsEachTriangleNamesThem) {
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

  std::string expected;
  StringSink expected_sink(expected);
  SmdWriter one_by_one(expected_sink);
  for (const MeshTriangle& triangle : mesh.allfaces) {
    one_by_one.texture(mesh.texture_of(triangle));
    for (const MeshIndex index : triangle.corners) {
      const MeshCorner& c = mesh.allpolypoints[index];
      const Vector3D& n = mesh.normal_of(c);
      one_by_one.corner({c.v.x(), c.v.y(), c.v.z(), n.x(), n.y(), n.z(), c.t[0], c.t[1] + 1});
    }
  }
  one_by_one.finish();
  ASSERT_NE(expected.find("inf"), std::string::npos);
  for (const std::size_t per_chunk : {1u, 5u, 1024u})
    EXPECT_EQ(alone(mesh, false, per_chunk), expected) << per_chunk << " per chunk";
}

TEST(SmdChunks, AHelperBesideTheWritingGivesTheSameText) {
  const MeshStore mesh = numbered_mesh(3000);
  const std::string whole = alone(mesh, false, 1 << 20);
  // The helper cannot be made to run at a given moment; within some rounds
  // it formats chunks, and in every round the text stays the same.
  std::size_t helped = 0;
  for (int round = 0; round < 50 && helped == 0; ++round) {
    SmdChunks chunks(mesh, false, 16);
    std::string text;
    StringSink sink(text);
    helped += write_helped(chunks, sink);
    ASSERT_EQ(text, whole) << "round " << round;
  }
  EXPECT_GT(helped, 0u);
}

// The writing fails (a full disk): the helper stops instead of waiting for
// the writing to move on, and the failure is the writing's.
TEST(SmdChunks, AFailedWritingEndsTheHelping) {
  struct FailingSink : ByteSink {
    void write(std::string_view) override { throw QuarvelError("the disk is full"); }
  } sink;
  const MeshStore mesh = numbered_mesh(3000);
  SmdChunks chunks(mesh, false, 1);
  try {
    write_helped(chunks, sink);
    FAIL() << "no failure";
  } catch (const QuarvelError& failure) {
    EXPECT_STREQ(failure.what(), "the disk is full");
  }
}

}  // namespace
}  // namespace quarvel
