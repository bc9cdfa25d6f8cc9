/*
 * Turns the triangles of a mesh store into a FitMesh: flat parallel arrays with three corners, one
 * texture index and one face number for each triangle. store_textures first numbers the textures
 * in use, and that table then translates the store's texture ids while read_corners converts
 * positions, normals and texture coordinates. fit_mesh_from fills arrays of the final size in
 * runs, which may go to different threads, and afterwards numbers the faces in one ordered pass.
 * append_store_triangles takes the same corner path for part of a store, but gives no face
 * numbers.
 */
#include "app/fit/fit_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <limits>
#include <unordered_map>

#include "platform/text.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

std::array<double, 3> written_axes(const Vector3D& a, bool obj_axes) {
  // A quarter turn about x: (1, 2, 3) becomes (1, -3, 2). Positions and normals both go through
  // here, so they stay in step.
  if (obj_axes) return {a.x(), -a.z(), a.y()};
  return {a.x(), a.y(), a.z()};
}

struct FacePlane {
  std::array<double, 3> normal{};
  double distance = 0.0;
  bool valid = false;
};

FacePlane plane_of(const FitCorner* c) {
  const auto& a = c[0].position;
  const auto& b = c[1].position;
  const auto& d = c[2].position;
  const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  const std::array<double, 3> n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  FacePlane plane;
  // Written as a negation so that a NaN length fails too. The plane returned here keeps valid
  // false, and nothing is divided by a zero length.
  if (!(length > 0.0) || !std::isfinite(length)) return plane;
  plane.normal = {n[0] / length, n[1] / length, n[2] / length};
  plane.distance = plane.normal[0] * a[0] + plane.normal[1] * a[1] + plane.normal[2] * a[2];
  plane.valid = true;
  return plane;
}

// Planes of one face agree up to the rounding of their triangles' corners.
bool same_plane(const FacePlane& p, const FacePlane& q) {
  if (!p.valid || !q.valid) return true;  // a sliver stays with its neighbour
  for (int i = 0; i < 3; ++i)
    if (std::abs(p.normal[i] - q.normal[i]) > 1e-6) return false;
  // The tolerance is 0.001 up to a distance of 1 and grows with p's distance beyond it: at 2000
  // the distances may differ by 2.
  return std::abs(p.distance - q.distance) <= 1e-3 * std::max(1.0, std::abs(p.distance));
}

}  // namespace

void FitMesh::add_triangle(const FitCorner& a, const FitCorner& b, const FitCorner& c,
                           std::uint32_t texture, std::uint32_t face) {
  // Triangle t owns corners 3t to 3t + 2 and entry t of the other two arrays, so all three must
  // grow together.
  corners.push_back(a);
  corners.push_back(b);
  corners.push_back(c);
  texture_of.push_back(texture);
  face_of.push_back(face);
}

void FitMesh::truncate(std::size_t triangles) {
  // Checked before anything changes, since resize would otherwise grow the arrays with blank
  // triangles.
  if (triangles > triangle_count()) throw std::logic_error("Truncating a mesh to more triangles");
  corners.resize(3 * triangles);
  texture_of.resize(triangles);
  face_of.resize(triangles);
}

// Keeps the texture table but no triangles, so texture indices taken from this mesh mean the same
// in the copy.
FitMesh FitMesh::empty_copy() const {
  FitMesh copy;
  copy.textures = textures;
  copy.texture_key = texture_key;
  copy.key_count = key_count;
  return copy;
}

std::vector<std::uint32_t> first_spellings(const FitMesh& mesh) {
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> first(mesh.key_count, kNone);
  // Going upwards and filling only empty slots keeps the lowest index of each key: with keys 0, 0,
  // 1 the result is 0, 2.
  for (std::size_t i = 0; i < mesh.textures.size(); ++i)
    if (first[mesh.texture_key[i]] == kNone) first[mesh.texture_key[i]] = static_cast<std::uint32_t>(i);
  return first;
}

std::string texture_key_text(const std::string& name) {
  return text::lower_ascii(name);
}

StoreTextures store_textures(const MeshStore& store) {
  StoreTextures table;
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  table.index.assign(store.texture_names.size(), kUnused);
  std::unordered_map<std::string, std::uint32_t> key_index;
  for (const MeshTriangle& triangle : store.allfaces) {
    // A reference, so the assignment below fills the table itself. Textures are numbered by first
    // use: triangles with store textures 5, 2, 5 give index[5] = 0 and index[2] = 1, and unused
    // ones keep kUnused.
    std::uint32_t& texture = table.index[triangle.texture];
    if (texture != kUnused) continue;
    texture = static_cast<std::uint32_t>(table.mesh.textures.size());
    const std::string& name = store.texture_of(triangle);
    table.mesh.textures.push_back(name);
    // emplace leaves an existing key alone, so "Wall", "wall", "Door" get the keys 0, 0, 1 while
    // each keeps its own entry in textures.
    auto key = key_index.emplace(texture_key_text(name), static_cast<std::uint32_t>(key_index.size()));
    table.mesh.texture_key.push_back(key.first->second);
  }
  table.mesh.key_count = key_index.size();
  return table;
}

namespace {

// The store's triangle as fit_mesh_from reads it: its corners into c.
void read_corners(const MeshStore& store, const MeshTriangle& triangle, bool obj_axes,
                  FitCorner* c) {
  for (int i = 0; i < 3; ++i) {
    const MeshCorner& corner = store.corner(triangle, i);
    c[i].position = written_axes(corner.v, obj_axes);
    c[i].normal = written_axes(store.normal_of(corner), obj_axes);
    c[i].u = corner.t[0];
    c[i].v = corner.t[1] + 1;
  }
}

}  // namespace

// Appends the triangles from begin up to, but not including, end. The table must come from this
// same store, and mesh must use its texture numbering. Every triangle gets face 0.
void append_store_triangles(const MeshStore& store, const StoreTextures& table, bool obj_axes,
                            std::size_t begin, std::size_t end, FitMesh& mesh) {
  for (std::size_t t = begin; t < end; ++t) {
    const MeshTriangle& triangle = store.allfaces[t];
    FitCorner c[3];
    read_corners(store, triangle, obj_axes, c);
    mesh.add_triangle(c[0], c[1], c[2], table.index[triangle.texture], 0);
  }
}

FitMesh fit_mesh_from(const MeshStore& store, bool obj_axes, WorkerPool* pool) {
  const StoreTextures table = store_textures(store);
  FitMesh mesh = table.mesh.empty_copy();
  const std::size_t count = store.allfaces.size();
  // Room for the cuts of fitting too, which writes its mesh into this one's
  // room (only what is written is ever touched); the corners' room is made
  // unset and filled a run of triangles at a time (on the pool's threads
  // when there is one).
  mesh.corners.reserve(2 * 3 * count);
  // The arrays get their final size before the runs start: each run then writes only its own
  // elements, and no growth can move them under another thread.
  mesh.corners.resize(3 * count);
  mesh.texture_of.resize(count);
  mesh.face_of.resize(count);
  constexpr std::size_t kTrianglesPerRun = 8192;
  const auto read_run = [&](std::size_t run) {
    const std::size_t end = std::min(count, (run + 1) * kTrianglesPerRun);
    for (std::size_t t = run * kTrianglesPerRun; t < end; ++t) {
      const MeshTriangle& triangle = store.allfaces[t];
      read_corners(store, triangle, obj_axes, mesh.corners.data() + 3 * t);
      mesh.texture_of[t] = table.index[triangle.texture];
    }
  };
  // Rounded up, so 20000 triangles make 3 runs, the last from 16384 to 20000, and an empty store
  // makes none.
  const std::size_t runs = (count + kTrianglesPerRun - 1) / kTrianglesPerRun;
  if (pool != nullptr) {
    pool->for_each(runs, read_run);
  } else {
    for (std::size_t run = 0; run < runs; ++run) read_run(run);
  }

  // Needs the filled corners and goes in store order, as each number depends on the triangle
  // before. Only neighbours are compared: a plane that comes back later gets a new face number.
  FacePlane previous_plane;
  std::uint32_t face = 0;
  for (std::size_t t = 0; t < count; ++t) {
    const FacePlane plane = plane_of(mesh.triangle(t));
    if (t > 0 && (mesh.texture_of[t] != mesh.texture_of[t - 1] || !same_plane(previous_plane, plane)))
      ++face;
    // A sliver leaves the last valid plane in place, so the triangle after it is still compared
    // with a real one.
    if (plane.valid) previous_plane = plane;
    mesh.face_of[t] = face;
  }
  return mesh;
}

}  // namespace quarvel
