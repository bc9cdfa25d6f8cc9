/*
 * Drops every message it is given and hands out one shared logger.
 */
#include "logutil.hpp"
#include <stdexcept>
namespace quarvel {
void Logger::info(const std::string&) {}
void Logger::error(const std::string&) {}
void Logger::error(const std::string&, const std::exception&) {}
void Logger::log(LogLevel, const std::string&, const std::string&) {}
// Built on the first call; later calls return it, whatever their name.
Logger& get_logger(const std::string& name) { static Logger l(name); return l; }
void shutdown_logger(Logger&) {}
void set_log_base_dir_for_testing(const std::string&) {}
}  // namespace quarvel
