/*
 * Both writers throw std::logic_error before reading an argument, so a call writes nothing and
 * never returns normally.
 */
#include "stages.hpp"
#include <stdexcept>
namespace quarvel {
void write_smd(const ReaderResult&, const std::string&, const std::string&, const std::string&) { throw std::logic_error("not implemented yet"); }
void write_qc(const ReaderResult&, const std::string&, const std::string&, const std::string&, const ConfigUtil&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
