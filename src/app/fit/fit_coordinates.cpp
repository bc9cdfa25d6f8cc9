#include "app/fit/fit_coordinates.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/fit/face_polygon.hpp"
#include "app/fit/free_beside.hpp"
#include "app/fit/fit_junctions.hpp"
#include "app/fit/repeat_cut.hpp"
#include "app/fit/repeat_move.hpp"
#include "app/fit/repeat_window.hpp"
#include "geometry/vector3d.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

// A picture of one colour looks the same under any mapping: its triangle
// is moved by whole repeats into [0, 1] when it fits there, else its
// corners are put on the square's edges; it is never cut. When even one
// repeat is over the skin budget, every corner is put on (0, 0): the skin is
// then one texel of that colour.
void into_unit_square(FitCorner* c, bool repeat_fits) {
  if (!repeat_fits) {
    for (int i = 0; i < 3; ++i) c[i].u = c[i].v = 0.0;
    return;
  }
  RepeatWindow unit;
  unit.u = {0.0, 1.0, 1, 0, 0};
  unit.v = unit.u;
  unit.fits = true;
  if (move_into_window(c, 3, unit)) return;
  for (int i = 0; i < 3; ++i) {
    c[i].u = std::isnan(c[i].u) ? 0.0 : std::clamp(c[i].u, 0.0, 1.0);
    c[i].v = std::isnan(c[i].v) ? 0.0 : std::clamp(c[i].v, 0.0, 1.0);
  }
}

}  // namespace

FittedCoordinates fit_coordinates(FitMesh mesh, const std::vector<TextureSize>& sizes,
                                  const StudiomdlLimits& limits, WorkerPool* pool) {
  enum class Plan { Leave, Fit, Unfittable, OneColour, Chrome };
  // Per case-insensitive texture, by the picture of its first spelling (the
  // one the compiler loads).
  std::vector<Plan> plan(mesh.key_count, Plan::Leave);
  std::vector<RepeatWindow> windows(mesh.key_count);
  const std::vector<std::uint32_t> spelling = first_spellings(mesh);
  for (std::uint32_t key = 0; key < mesh.key_count; ++key) {
    const TextureSize& size = sizes[spelling[key]];
    // The compiler draws chrome from the normals, whatever the coordinates
    // say; they are still clamped, so they are moved into the unit square
    // like those of one colour.
    if (size.chrome) {
      plan[key] = Plan::Chrome;
      continue;
    }
    if (size.width <= 0 || size.height <= 0) continue;
    windows[key] = choose_window(size.width, size.height, limits, size.growth);
    if (size.one_colour) {
      plan[key] = Plan::OneColour;
      continue;
    }
    plan[key] = windows[key].fits ? Plan::Fit : Plan::Unfittable;
  }

  FittedCoordinates result;
  result.mesh = mesh.empty_copy();
  // Cutting a level's faces along repeat lines may double its triangles.
  result.mesh.texture_of.reserve(2 * mesh.triangle_count());
  result.mesh.face_of.reserve(2 * mesh.triangle_count());
  result.left_whole.assign(mesh.key_count, 0);
  for (std::size_t key = 0; key < plan.size(); ++key)
    if (plan[key] == Plan::Unfittable) result.unfittable.push_back(static_cast<std::uint32_t>(key));

  // One fan of a face at a time: when all its triangles move into the
  // window they are kept as they are; else the face's polygon is cut whole
  // (fewer triangles than cutting each), or, when it cannot be put back
  // together safely, each triangle that does not fit is cut on its own.
  // The pieces are cut into triangles once every cut is known, with the
  // corners of neighbours' cuts put into them. Runs of whole fans are fitted
  // each on its own (on the pool's threads when there is one), in their
  // order.
  const auto fit_run = [&](std::size_t run_first, std::size_t run_end, FitRun& run,
                           std::vector<std::size_t>& left_whole) {
    FitPieces& pieces = run.pieces;
    pieces.corners.reserve(9 * (run_end - run_first));
    pieces.ends.reserve(run_end - run_first);
    std::vector<FitFace>& faces = run.faces;
    faces.reserve(run_end - run_first);
    std::vector<std::array<double, 3>>& outlines = run.outlines;
    outlines.reserve(3 * (run_end - run_first));
    const auto add_face = [&](const FitCorner* outline, std::size_t count, std::uint32_t texture,
                              std::uint32_t face, std::size_t first_piece, bool cut) {
      FitFace f{texture, face, outlines.size(), outlines.size() + count, first_piece, pieces.size(),
                cut};
      for (std::size_t i = 0; i < count; ++i) outlines.push_back(outline[i].position);
      faces.push_back(f);
    };
    const auto keep = [&](const FitCorner* c, std::uint32_t texture, std::uint32_t face) {
      const std::size_t first_piece = pieces.size();
      pieces.add(c, c + 3);
      add_face(c, 3, texture, face, first_piece, false);
    };
    const auto triangles_from = [&](std::size_t first_piece) {
      std::size_t n = 0;
      for (std::size_t p = first_piece; p < pieces.size(); ++p)
        n += fan_triangles(pieces.piece(p), pieces.corners_of(p));
      return n;
    };
    // True when the pieces from first_piece on cover the outline's area (a
    // cut line a hair from a corner can leave a sliver of fewer than three
    // corners behind).
    const auto covers = [&](const FitCorner* outline, std::size_t count, std::size_t first_piece) {
      const auto fan_area = [](const FitCorner* c, std::size_t n) {
        double twice = 0.0;
        const Vector3D o(c[0].position[0], c[0].position[1], c[0].position[2]);
        for (std::size_t i = 1; i + 1 < n; ++i) {
          const Vector3D a(c[i].position[0], c[i].position[1], c[i].position[2]);
          const Vector3D b(c[i + 1].position[0], c[i + 1].position[1], c[i + 1].position[2]);
          twice += mag(cross(a - o, b - o));
        }
        return twice;
      };
      double pieces_area = 0.0;
      for (std::size_t p = first_piece; p < pieces.size(); ++p)
        pieces_area += fan_area(pieces.piece(p), pieces.corners_of(p));
      const double whole = fan_area(outline, count);
      return std::abs(pieces_area - whole) <= 1e-7 * whole;
    };
    std::vector<FitCorner> moved, polygon;
    std::vector<bool> fits;
    // The fan's triangles moved into the window, which of them fit, and
    // whether all do.
    const auto move_fan = [&](std::size_t first, std::size_t end, std::uint32_t key) {
      moved.assign(mesh.triangle(first), mesh.triangle(end));
      bool all_fit = true;
      fits.assign(end - first, false);
      for (std::size_t t = 0; t < end - first; ++t) {
        fits[t] = plan[key] != Plan::Fit || move_into_window(moved.data() + 3 * t, 3, windows[key]);
        all_fit = all_fit && fits[t];
      }
      return all_fit;
    };
    for (std::size_t first = run_first, end = 0; first < run_end; first = end) {
      end = fan_end(mesh, first);
      const std::uint32_t texture = mesh.texture_of[first];
      const std::uint32_t face = mesh.face_of[first];
      const std::uint32_t key = mesh.texture_key[texture];
      if (plan[key] == Plan::OneColour || plan[key] == Plan::Chrome) {
        moved.assign(mesh.triangle(first), mesh.triangle(end));
        for (std::size_t t = 0; t < end - first; ++t) {
          FitCorner* c = moved.data() + 3 * t;
          into_unit_square(c, plan[key] == Plan::Chrome || windows[key].fits);
          keep(c, texture, face);
        }
        continue;
      }
      const bool all_fit = move_fan(first, end, key);
      // A cut whose pieces all but vanish (corners far beyond the texture's
      // repeats lose their area in rounding) would lose triangles: then the
      // face is taken triangle by triangle, and a triangle left with no piece
      // is kept as it was.
      std::size_t first_piece = pieces.size();
      if (!all_fit && end - first > 1 && fan_polygon(mesh, first, end, polygon) &&
          cut_into_pieces(polygon.data(), polygon.size(), windows[key], true,
                          face_normal_of(polygon.data(), polygon.size()), pieces)) {
        if (triangles_from(first_piece) >= end - first &&
            covers(polygon.data(), polygon.size(), first_piece)) {
          add_face(polygon.data(), polygon.size(), texture, face, first_piece, true);
          continue;
        }
        pieces.truncate(first_piece);
      }
      for (std::size_t t = 0; t < end - first; ++t) {
        const FitCorner* c = moved.data() + 3 * t;
        if (!fits[t]) {
          first_piece = pieces.size();
          if (cut_into_pieces(c, 3, windows[key], true, face_normal_of(c), pieces)) {
            if (triangles_from(first_piece) > 0) {
              add_face(c, 3, texture, face, first_piece, true);
              continue;
            }
            pieces.truncate(first_piece);
          } else {
            ++left_whole[key];
          }
        }
        keep(c, texture, face);
      }
    }
  };
  std::vector<std::size_t> run_starts;
  constexpr std::size_t kTrianglesPerFitRun = 4096;
  for (std::size_t first = 0, start = 0; first < mesh.triangle_count(); first = fan_end(mesh, first))
    if (first >= start) {
      run_starts.push_back(first);
      start = first + kTrianglesPerFitRun;
    }
  std::vector<FitRun> runs(run_starts.size());
  std::vector<std::vector<std::size_t>> left_whole(runs.size(),
                                                   std::vector<std::size_t>(mesh.key_count, 0));
  const auto fit_nth = [&](std::size_t r) {
    const std::size_t end = r + 1 < runs.size() ? run_starts[r + 1] : mesh.triangle_count();
    fit_run(run_starts[r], end, runs[r], left_whole[r]);
  };
  if (pool != nullptr) {
    pool->for_each(runs.size(), fit_nth);
  } else {
    for (std::size_t r = 0; r < runs.size(); ++r) fit_nth(r);
  }
  for (const std::vector<std::size_t>& counts : left_whole)
    for (std::size_t key = 0; key < counts.size(); ++key) result.left_whole[key] += counts[key];
  // Corners the cuts made on the edges of neighbours become theirs too,
  // while the coordinates are still the level's (one affine mapping per
  // piece). The pieces hold every corner the fitted mesh needs: the level's
  // room takes them (grown when the cuts need more).
  result.mesh.corners = std::move(mesh.corners);
  result.mesh.corners.clear();
  triangulate_mended(runs, result.mesh, pool);

  // The coordinates the compiler turns into the level's texels, a run of
  // triangles at a time.
  constexpr std::size_t kTrianglesPerRun = 8192;
  const auto write_run = [&](std::size_t run) {
    const std::size_t end = std::min(result.mesh.triangle_count(), (run + 1) * kTrianglesPerRun);
    for (std::size_t t = run * kTrianglesPerRun; t < end; ++t) {
      const std::uint32_t key = result.mesh.texture_key[result.mesh.texture_of[t]];
      if (plan[key] != Plan::Fit) continue;
      for (int i = 0; i < 3; ++i) {
        FitCorner& c = result.mesh.corners[3 * t + i];
        const TextureSize& picture = sizes[spelling[key]];
        c.u = written_coordinate(c.u, picture.width, limits);
        c.v = written_coordinate(c.v, picture.height, limits);
      }
    }
  };
  const std::size_t written_runs =
      (result.mesh.triangle_count() + kTrianglesPerRun - 1) / kTrianglesPerRun;
  if (pool != nullptr) {
    pool->for_each(written_runs, write_run);
  } else {
    for (std::size_t run = 0; run < written_runs; ++run) write_run(run);
  }
  result.added_by_texture.assign(mesh.key_count, 0);
  for (const std::uint32_t texture : result.mesh.texture_of) ++result.added_by_texture[mesh.texture_key[texture]];
  for (const std::uint32_t texture : mesh.texture_of) --result.added_by_texture[mesh.texture_key[texture]];
  result.added_triangles = static_cast<long long>(result.mesh.triangle_count()) -
                           static_cast<long long>(mesh.triangle_count());
  free_beside(pool, std::move(runs));
  return result;
}

}  // namespace quarvel
