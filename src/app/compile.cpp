#include <chrono>
#include <exception>
#include <optional>

#include "app/configutil.hpp"
#include "platform/errors.hpp"
#include "app/logutil.hpp"
#include "platform/hostfs.hpp"
#include "platform/process.hpp"
#include "platform/winpath.hpp"
#include "app/stages.hpp"

namespace quarvel {

namespace {

constexpr std::chrono::seconds kCompileTimeLimit{30};

// The stage reports through the driver's logger, which the driver obtained
// (with its handlers) before reading began.

// The compiler's report as ASCII text: other bytes (a level named in the
// system's code page, say) are shown as \xNN. Whether compiling succeeded is
// the compiler's exit status alone.
std::string escape_non_ascii(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b > 127)
      text += std::string{'\\', 'x', kHex[b >> 4], kHex[b & 15]};
    else
      text += c;
  }
  return text;
}

// Runs the compiler on one script; the result in a few words.
std::string compile_script(Logger& log, const std::string& program, const std::string& work_dir,
                           const std::string& output_dir, const ModelScript& script) {
  log.info("Autocompile enabled, compiling model...");
  // Not restored afterwards; a failure here ends the run.
  hostfs::change_dir(work_dir);
  try {
    const process::Result result =
        process::run(program, {script.qc_base + ".qc"}, work_dir, kCompileTimeLimit);
    log.info(escape_non_ascii(result.out));
    if (result.exit_status == 0) {
      log.info(hostfs::display(winpath::join(output_dir, script.model_name)) +
               ".mdl compiled successfully!");
      return "compiled " + script.model_name + ".mdl";
    }
    log.info("Something went wrong. Check the compiler output above for errors.");
    return "failed, compiler exit status " + std::to_string(result.exit_status);
  } catch (const std::exception& e) {
    log.error("Model compilation failed with exception", e);
    return "failed, " + std::string(e.what());
  }
}

}  // namespace

std::string compile_model(const ReaderResult& reader, const std::vector<ModelScript>& scripts,
                          const std::string& output_dir, const ConfigUtil& cfg) {
  if (!cfg.autocompile()) return "off";
  Logger& log = driver_logger();

  const std::optional<std::string> studiomdl = cfg.studiomdl();
  if (!studiomdl || !hostfs::is_file(*studiomdl)) {
    log.info("Autocompile enabled, but could not proceed. " +
             (studiomdl ? hostfs::display(*studiomdl) : std::string("None")) +
             " was not found or is not a file.");
    return "not run, compiler not found";
  }
  if (reader.missing_textures) {
    log.info("Autocompile enabled, but could not proceed. Model has missing textures. Check logs for more info.");
    return "not run, textures missing";
  }

  const std::string start_dir = hostfs::current_dir();
  const std::string work_dir = winpath::absolute(output_dir, start_dir);
  // The compiler file was found relative to the starting folder, so it is run
  // from there too, not from the output folder entered below.
  const std::string program = winpath::absolute(*studiomdl, start_dir);
  std::string results;
  for (const ModelScript& script : scripts) {
    if (!results.empty()) results += ", ";
    results += compile_script(log, program, work_dir, output_dir, script);
  }
  return results;
}

}  // namespace quarvel
