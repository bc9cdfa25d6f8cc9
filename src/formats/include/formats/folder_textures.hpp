#pragma once
// The textures of a conversion: <name>.bmp in the output folder, kept when
// present, else copied from the level's folder or extracted from a package
// (WadHandler); sizes are read from those files.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/log_sink.hpp"
#include "formats/texture_provider.hpp"
#include "formats/wad_handler.hpp"
#include "formats/wad_settings.hpp"

namespace quarvel {

class FolderTextures final : public TextureProvider {
 public:
  FolderTextures(std::string input_folder, std::string output_folder,
                 const WadSettings& settings, LogSink log);

  TextureSource provide(const std::string& name) override;
  std::optional<std::pair<int, int>> image_size(const std::string& name) override;
  void set_level_packages(const std::vector<std::string>& packages) override;

  WadHandler& wad_handler() { return handler_; }

 private:
  std::string output_folder_;
  WadHandler handler_;
};

}  // namespace quarvel
