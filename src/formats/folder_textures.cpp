#include "formats/folder_textures.hpp"

#include "platform/hostfs.hpp"
#include "platform/image.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

FolderTextures::FolderTextures(std::string input_folder, std::string output_folder,
                               const WadSettings& settings, LogSink log)
    : output_folder_(output_folder),
      handler_(std::move(input_folder), std::move(output_folder), settings, std::move(log)) {}

TextureSource FolderTextures::provide(const std::string& name) { return handler_.provide(name); }

std::optional<std::pair<int, int>> FolderTextures::image_size(const std::string& name) {
  // provide has just placed the image here (kept, copied or extracted). A
  // name it refused as a file name is not looked up either: joined to the
  // output folder it could reach a file elsewhere.
  if (!WadHandler::is_valid_file_name(name)) return std::nullopt;
  const std::string path = winpath::join(output_folder_, name + ".bmp");
  if (!hostfs::exists(path)) return std::nullopt;
  return quarvel::image_size(path);
}

void FolderTextures::set_level_packages(const std::vector<std::string>& packages) {
  handler_.set_wadlist(packages);
}

}  // namespace quarvel
