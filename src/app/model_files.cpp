#include <string>
#include <string_view>

#include "app/configutil.hpp"
#include "app/logutil.hpp"
#include "app/model_text.hpp"
#include "app/smd_chunks.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"
#include "app/stages.hpp"

namespace quarvel {

void write_smd_text(const MeshStore& mesh, bool obj_axes, ByteSink& sink) {
  SmdChunks(mesh, obj_axes).write(sink);
}

void write_smd(const MeshStore& mesh, const std::string& extension,
               const std::string& base_name, const std::string& output_dir) {
  SmdChunks text(mesh, extension == ".obj");
  write_smd(text, base_name, output_dir);
}

// The writers report through the driver's logger, which the driver obtained
// (with its handlers) before reading began: asking get_logger again would
// attach a second pair and double every line. Used on their own (tests,
// benchmarks) the writers obtain it once themselves.
void write_smd(SmdChunks& text, const std::string& base_name, const std::string& output_dir) {
  const std::string path = winpath::join(output_dir, base_name);
  const std::string file = path + ".smd";
  Logger& logger = driver_logger();
  hostfs::FileSink sink(file);  // created before anything is reported
  logger.info("Writing .smd file");
  text.write(sink);
  sink.close();
  logger.info("Successfully written to " + hostfs::display(path) + ".smd");
}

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

void write_qc_file(const std::string& path, const std::string& text) {
  const std::string file = path + ".qc";
  Logger& logger = driver_logger();
  hostfs::FileSink sink(file);  // created before anything is reported
  logger.info("Writing .qc file");
  sink.write(text);
  sink.close();
  logger.info("Successfully written to " + hostfs::display(path) + ".qc");
}

void write_qc(const Level& level, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir, const ConfigUtil& cfg,
              const std::optional<std::string>& origin) {
  write_qc_file(winpath::join(output_dir, base_name),
                qc_source_text(level, base_name, model_name, cfg, origin));
}

}  // namespace quarvel
