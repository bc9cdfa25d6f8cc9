#pragma once
// What the compiler will make of the output, told before it runs: for every
// limit the output passes, a warning with the count, the limit and the way
// out; likewise the share of triangles whose texture will be drawn squeezed,
// names too long for the compiler and skins over its budget. Nothing when
// all is well.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/fit/compiler_count.hpp"
#include "app/fit/fit_mesh.hpp"
#include "app/fit/studiomdl_limits.hpp"
#include "app/fit/texture_skins.hpp"

namespace quarvel {

struct ReportedMdl {
  std::string model_name;               // "$modelname" without ".mdl"
  std::vector<std::string> piece_names;  // the .smd of each piece, without ".smd"
  // The triangles of each piece; a list may stay empty when the piece's
  // counts and the .mdl's skins are given.
  std::vector<TriangleList> pieces;
  // Of each piece when already known (the splitter counted them); counted
  // here when empty.
  std::vector<ModelCounts> counts;
  // The .mdl's skins when already known; estimated here when empty.
  std::vector<SkinEstimate> skins;
};

// Triangles drawn from a picture (not chrome), and those of them whose
// texture coordinates the compiler will clamp.
struct SqueezedCount {
  std::size_t drawn = 0;
  std::size_t squeezed = 0;
  void take(const FitCorner* triangle, const TextureSize& size, const StudiomdlLimits& limits);
};

struct ReportContext {
  std::string model_name;  // the whole output's, for the share of squeezed triangles
  const FitMesh& mesh;
  const std::vector<TextureSize>& sizes;  // per texture of the mesh
  const StudiomdlLimits& limits;
  double scale = 1.0;  // $scale
  bool fitted = false;  // the output was fitted: no advice to fit it
  // Case-insensitive textures already reported as too large to fit.
  std::vector<std::uint32_t> reported_textures;
  // Counted over the mesh when not given.
  std::optional<SqueezedCount> squeezed;
  OriginShift origin{};  // $origin's x y z
};

// The warning texts, in the order: per .mdl and piece the model limits, the
// .mdl's textures and skins, then squeezed textures, then names.
std::vector<std::string> studiomdl_report(const ReportContext& context,
                                          const std::vector<ReportedMdl>& mdls);

// A count with thousands separators: 17,673.
std::string count_text(unsigned long long n);

}  // namespace quarvel
