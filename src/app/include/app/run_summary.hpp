#pragma once
// The one line that ends each file's conversion, so that a run over several
// files can be read at a glance.

#include <string>
#include <vector>

#include "formats/reader.hpp"

namespace quarvel {

struct ConversionSummary {
  std::size_t triangles = 0;
  TextureTally textures;
  std::size_t tool_faces = 0;
  std::vector<std::string> files_written;  // model sources, in the order written
                                           // (texture images: textures.written)
  std::string compile_result;              // as compile_model returns it
  bool compile_failed = false;             // which makes the file's status 1
  // Each model written with its origin ("crate at 1000.0 0.0 32.0"), when a
  // level makes several or the origin is not the level's.
  std::vector<std::string> models;
};

// "{input}: converted: 12 triangles; textures: 1 extracted from packages,
// 0 copied, 0 already in the output folder, 0 missing; 6 tool faces left out;
// wrote box.smd, box.qc and 1 texture image; compile: off"
std::string summary_line(const std::string& shown_input, const ConversionSummary& summary);

// "{file} holds no geometry to convert", and for a level of tool faces only
// "; 12 tool faces were left out".
std::string no_geometry_text(const std::string& file_name, std::size_t tool_faces);

// "{input}: not converted: {failure text}"
std::string failed_summary_line(const std::string& shown_input, const std::string& failure_text);

}  // namespace quarvel
