#pragma once
// Textures held in memory, for parsing a level without files: named images
// of given sizes, and optionally every other valid name at one size. Nothing
// is read or written; what the reader asked for is recorded.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/texture_provider.hpp"

namespace quarvel {

class MemoryTextures final : public TextureProvider {
 public:
  // No texture is available.
  MemoryTextures() = default;
  // Every name that can be a file name is available at that size (Kept).
  static MemoryTextures all_at(int width, int height);

  // That exact name is available at that size, coming from where.
  void add(const std::string& name, int width, int height,
           TextureSource where = TextureSource::Kept);

  TextureSource provide(const std::string& name) override;
  std::optional<std::pair<int, int>> image_size(const std::string& name) override;
  void set_level_packages(const std::vector<std::string>& packages) override;

  std::vector<std::string> provided;        // names given to provide, in order
  std::vector<std::string> level_packages;  // the level's package list, when it has one

 private:
  struct Image {
    std::pair<int, int> size;
    TextureSource where;
  };
  std::optional<Image> find(const std::string& name) const;

  std::unordered_map<std::string, Image> images_;
  std::optional<std::pair<int, int>> any_size_;
};

}  // namespace quarvel
