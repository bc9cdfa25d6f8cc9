#include "app/smd_chunks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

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
