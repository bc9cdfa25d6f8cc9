/*
 * Writes the model sources of one level and gathers the results into one LevelSources.
 * level_models chooses the models, then each goes through write_model_sources in turn, and its
 * files, scripts and triangles are added up. The origins that come back feed the placement map and
 * the list of models for the summary.
 */
#include "app/level_sources.hpp"

#include "app/configutil.hpp"
#include "app/level_models.hpp"
#include "app/logutil.hpp"
#include "app/placement_file.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

LevelSources write_level_sources(const Level& read, const std::string& extension,
                                 const std::string& base_name, const std::string& model_name,
                                 const std::string& output_dir, const ConfigUtil& cfg,
                                 Logger& log, WorkerPool& pool,
                                 const std::function<void(const std::string&)>& check_free) {
  const ModelChoice choice{cfg.split_entities(), cfg.only()};
  std::vector<std::string> warnings;
  const std::vector<LevelModel> models = level_models(read, choice, warnings);
  for (const std::string& warning : warnings) log.warning(warning);
  // Goes through all names before the first write, so a check that throws leaves none of this
  // level's files behind.
  for (const LevelModel& model : models) check_free(base_name + model.suffix);
  LevelSources level;
  ModelSources& sources = level.sources;
  std::vector<PlacedModel> placed;
  // Says whether the origins are worth listing. An ORIGIN brush found in the loop below also sets
  // it; a plain whole level leaves level.models empty.
  bool origin_moved = choice.split_entities || choice.only.has_value() ||
                      cfg.origin_place() != OriginPlace::level;
  for (const LevelModel& model : models) {
    const std::string name = model_name + model.suffix;
    if (model.origin_brushes > 1)
      log.warning("The model " + name + " has " + std::to_string(model.origin_brushes) +
                  " ORIGIN brushes; the first one sets its origin");
    origin_moved = origin_moved || model.origin_brush.has_value();
    Level part;
    // A whole model is written from read itself, which spares a copy of the mesh.
    if (!model.whole) part = model_level(read, model.triangles);
    const ModelSources written =
        write_model_sources(model.whole ? read : part, extension, base_name + model.suffix, name,
                            output_dir, cfg, pool, model.origin_brush);
    sources.files.insert(sources.files.end(), written.files.begin(), written.files.end());
    sources.scripts.insert(sources.scripts.end(), written.scripts.begin(), written.scripts.end());
    sources.triangles += written.triangles;
    placed.push_back({name, written.origin});
  }
  if (choice.split_entities) {
    // Comes last because it needs the origin each write returned. It joins the file list but has
    // no script, so it is not compiled.
    const std::string placement = base_name + "_placement.map";
    const std::string path = winpath::join(output_dir, placement);
    hostfs::write_file(path, placement_text(placed, cfg.placement_class()));
    log.info("Successfully written to " + hostfs::display(path));
    sources.files.push_back(placement);
  }
  if (origin_moved)
    for (const PlacedModel& model : placed)
      level.models.push_back(model.model_name + " at " + model.origin);
  return level;
}

}  // namespace quarvel
