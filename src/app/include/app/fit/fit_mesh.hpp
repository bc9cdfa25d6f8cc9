#pragma once
// The mesh as the model compiler will read it, in plain contiguous records
// for the fitting stage and the report: corners in the written frame (OBJ
// axes already turned, v already shifted by one as the .smd holds it), three
// per triangle, triangles referring to their texture and face by index.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/mesh_store.hpp"

namespace quarvel {

class WorkerPool;

// Plain values, left unset when made without any (FitCorner{} is all
// zeros): a mesh's room is made untouched, for threads to fill.
struct FitCorner {
  std::array<double, 3> position;
  std::array<double, 3> normal;
  double u;
  double v;
};

// An allocator whose elements made without a value are left unset, so that
// resize() does not touch the room (each page's first touch costs a fault,
// better taken by the threads that fill it).
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using FitCorners = std::vector<FitCorner, UnsetAllocator<FitCorner>>;

struct FitMesh {
  // Texture names exactly as the reader gave them, in the order first met.
  std::vector<std::string> textures;
  // Per texture: the index of its name compared without regard to letter
  // case, as the compiler compares them (keys numbered in first-met order).
  std::vector<std::uint32_t> texture_key;
  std::size_t key_count = 0;

  FitCorners corners;                      // three per triangle
  std::vector<std::uint32_t> texture_of;  // per triangle
  std::vector<std::uint32_t> face_of;     // per triangle: the polygon face it came from

  std::size_t triangle_count() const { return texture_of.size(); }
  const FitCorner* triangle(std::size_t t) const { return corners.data() + 3 * t; }
  void add_triangle(const FitCorner& a, const FitCorner& b, const FitCorner& c,
                    std::uint32_t texture, std::uint32_t face);
  // A mesh with the same texture table and no triangles.
  FitMesh empty_copy() const;
  // Drops the triangles from the given one on.
  void truncate(std::size_t triangles);
};

// Triangles of a mesh by index, in writing order.
using TriangleList = std::vector<std::uint32_t>;

// The mesh's triangles in file order. Faces are told apart by their plane:
// the readers append the triangles of one polygon one after another, so a
// run of consecutive triangles with one texture and one plane is a face.
// With a pool, its threads read runs of the triangles side by side.
FitMesh fit_mesh_from(const MeshStore& store, bool obj_axes, WorkerPool* pool = nullptr);

// The texture table of fit_mesh_from's mesh without its triangles, and per
// store texture its index in that table; for taking the mesh in parts.
struct StoreTextures {
  FitMesh mesh;                      // textures and keys only
  std::vector<std::uint32_t> index;  // per store texture (unused ones: none)
};
StoreTextures store_textures(const MeshStore& store);
// Appends the store's triangles [begin, end) as fit_mesh_from reads them,
// each of face 0.
void append_store_triangles(const MeshStore& store, const StoreTextures& table, bool obj_axes,
                            std::size_t begin, std::size_t end, FitMesh& mesh);

// Per case-insensitive texture: the index of its first spelling in the
// mesh's table, the one whose picture the compiler loads.
std::vector<std::uint32_t> first_spellings(const FitMesh& mesh);

// Lower-case ASCII, the compiler's way of comparing texture names.
std::string texture_key_text(const std::string& name);

}  // namespace quarvel
