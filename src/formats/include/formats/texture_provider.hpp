#pragma once
// What a level reader needs of textures: each name it meets made available
// once, with how that went, and the width and height of an available image.
// FolderTextures serves a conversion (files in the output folder, found
// beside the level or in WAD3 packages); MemoryTextures serves parsing from
// memory (tests, fuzzing, benchmarks).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel {

// Where a texture's image came from.
enum class TextureSource { Tool, Kept, Copied, Extracted, Missing };

class TextureProvider {
 public:
  virtual ~TextureProvider() = default;

  // Makes the texture's image available and says how. Tool textures are left
  // alone; a name found nowhere, or refused as a file name, is Missing.
  virtual TextureSource provide(const std::string& name) = 0;
  // Width and height of the available image of that exact name, or nothing.
  virtual std::optional<std::pair<int, int>> image_size(const std::string& name) = 0;
  // The level's own package list (the "wad" key of a .map's world), searched
  // before every other package.
  virtual void set_level_packages(const std::vector<std::string>& packages) = 0;

 protected:
  TextureProvider() = default;
  TextureProvider(const TextureProvider&) = default;
  TextureProvider& operator=(const TextureProvider&) = default;
};

}  // namespace quarvel
