#include <string>
#include <string_view>

#include "app/configutil.hpp"
#include "app/logutil.hpp"
#include "app/model_text.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"
#include "app/stages.hpp"

namespace quarvel {

namespace {

// The writers report through the driver's logger, which the driver obtained
// (with its handlers) before reading began: asking get_logger again would
// attach a second pair and double every line. Used on their own (tests,
// benchmarks) the writers obtain it once themselves.

// One corner's line; OBJ files are y-up: (x, y, z) becomes (x, -z, y).
void put_corner(SmdWriter& out, const MeshStore& mesh, const MeshCorner& corner, bool obj_axes) {
  const Vector3D& v = corner.v;
  const Vector3D& n = mesh.normal_of(corner);
  if (obj_axes)
    out.corner(v.x(), -v.z(), v.y(), n.x(), -n.z(), n.y(), corner.t[0], corner.t[1] + 1);
  else
    out.corner(v.x(), v.y(), v.z(), n.x(), n.y(), n.z(), corner.t[0], corner.t[1] + 1);
}

}  // namespace

void write_smd_text(const MeshStore& mesh, bool obj_axes, ByteSink& sink) {
  SmdWriter out(sink);
  for (const MeshTriangle& triangle : mesh.allfaces) {
    out.texture(mesh.texture_of(triangle));
    for (int k = 0; k < 3; ++k) put_corner(out, mesh, mesh.corner(triangle, k), obj_axes);
  }
  out.finish();
}

void write_smd(const ReaderResult& reader, const std::string& extension,
               const std::string& base_name, const std::string& output_dir) {
  const std::string path = winpath::join(output_dir, base_name);
  const std::string file = path + ".smd";
  Logger& logger = driver_logger();
  hostfs::FileSink sink(file);  // created (and emptied) before anything is reported
  logger.info("Writing .smd file");
  write_smd_text(reader, extension == ".obj", sink);
  sink.close();
  logger.info("Successfully written to " + hostfs::display(path) + ".smd");
}

std::string qc_source_text(const ReaderResult& reader, const std::string& base_name,
                           const std::string& model_name, const ConfigUtil& cfg) {
  QcScript script;
  script.model_name = model_name;
  script.masked = reader.maskedtextures;
  script.bodies.push_back({"studio", base_name});
  return qc_text(script, cfg);
}

void write_qc(const ReaderResult& reader, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir, const ConfigUtil& cfg) {
  const std::string path = winpath::join(output_dir, base_name);
  const std::string file = path + ".qc";
  Logger& logger = driver_logger();
  hostfs::write_file(file, {});
  logger.info("Writing .qc file");

  hostfs::write_file(file, qc_source_text(reader, base_name, model_name, cfg));
  logger.info("Successfully written to " + hostfs::display(path) + ".qc");
}

}  // namespace quarvel
