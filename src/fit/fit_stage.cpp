// The writing of the model sources, followed by the report of what studiomdl
// will make of them.

#include "configutil.hpp"
#include "fit/fit_mesh.hpp"
#include "fit/studiomdl_report.hpp"
#include "fit/texture_skins.hpp"
#include "logutil.hpp"
#include "stages.hpp"

namespace quarvel {

namespace {

// Looks for an existing logger first, so get_logger runs only when there is none yet.
Logger& driver_logger() {
  if (Logger* existing = find_logger("quarvel")) return *existing;
  return get_logger("quarvel");
}

void log_report(Logger& log, const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) log.warning(warning);
}

// Lists the indices 0 to count - 1 in mesh order, so three triangles give {0, 1, 2}; an empty mesh
// gives an empty list.
TriangleList every_triangle(const FitMesh& mesh) {
  TriangleList all(mesh.triangle_count());
  for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<std::uint32_t>(t);
  return all;
}

}  // namespace

// Both files are written before the report is computed, so a failure in the report leaves them in
// the output folder. The report's findings only become log warnings and change nothing in the
// result.
ModelSources write_model_sources(const ReaderResult& reader, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg) {
  write_smd(reader, extension, base_name, output_dir);
  write_qc(reader, base_name, model_name, output_dir, cfg);
  const FitMesh read = fit_mesh_from(reader, extension == ".obj");
  const std::vector<TextureSize> sizes = texture_sizes(read, output_dir);
  const StudiomdlLimits limits;
  ReportContext context{model_name, read, sizes, limits, cfg.qc_scale(), false, {}};
  // The report takes a list of models; here it is one model with one body that holds the whole
  // mesh.
  const std::vector<ReportedMdl> whole{{model_name, {base_name}, {every_triangle(read)}}};
  log_report(driver_logger(), studiomdl_report(context, whole));
  return {{base_name + ".smd", base_name + ".qc"}, {{base_name, model_name}}, read.triangle_count()};
}

}  // namespace quarvel
