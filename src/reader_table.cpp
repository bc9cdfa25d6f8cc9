/*
 * Maps a lower-case suffix, dot included, to a function building its reader. The table is created
 * on the first call and shared read-only; an absent suffix means unsupported input.
 */
#include "reader_table.hpp"

#include "formats/jmf_reader.hpp"
#include "formats/rmf_reader.hpp"

namespace quarvel {

const std::map<std::string, ReaderFactory>& reader_table() {
  static const std::map<std::string, ReaderFactory> table{
      {".rmf", [](const std::string& in, const std::string& out) -> std::unique_ptr<LevelReader> {
         return std::make_unique<RmfReader>(in, out);
       }},
      {".jmf", [](const std::string& in, const std::string& out) -> std::unique_ptr<LevelReader> {
         return std::make_unique<JmfReader>(in, out);
       }},
  };
  return table;
}

}  // namespace quarvel
