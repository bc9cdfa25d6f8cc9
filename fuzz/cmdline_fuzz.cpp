// Fuzz target: an argument vector (the input split at NUL bytes) through the
// command-line parser with the default settings, then what the driver does
// with the parsed words before converting: the check of --outputname against
// several inputs, and every property of the settings object. Help, version
// and usage mistakes end the run with a status (ExitRequest): designed ends.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/configutil.hpp"
#include "fuzz_support.hpp"
#include "settings_properties.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words{"quarvel"};
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    words.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());

  // No settings file at this path: the settings are the built-in defaults.
  quarvel::ConfigUtil settings("quarvel-absent-folder/config.ini");
  bool parsed = false;
  quarvel::fuzz::run_judged([&] {
    try {
      settings.parseargs(static_cast<int>(argv.size()), argv.data());
      if (settings.inputs().size() > 1 && settings.qc_outname())
        settings.usage_error("argument --outputname: not allowed with more than one input");
      parsed = true;
    } catch (const quarvel::ExitRequest&) {
      // --help, --version or a usage mistake: reported, then the run ends.
    }
  });
  if (parsed) quarvel::fuzz::read_every_property(settings);
  return 0;
}
