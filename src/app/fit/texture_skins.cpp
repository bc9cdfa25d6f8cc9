/*
 * Works out how many bytes of skin each texture needs, measured in the compiler's texels. Picture
 * sizes come first, from known values or the .bmp files; the triangles then go through a
 * SkinSpans, which keeps for each texture key the texels reached by all its triangles together and
 * the widest and tallest extent of a single one. These become the two byte figures, reached and
 * at_least. One-colour pictures must be marked after the sizes are read, because pictures of
 * unknown size are skipped there.
 */
#include "app/fit/texture_skins.hpp"

#include <algorithm>
#include <cmath>

#include "platform/errors.hpp"
#include "app/fit/compiler_count.hpp"
#include "app/fit/picture_colours.hpp"
#include "app/fit/repeat_window.hpp"
#include "formats/wad_handler.hpp"
#include "platform/hostfs.hpp"
#include "platform/image.hpp"
#include "platform/winpath.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

constexpr int kChromeSkin = 64;

// The compiler's texel of a coordinate: clamped, then (int)(u × (size − 1)).
long long texel(double written, int size, const StudiomdlLimits& limits) {
  // NaN is replaced first, because the clamp would not remove it and converting it to an integer
  // is undefined. The cast drops the fraction: with size 64, a coordinate of 0.5 gives 0.5 × 63 =
  // 31.5, so texel 31.
  const float read = as_read(written);
  const float u = std::isnan(read) ? 0.0f
                                   : std::clamp(read, static_cast<float>(limits.clamp_low),
                                                static_cast<float>(limits.clamp_high));
  return static_cast<long long>(u * static_cast<float>(size - 1));
}

}  // namespace

// A texture whose size stays unknown keeps its entry, so that sizes and mesh.textures share their
// indexes; chrome is set for it all the same.
std::vector<TextureSize> texture_sizes(const FitMesh& mesh, const PictureSize& picture_size) {
  std::vector<TextureSize> sizes(mesh.textures.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string& name = mesh.textures[i];
    sizes[i].chrome = is_chrome(name);
    // Names that could leave the output folder were refused when the
    // textures were provided; their pictures stay unknown here too.
    if (!WadHandler::is_valid_file_name(name)) continue;
    if (const auto size = picture_size(name)) {
      sizes[i].width = size->first;
      sizes[i].height = size->second;
    }
  }
  return sizes;
}

std::vector<TextureSize> texture_sizes(const FitMesh& mesh, const std::string& output_dir,
                                       const KnownPictureSizes& known) {
  return texture_sizes(mesh, [&](const std::string& name) -> std::optional<std::pair<int, int>> {
    // A known size saves opening the file. Only a QuarvelError turns into an unknown size; other
    // exceptions reach the caller.
    if (const auto hit = known.find(name); hit != known.end()) return hit->second;
    try {
      return image_size(winpath::join(output_dir, name + ".bmp"));
    } catch (const QuarvelError&) {
      // A missing texture was reported when it was looked for.
      return std::nullopt;
    }
  });
}

PictureBytes picture_files(const std::string& output_dir) {
  return [output_dir](const std::string& name) -> std::optional<std::string> {
    try {
      return hostfs::read_file(winpath::join(output_dir, name + ".bmp"));
    } catch (const QuarvelError&) {
      // A missing texture was reported when it was looked for.
      return std::nullopt;
    }
  };
}

// sizes must belong to this mesh, index by index. A picture that cannot be read leaves one_colour
// as it was.
void mark_one_colour_pictures(const FitMesh& mesh, const PictureBytes& picture_bytes,
                              std::vector<TextureSize>& sizes) {
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    TextureSize& size = sizes[i];
    // Names that could leave the output folder have no picture here.
    if (size.chrome || size.width <= 0 || !WadHandler::is_valid_file_name(mesh.textures[i])) continue;
    if (const auto bytes = picture_bytes(mesh.textures[i])) size.one_colour = one_colour_picture(*bytes);
  }
}

void SkinSpans::Span::take(long long x) {
  low = std::min(low, x);
  high = std::max(high, x);
}

SkinSpans::SkinSpans(const FitMesh& table, const std::vector<TextureSize>& sizes,
                     const StudiomdlLimits& limits)
    : limits_(limits), skins_(table.key_count), s_(table.key_count), t_(table.key_count) {
  std::vector<bool> named(table.key_count, false);
  for (std::size_t i = 0; i < table.textures.size(); ++i)
    if (!named[table.texture_key[i]]) {
      // The first texture with a key supplies the picture size for every texture that shares the
      // key.
      named[table.texture_key[i]] = true;
      skins_[table.texture_key[i]].picture = sizes[i];
    }
}

// used is set before the return for chrome and unknown sizes, because mdl_report counts those
// textures too. If one triangle covers texels 0 to 9 and another 50 to 63, the key's span is 0 to
// 63, while least_width comes from 50 to 63 alone. The greatest width and height may come from
// different triangles.
void SkinSpans::take(const FitCorner* corners, std::uint32_t key) {
  SkinEstimate& skin = skins_[key];
  skin.used = true;
  if (skin.picture.chrome || skin.picture.width <= 0 || skin.picture.height <= 0) return;
  Span ts, tt;
  for (int i = 0; i < 3; ++i) {
    ts.take(texel(corners[i].u, skin.picture.width, limits_));
    tt.take(texel(corners[i].v, skin.picture.height, limits_));
  }
  s_[key].take(ts.low), s_[key].take(ts.high);
  t_[key].take(tt.low), t_[key].take(tt.high);
  skin.least_width = std::max(skin.least_width, ts.texels());
  skin.least_height = std::max(skin.least_height, tt.texels());
}

// Both sides must be built from the same table and sizes. Only lows, highs and maxima are merged,
// so the order of the parts does not matter. Spans of a used key without a picture size were never
// filled; what merging leaves in them is not read, as estimates checks least_width first.
void SkinSpans::take_all(const SkinSpans& other) {
  for (std::size_t key = 0; key < skins_.size(); ++key) {
    const SkinEstimate& theirs = other.skins_[key];
    if (!theirs.used) continue;
    SkinEstimate& skin = skins_[key];
    skin.used = true;
    s_[key].take(other.s_[key].low), s_[key].take(other.s_[key].high);
    t_[key].take(other.t_[key].low), t_[key].take(other.t_[key].high);
    skin.least_width = std::max(skin.least_width, theirs.least_width);
    skin.least_height = std::max(skin.least_height, theirs.least_height);
  }
}

// Fills in a copy, so more triangles can be taken afterwards. A used key of unknown size keeps its
// initial byte figures.
std::vector<SkinEstimate> SkinSpans::estimates() const {
  std::vector<SkinEstimate> skins = skins_;
  for (std::size_t key = 0; key < skins.size(); ++key) {
    SkinEstimate& skin = skins[key];
    if (!skin.used) continue;
    if (skin.picture.chrome) {
      skin.reached = skin.at_least = skin_bytes(kChromeSkin, kChromeSkin);
    } else if (skin.least_width > 0) {
      skin.reached = skin_bytes(s_[key].texels(), t_[key].texels());
      skin.at_least = skin_bytes(skin.least_width, skin.least_height);
    }
  }
  return skins;
}

std::vector<SkinEstimate> estimate_skins(const FitMesh& mesh,
                                         const std::vector<std::uint32_t>& triangles,
                                         const std::vector<TextureSize>& sizes,
                                         const StudiomdlLimits& limits, WorkerPool* pool) {
  constexpr std::size_t kTrianglesPerRun = 8192;
  // Rounded up: 8193 triangles make two runs, and an empty list makes none.
  const std::size_t runs = (triangles.size() + kTrianglesPerRun - 1) / kTrianglesPerRun;
  const auto take_run = [&](std::size_t run, SkinSpans& spans) {
    const std::size_t end = std::min(triangles.size(), (run + 1) * kTrianglesPerRun);
    for (std::size_t k = run * kTrianglesPerRun; k < end; ++k) {
      const std::uint32_t t = triangles[k];
      spans.take(mesh.triangle(t), mesh.texture_key[mesh.texture_of[t]]);
    }
  };
  SkinSpans spans(mesh, sizes, limits);
  if (pool == nullptr || runs <= 1) {
    for (std::size_t run = 0; run < runs; ++run) take_run(run, spans);
    return spans.estimates();
  }
  // Each run gets its own copy of the still empty spans, so the threads write to nothing shared,
  // and the merge gives the same result as a single pass.
  std::vector<SkinSpans> parts(runs, spans);
  pool->for_each(runs, [&](std::size_t run) { take_run(run, parts[run]); });
  for (const SkinSpans& part : parts) spans.take_all(part);
  return spans.estimates();
}

}  // namespace quarvel
