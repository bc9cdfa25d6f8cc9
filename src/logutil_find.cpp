#include "logutil.hpp"

namespace quarvel {

// get_logger hands out the one process-wide logger of a name and attaches a
// new file handler and then a new console handler at the end of its list;
// detaching those two again leaves the logger as it was.
Logger* find_logger(const std::string& name) {
  Logger& logger = get_logger(name);
  if (logger.handlers.size() >= 2) logger.handlers.resize(logger.handlers.size() - 2);
  return &logger;
}

}  // namespace quarvel
