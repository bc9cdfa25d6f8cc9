#include "platform/process.hpp"
#include <stdexcept>
namespace quarvel::process {
Result run(const std::string&, const std::vector<std::string>&, const std::string&, std::chrono::milliseconds) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel::process
