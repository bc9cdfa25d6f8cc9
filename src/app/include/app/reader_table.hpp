#pragma once
// The driver's table from lower-cased extension to reader.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "formats/log_sink.hpp"
#include "formats/level.hpp"
#include "formats/wad_settings.hpp"

namespace quarvel {

class ConfigUtil;
class Logger;
class WorkerPool;

// What the driver hands every reader, built once per run from the settings:
// the texture provisioning's settings, a sink into the driver's logger, and
// whether hidden faces are to be left out.
struct ReaderSettings {
  WadSettings wad;
  LogSink log;
  bool keep_solids = false;  // the brush readers keep their solids' records (per file)
};
ReaderSettings reader_settings(const ConfigUtil& cfg, Logger& log);

// A reader of one type: the level at input_path, its textures placed in
// output_dir; the pool may build its pieces.
using ReaderFactory = std::function<Level(
    const std::string& input_path, const std::string& output_dir, const ReaderSettings& settings,
    WorkerPool& pool)>;

// Extensions without a row take the unsupported-type path.
const std::map<std::string, ReaderFactory>& reader_table();

}  // namespace quarvel
