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
#include "app/fit/piece_files.hpp"
#include "app/fit/repeat_cut.hpp"
#include "app/fit/split_pieces.hpp"
#include "app/fit/store_report.hpp"
#include "app/fit/studiomdl_report.hpp"
#include "app/fit/texture_skins.hpp"
#include "app/logutil.hpp"
#include "app/model_origin.hpp"
#include "app/smd_chunks.hpp"
#include "app/stages.hpp"
#include "platform/parallel.hpp"

namespace quarvel {

namespace {


void log_report(Logger& log, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) log.warning(warning);
}

std::string counted(std::size_t n, const std::string& one, const std::string& many) {
  return count_text(n) + " " + (n == 1 ? one : many);
}

// The first texture name that maps to this key (names differing only in
// letter case share one).
const std::string& texture_named_by(const FitMesh& mesh, std::size_t key) {
  for (std::size_t i = 0; i < mesh.textures.size(); ++i)
    if (mesh.texture_key[i] == key) return mesh.textures[i];
  throw std::logic_error("A texture key without a texture name");
}

TriangleList every_triangle(const FitMesh& mesh) {
  TriangleList all(mesh.triangle_count());
  for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<std::uint32_t>(t);
  return all;
}

ModelSources write_fitted(const Level& level, const FitMesh& read,
                          const std::vector<TextureSize>& sizes,
                          const std::string& base_name, const std::string& model_name,
                          const std::string& output_dir, const ConfigUtil& cfg,
                          const ModelOrigin& origin) {
  const StudiomdlLimits limits;
  Logger& log = driver_logger();
  const double scale = cfg.qc_scale();
  FittedCoordinates fitted = fit_coordinates(read, sizes, limits);
  const FitMesh& mesh = fitted.mesh;

  std::vector<std::uint32_t> reported;
  const std::vector<SkinEstimate> skins = estimate_skins(mesh, every_triangle(mesh), sizes, limits);
  for (const std::uint32_t key : fitted.unfittable) {
    if (skins[key].at_least == 0) continue;  // no triangle uses it
    const TextureSize& picture = skins[key].picture;
    const std::string& name = texture_named_by(mesh, key);
    log.warning("Texture " + name + " (" + std::to_string(picture.width) + " x " +
                std::to_string(picture.height) + ") is too large for a studiomdl skin even once (" +
                count_text(limits.skin_bytes) + " bytes); its triangles are left as they are.");
    reported.push_back(key);
  }
  for (std::size_t key = 0; key < fitted.left_whole.size(); ++key) {
    if (fitted.left_whole[key] == 0) continue;
    const std::string& name = texture_named_by(mesh, key);
    log.warning(counted(fitted.left_whole[key], "triangle", "triangles") + " of texture " + name +
                " span too many repeats to cut (more than " +
                count_text(static_cast<unsigned long long>(kMostPiecesPerTriangle)) +
                " pieces each); they are left as they are.");
  }

  const FittedFiles files = name_fitted_files(
      split_for_studiomdl(mesh, skins, limits, scale, origin.point), base_name, model_name);
  write_fitted_files(mesh, files, level.tally.masked_textures, output_dir, cfg, origin.text);

  ReportContext context{model_name, mesh, sizes, limits, scale, true, reported, {}, origin.point};
  log_report(log, studiomdl_report(context, files.mdls));
  std::size_t pieces = 0;
  for (const ReportedMdl& mdl : files.mdls) pieces += mdl.pieces.size();
  log.info("Fitted for studiomdl: " + counted(pieces, "piece", "pieces") + " in " +
           counted(files.mdls.size(), ".mdl file", ".mdl files") + ", " +
           counted(static_cast<std::size_t>(std::max(0LL, fitted.added_triangles)),
                   "triangle", "triangles") +
           " added by cuts");
  if (const std::string costs = costliest_textures(mesh, fitted.added_by_texture); !costs.empty())
    log.info(costs);
  ModelSources sources;
  for (const ReportedMdl& mdl : files.mdls)
    for (const std::string& piece : mdl.piece_names) sources.files.push_back(piece + ".smd");
  for (const ModelScript& script : files.scripts) sources.files.push_back(script.qc_base + ".qc");
  sources.scripts = files.scripts;
  sources.triangles = mesh.triangle_count();
  return sources;
}

}  // namespace

ModelSources write_model_sources(const Level& level, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg) {
  const ModelOrigin origin = model_origin_of(level.mesh, extension == ".obj", cfg);
  if (cfg.fit_studiomdl()) {
    const FitMesh read = fit_mesh_from(level.mesh, extension == ".obj");
    std::vector<TextureSize> sizes = texture_sizes(read, output_dir, level.texture_sizes);
    mark_one_colour_pictures(read, picture_files(output_dir), sizes);
    return write_fitted(level, read, sizes, base_name, model_name, output_dir, cfg, origin);
  }

  // The report of what studiomdl will make of the mesh is worked out beside
  // the writing (it reads the store and the texture images, and logs
  // nothing), then logged after it as before.
  const double scale = cfg.qc_scale();
  // That thread then helps to format the .smd text.
  std::vector<std::string> report;
  SmdChunks smd(level.mesh, extension == ".obj");
  run_both(
      [&] {
        write_smd(smd, base_name, output_dir);
        write_qc(level, base_name, model_name, output_dir, cfg, origin.text);
      },
      [&] {
        const StoreTextures table = store_textures(level.mesh);
        const std::vector<TextureSize> sizes =
            texture_sizes(table.mesh, output_dir, level.texture_sizes);
        report = store_report(level.mesh, table, extension == ".obj", sizes, model_name, base_name,
                              StudiomdlLimits{}, scale, origin.point);
        smd.help();
      });
  log_report(driver_logger(), report);
  return {{base_name + ".smd", base_name + ".qc"}, {{base_name, model_name}}, level.mesh.allfaces.size()};
}

ModelSourceTexts model_source_texts(const Level& level, bool obj_axes,
                                    const PictureSize& picture_size,
                                    const PictureBytes& picture_bytes, const std::string& base_name,
                                    const std::string& model_name, const ConfigUtil& cfg) {
  const ModelOrigin origin = model_origin_of(level.mesh, obj_axes, cfg);
  if (cfg.fit_studiomdl()) {
    const StudiomdlLimits limits;
    const FitMesh read = fit_mesh_from(level.mesh, obj_axes);
    std::vector<TextureSize> sizes = texture_sizes(read, picture_size);
    mark_one_colour_pictures(read, picture_bytes, sizes);
    const FittedCoordinates fitted = fit_coordinates(read, sizes, limits);
    const FitMesh& mesh = fitted.mesh;
    const std::vector<SkinEstimate> skins = estimate_skins(mesh, every_triangle(mesh), sizes, limits);
    const FittedFiles files = name_fitted_files(
        split_for_studiomdl(mesh, skins, limits, cfg.qc_scale(), origin.point), base_name,
        model_name);
    return {fitted_file_texts(mesh, files, level.tally.masked_textures, cfg, origin.text),
            mesh.triangle_count()};
  }
  ModelSourceTexts texts{{{base_name + ".smd", {}}}, level.mesh.allfaces.size()};
  texts.files[0].text.reserve(smd_text_room(level.mesh.allfaces.size()));
  StringSink sink(texts.files[0].text);
  write_smd_text(level.mesh, obj_axes, sink);
  texts.files.push_back(
      {base_name + ".qc", qc_source_text(level, base_name, model_name, cfg, origin.text)});
  return texts;
}

}  // namespace quarvel
