#include "geometry/mesh_store.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quarvel {
namespace {

// Two triangles sharing an edge: the shared corners are one record each, so
// a normal replaced on one shows in both triangles.
TEST(MeshStore, TrianglesReferToSharedCornersByIndex) {
  MeshStore mesh;
  const MeshIndex up = mesh.add_normal({0, 0, 1});
  const MeshIndex a = mesh.add_corner({0, 0, 0}, {0, 0, 0}, up);
  const MeshIndex b = mesh.add_corner({1, 0, 0}, {1, 0, 0}, up);
  const MeshIndex c = mesh.add_corner({0, 1, 0}, {0, -1, 0}, up);
  const MeshIndex d = mesh.add_corner({1, 1, 0}, {1, -1, 0}, up);
  mesh.add_triangle(a, b, c, mesh.texture_index("CRATE1"));
  mesh.add_triangle(b, d, c, mesh.texture_index("crate1"));
  mesh.add_triangle(c, d, a, mesh.texture_index("CRATE1"));

  EXPECT_EQ(mesh.texture_names, (std::vector<std::string>{"CRATE1", "crate1"})) << "exact names";
  EXPECT_EQ(mesh.texture_of(mesh.allfaces[2]), "CRATE1");
  mesh.allpolypoints[b].n = mesh.add_normal({0, 0.6, 0.8});
  EXPECT_EQ(mesh.normal_of(mesh.corner(mesh.allfaces[0], 1)), Vector3D(0, 0.6, 0.8));
  EXPECT_EQ(mesh.normal_of(mesh.corner(mesh.allfaces[1], 0)), Vector3D(0, 0.6, 0.8));
  EXPECT_EQ(mesh.normal_of(mesh.allpolypoints[a]), Vector3D(0, 0, 1));
}

// The position index lists one entry per corner, in corner order, the same
// record repeated; positions are keys by exact value (0.0 and -0.0 alike).
TEST(MeshStore, PositionIndexListsEveryCornersNormalRecord) {
  MeshStore mesh;
  const MeshIndex shared = mesh.add_normal({1, 0, 0});
  const MeshIndex own = mesh.add_normal({1, 0, 0});
  mesh.add_corner({0, 0, 0}, {}, shared);
  mesh.add_corner({0, 0, 5}, {}, own);
  mesh.add_corner({-0.0, 0, 0}, {}, shared);
  mesh.add_corner({0, 0, 0}, {}, own);
  const NormalMap vn_map = mesh.vn_map();
  ASSERT_EQ(vn_map.size(), 2u);
  EXPECT_EQ(vn_map.at({0, 0, 0}), (std::vector<MeshIndex>{shared, shared, own}));
  EXPECT_EQ(vn_map.at({0, 0, 5}), std::vector<MeshIndex>{own});
}

}  // namespace
}  // namespace quarvel
