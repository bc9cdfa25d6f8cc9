#pragma once
// The model sources of every model a level makes (level_models.hpp), each
// with its own origin, and with --split_entities the placement file.

#include <functional>
#include <string>
#include <vector>

#include "app/stages.hpp"

namespace quarvel {

class ConfigUtil;
class Logger;
class WorkerPool;
struct Level;

struct LevelSources {
  ModelSources sources;  // every model's files and scripts, in order
  // Each model with its origin ("crate at 1000.0 0.0 32.0") when the level
  // makes several or a model's origin is not the level's; empty otherwise.
  std::vector<std::string> models;
};

// check_free(base) raises the failure of a model whose files, <base>.smd and
// .qc, would overwrite another input's; every model's base is checked before
// any is written.
LevelSources write_level_sources(const Level& level, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg,
                                 Logger& log, WorkerPool& pool,
                                 const std::function<void(const std::string&)>& check_free);

}  // namespace quarvel
