/*
 * Turns the run's configuration into reader settings and maps a lower-case file extension, dot
 * included, to the function that reads such a file into a Level. A conversion looks its extension
 * up and calls the row it finds with those settings. The same table decides which files of an
 * input folder count as levels.
 */
#include "app/reader_table.hpp"

#include "formats/jmf_reader.hpp"
#include "formats/map_reader.hpp"
#include "formats/obj_reader.hpp"
#include "formats/rmf_reader.hpp"
#include "app/configutil.hpp"
#include "app/logutil.hpp"

#include <utility>

namespace quarvel {

ReaderSettings reader_settings(const ConfigUtil& cfg, Logger& log) {
  ReaderSettings settings;
  settings.wad.cache_size = read_setting([&] { return cfg.wad_cache(); });
  settings.wad.packages = read_setting([&] { return cfg.wad_list(); });
  settings.wad.list_file = cfg.wad_list_file().value_or("");
  settings.wad.mod_folder = read_setting([&] { return cfg.mod_path(); });
  // The sink keeps a reference to log, so the logger must outlive these settings and every copy
  // made of them.
  settings.log = LogSink([&log](LogKind kind, const std::string& text, const std::exception* failure) {
    switch (kind) {
      case LogKind::Info: log.info(text); break;
      case LogKind::Warning: log.warning(text); break;
      case LogKind::Error:
        if (failure) log.error(text, *failure);
        else log.error(text);
        break;
    }
  });
  return settings;
}

const std::map<std::string, ReaderFactory>& reader_table() {
  // Built on the first call and shared by later ones; the rows capture nothing, so settings and
  // pool arrive as arguments.
  static const std::map<std::string, ReaderFactory> table{
      // A conversion keeps no more of a .map scene than the mesh needs.
      {".map",
       [](const std::string& input, const std::string& output, const ReaderSettings& settings,
          WorkerPool& pool) {
         // Of the four rows only this one hands the pool on; the .obj row also passes over
         // keep_solids.
         return MapReader(input, output, settings.wad, settings.log, MapScene::without_faces, &pool,
                          settings.keep_solids)
             .take_level();
       }},
      {".obj",
       [](const std::string& input, const std::string& output, const ReaderSettings& settings,
          WorkerPool&) { return std::move(ObjReader(input, output, settings.wad, settings.log).level); }},
      {".rmf",
       [](const std::string& input, const std::string& output, const ReaderSettings& settings,
          WorkerPool&) {
         return RmfReader(input, output, settings.wad, settings.log, settings.keep_solids)
             .take_level();
       }},
      {".jmf",
       [](const std::string& input, const std::string& output, const ReaderSettings& settings,
          WorkerPool&) {
         return JmfReader(input, output, settings.wad, settings.log, settings.keep_solids)
             .take_level();
       }},
  };
  return table;
}

}  // namespace quarvel
