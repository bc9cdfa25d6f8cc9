#include "formats/reader.hpp"
#include <stdexcept>
namespace quarvel {
BrushReader::BrushReader(const std::string& i, const std::string& o) : filepath(i), outputdir(o), wadhandler(i, o) { throw std::logic_error("not implemented yet"); }
void BrushReader::register_texture(const std::string&) { throw std::logic_error("not implemented yet"); }
void BrushReader::lookup_texture_size(TextureRecord&) { throw std::logic_error("not implemented yet"); }
std::pair<int, int> BrushReader::get_texture(const std::string&) { throw std::logic_error("not implemented yet"); }
bool BrushReader::take_in_face(const FaceView&) { throw std::logic_error("not implemented yet"); }
void BrushReader::addpolyface(const FaceView&) { throw std::logic_error("not implemented yet"); }
void BrushReader::register_corners(const FaceView&) { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
