#include "app/reader_table.hpp"

#include "formats/jmf_reader.hpp"
#include "formats/map_reader.hpp"
#include "formats/obj_reader.hpp"
#include "formats/rmf_reader.hpp"

namespace quarvel {

const std::map<std::string, ReaderFactory>& reader_table() {
  static const std::map<std::string, ReaderFactory> table{
      {".map",
       [](const std::string& input, const std::string& output) -> std::unique_ptr<LevelReader> {
         return std::make_unique<MapReader>(input, output);
       }},
      {".obj",
       [](const std::string& input, const std::string& output) -> std::unique_ptr<LevelReader> {
         return std::make_unique<ObjReader>(input, output);
       }},
      {".rmf",
       [](const std::string& input, const std::string& output) -> std::unique_ptr<LevelReader> {
         return std::make_unique<RmfReader>(input, output);
       }},
      {".jmf",
       [](const std::string& input, const std::string& output) -> std::unique_ptr<LevelReader> {
         return std::make_unique<JmfReader>(input, output);
       }},
  };
  return table;
}

}  // namespace quarvel
