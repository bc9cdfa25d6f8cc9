#include "platform/hostfs.hpp"
#include <stdexcept>
namespace quarvel::hostfs {
std::filesystem::path to_host(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string display(const std::string&) { throw std::logic_error("not implemented yet"); }
bool exists(const std::string&) { throw std::logic_error("not implemented yet"); }
bool is_file(const std::string&) { throw std::logic_error("not implemented yet"); }
bool is_dir(const std::string&) { throw std::logic_error("not implemented yet"); }
void make_dir(const std::string&) { throw std::logic_error("not implemented yet"); }
std::vector<std::string> list_wads(const std::string&) { throw std::logic_error("not implemented yet"); }
void copy_with_times(const std::string&, const std::string&) { throw std::logic_error("not implemented yet"); }
std::string read_file(const std::string&) { throw std::logic_error("not implemented yet"); }
void write_file(const std::string&, const std::string&) { throw std::logic_error("not implemented yet"); }
std::string current_dir() { throw std::logic_error("not implemented yet"); }
void change_dir(const std::string&) { throw std::logic_error("not implemented yet"); }
std::string executable_dir() { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel::hostfs
