#include "formats/wad3_reader.hpp"
#include <stdexcept>
namespace quarvel {
Wad3Reader::Wad3Reader(const std::string&) { throw std::logic_error("not implemented yet"); }
bool Wad3Reader::contains(const std::string&) const { throw std::logic_error("not implemented yet"); }
const PaletteImage& Wad3Reader::operator[](const std::string&) const { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
