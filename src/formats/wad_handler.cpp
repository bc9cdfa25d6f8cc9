#include "formats/wad_handler.hpp"
#include <stdexcept>
namespace quarvel {
bool WadHandler::is_skip_texture(std::string_view) { throw std::logic_error("not implemented yet"); }
WadHandler::WadHandler(std::string, std::string) {}
WadHandler::~WadHandler() = default;
bool WadHandler::check_texture(const std::string&) { throw std::logic_error("not implemented yet"); }
void WadHandler::set_wadlist(const std::vector<std::string>&) { throw std::logic_error("not implemented yet"); }
const PaletteImage* WadHandler::get_texture(const std::string&) const { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
