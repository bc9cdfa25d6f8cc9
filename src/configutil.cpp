/*
 * Keeps the process-wide settings object and ends a run by exception. set_config takes ownership
 * of the object, and config lends out a plain pointer to it, which is null while none is held.
 */
#include "configutil.hpp"
#include <stdexcept>
namespace quarvel {
// Defined ahead of the constructor and destructor because a unique_ptr member needs the complete
// type where it is deleted.
class IniFile {};
struct ParsedArgs {};
ConfigUtil::ConfigUtil(const std::string&) {}
ConfigUtil::~ConfigUtil() = default;
void ConfigUtil::parseargs(int, const char* const*) { throw std::logic_error("not implemented yet"); }
std::optional<std::string> ConfigUtil::qc_outname() const { throw std::logic_error("not implemented yet"); }
double ConfigUtil::qc_scale() const { throw std::logic_error("not implemented yet"); }
double ConfigUtil::qc_gamma() const { throw std::logic_error("not implemented yet"); }
std::string ConfigUtil::qc_offset() const { throw std::logic_error("not implemented yet"); }
double ConfigUtil::qc_rotate() const { throw std::logic_error("not implemented yet"); }
std::optional<std::string> ConfigUtil::output_dir() const { throw std::logic_error("not implemented yet"); }
std::optional<std::string> ConfigUtil::game_config() const { throw std::logic_error("not implemented yet"); }
std::optional<std::string> ConfigUtil::studiomdl() const { throw std::logic_error("not implemented yet"); }
std::optional<std::string> ConfigUtil::mod_path() const { throw std::logic_error("not implemented yet"); }
std::vector<std::string> ConfigUtil::wad_list() const { throw std::logic_error("not implemented yet"); }
long long ConfigUtil::wad_cache() const { throw std::logic_error("not implemented yet"); }
bool ConfigUtil::autocompile() const { throw std::logic_error("not implemented yet"); }
bool ConfigUtil::smoothing() const { throw std::logic_error("not implemented yet"); }
double ConfigUtil::smoothing_treshhold() const { throw std::logic_error("not implemented yet"); }
// Throws instead of calling std::exit, so destructors on the stack still run. ExitRequest does not
// derive from std::exception, so a catch of that type lets it through.
void ConfigUtil::app_exit(int status, const std::string&) { throw ExitRequest{status}; }
namespace { std::unique_ptr<ConfigUtil> g_config; }
ConfigUtil* config() { return g_config.get(); }
void init_config() {}
// Destroys the object held before, so pointers obtained earlier from config() must not be used
// afterwards; passing null leaves none set.
void set_config(std::unique_ptr<ConfigUtil> cfg) { g_config = std::move(cfg); }
}  // namespace quarvel
