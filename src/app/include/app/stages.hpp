#pragma once
// The stages of a run after reading: smoothing, the model source files and
// the compiler run. Free operations of the driver.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/fit/texture_skins.hpp"
#include "app/source_files.hpp"
#include "formats/level.hpp"
#include "platform/byte_sink.hpp"

namespace quarvel {

class ConfigUtil;
class Logger;
class WorkerPool;

// Replaces corner normals by smoothed ones when the settings or the base name
// ask for it.
void smooth_normals(MeshStore& mesh, const std::string& base_name, const ConfigUtil& cfg);

// The .smd text of a mesh into a sink (OBJ meshes are turned from y-up).
void write_smd_text(const MeshStore& mesh, bool obj_axes, ByteSink& sink);
// The .qc text of the model as one .smd: the masked textures and one body.
// origin: $origin's x y z (the settings' offset when absent).
std::string qc_source_text(const Level& level, const std::string& base_name,
                           const std::string& model_name, const ConfigUtil& cfg,
                           const std::optional<std::string>& origin = std::nullopt);
// <base name>.smd in the output folder, logged as it is written.
void write_smd(const MeshStore& mesh, const std::string& extension,
               const std::string& base_name, const std::string& output_dir);
// <base name>.qc in the output folder, logged as it is written.
void write_qc(const Level& level, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir,
              const ConfigUtil& cfg, const std::optional<std::string>& origin = std::nullopt);

// A compile script the run wrote: <qc_base>.qc, compiled into <model_name>.mdl.
struct ModelScript {
  std::string qc_base;
  std::string model_name;
};

// What writing the model sources wrote.
struct ModelSources {
  std::vector<std::string> files;    // file names, in the order written
  std::vector<ModelScript> scripts;  // in order
  std::size_t triangles = 0;         // in the written meshes
  std::string origin;                // $origin's x y z
};

// The texture pictures' sizes of a mesh's textures (texture_skins.hpp).
using TextureSizesOf = std::function<std::vector<TextureSize>(const FitMesh& mesh)>;

// Where the warnings of the fitting and the report of what studiomdl will
// make of the files go, and the pool that works the report out beside the
// writing.
struct SourceReport {
  Logger& log;
  WorkerPool& pool;
};

// The model source files into files: <base name>.smd and <base name>.qc, or,
// when the settings ask to fit the model for studiomdl, the pieces and
// scripts that takes. With a report, the fitting's warnings and the report
// of what studiomdl will make of the files are logged too (after the files).
// origin_brush: the centre of the model's ORIGIN brush, when it has one.
ModelSources make_model_sources(const Level& level, bool obj_axes, const TextureSizesOf& sizes_of,
                                const PictureBytes& picture_bytes, const std::string& base_name,
                                const std::string& model_name, const ConfigUtil& cfg,
                                SourceFiles& files, const SourceReport* report,
                                const std::optional<Vector3D>& origin_brush = std::nullopt);

// The run's model sources: make_model_sources into the output folder, the
// pictures there, reported through the driver's logger.
ModelSources write_model_sources(const Level& level, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg,
                                 WorkerPool& pool,
                                 const std::optional<Vector3D>& origin_brush = std::nullopt);

// The files write_model_sources writes, with the same names and bytes, held
// in memory instead (for tests and fuzz targets), without the report or log
// lines; the texture pictures' sizes come from picture_size, their bytes
// (for fitting: pictures of one colour) from picture_bytes.
struct ModelSourceTexts {
  std::vector<SourceText> files;  // in the order written
  std::size_t triangles = 0;      // in the written meshes
};
ModelSourceTexts model_source_texts(const Level& level, bool obj_axes,
                                    const PictureSize& picture_size,
                                    const PictureBytes& picture_bytes, const std::string& base_name,
                                    const std::string& model_name, const ConfigUtil& cfg,
                                    const std::optional<Vector3D>& origin_brush = std::nullopt);

// How the compile stage ended: its result in a few words for the run's
// summary ("off", "compiled box.mdl", "failed (...)", ...; one result per
// script, joined by commas), and whether that counts as the file's failure.
struct CompileOutcome {
  std::string result;
  bool failed = false;
};

// Runs studiomdl on each script, in the output folder, when autocompile is
// on; the compiler is not run for a model with missing textures.
CompileOutcome compile_model(bool missing_textures, const std::vector<ModelScript>& scripts,
                             const std::string& output_dir, const ConfigUtil& cfg);

}  // namespace quarvel
