#include "app/fit/repeated_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/fit/picture_colours.hpp"
#include "app/fit/repeat_move.hpp"
#include "app/fit/repeat_window.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

namespace {

constexpr int kMostNameTries = 16;

// Strips of [low, high] cut as a face's own grid cuts it, at most `most`
// (repeat_shift and cut_lines, for the count alone). After the first strip
// each one ends floor(high - low + tolerance) repeats of the window after
// the one before, so the count needs no walk along the strips.
long long strips(double low, double high, const RepeatAxis& axis, long long most) {
  if (std::ceil(axis.low - low - kRepeatTolerance) <= std::floor(axis.high - high + kRepeatTolerance))
    return 1;
  const double first_end = axis.high - std::ceil(axis.low - low - kRepeatTolerance);
  if (first_end >= high - kRepeatTolerance || !(first_end > low)) return 1;
  const double step = std::floor(axis.high - axis.low + kRepeatTolerance);
  if (!(step >= 1.0)) return 1;
  const double more = std::ceil((high - kRepeatTolerance - first_end) / step);
  if (!(more < static_cast<double>(most))) return most;
  return std::min(most, 1 + static_cast<long long>(more));
}

// The pieces the faces are cut into with the picture repeated so, or
// `enough` as soon as they reach it.
long long pieces(const std::vector<FaceSpan>& faces, const RepeatWindow& window, Repetition r,
                 long long enough) {
  // A face spanning at least a repeat less than the window fits it after a
  // whole shift, wherever it lies: one strip, with no rounding to count
  // (the margin is far beyond the rounding of coordinates within a billion
  // repeats).
  constexpr double kMargin = 1e-3;
  const double one_u = r.across * (window.u.span() - 1 - kMargin);
  const double one_v = r.down * (window.v.span() - 1 - kMargin);
  long long total = 0;
  for (const FaceSpan& f : faces) {
    const long long across = f.u_high - f.u_low <= one_u
                                 ? 1
                                 : strips(f.u_low / r.across, f.u_high / r.across, window.u, enough);
    const long long down = f.v_high - f.v_low <= one_v
                               ? 1
                               : strips(f.v_low / r.down, f.v_high / r.down, window.v, enough);
    total += f.faces * across * down;
    if (total >= enough) return enough;
  }
  return total;
}

}  // namespace

std::vector<std::vector<FaceSpan>> face_spans(const FitMesh& mesh) {
  std::vector<std::vector<FaceSpan>> spans(mesh.key_count);
  for (std::size_t t = 0; t < mesh.triangle_count();) {
    const std::size_t first = t;
    FaceSpan span{mesh.triangle(t)[0].u, mesh.triangle(t)[0].u, mesh.triangle(t)[0].v,
                  mesh.triangle(t)[0].v};
    for (; t < mesh.triangle_count() && mesh.face_of[t] == mesh.face_of[first] &&
           mesh.texture_of[t] == mesh.texture_of[first];
         ++t)
      for (int i = 0; i < 3; ++i) {
        const FitCorner& c = mesh.triangle(t)[i];
        span.u_low = std::min(span.u_low, c.u);
        span.u_high = std::max(span.u_high, c.u);
        span.v_low = std::min(span.v_low, c.v);
        span.v_high = std::max(span.v_high, c.v);
      }
    // Far beyond any window (and a double's whole repeats), a face counts
    // as much under any repetition.
    constexpr double kFar = 1e9;
    if (std::abs(span.u_low) < kFar && std::abs(span.u_high) < kFar &&
        std::abs(span.v_low) < kFar && std::abs(span.v_high) < kFar)
      spans[mesh.texture_key[mesh.texture_of[first]]].push_back(span);
  }
  // Faces of the same span counted once, with their number.
  for (std::vector<FaceSpan>& list : spans) {
    const auto key = [](const FaceSpan& f) { return std::tie(f.u_low, f.u_high, f.v_low, f.v_high); };
    std::sort(list.begin(), list.end(), [&](const FaceSpan& a, const FaceSpan& b) { return key(a) < key(b); });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (kept > 0 && key(list[kept - 1]) == key(list[i])) {
        list[kept - 1].faces += list[i].faces;
      } else {
        list[kept++] = list[i];
      }
    }
    list.resize(kept);
  }
  return spans;
}

std::size_t skin_share(std::size_t textures, const StudiomdlLimits& limits) {
  const std::size_t per_mdl = std::max<std::size_t>(1, std::min(textures, limits.textures_per_mdl));
  return std::min(limits.skin_bytes, limits.skins_per_mdl / per_mdl);
}

Repetition largest_repetition(int width, int height, std::size_t share) {
  if (width <= 1 || height <= 1) return {};
  Repetition best;
  long long best_side = 0, best_area = 0;
  // One repeat of the repeated picture takes a × width + 1 texels.
  for (int a = 1; skin_bytes(static_cast<long long>(a) * width + 1, 1) <= share; ++a)
    for (int b = 1; skin_bytes(static_cast<long long>(a) * width + 1,
                               static_cast<long long>(b) * height + 1) <= share;
         ++b) {
      const long long side = std::min(static_cast<long long>(a) * width,
                                      static_cast<long long>(b) * height);
      const long long area = static_cast<long long>(a) * b;
      if (side > best_side || (side == best_side && area > best_area)) {
        best_side = side;
        best_area = area;
        best = {a, b};
      }
    }
  return best;
}

Repetition choose_repetition(int width, int height, std::size_t share,
                             const StudiomdlLimits& limits, const std::vector<FaceSpan>& faces) {
  const Repetition most = largest_repetition(width, height, share);
  StudiomdlLimits shared = limits;
  shared.skin_bytes = share;
  Repetition best;
  const RepeatWindow plain = choose_window(width, height, limits);
  if (!plain.fits) return best;
  constexpr long long kMost = 1LL << 40;
  long long fewest = pieces(faces, plain, best, kMost);
  // A piece a face is the fewest there can be.
  long long least = 0;
  for (const FaceSpan& f : faces) least += f.faces;
  for (int a = 1; a <= most.across && fewest > least; ++a)
    for (int b = 1; b <= most.down && fewest > least; ++b) {
      if (a == 1 && b == 1) continue;
      for (const WindowGrowth growth :
           {WindowGrowth::balanced, WindowGrowth::along_u, WindowGrowth::along_v}) {
        const RepeatWindow window = choose_window(width * a, height * b, shared, growth);
        if (!window.fits) continue;
        const long long here = pieces(faces, window, {a, b, growth}, fewest);
        // Fewer pieces; of as many, the smaller picture, balanced.
        if (here < fewest) {
          fewest = here;
          best = {a, b, growth};
        }
      }
    }
  return best;
}

PaletteImage repeat_picture(const PaletteImage& picture, Repetition r) {
  PaletteImage out;
  out.palette = picture.palette;
  out.width = picture.width * static_cast<std::uint32_t>(r.across);
  out.height = picture.height * static_cast<std::uint32_t>(r.down);
  out.indices.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int down = 0; down < r.down; ++down)
    for (std::uint32_t y = 0; y < picture.height; ++y)
      for (int across = 0; across < r.across; ++across)
        out.indices.append(picture.indices, static_cast<std::size_t>(y) * picture.width,
                           picture.width);
  return out;
}

std::string repeated_name(const std::string& name, Repetition r, const std::set<std::string>& taken,
                          const StudiomdlLimits& limits) {
  const std::string repeats = "_" + std::to_string(r.across) + "x" + std::to_string(r.down);
  const std::size_t room = limits.texture_name_chars - std::string(".bmp").size();
  for (int n = 1;; ++n) {
    const std::string suffix = repeats + (n == 1 ? "" : "_" + std::to_string(n));
    const std::string candidate =
        name.substr(0, room > suffix.size() ? room - suffix.size() : 0) + suffix;
    if (taken.count(texture_key_text(candidate)) == 0) return candidate;
  }
}

RepeatedPictures repeat_pictures(FitMesh& mesh, std::vector<TextureSize>& sizes,
                                 const PictureBytes& picture_bytes, const StudiomdlLimits& limits,
                                 WorkerPool* pool) {
  RepeatedPictures result;
  result.new_names.assign(mesh.key_count, {});
  std::set<std::string> taken;
  for (const std::string& name : mesh.textures) taken.insert(texture_key_text(name));
  const std::size_t share = skin_share(mesh.key_count, limits);
  std::vector<Repetition> repetition(mesh.key_count);
  const std::vector<std::vector<FaceSpan>> faces = face_spans(mesh);
  const std::vector<std::uint32_t> first = first_spellings(mesh);
  // Each texture's choice on its own (they are independent), then the
  // pictures in texture order.
  std::vector<Repetition> chosen(mesh.key_count);
  const auto choose = [&](std::size_t key) {
    const TextureSize& size = sizes[first[key]];
    if (size.chrome || size.one_colour || size.width <= 0 || size.height <= 0) return;
    // 1 x 1 too where the picture's window does not fit.
    chosen[key] = choose_repetition(size.width, size.height, share, limits, faces[key]);
  };
  if (pool != nullptr) {
    pool->for_each(mesh.key_count, choose);
  } else {
    for (std::size_t key = 0; key < mesh.key_count; ++key) choose(key);
  }
  for (std::uint32_t key = 0; key < mesh.key_count; ++key) {
    const std::uint32_t i = first[key];
    const TextureSize& size = sizes[i];
    const Repetition r = chosen[key];
    if (r == Repetition{}) continue;
    const std::optional<std::string> bytes = picture_bytes(mesh.textures[i]);
    if (!bytes) continue;
    const std::optional<PaletteImage> picture = read_bmp8(*bytes);
    if (!picture || static_cast<int>(picture->width) != size.width ||
        static_cast<int>(picture->height) != size.height)
      continue;
    RepeatedPicture repeated{{}, encode_bmp8(repeat_picture(*picture, r))};
    // A file of the name holding other bytes is someone else's picture;
    // after kMostNameTries such names the picture is left as it is.
    bool named = false;
    for (int tries = 0; tries < kMostNameTries && !named; ++tries) {
      repeated.name = repeated_name(mesh.textures[i], r, taken, limits);
      taken.insert(texture_key_text(repeated.name));
      const std::optional<std::string> there = picture_bytes(repeated.name);
      named = !there || *there == repeated.bytes;
    }
    if (!named) continue;
    repetition[key] = r;
    result.new_names[key] = repeated.name;
    result.pictures.push_back(std::move(repeated));
  }
  if (result.pictures.empty()) return result;

  for (std::size_t i = 0; i < mesh.textures.size(); ++i) {
    const std::uint32_t key = mesh.texture_key[i];
    if (result.new_names[key].empty()) continue;
    result.renamed.emplace(texture_key_text(mesh.textures[i]), result.new_names[key]);
    mesh.textures[i] = result.new_names[key];
    sizes[i].width *= repetition[key].across;
    sizes[i].height *= repetition[key].down;
    sizes[i].growth = repetition[key].growth;
  }
  for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
    const Repetition r = repetition[mesh.texture_key[mesh.texture_of[t]]];
    if (r == Repetition{}) continue;
    for (int k = 0; k < 3; ++k) {
      FitCorner& c = mesh.corners[3 * t + static_cast<std::size_t>(k)];
      c.u /= r.across;
      c.v /= r.down;
    }
  }
  return result;
}

std::vector<std::string> renamed_textures(const std::vector<std::string>& names,
                                          const RepeatedPictures& repeated) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const auto found = repeated.renamed.find(texture_key_text(name));
    const std::string& now = found == repeated.renamed.end() ? name : found->second;
    if (seen.insert(texture_key_text(now)).second) out.push_back(now);
  }
  return out;
}

}  // namespace quarvel
