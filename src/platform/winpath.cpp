#include "platform/winpath.hpp"
#include <stdexcept>
namespace quarvel::winpath {
DriveSplit splitdrive(const std::string&) { throw std::logic_error("not implemented yet"); }
bool has_root(const std::string&) { throw std::logic_error("not implemented yet"); }
bool is_absolute(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string join(const std::string&, const std::string&) { throw std::logic_error("not implemented yet"); }
std::string normpath(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string folder(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string last_component(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string suffix(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string base_name(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string absolute(const std::string&, const std::string&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel::winpath
