#include "app/fit/split_pieces.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

#include "app/fit/compiler_count.hpp"
#include "app/fit/free_beside.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

struct Face {
  std::uint32_t begin = 0;  // triangles [begin, end) of the mesh
  std::uint32_t end = 0;
  std::uint32_t key = 0;    // case-insensitive texture
  std::uint64_t order = 0;  // place on the Z-order curve
};

// Spreads the low 21 bits of x to every third bit.
std::uint64_t spread(std::uint64_t x) {
  x &= 0x1FFFFF;
  x = (x | x << 32) & 0x1F00000000FFFFULL;
  x = (x | x << 16) & 0x1F0000FF0000FFULL;
  x = (x | x << 8) & 0x100F00F00F00F00FULL;
  x = (x | x << 4) & 0x10C30C30C30C30C3ULL;
  x = (x | x << 2) & 0x1249249249249249ULL;
  return x;
}

// The faces (runs of triangles with one face number) with their place on a
// Z-order curve through the mesh's bounding box.
std::vector<Face> faces_of(const FitMesh& mesh) {
  std::vector<Face> faces;
  std::vector<std::array<double, 3>> centres;
  std::array<double, 3> low{0, 0, 0}, high{0, 0, 0};
  const auto n = static_cast<std::uint32_t>(mesh.triangle_count());
  for (std::uint32_t t = 0; t < n;) {
    Face face;
    face.begin = t;
    face.key = mesh.texture_key[mesh.texture_of[t]];
    std::array<double, 3> sum{0, 0, 0};
    while (t < n && mesh.face_of[t] == mesh.face_of[face.begin]) {
      for (int i = 0; i < 3; ++i)
        for (int a = 0; a < 3; ++a) sum[a] += mesh.triangle(t)[i].position[a];
      ++t;
    }
    face.end = t;
    const double corners = 3.0 * (face.end - face.begin);
    std::array<double, 3> centre{sum[0] / corners, sum[1] / corners, sum[2] / corners};
    for (int a = 0; a < 3; ++a) {
      low[a] = faces.empty() ? centre[a] : std::min(low[a], centre[a]);
      high[a] = faces.empty() ? centre[a] : std::max(high[a], centre[a]);
    }
    faces.push_back(face);
    centres.push_back(centre);
  }
  for (std::size_t f = 0; f < faces.size(); ++f) {
    std::uint64_t code = 0;
    for (int a = 0; a < 3; ++a) {
      const double extent = high[a] - low[a];
      double unit = extent > 0 ? (centres[f][a] - low[a]) / extent : 0.0;
      if (!(unit >= 0.0)) unit = 0.0;  // also an overflowed extent's NaN
      const auto cell = static_cast<std::uint64_t>(std::min(unit, 1.0) * 0x1FFFFF);
      code |= spread(cell) << a;
    }
    faces[f].order = code;
  }
  return faces;
}

TriangleList all_of(const std::vector<const Face*>& faces) {
  TriangleList triangles;
  for (const Face* face : faces)
    for (std::uint32_t t = face->begin; t < face->end; ++t) triangles.push_back(t);
  return triangles;
}

// Fills pieces with whole faces in the Z-order; a face that fits no piece
// of its own is spread over several triangle by triangle.
struct Pieces {
  std::vector<TriangleList> triangles;
  std::vector<ModelCounts> counts;
};

Pieces fill_pieces(const FitMesh& mesh, const CompilerCount::ReadCorner* read,
                   std::vector<const Face*> faces, const StudiomdlLimits& limits, double scale,
                   const OriginShift& origin) {
  CompilerCount count(mesh, limits, scale, origin, VertexRules::BothProducts);
  const auto add = [&](std::uint32_t t) { count.add_read_triangle(t, read + 3 * std::size_t{t}); };
  Pieces pieces;
  // File order when everything fits one piece. Counts only grow, so the
  // first triangle past a limit settles it.
  TriangleList current = all_of(faces);
  bool fits = true;
  for (const std::uint32_t t : current) {
    add(t);
    if (!count.within(limits)) {
      fits = false;
      break;
    }
  }
  if (fits) {
    pieces.triangles.push_back(std::move(current));
    pieces.counts.push_back(count.counts());
    return pieces;
  }
  count.clear();
  current.clear();

  std::stable_sort(faces.begin(), faces.end(),
                   [](const Face* a, const Face* b) { return a->order < b->order; });
  const auto close = [&] {
    if (current.empty()) return;
    pieces.triangles.push_back(std::move(current));
    pieces.counts.push_back(count.counts());
    current.clear();
    count.clear();
  };
  const auto try_face = [&](const Face& face) {
    const CompilerCount::Mark mark = count.mark();
    for (std::uint32_t t = face.begin; t < face.end; ++t) add(t);
    if (count.within(limits)) {
      for (std::uint32_t t = face.begin; t < face.end; ++t) current.push_back(t);
      return true;
    }
    count.rollback(mark);
    return false;
  };
  for (const Face* face : faces) {
    if (try_face(*face)) continue;
    if (!current.empty()) {
      close();
      if (try_face(*face)) continue;
    }
    for (std::uint32_t t = face->begin; t < face->end; ++t) {
      const CompilerCount::Mark mark = count.mark();
      add(t);
      if (!count.within(limits)) {
        count.rollback(mark);
        close();
        add(t);  // one triangle always fits an empty piece
      }
      current.push_back(t);
    }
  }
  close();
  return pieces;
}

// Groups of textures for the .mdl files: textures in the Z-order of their
// faces' mean place, filled up to the texture limit and the skin budget.
std::vector<std::vector<std::uint32_t>> texture_groups(const FitMesh& mesh,
                                                       const std::vector<Face>& faces,
                                                       const std::vector<SkinEstimate>& skins,
                                                       const StudiomdlLimits& limits) {
  std::vector<double> place(mesh.key_count, 0.0);
  std::vector<double> weight(mesh.key_count, 0.0);
  for (const Face& face : faces) {
    place[face.key] += static_cast<double>(face.order);
    weight[face.key] += 1.0;
  }
  std::vector<std::uint32_t> keys;
  for (std::uint32_t key = 0; key < mesh.key_count; ++key)
    if (weight[key] > 0) keys.push_back(key);
  std::stable_sort(keys.begin(), keys.end(), [&](std::uint32_t a, std::uint32_t b) {
    return place[a] / weight[a] < place[b] / weight[b];
  });

  std::vector<std::vector<std::uint32_t>> groups;
  std::size_t skin_total = 0;
  for (const std::uint32_t key : keys) {
    const std::size_t skin = skins[key].reached;
    if (groups.empty() || groups.back().size() >= limits.textures_per_mdl ||
        (!groups.back().empty() && skin_total + skin > limits.skins_per_mdl)) {
      groups.emplace_back();
      skin_total = 0;
    }
    groups.back().push_back(key);
    skin_total += skin;
  }
  return groups;
}

}  // namespace

std::vector<MdlPlan> split_for_studiomdl(const FitMesh& mesh, const std::vector<SkinEstimate>& skins,
                                         const StudiomdlLimits& limits, double scale,
                                         const OriginShift& origin, WorkerPool* pool) {
  const std::vector<Face> faces = faces_of(mesh);
  // Every corner read as the compiler reads it once, a run of triangles at
  // a time (on the pool's threads when there is one): a triangle is added
  // again after each piece it did not fit. Left uninitialised until then, so
  // that the threads are the first to touch its pages.
  const std::size_t triangles = mesh.triangle_count();
  auto read = std::make_unique_for_overwrite<CompilerCount::ReadCorner[]>(3 * triangles);
  const CompilerCount reader(mesh, limits, scale, origin, VertexRules::BothProducts);
  constexpr std::size_t kTrianglesPerRun = 8192;
  const auto read_run = [&](std::size_t run) {
    const std::size_t end = std::min(triangles, (run + 1) * kTrianglesPerRun);
    for (std::size_t c = 3 * run * kTrianglesPerRun; c < 3 * end; ++c)
      read[c] = reader.read_corner(mesh.corners[c]);
  };
  const std::size_t runs = (triangles + kTrianglesPerRun - 1) / kTrianglesPerRun;
  if (pool != nullptr) {
    pool->for_each(runs, read_run);
  } else {
    for (std::size_t run = 0; run < runs; ++run) read_run(run);
  }
  std::vector<std::vector<const Face*>> faces_by_key(mesh.key_count);
  for (const Face& face : faces) faces_by_key[face.key].push_back(&face);

  std::vector<MdlPlan> mdls;
  for (const auto& group : texture_groups(mesh, faces, skins, limits)) {
    std::vector<const Face*> group_faces;
    for (const std::uint32_t key : group)
      group_faces.insert(group_faces.end(), faces_by_key[key].begin(), faces_by_key[key].end());
    // Back in file order: the order the faces keep when they fit one piece.
    std::sort(group_faces.begin(), group_faces.end(),
              [](const Face* a, const Face* b) { return a->begin < b->begin; });
    Pieces pieces = fill_pieces(mesh, read.get(), std::move(group_faces), limits, scale, origin);
    const std::size_t count = pieces.triangles.size();
    for (std::size_t first = 0; first < count; first += limits.models_per_mdl) {
      MdlPlan mdl;
      const std::size_t last = std::min(count, first + limits.models_per_mdl);
      for (std::size_t p = first; p < last; ++p) {
        mdl.pieces.push_back(std::move(pieces.triangles[p]));
        mdl.counts.push_back(pieces.counts[p]);
      }
      mdls.push_back(std::move(mdl));
    }
  }
  if (mdls.empty()) mdls.push_back(MdlPlan{{TriangleList{}}, {ModelCounts{}}});
  free_beside(pool, std::move(read));
  return mdls;
}

}  // namespace quarvel
