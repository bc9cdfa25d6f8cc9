// Listing the files of a folder, the same on every host: std::filesystem
// works on the host's own path type, and names come back as UTF-8.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"

namespace quarvel::hostfs {

std::vector<std::string> regular_files(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(to_host(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::u8string name = it->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  if (ec) throw QuarvelError("Could not list the folder " + display(folder) + ": " + ec.message());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quarvel::hostfs
