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
void append_corner(std::string& out, const PolyPoint& corner, bool obj_axes) {
  const Vector3D& v = corner.v;
  const Vector3D& n = *corner.n;
  if (obj_axes)
    append_smd_corner(out, v.x(), -v.z(), v.y(), n.x(), -n.z(), n.y(), corner.t[0], corner.t[1] + 1);
  else
    append_smd_corner(out, v.x(), v.y(), v.z(), n.x(), n.y(), n.z(), corner.t[0], corner.t[1] + 1);
}

}  // namespace

void write_smd(const ReaderResult& reader, const std::string& extension,
               const std::string& base_name, const std::string& output_dir) {
  const std::string path = winpath::join(output_dir, base_name);
  const std::string file = path + ".smd";
  Logger& logger = driver_logger();
  hostfs::write_file(file, {});  // created (and emptied) before anything is reported
  logger.info("Writing .smd file");

  const bool obj_axes = extension == ".obj";
  std::string out;
  // About 270 bytes per triangle; one allocation up front keeps the pass linear.
  out.reserve(256 + reader.allfaces.size() * 300);
  append_smd_header(out);
  for (const PolyFace& face : reader.allfaces) {
    append_smd_texture(out, face.texture);
    for (const PolyPointRef& corner : face.polypoints) append_corner(out, *corner, obj_axes);
  }
  append_smd_end(out);
  hostfs::write_file(file, out);
  logger.info("Successfully written to " + hostfs::display(path) + ".smd");
}

void write_qc(const ReaderResult& reader, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir, const ConfigUtil& cfg) {
  const std::string path = winpath::join(output_dir, base_name);
  const std::string file = path + ".qc";
  Logger& logger = driver_logger();
  hostfs::write_file(file, {});
  logger.info("Writing .qc file");

  QcScript script;
  script.model_name = model_name;
  script.masked = reader.maskedtextures;
  script.bodies.push_back({"studio", base_name});
  const std::string out = qc_text(script, cfg);
  hostfs::write_file(file, out);
  logger.info("Successfully written to " + hostfs::display(path) + ".qc");
}

}  // namespace quarvel
