#pragma once
// Pictures repeated into larger ones. The compiler's clamp range holds a
// little less than three repeats of a picture, so a small picture (16 to
// 128 texels) would have its faces cut every two repeats, although its
// skin budget could show it many times over. Such a texture gets a picture
// of its own, the original repeated a × b times, saved beside the others
// under a name of its own (CRATE1_4x4); its coordinates are divided by a
// and b, so the faces show the same texels and are cut far less often. The
// original picture stays, for unfitted runs.

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/repeat_window.hpp"
#include "app/fit/studiomdl_limits.hpp"
#include "app/fit/texture_skins.hpp"
#include "platform/image.hpp"

namespace quarvel {

class WorkerPool;

struct Repetition {
  int across = 1;
  int down = 1;
  // How the window of the repeated picture takes the budget's spare texels.
  WindowGrowth growth = WindowGrowth::balanced;
  bool operator==(const Repetition&) const = default;
};

// The skin budget of one texture when textures of the mesh share a .mdl:
// one skin's budget, or an even share of the .mdl's when that is smaller.
std::size_t skin_share(std::size_t textures, const StudiomdlLimits& limits);

// The texture coordinates one face spans, in repeats of the picture.
struct FaceSpan {
  double u_low = 0, u_high = 0, v_low = 0, v_high = 0;
  long long faces = 1;  // faces of this span
};
// Per case-insensitive texture: the spans of its faces (runs of triangles
// of one face), each span once with its number of faces; those of
// coordinates beyond a billion repeats left out.
std::vector<std::vector<FaceSpan>> face_spans(const FitMesh& mesh);

// The largest repetition whose skin, one whole repeat of the repeated
// picture on each axis, stays within share: the most texels on the shorter
// side first, then the most repeats.
Repetition largest_repetition(int width, int height, std::size_t share);

// Of the repetitions up to the largest, the one that cuts the faces into
// the fewest pieces (each face on its own grid), the smallest of those;
// 1 × 1 when none cuts them into fewer than the picture as it is. A larger
// picture cuts long faces less often, but its faces are moved by its own
// larger repeats, so it fits fewer short faces wherever they lie.
Repetition choose_repetition(int width, int height, std::size_t share,
                             const StudiomdlLimits& limits, const std::vector<FaceSpan>& faces);

// The picture repeated, rows from the top.
PaletteImage repeat_picture(const PaletteImage& picture, Repetition repetition);

// The repeated picture's name: "<name>_<a>x<b>", the name shortened to keep
// it and ".bmp" within the compiler's name length, and "_2", "_3", ...
// added while it is taken (taken: names in lower case).
std::string repeated_name(const std::string& name, Repetition repetition,
                          const std::set<std::string>& taken, const StudiomdlLimits& limits);

struct RepeatedPicture {
  std::string name;   // without ".bmp"
  std::string bytes;  // the 8-bit BMP
};

struct RepeatedPictures {
  std::vector<RepeatedPicture> pictures;  // to be written beside the others
  // Per case-insensitive texture of the mesh: the new name, or empty.
  std::vector<std::string> new_names;
  // The old names in lower case, with their new names.
  std::unordered_map<std::string, std::string> renamed;
};

// Gives every texture whose picture is better repeated its repeated
// picture: the mesh's textures renamed, their coordinates divided, their
// sizes changed. picture_bytes: the pictures' files (a name of the folder
// holding other bytes than a repeated picture's is taken). With a pool,
// the textures' repetitions are chosen on its threads.
RepeatedPictures repeat_pictures(FitMesh& mesh, std::vector<TextureSize>& sizes,
                                 const PictureBytes& picture_bytes, const StudiomdlLimits& limits,
                                 WorkerPool* pool = nullptr);

// Texture names (the masked ones) after the renaming, each once.
std::vector<std::string> renamed_textures(const std::vector<std::string>& names,
                                          const RepeatedPictures& repeated);

}  // namespace quarvel
