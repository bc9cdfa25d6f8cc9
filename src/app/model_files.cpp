#include <string>
#include <string_view>

#include "app/configutil.hpp"
#include "app/logutil.hpp"
#include "app/model_text.hpp"
#include "app/source_files.hpp"
#include "app/stages.hpp"

namespace quarvel {

std::string qc_source_text(const Level& level, const std::string& base_name,
                           const std::string& model_name, const ConfigUtil& cfg,
                           const std::optional<std::string>& origin) {
  QcScript script;
  script.origin = origin;
  script.model_name = model_name;
  script.masked = level.tally.masked_textures;
  script.bodies.push_back({"studio", base_name});
  return qc_text(script, cfg);
}

// The writers report through the driver's logger, which the driver obtained
// (with its handlers) before reading began: asking get_logger again would
// attach a second pair and double every line. Used on their own (tests,
// benchmarks) the writers obtain it once themselves.
void write_smd(const MeshStore& mesh, const std::string& extension,
               const std::string& base_name, const std::string& output_dir) {
  FolderSourceFiles(output_dir, driver_logger()).write(base_name, ".smd", [&](ByteSink& sink) {
    write_smd_text(mesh, extension == ".obj", sink);
  });
}

void write_qc(const Level& level, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir, const ConfigUtil& cfg,
              const std::optional<std::string>& origin) {
  FolderSourceFiles(output_dir, driver_logger()).write(base_name, ".qc", [&](ByteSink& sink) {
    sink.write(qc_source_text(level, base_name, model_name, cfg, origin));
  });
}

}  // namespace quarvel
