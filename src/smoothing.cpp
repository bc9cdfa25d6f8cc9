/*
 * Throws std::logic_error on every call, leaving the reader's normals untouched.
 */
#include "stages.hpp"
#include <stdexcept>
namespace quarvel {
void smooth_normals(ReaderResult&, const std::string&, const ConfigUtil&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
