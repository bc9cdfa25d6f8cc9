#include "stages.hpp"
#include <stdexcept>
namespace quarvel {
void compile_model(const ReaderResult&, const std::string&, const std::string&, const std::string&, const ConfigUtil&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
