#pragma once
// The whole conversion of one level held in memory, as fuzz targets and tests
// run it: parsing with textures from memory, smoothing, the fit for studiomdl
// when chosen, and both model source files written into memory; then the
// check of what such a run must always give.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/stages.hpp"
#include "formats/memory_textures.hpp"
#include "formats/level.hpp"

namespace quarvel::test {

enum class LevelFormat { Map, Obj, Rmf, Jmf };

struct PipelineChoices {
  std::optional<double> smoothing;  // threshold in degrees (0: every edge); nothing: off
  bool fit = false;                 // fit for studiomdl
  int texture_width = 64;           // the picture size of every texture
  int texture_height = 64;
  bool split_entities = false;      // a model per brush entity (level_models.hpp)
  bool remove_hidden = false;       // hidden faces left out (-r)
};

struct PipelineRun {
  MemoryTextures textures;              // what the reader asked for is recorded here
  Level level;                          // the mesh after smoothing
  ModelSourceTexts sources;             // "level.smd", "level.qc" or the fitted pieces;
                                        // split, every model's in turn
};

// Runs the conversion; a bad level ends in the program's own failure kinds,
// as in a real run.
// The picture the pipeline gives a texture of that name and size: of one
// colour when the name's length is even, else of two (so that fitting meets
// both kinds).
std::string pipeline_picture(const std::string& name, int width, int height);

PipelineRun run_pipeline(LevelFormat format, std::string_view bytes,
                         const PipelineChoices& choices);

// What every successful run must give: each triangle three corners with
// indices in range (corners, normals, textures), every number of the mesh and
// of the written text finite, every texture named provided (or a tool
// texture), the .smd text parsing back to the triangle count written, and
// every script naming pieces that were written. Empty when all holds;
// otherwise what does not.
std::string contract_breach(const PipelineRun& run);

}  // namespace quarvel::test
