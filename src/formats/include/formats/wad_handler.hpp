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

#include "formats/log_sink.hpp"
#include "formats/texture_provider.hpp"
#include "formats/wad3_reader.hpp"
#include "formats/wad_settings.hpp"
#include "geometry/geoutil.hpp"
#include "formats/texture_record.hpp"
#include "platform/image.hpp"

namespace quarvel {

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
  // True when "<name>.bmp" names a file in the output folder itself: no
  // folder separator, no drive, no control character. Other names are
  // refused, never looked up as files.
  static bool is_valid_file_name(std::string_view name);

  // The cache size is read here; the package list and the mod folder when
  // first needed.
  WadHandler(std::string filedir, std::string outputdir, const WadSettings& settings, LogSink log);
  WadHandler(const WadHandler&) = delete;
  WadHandler& operator=(const WadHandler&) = delete;

  // Makes <texture>.bmp available in the output folder and says how: kept
  // when already there, copied from the input folder, extracted from a
  // package, or missing (also for a name refused as a file name). Tool
  // textures are left alone.
  TextureSource provide(const std::string& texture);
  // True unless the texture is missing.
  bool check_texture(const std::string& texture) {
    return provide(texture) != TextureSource::Missing;
  }
  // The level's own package list (its "wad" key), searched before every
  // other package; relative entries are looked up beside the level first,
  // then as given. A later list replaces it; a list of empty entries only
  // changes nothing.
  void set_wadlist(const std::vector<std::string>& wads);
  // Image extracted for that exact name, or nullptr.
  const PaletteImage* get_texture(const std::string& texture) const;

  // Called with the path of every package just before it is opened (tests and
  // diagnostics watch the cache with it).
  void set_open_observer(std::function<void(const std::string& path)> observer) {
    open_observer_ = std::move(observer);
  }
  // Files of the packages held open, oldest first.
  std::vector<std::string> cached_packages() const;

 private:
  // A package as listed, and whether the level's own list names it.
  struct Listed {
    std::string path;
    bool from_level = false;
  };
  // The packages searched after the level's own: the settings' list, then
  // the mod folder's and the input folder's packages; built once.
  const std::vector<std::string>& get_wad_list();
  Wad3Reader& get_wad_reader(const std::string& file);
  bool check_wads(const std::string& texture, std::vector<std::string>& searched);
  // The file to open for a listed package: the path itself when it exists,
  // else a package of that file name in the input or mod folder, else none.
  const std::optional<std::string>& resolve_package(const Listed& listed);

  LogSink log_;
  WadSettings settings_;
  std::string filedir_;
  std::string outputdir_;
  std::vector<std::string> level_packages_;  // the level's own list
  std::optional<std::vector<std::string>> wad_list_;
  long long cache_size_ = 10;
  std::vector<std::pair<std::string, std::unique_ptr<Wad3Reader>>> wads_;  // by file, insertion order
  std::unordered_map<std::string, PaletteImage> textures_;
  // Resolved files of listed packages, the level's (first) and the others'.
  std::unordered_map<std::string, std::optional<std::string>> resolved_packages_[2];
  std::function<void(const std::string&)> open_observer_;
};

}  // namespace quarvel
