#pragma once
// Cutting a convex face (or a triangle) whose texture coordinates span more
// repeats than its texture's window holds. The cuts run in the face's plane
// along lines of constant u (then v). A face is cut on a grid of its own:
// from its lowest coordinate, each strip reaches as far as the window allows
// once moved by whole repeats, so it is cut into the fewest pieces; a strip
// that fits along v beside one that is cut takes the corners that cut makes
// on the line between them. cut_into_window cuts on the texture's fixed
// grid instead (the window's low edge plus whole steps), the same lines for
// every triangle of a texture. Each convex piece is moved into the window.
// Only what does not fit is cut.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_window.hpp"

namespace quarvel {

// More pieces than this for one triangle is a texture scaled far below any
// real use: such a triangle is left whole rather than cut into millions.
inline constexpr double kMostPiecesPerTriangle = 4096;

// The most corners of a face cut whole; a face of more is cut triangle by
// triangle.
inline constexpr std::size_t kMostFaceCorners = 28;

// Convex pieces of faces, one after another: piece i holds the corners
// from begin_of(i) to ends[i], in order around it.
struct FitPieces {
  std::vector<FitCorner> corners;
  std::vector<std::size_t> ends;
  std::size_t size() const { return ends.size(); }
  std::size_t begin_of(std::size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
  std::size_t corners_of(std::size_t i) const { return ends[i] - begin_of(i); }
  const FitCorner* piece(std::size_t i) const { return corners.data() + begin_of(i); }
  void add(const FitCorner* first, const FitCorner* last);
  // Drops the pieces from the given one on.
  void truncate(std::size_t pieces);
};

// Appends the pieces of a convex planar outline of count corners (at most
// kMostFaceCorners, one texture mapping) to out, each moved into the
// window, without corners repeated; on the outline's own grid (own_grid)
// or the texture's fixed one. False (nothing appended) as for
// cut_into_window.
bool cut_into_pieces(const FitCorner* outline, std::size_t count, const RepeatWindow& window,
                     bool own_grid, const std::array<double, 3>& face_normal, FitPieces& out);

// A convex piece as a fan of triangles from its first corner, those of no
// area left out: appended to out, or counted. Returns the triangles.
std::size_t add_fan(const FitCorner* corners, std::size_t count, std::uint32_t texture,
                    std::uint32_t face, FitMesh& out);
std::size_t fan_triangles(const FitCorner* corners, std::size_t count);

// Appends the pieces of triangle (three corners, cut on the fixed grid) to out, with texture and
// face, and returns true; false (nothing appended) when it would take more
// than kMostPiecesPerTriangle pieces, or when rounding on a nearly
// degenerate triangle makes a piece of more corners than a convex cut can. Corners made by a cut lie on the cut
// line, with position and the other coordinate interpolated along the edge
// and face_normal as their normal.
bool cut_into_window(const FitCorner* triangle, const RepeatWindow& window,
                     const std::array<double, 3>& face_normal, std::uint32_t texture,
                     std::uint32_t face, FitMesh& out);

// The same for a convex planar polygon of count corners (at most
// kMostFaceCorners, in order around it) with one texture mapping, cut on
// its own grid. Corners
// of the polygon keep their own normals.
bool cut_polygon_into_window(const FitCorner* corners, std::size_t count,
                             const RepeatWindow& window, const std::array<double, 3>& face_normal,
                             std::uint32_t texture, std::uint32_t face, FitMesh& out);

// The normal for corners made by cuts: the corners' own when they agree
// (flat shading), else the polygon's plane normal facing their way.
std::array<double, 3> face_normal_of(const FitCorner* corners, std::size_t count = 3);

}  // namespace quarvel
