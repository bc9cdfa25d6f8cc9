#include "reader_table.hpp"

namespace quarvel {

const std::map<std::string, ReaderFactory>& reader_table() {
  static const std::map<std::string, ReaderFactory> table{
  };
  return table;
}

}  // namespace quarvel
