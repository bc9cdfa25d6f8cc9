/*
 * Drives one conversion from command line to compiled model and turns each outcome into an exit
 * status. run wraps convert, which loads the settings, picks a reader by file suffix, and hands
 * that reader through smoothing, the writers and the compiler. Orderly stops travel as ExitRequest
 * and keep their own status; other exceptions are reported on the error stream and give 1.
 */
#include "quarvel.hpp"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "configutil.hpp"
#include "errors.hpp"
#include "failure_report.hpp"
#include "logutil.hpp"
#include "platform/console.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"
#include "reader_table.hpp"
#include "stages.hpp"

namespace quarvel {

namespace {

constexpr const char* kNoInput = "Attempted to run without providing file";

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The three failure kinds that reading may end with in an orderly way: logged,
// then the prompt, then status 1 with the failure's text.
[[noreturn]] void stop_after_reader_failure(Logger& log, QuarvelError& failure,
                                            const std::string& input_path, bool as_error) {
  // Only a failure that carries a location gets the file name, and one already set is kept.
  if (failure.input_location()) failure.set_input_file_if_missing(input_path);
  if (as_error)
    log.error(failure.what(), failure);
  else
    log.info(failure.what());
  console::prompt();
  ConfigUtil::app_exit(1, failure.what());
}

// Needs no return after the handlers, because stop_after_reader_failure never comes back. Other
// exceptions pass through to run.
std::unique_ptr<LevelReader> construct_reader(Logger& log, const ReaderFactory& make,
                                              const std::string& input_path,
                                              const std::string& output_dir) {
  try {
    return make(input_path, output_dir);
  } catch (MissingTextureException& e) {
    stop_after_reader_failure(log, e, input_path, false);
  } catch (InvalidFormatException& e) {
    stop_after_reader_failure(log, e, input_path, true);
  } catch (ConversionError& e) {
    stop_after_reader_failure(log, e, input_path, true);
  }
}

int convert(int argc, char** argv, std::string& input_path) {
  init_config();
  Logger& log = get_logger("quarvel");
  ConfigUtil* cfg = config();
  // init_config leaves no settings behind when the file cannot be parsed, so this must come before
  // the first use of cfg.
  if (cfg == nullptr) {
    console::prompt();
    throw QuarvelError("Could not parse config file. See logs.");
  }

  try {
    cfg->parseargs(argc, argv);
  } catch (const NoInputError&) {
    log.info(kNoInput);
    console::prompt();
    ConfigUtil::app_exit(2, kNoInput);
  }
  // Stored in run's variable so that a later failure report can name the input; until here it is
  // empty.
  input_path = cfg->input();

  // The typed form is kept for the message, while the lookup needs lower case: "BOX.RMF" is found
  // as ".rmf".
  const std::string typed_suffix = winpath::suffix(input_path);
  const std::string extension = lower_ascii(typed_suffix);
  const std::string input_dir = winpath::folder(input_path);
  const std::string base_name = winpath::base_name(input_path);

  // A relative output folder is taken from the input's folder: "maps\box.rmf" with "out" gives
  // "maps\out", with none given "maps", and "D:\out" stands alone.
  const std::string output_dir =
      winpath::normpath(winpath::join(input_dir, cfg->output_dir().value_or(".")));
  if (!hostfs::is_dir(output_dir)) hostfs::make_dir(output_dir);

  const auto& table = reader_table();
  const auto row = table.find(extension);
  if (row == table.end()) {
    log.info("Invalid file type. Must be .obj, .rmf, or .jmf, but was " + typed_suffix);
    console::prompt();
    ConfigUtil::app_exit(2, "File type must be .obj, .rmf, or .jmf!");
  }
  std::unique_ptr<LevelReader> reader =
      construct_reader(log, row->second, input_path, output_dir);

  // A given output name changes the model name only; the intermediate files still use base_name.
  const std::string model_name = cfg->qc_outname().value_or(base_name);
  // The order matters: smoothing changes the normals that write_smd reads, and the compiler needs
  // both written files.
  smooth_normals(*reader, base_name, *cfg);
  write_smd(*reader, extension, base_name, output_dir);
  write_qc(*reader, base_name, model_name, output_dir, *cfg);
  compile_model(*reader, base_name, output_dir, model_name, *cfg);

  // The reader lives until the process ends. Its millions of small corner
  // records are left for the operating system to reclaim: freeing them one
  // by one just before exiting costs as much as writing the mesh.
  [[maybe_unused]] static LevelReader* kept_until_exit = nullptr;
  kept_until_exit = reader.release();

  shutdown_logger(log);
  console::prompt();
  return 0;
}

void write_report(const std::string& report) {
  // Flushes pending normal output first so that it appears ahead of the report.
  std::fflush(stdout);
  console::write_err(report);
}

}  // namespace

int run(int argc, char** argv) {
  console::keep_standard_streams_open();
  std::string input_path;
  try {
    return convert(argc, argv, input_path);
  } catch (const ExitRequest& exit) {
    // No report here: whoever raised the request has already given its message.
    return exit.status;
  } catch (const std::exception& e) {
    write_report(unhandled_failure_report(e, input_path));
  } catch (...) {
    write_report("Unhandled failure: Error: unknown failure\n");
  }
  return 1;
}

}  // namespace quarvel
