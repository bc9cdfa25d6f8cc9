#pragma once
// The driver's table from lower-cased extension to reader.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "formats/reader.hpp"

namespace quarvel {

using ReaderFactory = std::function<std::unique_ptr<LevelReader>(
    const std::string& input_path, const std::string& output_dir)>;

// Extensions without a row take the unsupported-type path.
const std::map<std::string, ReaderFactory>& reader_table();

}  // namespace quarvel
