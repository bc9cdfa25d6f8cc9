#include "app/quarvel.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_outcome.hpp"
#include "app/configutil.hpp"
#include "app/level_sources.hpp"
#include "platform/errors.hpp"
#include "app/failure_report.hpp"
#include "app/hidden_stage.hpp"
#include "app/logutil.hpp"
#include "platform/console.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"
#include "platform/worker_pool.hpp"
#include "app/reader_table.hpp"
#include "app/run_record.hpp"
#include "app/run_summary.hpp"
#include "app/stages.hpp"

namespace quarvel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kNoInput = "Attempted to run without providing file";

// An input whose type has no reader: a usage mistake, status 2.
class UnsupportedFileType : public QuarvelError {
 public:
  using QuarvelError::QuarvelError;
  const char* kind() const noexcept override { return "UnsupportedFileType"; }
};

// A text for the console's error stream (and the run's record), after
// what standard output holds.
void show(const std::string& text) {
  std::fflush(stdout);
  write_console(text);
}

// The failure on the console in plain words, and with its kind and origin in
// the log file.
void report_failure(Logger* log, const std::exception& failure, const std::string& input_path) {
  if (log) log->to_file(LogLevel::Error, failure.what(), failure_log_details(failure, input_path));
  show(failure_console_report(failure, input_path));
}

// --no_pause as typed, for runs that end before the command line is parsed
// (long options may be shortened to any prefix).
bool typed_no_pause(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() >= 3 && std::string_view("--no_pause").starts_with(word)) return true;
  }
  return false;
}

std::string how_to_use(const char* program) {
  const std::string name = program ? winpath::last_component(program) : "quarvel";
  return "To convert a level, drop its .map, .rmf, .jmf or .obj file (or several, or a folder "
         "of them) on " + name + ", or pass the paths: " + name + " <level file> ... Run " +
         name + " --help for the options.";
}

// One path to convert, or the reason it cannot be (a folder without levels,
// or one that cannot be listed).
struct LevelInput {
  std::string path;
  std::string problem;
};

bool has_reader(const std::string& name) {
  return reader_table().contains(text::lower_ascii(winpath::suffix(name)));
}

// The paths as given, each folder replaced by the level files directly in it.
std::vector<LevelInput> level_inputs(const std::vector<std::string>& given) {
  std::vector<LevelInput> inputs;
  for (const std::string& path : given) {
    if (!hostfs::is_dir(path)) {
      inputs.push_back({path, {}});
      continue;
    }
    const std::size_t before = inputs.size();
    try {
      for (const std::string& name : hostfs::regular_files(path))
        if (has_reader(name)) inputs.push_back({winpath::join(path, name), {}});
    } catch (const QuarvelError& failure) {
      inputs.push_back({path, failure.what()});
      continue;
    }
    if (inputs.size() == before)
      inputs.push_back({path, "The folder holds no level file (.map, .obj, .rmf or .jmf): " +
                                  hostfs::display(path)});
  }
  return inputs;
}

// With -r: the hidden faces left out (an .obj level has no solids).
void leave_out_hidden(Level& level, const std::string& extension, Logger& log,
                      WorkerPool& pool) {
  if (extension == ".obj") {
    log.info("Hidden faces: an .obj level has no solids; none are left out.");
    return;
  }
  log.info(hidden_tally_text(leave_out_hidden_faces(level, &pool)));
}

// What every input of a run is converted with.
struct RunContext {
  const ConfigUtil& cfg;
  const ReaderSettings& readers;
  Logger& log;
  WorkerPool& pool;
  RunOutputs& outputs;
  RunRecord& record;
};

// One input file from reader to compiler.
ConversionSummary convert_file(const std::string& input_path, RunContext& run) {
  const ConfigUtil& cfg = run.cfg;
  const std::string typed_suffix = winpath::suffix(input_path);
  const std::string extension = text::lower_ascii(typed_suffix);
  const std::string input_dir = winpath::folder(input_path);
  const std::string base_name = winpath::base_name(input_path);

  const std::string output_dir =
      winpath::normpath(winpath::join(input_dir, cfg.output_dir().value_or(".")));
  if (!hostfs::is_dir(output_dir)) hostfs::make_dir(output_dir);
  run.record.begin_file(output_dir);

  const auto& table = reader_table();
  const auto row = table.find(extension);
  if (row == table.end()) {
    run.log.info("Invalid file type. Must be .map, .obj, .rmf, or .jmf, but was " + typed_suffix);
    throw UnsupportedFileType("File type must be .map, .obj, .rmf, or .jmf!");
  }
  const std::string shown_input = hostfs::display(input_path);
  run.outputs.check_free(shown_input, output_dir, base_name);
  const bool remove_hidden = cfg.remove_hidden();
  ReaderSettings readers = run.readers;
  readers.keep_solids = remove_hidden;
  Level level = row->second(input_path, output_dir, readers, run.pool);
  // Leaving out hidden faces and fitting are much work in short pieces:
  // they gain from more threads than reading and writing do.
  if (remove_hidden || cfg.fit_studiomdl()) run.pool.widen(wide_worker_threads());
  if (remove_hidden) leave_out_hidden(level, extension, run.log, run.pool);
  // Nothing to draw is no model: no file is written for it.
  if (level.mesh.allfaces.empty())
    throw ConversionError(
        no_geometry_text(winpath::last_component(input_path), level.tally.tool_faces));

  const std::string model_name = cfg.qc_outname().value_or(base_name);
  smooth_normals(level.mesh, base_name, cfg);
  const LevelSources written = write_level_sources(
      level, extension, base_name, model_name, output_dir, cfg, run.log, run.pool,
      [&](const std::string& base) { run.outputs.check_free(shown_input, output_dir, base); });
  const ModelSources& sources = written.sources;
  run.outputs.add(shown_input, output_dir, base_name, sources.files);
  ConversionSummary summary;
  summary.files_written = sources.files;
  summary.models = written.models;
  const CompileOutcome compiled =
      compile_model(level.tally.missing_textures, sources.scripts, output_dir, cfg);
  summary.compile_result = compiled.result;
  summary.compile_failed = compiled.failed;

  summary.triangles = sources.triangles;
  summary.textures = level.tally.textures;
  summary.tool_faces = level.tally.tool_faces;
  return summary;
}

// How one input ended: its status (0, 1, or 2 for a type without reader)
// and, for the run's closing list, its failure.
struct InputEnd {
  int status = 0;
  FileOutcome outcome;
};

// Converts one input and reports how it ended.
InputEnd convert_one(const LevelInput& input, RunContext& run) {
  Logger& log = run.log;
  const std::string shown = hostfs::display(input.path);
  InputEnd end{1, {shown, {}}};
  try {
    if (!input.problem.empty()) throw QuarvelError(input.problem);
    const ConversionSummary summary = convert_file(input.path, run);
    log.info(summary_line(shown, summary));
    if (summary.compile_failed)
      end.outcome.failure = "compile: " + summary.compile_result;
    else
      end.status = 0;
  } catch (const UnsupportedFileType& failure) {
    report_failure(&log, failure, input.path);
    log.info(failed_summary_line(shown, failure.what()));
    end.status = 2;
    end.outcome.failure = failure.what();
  } catch (const std::exception& failure) {
    // Every failure ends this file's conversion and is reported, a fault
    // of the program included; the other inputs are still converted.
    report_failure(&log, failure, input.path);
    log.info(failed_summary_line(shown, failure.what()));
    end.outcome.failure = failure.what();
  }
  return end;
}

// Ends the console's copy into the run's record, which goes when the run does.
struct ConsoleCopyEnd {
  ConsoleCopyEnd() = default;
  ConsoleCopyEnd(const ConsoleCopyEnd&) = delete;
  ConsoleCopyEnd& operator=(const ConsoleCopyEnd&) = delete;
  ~ConsoleCopyEnd() { set_console_copy(nullptr); }
};

// The whole run; pause tells whether the final prompt is wanted.
int convert_inputs(int argc, char** argv, bool& pause, WorkerPool& pool) {
  const auto run_began = Clock::now();
  init_config();
  Logger& log = get_logger("quarvel");
  ConfigUtil* cfg = config();
  if (cfg == nullptr) {
    report_failure(&log, QuarvelError("Could not parse config file. See logs."), {});
    return 1;
  }

  // Every run but --help and --version leaves the default settings file for
  // the user to edit (a double-click without input too).
  const auto save_defaults = [&] {
    if (const auto problem = cfg->write_default_file())
      log.warning(*problem + ". The default settings are used for this run.");
  };
  try {
    cfg->parseargs(argc, argv);
  } catch (const NoInputError&) {
    save_defaults();
    log.info(kNoInput);
    log.info(how_to_use(argc > 0 ? argv[0] : nullptr));
    shutdown_logger(log);
    // The prompt comes first here, then the reason, as it always has.
    if (!cfg->no_pause()) console::prompt();
    pause = false;
    show(kNoInput);
    return 2;
  } catch (const QuarvelError& failure) {
    report_failure(&log, failure, {});
    return 1;
  }
  pause = !cfg->no_pause();
  // From here on every text the console shows is kept for the record too.
  const std::vector<std::string> words(argv, argv + argc);
  RunRecord record(run_banner(local_time_text(), words, cfg->settings_path(), cfg->settings_text()));
  set_console_copy([&record](const std::string& text) { record.add(text); });
  const ConsoleCopyEnd copy_end;
  save_defaults();

  const std::vector<LevelInput> inputs = level_inputs(cfg->inputs());
  if (inputs.size() > 1 && cfg->qc_outname())
    cfg->usage_error("argument --outputname: not allowed with more than one input");

  const ReaderSettings readers = reader_settings(*cfg, log);
  RunOutputs outputs;
  RunContext run{*cfg, readers, log, pool, outputs, record};
  std::vector<FileOutcome> outcomes;
  int status = 0;
  for (const LevelInput& input : inputs) {
    const auto began = Clock::now();
    InputEnd end = convert_one(input, run);
    record.end_file(end.outcome.shown_input, Clock::now() - began);
    status = std::max(status, end.status);
    outcomes.push_back(std::move(end.outcome));
  }
  // The failures of a long run have scrolled out of sight: the closing lines
  // list them.
  if (outcomes.size() > 1) log.info(batch_outcome_text(outcomes));
  record.finish(Clock::now() - run_began);
  shutdown_logger(log);
  return status;
}

}  // namespace

int run(int argc, char** argv) {
  console::keep_standard_streams_open();
  bool pause = !typed_no_pause(argc, argv);
  int status = 1;
  // The run's threads, made at the first work that can use them and ended
  // with the run.
  WorkerPool pool(default_worker_threads());
  try {
    status = convert_inputs(argc, argv, pause, pool);
  } catch (const ExitRequest& exit) {
    // --help and --version end at once; a usage mistake is shown, then waits.
    if (exit.status == 0) return 0;
    status = exit.status;
  } catch (const std::exception& failure) {
    report_failure(find_logger("quarvel"), failure, {});
  }
  if (pause) console::prompt();
  return status;
}

}  // namespace quarvel
