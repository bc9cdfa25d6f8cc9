// Fuzz target: config.ini text through the settings dialect and every
// property of the settings object. Each property either gives a value or
// ends in one of the program's own failure kinds; one property failing does
// not keep the others from being read.

#include <memory>
#include <string>
#include <string_view>

#include "app/configutil.hpp"
#include "fuzz_support.hpp"
#include "settings_properties.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<quarvel::ConfigUtil> settings;
  quarvel::fuzz::run_judged([&] {
    settings = std::make_unique<quarvel::ConfigUtil>("quarvel/config.ini", text);
    const char* argv[] = {"quarvel", "level.map"};
    settings->parseargs(2, argv);
  });
  if (settings) quarvel::fuzz::read_every_property(*settings);
  return 0;
}
