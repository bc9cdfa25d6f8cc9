#pragma once
// Makes <texture>.bmp available in the output folder: kept when present,
// copied from the input folder, or extracted from a WAD3 package.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/wad3_reader.hpp"
#include "geoutil.hpp"
#include "platform/image.hpp"

namespace quarvel {

class Logger;

class WadHandler {
 public:
  static constexpr std::array<std::string_view, 6> WAD_SKIP_LIST{
      "cached", "decals", "fonts", "gfx", "spraypaint", "tempdecal"};
  static constexpr std::array<std::string_view, 17> SKIP_TEXTURES{
      "aaatrigger", "bevel",        "black_hidden", "clip",      "clipbevel", "clipbevelbrush",
      "cliphull1",  "cliphull2",    "cliphull3",    "contentempty", "hint",  "noclip",
      "null",       "skip",         "sky",          "solidhint", "origin"};
  // True when the lower-cased name is a tool texture.
  static bool is_skip_texture(std::string_view name);
  static bool skip_face(const TextureRecord& texture) { return is_skip_texture(texture.name); }

  WadHandler(std::string filedir, std::string outputdir);
  ~WadHandler();
  WadHandler(const WadHandler&) = delete;
  WadHandler& operator=(const WadHandler&) = delete;

  bool check_texture(const std::string& texture);
  void set_wadlist(const std::vector<std::string>& wads);
  // Image extracted for that exact name, or nullptr.
  const PaletteImage* get_texture(const std::string& texture) const;

  // Called with the path of every package just before it is opened (tests and
  // diagnostics watch the cache with it).
  void set_open_observer(std::function<void(const std::string& path)> observer) {
    open_observer_ = std::move(observer);
  }
  // Listed paths of the packages held open, oldest first.
  std::vector<std::string> cached_packages() const;

 private:
  const std::vector<std::string>& get_wad_list();
  Wad3Reader& get_wad_reader(const std::string& path);
  bool check_wads(const std::string& texture);
  // The file to open for a listed package: the path itself when it exists,
  // else a package of that file name in the input or mod folder, else none.
  const std::optional<std::string>& resolve_package(const std::string& listed);

  Logger* logger_ = nullptr;
  std::string filedir_;
  std::string outputdir_;
  std::optional<std::vector<std::string>> wad_list_;
  long long cache_size_ = 10;
  std::vector<std::pair<std::string, std::unique_ptr<Wad3Reader>>> wads_;  // insertion order
  std::unordered_map<std::string, PaletteImage> textures_;
  std::unordered_map<std::string, std::optional<std::string>> resolved_packages_;
  std::function<void(const std::string&)> open_observer_;
};

}  // namespace quarvel
