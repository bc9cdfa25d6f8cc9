#pragma once
// The stages of a run after reading: smoothing, the model source files and
// the compiler run. Free operations of the driver.

#include <string>

#include "formats/reader.hpp"

namespace quarvel {

class ConfigUtil;

// Replaces corner normals by smoothed ones when the settings or the base name
// ask for it.
void smooth_normals(ReaderResult& reader, const std::string& base_name, const ConfigUtil& cfg);

// <base name>.smd in the output folder.
void write_smd(const ReaderResult& reader, const std::string& extension,
               const std::string& base_name, const std::string& output_dir);
// <base name>.qc in the output folder.
void write_qc(const ReaderResult& reader, const std::string& base_name,
              const std::string& model_name, const std::string& output_dir,
              const ConfigUtil& cfg);

// Runs studiomdl on the script when autocompile is on. Returns the result in
// a few words for the run's summary ("off", "compiled box.mdl", ...).
std::string compile_model(const ReaderResult& reader, const std::string& base_name,
                          const std::string& output_dir, const std::string& model_name,
                          const ConfigUtil& cfg);

}  // namespace quarvel
