// The writing of the model sources with the studiomdl report, and, when the
// settings ask for it, the fitting for studiomdl between reading and
// writing: texture coordinates moved and cut into each texture's window,
// then the mesh split into pieces and .mdl files within the limits.

#include <cmath>
#include <stdexcept>

#include "app/configutil.hpp"
#include "app/fit/cut_costs.hpp"
#include "app/fit/fit_coordinates.hpp"
#include "app/fit/fit_mesh.hpp"
#include "app/fit/free_beside.hpp"
#include "app/fit/piece_files.hpp"
#include "app/fit/repeated_pictures.hpp"
#include "app/fit/repeat_cut.hpp"
#include "app/fit/split_pieces.hpp"
#include "app/fit/store_report.hpp"
#include "app/fit/studiomdl_report.hpp"
#include "app/fit/task_beside.hpp"
#include "app/fit/texture_skins.hpp"
#include "app/logutil.hpp"
#include "app/model_origin.hpp"
#include "app/smd_text.hpp"
#include "app/source_files.hpp"
#include "app/stages.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

void log_report(Logger& log, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) log.warning(warning);
}

// The caller gives both word forms, and only exactly 1 takes the singular, so a count of zero
// reads as a plural.
std::string counted(std::size_t n, const std::string& one, const std::string& many) {
  return count_text(n) + " " + (n == 1 ? one : many);
}

// The first texture name that maps to this key (names differing only in
// letter case share one).
const std::string& texture_named_by(const FitMesh& mesh, std::size_t key) {
  // A linear search is enough here, as it runs only when a warning names a texture. Of Wall and
  // wall, which share a key, the one met first is named.
  for (std::size_t i = 0; i < mesh.textures.size(); ++i)
    if (mesh.texture_key[i] == key) return mesh.textures[i];
  throw std::logic_error("A texture key without a texture name");
}

// The identity list 0, 1, 2 and so on, for estimate_skins, which takes its triangles by index;
// here the whole mesh is one group.
TriangleList every_triangle(const FitMesh& mesh) {
  TriangleList all(mesh.triangle_count());
  for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<std::uint32_t>(t);
  return all;
}

// The repeated pictures and the fitted files into files; the warnings of
// the fitting (after the pictures, before the other files) and the report
// (after them) go to log when there is one; the pool's threads, when there
// is one, help put the pieces together and format their text.
ModelSources write_fitted(FitMesh read, const std::vector<TextureSize>& sizes,
                          const std::vector<RepeatedPicture>& pictures,
                          const std::vector<std::string>& masked, const std::string& base_name,
                          const std::string& model_name, const ConfigUtil& cfg,
                          const ModelOrigin& origin, SourceFiles& out, Logger* log,
                          WorkerPool* pool) {
  const StudiomdlLimits limits;
  const double scale = cfg.qc_scale();
  // The pictures are written (and logged) by one of the pool's threads
  // while the others fit the coordinates, which log nothing; then the
  // pictures' failure, if any, is raised before anything else is logged.
  TaskBeside pictures_written(pool, [&] {
    for (const RepeatedPicture& picture : pictures)
      out.write(picture.name, ".bmp", [&](ByteSink& sink) { sink.write(picture.bytes); });
  });
  FittedCoordinates fitted = fit_coordinates(std::move(read), sizes, limits, pool);
  pictures_written.wait();
  const FitMesh& mesh = fitted.mesh;

  std::vector<std::uint32_t> reported;
  const std::vector<SkinEstimate> skins =
      estimate_skins(mesh, every_triangle(mesh), sizes, limits, pool);
  for (const std::uint32_t key : fitted.unfittable) {
    if (skins[key].at_least == 0) continue;  // no triangle uses it
    reported.push_back(key);
    if (log == nullptr) continue;
    const TextureSize& picture = skins[key].picture;
    const std::string& name = texture_named_by(mesh, key);
    log->warning("Texture " + name + " (" + std::to_string(picture.width) + " x " +
                 std::to_string(picture.height) + ") is too large for a studiomdl skin even once (" +
                 count_text(limits.skin_bytes) + " bytes); its triangles are left as they are.");
  }
  for (std::size_t key = 0; log != nullptr && key < fitted.left_whole.size(); ++key) {
    if (fitted.left_whole[key] == 0) continue;
    const std::string& name = texture_named_by(mesh, key);
    log->warning(counted(fitted.left_whole[key], "triangle", "triangles") + " of texture " + name +
                 " span too many repeats to cut (more than " +
                 count_text(static_cast<unsigned long long>(kMostPiecesPerTriangle)) +
                 " pieces each); they are left as they are.");
  }

  FittedFiles files = name_fitted_files(
      split_for_studiomdl(mesh, skins, limits, scale, origin.point, pool), base_name, model_name);
  // The report's skins of each .mdl: one .mdl holds every triangle, whose
  // skins are known already.
  if (files.mdls.size() == 1) files.mdls[0].skins = skins;
  write_fitted_files(mesh, files, masked, out, cfg, origin.text, pool);

  ModelSources sources;
  for (const ReportedMdl& mdl : files.mdls)
    for (const std::string& piece : mdl.piece_names) sources.files.push_back(piece + ".smd");
  for (const ModelScript& script : files.scripts) sources.files.push_back(script.qc_base + ".qc");
  sources.scripts = files.scripts;
  sources.triangles = mesh.triangle_count();
  if (log == nullptr) return sources;

  ReportContext context{model_name, mesh, sizes, limits, scale, true, reported, {}, origin.point};
  log_report(*log, studiomdl_report(context, files.mdls));
  std::size_t pieces = 0;
  for (const ReportedMdl& mdl : files.mdls) pieces += mdl.pieces.size();
  log->info("Fitted for studiomdl: " + counted(pieces, "piece", "pieces") + " in " +
            counted(files.mdls.size(), ".mdl file", ".mdl files") + ", " +
            counted(static_cast<std::size_t>(std::max(0LL, fitted.added_triangles)),
                    "triangle", "triangles") +
            " added by cuts");
  if (const std::string costs = costliest_textures(mesh, fitted.added_by_texture); !costs.empty())
    log->info(costs);
  free_beside(pool, std::move(fitted));
  return sources;
}

// <base name>.smd and <base name>.qc into files; the .smd's text by the
// pieces when given.
void write_plain(const Level& level, bool obj_axes, const std::string& base_name,
                 const std::string& model_name, const ConfigUtil& cfg, const ModelOrigin& origin,
                 SourceFiles& files, SmdTextPieces* pieces = nullptr) {
  files.write(base_name, ".smd", [&](ByteSink& sink) {
    if (pieces != nullptr) {
      pieces->write(sink);
    } else {
      write_smd_text(level.mesh, obj_axes, sink);
    }
  });
  files.write(base_name, ".qc", [&](ByteSink& sink) {
    sink.write(qc_source_text(level, base_name, model_name, cfg, origin.text));
  });
}

}  // namespace

ModelSources make_model_sources(const Level& level, bool obj_axes, const TextureSizesOf& sizes_of,
                                const PictureBytes& picture_bytes, const std::string& base_name,
                                const std::string& model_name, const ConfigUtil& cfg,
                                SourceFiles& files, const SourceReport* report,
                                const std::optional<Vector3D>& origin_brush) {
  const ModelOrigin origin = model_origin_of(level.mesh, obj_axes, cfg, origin_brush);
  if (cfg.fit_studiomdl()) {
    FitMesh read =
        fit_mesh_from(level.mesh, obj_axes, report != nullptr ? &report->pool : nullptr);
    std::vector<TextureSize> sizes = sizes_of(read);
    mark_one_colour_pictures(read, picture_bytes, sizes);
    // Repeated pictures are written before the pieces that name them.
    const RepeatedPictures repeated = repeat_pictures(read, sizes, picture_bytes, StudiomdlLimits{},
                                                        report != nullptr ? &report->pool : nullptr);
    ModelSources sources =
        write_fitted(std::move(read), sizes, repeated.pictures,
                     renamed_textures(level.tally.masked_textures, repeated),
                     base_name, model_name, cfg, origin, files,
                     report != nullptr ? &report->log : nullptr,
                     report != nullptr ? &report->pool : nullptr);
    sources.origin = origin.text;
    return sources;
  }
  const ModelSources sources{{base_name + ".smd", base_name + ".qc"},
                             {{base_name, model_name}},
                             level.mesh.allfaces.size(),
                             origin.text};
  if (report == nullptr) {
    write_plain(level, obj_axes, base_name, model_name, cfg, origin, files);
    return sources;
  }
  // The report of what studiomdl will make of the mesh is worked out by one
  // of the pool's threads beside the writing (it reads the store and the
  // texture images, and logs nothing), then logged after it; the others help
  // format the .smd text. A failure of the writing is the one raised when
  // both fail.
  std::vector<std::string> warnings;
  SmdTextPieces pieces(level.mesh, obj_axes);
  report->pool.for_each_beside(
      [&] {
        try {
          write_plain(level, obj_axes, base_name, model_name, cfg, origin, files, &pieces);
        } catch (...) {
          pieces.stop();
          throw;
        }
        pieces.stop();
      },
      report->pool.threads(), [&](std::size_t piece) {
        if (piece > 0) {
          pieces.help();
          return;
        }
        const StoreTextures table = store_textures(level.mesh);
        warnings = store_report(level.mesh, table, obj_axes, sizes_of(table.mesh), model_name,
                                base_name, StudiomdlLimits{}, cfg.qc_scale(), origin.point);
      });
  log_report(report->log, warnings);
  return sources;
}

ModelSources write_model_sources(const Level& level, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg,
                                 WorkerPool& pool, const std::optional<Vector3D>& origin_brush) {
  FolderSourceFiles files(output_dir, driver_logger(), &pool);
  const SourceReport report{driver_logger(), pool};
  return make_model_sources(
      level, extension == ".obj",
      [&](const FitMesh& mesh) { return texture_sizes(mesh, output_dir, level.texture_sizes); },
      picture_files(output_dir), base_name, model_name, cfg, files, &report, origin_brush);
}

ModelSourceTexts model_source_texts(const Level& level, bool obj_axes,
                                    const PictureSize& picture_size,
                                    const PictureBytes& picture_bytes, const std::string& base_name,
                                    const std::string& model_name, const ConfigUtil& cfg,
                                    const std::optional<Vector3D>& origin_brush) {
  TextSourceFiles files;
  const ModelSources sources = make_model_sources(
      level, obj_axes, [&](const FitMesh& mesh) { return texture_sizes(mesh, picture_size); },
      picture_bytes, base_name, model_name, cfg, files, nullptr, origin_brush);
  return {std::move(files.files), sources.triangles};
}

}  // namespace quarvel
