/*
 * Puts into words which studiomdl limits a set of planned .mdl files exceeds; when there is
 * nothing to tell, the result is empty. Each .mdl is checked first, for the counts of its pieces,
 * its textures and its skin bytes, and then what concerns the whole mesh: clamped texture
 * coordinates and overlong file names. Counts, skins and squeezed totals the caller already has
 * are taken as given, and are otherwise worked out from the mesh. Advice to use --fit_studiomdl is
 * added only when the context is not fitted.
 */
#include "app/fit/studiomdl_report.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "app/fit/compiler_count.hpp"

namespace quarvel {

namespace {

constexpr const char* kSplitIt = " Use --fit_studiomdl to split it.";
constexpr const char* kSplitMdl = " Use --fit_studiomdl to split it into several .mdl files.";

void model_limit(std::vector<std::string>& out, const std::string& name, std::size_t count,
                 std::size_t limit, const char* what, bool fitted) {
  if (count <= limit) return;
  out.push_back(name + " has " + count_text(count) + " " + what + "; studiomdl takes at most " +
                count_text(limit) + " per model." + (fitted ? "" : kSplitIt));
}

// Tests the values after as_read, so rounding to float can decide a case at the edge. One corner
// outside is enough; a NaN fails all four comparisons and does not count.
bool any_clamped(const FitCorner* triangle, const StudiomdlLimits& limits) {
  for (int i = 0; i < 3; ++i) {
    const float u = as_read(triangle[i].u), v = as_read(triangle[i].v);
    if (u < limits.clamp_low || u > limits.clamp_high || v < limits.clamp_low ||
        v > limits.clamp_high)
      return true;
  }
  return false;
}

// whole must not be zero: the caller asks only when squeezed_count is above 0, and a triangle is
// counted as drawn before it can count as squeezed. 1 of 3 gives "33.3%", 1 of 10,000 gives
// "0.0%".
std::string share_text(std::size_t part, std::size_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

std::string range_text(const StudiomdlLimits& limits) {
  char text[64];
  std::snprintf(text, sizeof text, "[%g, %g]", limits.clamp_low, limits.clamp_high);
  return text;
}

void mdl_report(std::vector<std::string>& out, const ReportContext& c, const ReportedMdl& mdl) {
  TriangleList all;
  for (std::size_t p = 0; p < mdl.pieces.size(); ++p) {
    // Ready counts win over a recount: store_report hands over one piece with an empty triangle
    // list, which would count as nothing here. For a fitted mesh the recount uses the vertex rules
    // of fill_pieces, so that it judges a piece as the split did.
    const ModelCounts counts = p < mdl.counts.size()
                                   ? mdl.counts[p]
                                   : count_model(c.mesh, mdl.pieces[p], c.limits, c.scale,
                                                 c.origin,
                                                 c.fitted ? VertexRules::BothProducts
                                                          : VertexRules::FloatProduct);
    const std::string& name = mdl.piece_names[p];
    model_limit(out, name, counts.vertices, c.limits.vertices_per_model, "vertices", c.fitted);
    model_limit(out, name, counts.normals, c.limits.normals_per_model, "normals", c.fitted);
    model_limit(out, name, counts.triangles, c.limits.triangles_per_model, "triangles", c.fitted);
    model_limit(out, name, counts.textures, c.limits.textures_per_model, "textures", c.fitted);
    all.insert(all.end(), mdl.pieces[p].begin(), mdl.pieces[p].end());
  }
  if (mdl.pieces.size() > c.limits.models_per_mdl)
    out.push_back(mdl.model_name + ".mdl has " + count_text(mdl.pieces.size()) +
                  " models; studiomdl takes at most " + count_text(c.limits.models_per_mdl) +
                  " per .mdl file.");

  // Indexed by texture key, not by texture. An estimate made here covers the triangles of all
  // pieces together, so a texture that several pieces use is counted once.
  const std::vector<SkinEstimate> skins =
      mdl.skins.empty() ? estimate_skins(c.mesh, all, c.sizes, c.limits) : mdl.skins;
  std::size_t textures = 0, skin_total = 0;
  std::vector<bool> named(c.mesh.key_count, false);
  for (std::size_t i = 0; i < c.mesh.textures.size(); ++i) {
    const std::uint32_t key = c.mesh.texture_key[i];
    const SkinEstimate& skin = skins[key];
    // Textures that share a key count once, under the first name the mesh lists. A key with 0
    // bytes is not marked, which leaves it to the loop below if it is in use.
    if (named[key] || skin.at_least == 0) continue;
    named[key] = true;
    ++textures;
    // Adds the lower figure, hence the "at least" in the message below. texture_groups fills a
    // .mdl by reached instead, the span of all the texture's triangles together.
    skin_total += skin.at_least;
    const bool reported = std::find(c.reported_textures.begin(), c.reported_textures.end(), key) !=
                          c.reported_textures.end();
    // The width is shown rounded up to a multiple of 4: 61 becomes (61 + 3) / 4 * 4 = 64, and 64
    // stays 64.
    if (skin.at_least > c.limits.skin_bytes && !reported)
      out.push_back("Texture " + c.mesh.textures[i] + " (" + std::to_string(skin.picture.width) +
                    " x " + std::to_string(skin.picture.height) + ") needs a skin of at least " +
                    count_text((skin.least_width + 3) / 4 * 4) + " x " +
                    count_text(skin.least_height) + " in " + mdl.model_name +
                    ".mdl; studiomdl takes at most " + count_text(c.limits.skin_bytes) +
                    " bytes per skin." + (c.fitted ? "" : " Use --fit_studiomdl to fit it."));
  }
  // Textures of unknown size still count against the .mdl's textures.
  for (std::size_t key = 0; key < skins.size(); ++key)
    if (skins[key].used && !named[key]) ++textures;
  if (textures > c.limits.textures_per_mdl)
    out.push_back(mdl.model_name + " uses " + count_text(textures) +
                  " textures; studiomdl takes at most " + count_text(c.limits.textures_per_mdl) +
                  " per .mdl file." + (c.fitted ? "" : kSplitMdl));
  if (skin_total > c.limits.skins_per_mdl)
    out.push_back(mdl.model_name + " needs at least " + count_text(skin_total) +
                  " bytes of skins; studiomdl takes about " + count_text(c.limits.skins_per_mdl) +
                  " per .mdl file." + (c.fitted ? "" : kSplitMdl));
}

}  // namespace

void SqueezedCount::take(const FitCorner* triangle, const TextureSize& size,
                         const StudiomdlLimits& limits) {
  if (size.chrome) return;  // drawn from normals
  ++drawn;
  if (any_clamped(triangle, limits)) ++squeezed;
}

// Commas go in from the right, so an insertion never shifts a place still to come: "1234567"
// becomes "1234,567" at 4, then "1,234,567" at 1. Stopping at 0 keeps "123" free of a leading
// comma.
std::string count_text(unsigned long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::vector<std::string> studiomdl_report(const ReportContext& context,
                                          const std::vector<ReportedMdl>& mdls) {
  std::vector<std::string> out;
  for (const ReportedMdl& mdl : mdls) mdl_report(out, context, mdl);

  const FitMesh& mesh = context.mesh;
  SqueezedCount count;
  // store_report passes the total it gathered while reading the store in parts. Without one, every
  // triangle of the mesh is looked at.
  if (context.squeezed) {
    count = *context.squeezed;
  } else {
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t)
      count.take(mesh.triangle(t), context.sizes[mesh.texture_of[t]], context.limits);
  }
  const std::size_t drawn = count.drawn, squeezed_count = count.squeezed;
  if (squeezed_count > 0) {
    out.push_back(count_text(squeezed_count) + " of " + count_text(drawn) + " triangles of " +
                  context.model_name + " (" +
                  share_text(squeezed_count, drawn) +
                  ") have texture coordinates outside " + range_text(context.limits) +
                  ": the Half-Life SDK's studiomdl clamps them, so their textures will be drawn "
                  "squeezed." +
                  (context.fitted ? "" : " Use --fit_studiomdl to move and cut them.") +
                  " Compilers that tile texture coordinates (Sven Co-op's) need no fitting.");
  }

  std::unordered_set<std::string> seen;
  for (const std::string& texture : mesh.textures) {
    const std::string file = texture + ".bmp";
    // The length includes ".bmp", so a texture name of 12 characters counts as 16. Only overlong
    // names enter seen, and it compares them exactly: spellings that differ in case get a message
    // each.
    if (file.size() > context.limits.texture_name_chars && seen.insert(file).second)
      out.push_back("Texture name " + file + " has " + count_text(file.size()) +
                    " characters; studiomdl takes at most " +
                    count_text(context.limits.texture_name_chars) + ". Rename the texture.");
  }
  for (const ReportedMdl& mdl : mdls) {
    const std::string file = mdl.model_name + ".mdl";
    if (file.size() > context.limits.model_name_chars)
      out.push_back("Model name " + file + " has " + count_text(file.size()) +
                    " characters; studiomdl takes at most " +
                    count_text(context.limits.model_name_chars) + ". Use a shorter --outputname.");
  }
  return out;
}

}  // namespace quarvel
