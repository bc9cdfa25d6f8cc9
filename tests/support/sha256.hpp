#pragma once
// SHA-256 of a byte string, as lower-case hex, for checking written files
// against known hashes.

#include <string>
#include <string_view>

namespace quarvel::test {

std::string sha256_hex(std::string_view bytes);

}  // namespace quarvel::test
