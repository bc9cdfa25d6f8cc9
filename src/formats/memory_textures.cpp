/*
 * Answers a reader's texture questions from a table of named images, with an optional size for
 * other names. provide and image_size both go through find, so they agree on which names exist.
 * provide also records each request, repeats included, and reports a tool texture as Tool even if
 * an image of that name was added.
 */
#include "formats/memory_textures.hpp"

#include "formats/wad_handler.hpp"

namespace quarvel {

MemoryTextures MemoryTextures::all_at(int width, int height) {
  MemoryTextures textures;
  textures.any_size_ = std::pair{width, height};
  return textures;
}

void MemoryTextures::add(const std::string& name, int width, int height, TextureSource where) {
  images_.insert_or_assign(name, Image{{width, height}, where});
}

std::optional<MemoryTextures::Image> MemoryTextures::find(const std::string& name) const {
  // The same names as in a folder: one that cannot be a file name is never found.
  if (!WadHandler::is_valid_file_name(name)) return std::nullopt;
  // A named image wins over the general size: after all_at(64, 64) and add("a", 16, 16), "a" is 16
  // by 16.
  if (const auto it = images_.find(name); it != images_.end()) return it->second;
  if (!any_size_) return std::nullopt;
  return Image{*any_size_, TextureSource::Kept};
}

TextureSource MemoryTextures::provide(const std::string& name) {
  provided.push_back(name);
  if (WadHandler::is_skip_texture(name)) return TextureSource::Tool;
  const std::optional<Image> image = find(name);
  return image ? image->where : TextureSource::Missing;
}

std::optional<std::pair<int, int>> MemoryTextures::image_size(const std::string& name) {
  const std::optional<Image> image = find(name);
  if (!image) return std::nullopt;
  return image->size;
}

void MemoryTextures::set_level_packages(const std::vector<std::string>& packages) {
  level_packages = packages;
}

}  // namespace quarvel
