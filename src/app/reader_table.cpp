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

const std::map<std::string, ReaderFactory>& reader_table() {
  static const std::map<std::string, ReaderFactory> table{
      {".map",
       [](const std::string& input, const std::string& output,
          const ReaderSettings& settings) -> std::unique_ptr<LevelReader> {
         return std::make_unique<MapReader>(input, output, settings.wad, settings.log);
       }},
      {".obj",
       [](const std::string& input, const std::string& output,
          const ReaderSettings& settings) -> std::unique_ptr<LevelReader> {
         return std::make_unique<ObjReader>(input, output, settings.wad, settings.log);
       }},
      {".rmf",
       [](const std::string& input, const std::string& output,
          const ReaderSettings& settings) -> std::unique_ptr<LevelReader> {
         return std::make_unique<RmfReader>(input, output, settings.wad, settings.log);
       }},
      {".jmf",
       [](const std::string& input, const std::string& output,
          const ReaderSettings& settings) -> std::unique_ptr<LevelReader> {
         return std::make_unique<JmfReader>(input, output, settings.wad, settings.log);
       }},
  };
  return table;
}

}  // namespace quarvel
