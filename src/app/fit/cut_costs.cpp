/*
 * Builds one sentence naming the textures that gained the most triangles, largest gain first, or
 * an empty string when there is none to list.
 */
#include "app/fit/cut_costs.hpp"

#include <algorithm>
#include <cstdint>

#include "app/fit/studiomdl_report.hpp"

namespace quarvel {

std::string costliest_textures(const FitMesh& mesh, const std::vector<long long>& added,
                               std::size_t most) {
  std::vector<std::uint32_t> keys;
  for (std::uint32_t key = 0; key < added.size(); ++key)
    if (added[key] > 0) keys.push_back(key);
  // Stable, so textures with equal gains stay in key order.
  std::stable_sort(keys.begin(), keys.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return added[a] > added[b]; });
  if (keys.size() > most) keys.resize(most);
  if (keys.empty()) return {};
  std::vector<const std::string*> names(mesh.key_count, nullptr);
  // The first spelling met for a key becomes its name; each key listed needs one, as its pointer
  // is dereferenced below.
  for (std::size_t i = 0; i < mesh.textures.size(); ++i)
    if (names[mesh.texture_key[i]] == nullptr) names[mesh.texture_key[i]] = &mesh.textures[i];
  std::string text = "Cuts added the most triangles to ";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text += ", ";
    text += *names[keys[i]] + " (" + count_text(static_cast<unsigned long long>(added[keys[i]])) + ")";
  }
  return text;
}

}  // namespace quarvel
