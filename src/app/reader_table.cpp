#include "app/reader_table.hpp"

#include "formats/jmf_reader.hpp"
#include "formats/map_reader.hpp"
#include "formats/obj_reader.hpp"
#include "formats/rmf_reader.hpp"
#include "app/configutil.hpp"
#include "app/logutil.hpp"

namespace quarvel {

ReaderSettings reader_settings(const ConfigUtil& cfg, Logger& log) {
  ReaderSettings settings;
  settings.wad.cache_size = read_setting([&] { return cfg.wad_cache(); });
  settings.wad.packages = read_setting([&] { return cfg.wad_list(); });
  settings.wad.mod_folder = read_setting([&] { return cfg.mod_path(); });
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

namespace {

// The factory of one reader type; extra arguments are passed after the
// settings (a conversion keeps no more of a .map scene than the mesh).
template <typename Reader, typename... Extra>
ReaderFactory make_reader(Extra... extra) {
  return [=](const std::string& input, const std::string& output, const ReaderSettings& settings,
             WorkerPool&) -> std::unique_ptr<LevelReader> {
    return std::make_unique<Reader>(input, output, settings.wad, settings.log, extra...);
  };
}

}  // namespace

const std::map<std::string, ReaderFactory>& reader_table() {
  static const std::map<std::string, ReaderFactory> table{
      {".map", make_reader<MapReader>(MapScene::without_faces)},
      {".obj", make_reader<ObjReader>()},
      {".rmf", make_reader<RmfReader>()},
      {".jmf", make_reader<JmfReader>()},
  };
  return table;
}

}  // namespace quarvel
