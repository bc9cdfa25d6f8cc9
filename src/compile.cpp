#include <chrono>
#include <exception>
#include <optional>

#include "configutil.hpp"
#include "errors.hpp"
#include "logutil.hpp"
#include "platform/hostfs.hpp"
#include "platform/process.hpp"
#include "platform/winpath.hpp"
#include "stages.hpp"

namespace quarvel {

namespace {

constexpr std::chrono::seconds kCompileTimeLimit{30};

// The stage reports through the driver's logger, which the driver obtained
// (with its handlers) before reading began.
Logger& driver_logger() {
  if (Logger* existing = find_logger("quarvel")) return *existing;
  return get_logger("quarvel");
}

// The compiler's report as text: every byte must be ASCII.
std::string decode_ascii(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b > 127) {
      static const char* const kHex = "0123456789abcdef";
      const std::string hex{'0', 'x', kHex[b >> 4], kHex[b & 15]};
      throw ConversionError("The compiler's output is not ASCII text: byte " + hex +
                            " at position " + std::to_string(i));
    }
  }
  return bytes;
}

}  // namespace

void compile_model(const ReaderResult& reader, const std::vector<ModelScript>& scripts,
                   const std::string& output_dir, const ConfigUtil& cfg) {
  if (!cfg.autocompile()) return;
  Logger& log = driver_logger();

  const std::optional<std::string> studiomdl = cfg.studiomdl();
  if (!studiomdl || !hostfs::is_file(*studiomdl)) {
    log.info("Autocompile enabled, but could not proceed. " +
             (studiomdl ? hostfs::display(*studiomdl) : std::string("None")) +
             " was not found or is not a file.");
    return;
  }
  if (reader.missing_textures) {
    log.info("Autocompile enabled, but could not proceed. Model has missing textures. Check logs for more info.");
    return;
  }

  const std::string start_dir = hostfs::current_dir();
  const std::string work_dir = winpath::absolute(output_dir, start_dir);
  // The compiler file was found relative to the starting folder, so it is run
  // from there too, not from the output folder entered below.
  const std::string program = winpath::absolute(*studiomdl, start_dir);
  for (const ModelScript& script : scripts) {
    log.info("Autocompile enabled, compiling model...");
    // Not restored afterwards; a failure here ends the run.
    hostfs::change_dir(work_dir);
    try {
      const process::Result result =
          process::run(program, {script.qc_base + ".qc"}, work_dir, kCompileTimeLimit);
      log.info(decode_ascii(result.out));
      if (result.exit_status == 0)
        log.info(hostfs::display(winpath::join(output_dir, script.model_name)) +
                 ".mdl compiled successfully!");
      else
        log.info("Something went wrong. Check the compiler output above for errors.");
    } catch (const std::exception& e) {
      log.error("Model compilation failed with exception", e);
    }
  }
}

}  // namespace quarvel
