#include "geometry/mesh_junctions.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/t_junctions.hpp"
#include "platform/text.hpp"

namespace quarvel {

namespace {

// The mesh's triangles by texture group (names without regard to letter
// case: the compiler gives them one mesh), each group with the index of its
// corner positions. A corner is put into the edges of its own group only:
// the faces of one texture form one mesh of the model, where a corner on a
// neighbour's edge shows as a crack; mending across textures would add
// triangles for edges that are not shared within any mesh.
struct TextureGroups {
  std::vector<std::uint32_t> of_texture;  // texture index → group
  std::vector<std::unique_ptr<CornerIndex>> index;  // by group, made in the first round
};

TextureGroups texture_groups(const MeshStore& mesh) {
  TextureGroups groups;
  std::unordered_map<std::string, std::uint32_t> by_name;
  for (const std::string& name : mesh.texture_names) {
    const auto at =
        by_name.emplace(text::lower_ascii(name), static_cast<std::uint32_t>(by_name.size())).first;
    groups.of_texture.push_back(at->second);
  }
  // A mesh built without names (a test's) has a group for each index.
  std::uint32_t count = static_cast<std::uint32_t>(by_name.size());
  for (const MeshTriangle& triangle : mesh.allfaces)
    while (groups.of_texture.size() <= triangle.texture) groups.of_texture.push_back(count++);
  groups.index.resize(count);
  return groups;
}

// edge_corners of each texture group, against that group's corners, as one
// list sorted by triangle (and within one by edge and along).
std::vector<EdgeCorner> group_edge_corners(const MeshStore& mesh,
                                           const std::vector<CornerPositions>& positions,
                                           const std::vector<char>& fresh, TextureGroups& groups,
                                           WorkerPool* pool) {
  std::vector<std::vector<std::uint32_t>> members(groups.index.size());
  for (std::uint32_t t = 0; t < mesh.allfaces.size(); ++t)
    members[groups.of_texture[mesh.allfaces[t].texture]].push_back(t);
  std::vector<EdgeCorner> inserts;
  std::vector<CornerPositions> group_positions;
  std::vector<char> group_fresh;
  for (std::size_t g = 0; g < members.size(); ++g) {
    if (members[g].empty()) continue;
    group_positions.clear();
    group_fresh.clear();
    for (const std::uint32_t t : members[g]) {
      group_positions.push_back(positions[t]);
      if (!fresh.empty()) group_fresh.push_back(fresh[t]);
    }
    // Mending puts no new position in: the index of the first round serves them all.
    if (!groups.index[g]) groups.index[g] = std::make_unique<CornerIndex>(group_positions);
    std::vector<EdgeCorner> found =
        edge_corners(group_positions, *groups.index[g], fresh.empty() ? nullptr : &group_fresh,
                     Marks::edges, pool);
    for (EdgeCorner& corner : found) corner.triangle = members[g][corner.triangle];
    inserts.insert(inserts.end(), found.begin(), found.end());
  }
  std::stable_sort(inserts.begin(), inserts.end(),
                   [](const EdgeCorner& a, const EdgeCorner& b) { return a.triangle < b.triangle; });
  return inserts;
}

// One round: the corners found on edges put in. Cutting a triangle again
// makes new inner edges, which may run through a corner of another face
// lying on this one: the next round puts that in too. The pieces' edges
// along the cut triangle's outline hold no corner the round did not put in,
// so only the inner ones are looked at again.
// fresh: the edges to look at (all when empty; bit k of a triangle's mark
// for its edge k), then the inner edges this round made.
std::size_t mend_once(MeshStore& mesh, std::vector<char>& fresh, TextureGroups& groups,
                      WorkerPool* pool) {
  std::vector<CornerPositions> positions;
  positions.reserve(mesh.allfaces.size());
  for (const MeshTriangle& triangle : mesh.allfaces)
    positions.push_back({mesh.corner(triangle, 0).v, mesh.corner(triangle, 1).v,
                         mesh.corner(triangle, 2).v});
  const std::vector<EdgeCorner> inserts = group_edge_corners(mesh, positions, fresh, groups, pool);
  fresh.clear();
  if (inserts.empty()) return 0;

  const std::size_t before = mesh.allfaces.size();
  auto triangles = std::move(mesh.allfaces);
  mesh.allfaces = {};
  mesh.allfaces.reserve(before + 2 * inserts.size());
  std::vector<MeshIndex> corners;
  Polygon outline;
  std::vector<CornerTriangle> cut;
  std::size_t next = 0;
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    const MeshTriangle triangle = triangles[t];
    const std::size_t first = next;
    while (next < inserts.size() && inserts[next].triangle == t) ++next;
    if (first == next) {
      mesh.allfaces.push_back(triangle);
      fresh.push_back(0);
      continue;
    }
    const std::vector<SplitCorner> split =
        split_outline(positions[t], inserts.data() + first, inserts.data() + next);
    corners.clear();
    outline.clear();
    for (const SplitCorner& corner : split) {
      outline.push_back(corner.position);
      const MeshIndex from = triangle.corners[corner.edge];
      if (corner.along == 0.0) {
        corners.push_back(from);
        continue;
      }
      const MeshIndex to = triangle.corners[(corner.edge + 1) % 3];
      // Copies: adding a corner may move the array.
      const MeshCorner a = mesh.allpolypoints[from];
      const MeshCorner b = mesh.allpolypoints[to];
      const Vector3D texture = a.t + (b.t - a.t) * corner.along;
      MeshIndex normal = a.n;
      if (a.n != b.n) {
        const Vector3D na = mesh.normals[a.n];
        const Vector3D nb = mesh.normals[b.n];
        normal = mesh.add_normal(normalized(na + (nb - na) * corner.along));
      }
      corners.push_back(mesh.add_corner(corner.position, texture, normal));
    }
    drop_repeated_corners(outline, corners);
    const CornerPositions& p = positions[t];
    // Corners put in lie within the reach of the edge, not on it exactly.
    triangulate_convex(outline, cross(p[1] - p[0], p[2] - p[1]), cut, kJunctionReach);
    if (cut.empty()) {
      mesh.allfaces.push_back(triangle);
      fresh.push_back(0);
      continue;
    }
    const std::size_t n = outline.size();
    const auto inner = [n](std::size_t from, std::size_t to) {
      return to != (from + 1) % n && from != (to + 1) % n;
    };
    for (const CornerTriangle& piece : cut) {
      mesh.add_triangle(corners[piece.a], corners[piece.b], corners[piece.c], triangle.texture);
      fresh.push_back(static_cast<char>(inner(piece.a, piece.b) | inner(piece.b, piece.c) << 1 |
                                        inner(piece.c, piece.a) << 2));
    }
  }
  return mesh.allfaces.size() - before;
}

}  // namespace

std::size_t mend_t_junctions(MeshStore& mesh, WorkerPool* pool) {
  TextureGroups groups = texture_groups(mesh);
  return mend_in_rounds(
      [&](std::vector<char>& fresh) { return mend_once(mesh, fresh, groups, pool); });
}

}  // namespace quarvel
