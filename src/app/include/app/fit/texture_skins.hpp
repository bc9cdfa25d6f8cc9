#pragma once
// Texture sizes as the compiler will see them and the skins it will build:
// each texture's picture is its <texture>.bmp in the output folder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_window.hpp"
#include "app/fit/studiomdl_limits.hpp"

namespace quarvel {

struct TextureSize {
  int width = 0;  // 0: unknown (no readable picture)
  int height = 0;
  bool chrome = false;  // drawn as chrome, with a 64 × 64 skin
  bool one_colour = false;  // looks the same under any mapping (one_colour_picture)
  // How its window takes the skin budget's spare texels (a repeated
  // picture's choice).
  WindowGrowth growth = WindowGrowth::balanced;
};

// Width and height of a texture's picture (exact name), or nothing when it
// has no readable picture.
using PictureSize = std::function<std::optional<std::pair<int, int>>(const std::string& name)>;

// The bytes of a texture's picture file (exact name), or nothing when it
// has none: the files beside the model sources in a run, memory in a test.
using PictureBytes = std::function<std::optional<std::string>(const std::string& name)>;
// The picture files <name>.bmp of the output folder.
PictureBytes picture_files(const std::string& output_dir);
// Marks the textures whose pictures show one colour (sizes: per texture of
// the mesh, as texture_sizes gives them).
void mark_one_colour_pictures(const FitMesh& mesh, const PictureBytes& picture_bytes,
                              std::vector<TextureSize>& sizes);

// Per texture of the mesh (exact names), the pictures being <name>.bmp in
// the output folder; the sizes in known (read already) are taken as they are.
using KnownPictureSizes = std::unordered_map<std::string, std::pair<int, int>>;
std::vector<TextureSize> texture_sizes(const FitMesh& mesh, const std::string& output_dir,
                                       const KnownPictureSizes& known = {});
// The same with the pictures' sizes from elsewhere (memory, in a test or a
// fuzz target).
std::vector<TextureSize> texture_sizes(const FitMesh& mesh, const PictureSize& picture_size);

// The skin of one texture (compared without regard to case) in one .mdl.
struct SkinEstimate {
  TextureSize picture;  // of the spelling first met, which names the file
  // The skin spanning every texel the clamped coordinates reach: what the
  // compiler builds when it moves no triangle (it may move some to shrink it).
  std::size_t reached = 0;
  // The skin that the widest single triangle needs: no moving shrinks it.
  long long least_width = 0;
  long long least_height = 0;
  std::size_t at_least = 0;
  bool used = false;  // some triangle of the .mdl has this texture
};

// The skins' estimate taken triangle by triangle (of one mesh, or of parts
// of it that share its texture table).
class SkinSpans {
 public:
  SkinSpans(const FitMesh& table, const std::vector<TextureSize>& sizes,
            const StudiomdlLimits& limits);
  void take(const FitCorner* corners, std::uint32_t texture_key);
  // Takes what other (of the same table, sizes and limits) took, as if
  // its triangles had been taken here: spans do not depend on the order.
  void take_all(const SkinSpans& other);
  std::vector<SkinEstimate> estimates() const;

 private:
  struct Span {
    long long low = std::numeric_limits<long long>::max();
    long long high = std::numeric_limits<long long>::min();
    void take(long long x);
    long long texels() const { return high - low + 1; }
  };
  const StudiomdlLimits& limits_;
  std::vector<SkinEstimate> skins_;
  std::vector<Span> s_, t_;
};

class WorkerPool;

// Per case-insensitive texture of the mesh, over the given triangles;
// textures they do not use, and those of unknown size, stay at 0. With a
// pool, its threads take runs of the triangles side by side.
std::vector<SkinEstimate> estimate_skins(const FitMesh& mesh,
                                         const std::vector<std::uint32_t>& triangles,
                                         const std::vector<TextureSize>& sizes,
                                         const StudiomdlLimits& limits,
                                         WorkerPool* pool = nullptr);

}  // namespace quarvel
