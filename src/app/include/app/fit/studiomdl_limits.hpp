#pragma once
// What the GoldSrc model compiler (studiomdl) accepts, as measured on the
// compiler of Valve's public SDK. Mod compilers derived from it raise some
// of these, so they are values handed to the fitting stage and the report,
// not constants inside them.

#include <cstddef>

namespace quarvel {

struct StudiomdlLimits {
  std::size_t triangles_per_model = 20000;  // one $body piece
  std::size_t vertices_per_model = 2048;
  std::size_t normals_per_model = 2048;
  std::size_t textures_per_model = 256;  // meshes of one piece
  std::size_t textures_per_mdl = 100;
  std::size_t models_per_mdl = 32;        // $body lines of one script
  std::size_t skin_bytes = 640 * 480;     // one skin: width × height + palette
  std::size_t skins_per_mdl = 16u << 20;  // all skins of one .mdl together
  std::size_t texture_name_chars = 63;    // "<texture>.bmp" in the mesh
  std::size_t model_name_chars = 63;      // "$modelname" with ".mdl"
  // Every texture coordinate is clamped into [clamp_low, clamp_high].
  double clamp_low = -1.0;
  double clamp_high = 2.0;
  // Normals of one texture closer than this are merged into one.
  double normal_merge_degrees = 2.0;
};

// The palette stored with every skin.
inline constexpr std::size_t kSkinPaletteBytes = 768;

}  // namespace quarvel
