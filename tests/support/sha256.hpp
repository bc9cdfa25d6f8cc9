#pragma once
// SHA-256 for comparing written files with the expected hashes of the sample
// levels. Lower-case hexadecimal digests.

#include <filesystem>
#include <string>
#include <string_view>

namespace quarvel::test {

std::string sha256_hex(std::string_view bytes);
// Digest of the file's bytes; empty text when the file cannot be read.
std::string sha256_file_hex(const std::filesystem::path& file);

}  // namespace quarvel::test
