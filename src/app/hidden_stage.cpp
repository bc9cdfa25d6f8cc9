#include "app/hidden_stage.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/fit/studiomdl_report.hpp"
#include "geometry/convex_polygon.hpp"
#include "geometry/coplanar_merge.hpp"
#include "geometry/hidden_faces.hpp"
#include "geometry/mesh_junctions.hpp"
#include "geometry/texture_mapping.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

void widen(Vector3D& low, Vector3D& high, const Vector3D& p) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (p[i] < low[i]) low[i] = p[i];
    if (p[i] > high[i]) high[i] = p[i];
  }
}

// Keeps only the corners the triangles use, in their order.
void drop_unused_corners(MeshStore& mesh) {
  constexpr MeshIndex kUnused = std::numeric_limits<MeshIndex>::max();
  std::vector<MeshIndex> renumbered(mesh.allpolypoints.size(), kUnused);
  for (const MeshTriangle& triangle : mesh.allfaces)
    for (const MeshIndex corner : triangle.corners) renumbered[corner] = 0;
  MeshIndex next = 0;
  for (MeshIndex c = 0; c < renumbered.size(); ++c) {
    if (renumbered[c] == kUnused) continue;
    renumbered[c] = next;
    mesh.allpolypoints[next++] = mesh.allpolypoints[c];
  }
  mesh.allpolypoints.resize(next);
  for (MeshTriangle& triangle : mesh.allfaces)
    for (MeshIndex& corner : triangle.corners) corner = renumbered[corner];
}

// The brushes and faces the hidden faces are found among, from the solids'
// records and the mesh's corners (a face's polygon: a stretch of one of
// polygons, which the caller keeps). The faces' polygons, bounds and middles
// are made in runs on the pool's threads, each run into arrays of its own
// (their pages first touched by the thread that fills them); a brush's
// bounds and middle are then made from its faces' in their order.
//
// Some formats store a face's normal pointing into its brush. The middle of
// a brush's faces lies inside it (the brush is convex), so a plane that has
// it in front, and a face normal that points toward it, are turned round.
void gather_solids(const MeshStore& mesh, const SolidRecords& solids,
                   std::vector<SolidBrush>& brushes, std::vector<std::vector<Vector3D>>& polygons,
                   std::vector<SolidFace>& faces, WorkerPool* pool) {
  constexpr double kFar = std::numeric_limits<double>::infinity();
  brushes.resize(solids.brushes.size());
  for_each_run(pool, brushes.size(), run_count(brushes.size(), pool),
          [&](std::size_t, std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) {
              const SolidBrushRecord& record = solids.brushes[b];
              brushes[b].planes = record.planes;
              brushes[b].hides = record.faces_opaque &&
                                 record.entity < solids.entity_drawn_solid.size() &&
                                 solids.entity_drawn_solid[record.entity];
              brushes[b].low = Vector3D(kFar, kFar, kFar);
              brushes[b].high = Vector3D(-kFar, -kFar, -kFar);
            }
          });
  faces.resize(solids.faces.size());
  struct FaceBounds {
    Vector3D low, high, middle;
  };
  const std::size_t runs = run_count(faces.size(), pool);
  polygons.resize(runs);
  std::vector<std::vector<FaceBounds>> bounds(runs);
  for_each_run(pool, faces.size(), runs, [&](std::size_t run, std::size_t first, std::size_t last) {
    std::size_t corners = 0;
    for (std::size_t f = first; f < last; ++f) corners += solids.faces[f].corners;
    std::vector<Vector3D>& polygon = polygons[run];
    polygon.resize(corners);
    bounds[run].resize(last - first);
    std::size_t next = 0;
    for (std::size_t f = first; f < last; ++f) {
      const SolidFaceRecord& record = solids.faces[f];
      faces[f].brush = record.brush;
      faces[f].normal = record.normal;
      FaceBounds& at = bounds[run][f - first];
      at.low = Vector3D(kFar, kFar, kFar);
      at.high = Vector3D(-kFar, -kFar, -kFar);
      Vector3D sum;
      for (MeshIndex c = record.first_corner; c < record.first_corner + record.corners; ++c) {
        const Vector3D& p = polygon[next++] = mesh.allpolypoints[c].v;
        widen(at.low, at.high, p);
        sum += p;
      }
      faces[f].polygon =
          std::span<const Vector3D>(polygon.data() + (next - record.corners), record.corners);
      if (record.corners > 0) at.middle = sum / static_cast<double>(record.corners);
    }
  });
  // In the faces' order: the first of equal least (or greatest) values, and
  // the sums of the middles, as one pass over the corners gives them.
  std::vector<Vector3D> middles(brushes.size());
  std::vector<double> counts(brushes.size(), 0.0);
  for (std::size_t run = 0, f = 0; run < runs; ++run)
    for (const FaceBounds& at : bounds[run]) {
      const std::uint32_t b = faces[f++].brush;
      if (faces[f - 1].polygon.empty()) continue;
      widen(brushes[b].low, brushes[b].high, at.low);
      widen(brushes[b].low, brushes[b].high, at.high);
      middles[b] += at.middle;
      counts[b] += 1.0;
    }
  constexpr double kInside = 1e-6;
  for_each_run(pool, brushes.size(), run_count(brushes.size(), pool),
          [&](std::size_t, std::size_t first, std::size_t last) {
            for (std::size_t b = first; b < last; ++b) {
              if (counts[b] == 0.0) continue;
              middles[b] = middles[b] / counts[b];
              for (SolidPlane& plane : brushes[b].planes)
                if (dot(plane.normal, middles[b]) - plane.d > kInside) {
                  plane.normal = -plane.normal;
                  plane.d = -plane.d;
                }
            }
          });
  for_each_run(pool, faces.size(), runs, [&](std::size_t run, std::size_t first, std::size_t last) {
    for (std::size_t f = first; f < last; ++f)
      if (dot(faces[f].normal, bounds[run][f - first].middle - middles[faces[f].brush]) < -kInside)
        faces[f].normal = -faces[f].normal;
  });
}

}  // namespace

namespace {

// The mesh's triangles from before to the next face's (triangles no face
// record holds), each its own outline.
void stray_triangles(const MeshStore& mesh, std::size_t& from, std::size_t to,
                     MeshOutlines& outlines) {
  for (; from < to; ++from) {
    const MeshTriangle& triangle = outlines.triangles[from];
    const Vector3D a = mesh.corner(triangle, 0).v, b = mesh.corner(triangle, 1).v,
                   c = mesh.corner(triangle, 2).v;
    outlines.outlines.push_back(
        {outlines.corners.size(), 3, triangle.texture, from, 1, cross(b - a, c - b)});
    outlines.corners.insert(outlines.corners.end(), triangle.corners.begin(),
                            triangle.corners.end());
  }
}

// What is left of each face as outlines, in the mesh's order (outlines'
// triangles: the mesh's as read): a face kept whole with its own triangles,
// the pieces of a cut one still to be cut, with new corners in the mesh
// where the cut made them.
void build_outlines(MeshStore& mesh, const SolidRecords& solids,
                    const std::vector<SolidFace>& faces, const std::vector<VisiblePart>& parts,
                    MeshOutlines& outlines, HiddenTally& tally) {
  outlines.outlines.reserve(faces.size());
  outlines.corners.reserve(mesh.allpolypoints.size());
  std::size_t copied = 0;  // triangles taken over up to here
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const SolidFaceRecord& record = solids.faces[f];
    stray_triangles(mesh, copied, record.first_triangle, outlines);
    copied = record.first_triangle + record.triangles;
    const VisiblePart& part = parts[f];
    if (part.fate == FaceFate::removed) {
      ++tally.removed;
      continue;
    }
    if (record.triangles == 0) continue;
    const MeshIndex texture = outlines.triangles[record.first_triangle].texture;
    const Vector3D winding = polygon_normal(faces[f].polygon);
    if (part.fate == FaceFate::kept) {
      outlines.outlines.push_back({outlines.corners.size(), record.corners, texture,
                                   record.first_triangle, record.triangles, winding});
      for (MeshIndex c = record.first_corner; c < record.first_corner + record.corners; ++c)
        outlines.corners.push_back(c);
      continue;
    }
    ++tally.cut;
    const TextureMapping mapping(record.corners, [&](std::size_t k) -> const MeshCorner& {
      return mesh.allpolypoints[record.first_corner + k];
    });
    const MeshIndex normal = mesh.allpolypoints[record.first_corner].n;
    for (const Polygon& piece : part.pieces) {
      outlines.outlines.push_back({outlines.corners.size(), piece.size(), texture, 0, 0, winding});
      for (const Vector3D& p : piece) {
        // A corner of the face itself keeps its record.
        MeshIndex found = record.first_corner + record.corners;
        for (MeshIndex c = record.first_corner; c < record.first_corner + record.corners; ++c)
          if (mesh.allpolypoints[c].v == p) found = c;
        if (found == record.first_corner + record.corners)
          found = mesh.add_corner(p, mapping.at(p), normal);
        outlines.corners.push_back(found);
      }
    }
  }
  stray_triangles(mesh, copied, outlines.triangles.size(), outlines);
}

// Room for what building the outlines and cutting them write (the
// outlines, the corners cuts add to the mesh, the mesh's new triangles),
// its pages touched: made on the caller while the pool's threads cut the
// faces, so that the first touch of each fresh page (a fault each) does not
// fall on the steps that follow, which run on the caller alone. The room is
// a guess (an eighth more outlines and outline corners than the mesh has
// faces and corners, half as many mesh corners and triangles more); none of
// it needs to be right.
void make_room(MeshStore& mesh, const SolidRecords& solids, MeshOutlines& outlines,
               std::vector<MeshTriangle>& triangles) {
  std::size_t strays = mesh.allfaces.size();
  for (const SolidFaceRecord& record : solids.faces) strays -= std::min(strays, record.triangles);
  outlines.outlines.resize(solids.faces.size() + solids.faces.size() / 8 + strays);
  outlines.outlines.clear();
  const std::size_t corners = mesh.allpolypoints.size();
  outlines.corners.resize(corners + corners / 8);
  outlines.corners.clear();
  // Within the mesh's room only: its corners do not move.
  const std::size_t mesh_room = corners + corners / 2;
  if (mesh.allpolypoints.capacity() >= mesh_room) {
    mesh.allpolypoints.resize(mesh_room);
    mesh.allpolypoints.resize(corners);
  }
  triangles.resize(mesh.allfaces.size() + mesh.allfaces.size() / 2);
  triangles.clear();
}

// What the stage works with and is done with at its end: freed on one of
// the pool's threads while the conversion goes on.
struct StageData {
  std::vector<SolidBrush> brushes;
  std::vector<std::vector<Vector3D>> polygons;  // the faces', in runs
  std::vector<SolidFace> faces;
  std::vector<VisiblePart> parts;
  MeshOutlines outlines;
};

HiddenTally leave_out(Level& level, Mending mending, WorkerPool* pool) {
  HiddenTally tally;
  if (!level.solids) return tally;
  const SolidRecords& solids = *level.solids;
  MeshStore& mesh = level.mesh;
  tally.faces = solids.faces.size();
  tally.triangles_before = mesh.allfaces.size();

  auto data = std::make_shared<StageData>();
  std::vector<SolidFace>& faces = data->faces;
  gather_solids(mesh, solids, data->brushes, data->polygons, faces, pool);
  const std::vector<SolidBrush>& brushes = data->brushes;
  MeshOutlines& outlines = data->outlines;
  std::vector<MeshTriangle> triangles;
  data->parts = visible_parts(brushes, faces, pool,
                              [&] { make_room(mesh, solids, outlines, triangles); });
  const std::vector<VisiblePart>& parts = data->parts;

  // What is left of each face as outlines, in the mesh's order: a face kept
  // whole with its own triangles, the pieces of a cut one still to be cut.
  outlines.triangles = std::move(mesh.allfaces);
  mesh.allfaces = std::move(triangles);
  if (mending == Mending::none) {
    build_outlines(mesh, solids, faces, parts, outlines, tally);
    cut_outlines(mesh, outlines, Mending::none, pool);
  } else {
    build_outlines(mesh, solids, faces, parts, outlines, tally);
    // Joined outlines drop corners: the corners to mend with are those of
    // the outlines as they stand after it.
    merge_coplanar(mesh, outlines, pool);
    cut_outlines(mesh, outlines, Mending::t_junctions, pool);
  }
  drop_unused_corners(mesh);
  tally.triangles_after = mesh.allfaces.size();
  // Many small blocks: freeing them takes a while the run need not wait for.
  if (pool != nullptr) pool->post([data = std::move(data)]() mutable { data.reset(); });
  return tally;
}

}  // namespace

HiddenTally remove_hidden_faces(Level& level, WorkerPool* pool) {
  return leave_out(level, Mending::none, pool);
}

HiddenTally leave_out_hidden_faces(Level& level, WorkerPool* pool) {
  return leave_out(level, Mending::t_junctions, pool);
}

std::string hidden_tally_text(const HiddenTally& tally) {
  const long long fewer = static_cast<long long>(tally.triangles_before) -
                          static_cast<long long>(tally.triangles_after);
  std::string text = "Hidden faces: " + count_text(tally.removed) + " of " +
                     count_text(tally.faces) + " faces left out, " + count_text(tally.cut) +
                     " cut to their visible part; ";
  if (fewer >= 0) return text + count_text(static_cast<unsigned long long>(fewer)) + " triangles fewer";
  return text + count_text(static_cast<unsigned long long>(-fewer)) + " triangles more";
}

}  // namespace quarvel
