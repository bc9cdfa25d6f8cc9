#include <chrono>
#include <optional>

#include "app/compiler_report.hpp"
#include "app/configutil.hpp"
#include "app/logutil.hpp"
#include "app/stages.hpp"
#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/process.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

constexpr std::chrono::seconds kCompileTimeLimit{30};

// The stage reports through the driver's logger, which the driver obtained
// (with its handlers) before reading began.

struct ScriptOutcome {
  std::string text;  // for the summary
  bool failed = false;
};

// Runs the compiler on one script in the output folder. Whether compiling
// succeeded is the compiler's exit status alone.
ScriptOutcome compile_script(Logger& log, const std::string& program, const std::string& work_dir,
                             const std::string& output_dir, const ModelScript& script) {
  log.info("Autocompile enabled, compiling model...");
  const std::string qc_shown = hostfs::display(winpath::join(output_dir, script.qc_base + ".qc"));
  std::string problem;
  try {
    const process::Result result =
        process::run(program, {script.qc_base + ".qc"}, work_dir, kCompileTimeLimit);
    log.info(escape_non_ascii(result.out));
    // The console leaves the compiler's error stream out; the record keeps it.
    if (!result.err.empty()) {
      std::string err = escape_non_ascii(result.err);
      if (err.back() == '\n') err.pop_back();
      write_record_only("The compiler's error output:\n" + err);
    }
    if (result.exit_status == 0) {
      log.info(hostfs::display(winpath::join(output_dir, script.model_name)) +
               ".mdl compiled successfully!");
      return {"compiled " + script.model_name + ".mdl", false};
    }
    problem = compiler_error_line(result.out, result.err);
    if (problem.empty()) problem = "exit status " + std::to_string(result.exit_status);
  } catch (const QuarvelError& failure) {
    // It could not be started, or outlived its time limit.
    problem = failure.what();
  }
  log.error("Could not compile " + qc_shown + ": " + problem);
  return {"failed (" + problem + ")", true};
}

// A model of the script's name that was there before and that this run did
// not write is named, so that nobody takes it for the new one.
void name_stale_model(Logger& log, const std::string& output_dir, const ModelScript& script) {
  const std::string mdl = winpath::join(output_dir, script.model_name) + ".mdl";
  if (hostfs::exists(mdl))
    log.warning(hostfs::display(mdl) + " is left from an earlier run: this run did not write it.");
}

// How to tell the run where the compiler is, for the messages that it is not.
std::string how_to_set_compiler(const ConfigUtil& cfg) {
  return " Set its path with \"studiomdl =\" in " + hostfs::display(cfg.settings_path()) +
         ", or with -m.";
}

}  // namespace

CompileOutcome compile_model(bool missing_textures, const std::vector<ModelScript>& scripts,
                             const std::string& output_dir, const ConfigUtil& cfg) {
  if (!cfg.autocompile()) return {"off", false};
  Logger& log = driver_logger();
  const auto not_run = [&](CompileOutcome outcome) {
    for (const ModelScript& script : scripts) name_stale_model(log, output_dir, script);
    return outcome;
  };

  const std::optional<std::string> studiomdl = cfg.studiomdl();
  if (!studiomdl) {
    log.warning("Autocompile enabled, but could not proceed: no compiler is set." +
                how_to_set_compiler(cfg));
    return not_run({"not run, no compiler set", false});
  }
  const std::string shown = hostfs::display(*studiomdl);
  if (hostfs::is_dir(*studiomdl)) {
    const std::string problem = shown + " is a folder, not the compiler";
    log.error("Autocompile enabled, but could not proceed. " + problem + "." +
              how_to_set_compiler(cfg));
    return not_run({"failed (" + problem + ")", true});
  }
  if (!hostfs::is_file(*studiomdl)) {
    log.warning("Autocompile enabled, but could not proceed. " + shown +
                " was not found or is not a file." + how_to_set_compiler(cfg));
    return not_run({"not run, compiler not found", false});
  }
  if (missing_textures) {
    log.info("Autocompile enabled, but could not proceed. Model has missing textures. Check logs for more info.");
    return not_run({"not run, textures missing", false});
  }

  // Both paths are made absolute against the folder the run works in: the
  // compiler is started inside the output folder.
  const std::string here = hostfs::current_dir();
  const std::string work_dir = winpath::absolute(output_dir, here);
  const std::string program = winpath::absolute(*studiomdl, here);
  CompileOutcome outcome;
  for (const ModelScript& script : scripts) {
    if (!outcome.result.empty()) outcome.result += ", ";
    const std::string mdl = winpath::join(output_dir, script.model_name) + ".mdl";
    const bool was_there = hostfs::exists(mdl);
    const ScriptOutcome done = compile_script(log, program, work_dir, output_dir, script);
    outcome.result += done.text;
    outcome.failed = outcome.failed || done.failed;
    // A failed compiler leaves an older model in place.
    if (done.failed && was_there) name_stale_model(log, output_dir, script);
  }
  return outcome;
}

}  // namespace quarvel
