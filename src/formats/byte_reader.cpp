#include "formats/byte_reader.hpp"
#include <stdexcept>
namespace quarvel {
std::uint8_t ByteReader::u8(const char*) { throw std::logic_error("not implemented yet"); }
std::int8_t ByteReader::i8(const char*) { throw std::logic_error("not implemented yet"); }
std::int16_t ByteReader::i16(const char*) { throw std::logic_error("not implemented yet"); }
std::uint16_t ByteReader::u16(const char*) { throw std::logic_error("not implemented yet"); }
std::int32_t ByteReader::i32(const char*) { throw std::logic_error("not implemented yet"); }
std::uint32_t ByteReader::u32(const char*) { throw std::logic_error("not implemented yet"); }
float ByteReader::f32(const char*) { throw std::logic_error("not implemented yet"); }
double ByteReader::f64(const char*) { throw std::logic_error("not implemented yet"); }
std::string_view ByteReader::bytes(std::size_t, const char*) { throw std::logic_error("not implemented yet"); }
void ByteReader::skip(std::size_t, const char*) { throw std::logic_error("not implemented yet"); }
void ByteReader::seek(std::size_t, const char*) { throw std::logic_error("not implemented yet"); }
ByteReader ByteReader::sub(std::size_t, std::size_t, const char*) const { throw std::logic_error("not implemented yet"); }
void ByteReader::fail(const char*) const { throw std::logic_error("not implemented yet"); }
}  // namespace quarvel
