#include "platform/image.hpp"
#include <stdexcept>
namespace quarvel {
std::string encode_bmp8(const PaletteImage&) { throw std::logic_error("not implemented yet"); }
void save_bmp8(const PaletteImage&, const std::string&) { throw std::logic_error("not implemented yet"); }
std::pair<int, int> image_size(const std::string&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
