#include "formats/wad_handler.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

constexpr std::string_view kWadSuffix = ".wad";

template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Entries of a folder scan named after the engine's own non-texture packages.
bool skipped_by_scan(const std::string& file_name) {
  const std::string stem = file_name.substr(0, file_name.size() - kWadSuffix.size());
  return in_list(WadHandler::WAD_SKIP_LIST, text::lower_ascii(stem));
}

// The package of that file name in folder; on a case-sensitive file system a
// name differing only in letter case is accepted too, as Windows would.
std::optional<std::string> find_package_in(const std::string& folder, const std::string& name) {
  const std::string exact = winpath::join(folder, name);
  if (hostfs::is_file(exact)) return exact;
  const std::string wanted = text::lower_ascii(name);
  for (const std::string& entry : hostfs::list_wads(folder)) {
    const std::string candidate = winpath::join(folder, entry);
    if (text::lower_ascii(entry) == wanted && hostfs::is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

// Two paths of one file: the same text, or (letter case on Windows, links)
// what the file system says.
bool same_file(const std::string& a, const std::string& b) {
  if (winpath::normpath(a) == winpath::normpath(b)) return true;
  std::error_code ec;
  return std::filesystem::equivalent(hostfs::to_host(a), hostfs::to_host(b), ec);
}

}  // namespace

bool WadHandler::is_skip_texture(std::string_view name) {
  // Asked for every face of a level, twice: a name of no tool texture's
  // length is told apart at once (more than half the faces of a large
  // level), the rest compared in place, not lower-cased into a copy (the
  // list is in lower case).
  static constexpr std::uint32_t kToolLengths = [] {
    std::uint32_t lengths = 0;
    for (const std::string_view tool : SKIP_TEXTURES) lengths |= std::uint32_t{1} << tool.size();
    return lengths;
  }();
  if (name.size() >= 32 || (kToolLengths >> name.size() & 1U) == 0) return false;
  return std::any_of(SKIP_TEXTURES.begin(), SKIP_TEXTURES.end(), [&](std::string_view tool) {
    return text::equals_ignoring_case(name, tool);
  });
}

// A texture name becomes a file name in the output folder, so it must not be
// able to name another folder or a device, nor hold bytes no file name takes.
bool WadHandler::is_valid_file_name(std::string_view name) {
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || b < 0x20 || b == 0x7F;
  });
  return plain && !winpath::names_device(name);
}

WadHandler::WadHandler(std::string filedir, std::string outputdir, const WadSettings& settings,
                       LogSink log)
    : log_(std::move(log)),
      settings_(settings),
      filedir_(std::move(filedir)),
      outputdir_(std::move(outputdir)),
      cache_size_(settings.cache_size.get()) {}

TextureSource WadHandler::provide(const std::string& texture) {
  if (is_skip_texture(texture)) return TextureSource::Tool;
  if (!is_valid_file_name(texture)) {
    log_.error("Texture name " + texture + " is not a valid file name");
    return TextureSource::Missing;
  }

  const std::string file_name = texture + ".bmp";
  const std::string output_file = winpath::join(outputdir_, file_name);
  if (hostfs::exists(output_file)) {
    // Said, because a file left by another level of the same name may hold
    // another image.
    log_.info("Using " + hostfs::display(output_file) + ", already in the output folder.");
    return TextureSource::Kept;
  }

  const std::string input_file = winpath::join(filedir_, file_name);
  if (hostfs::exists(input_file)) {
    hostfs::copy_with_times(input_file, output_file);
    return TextureSource::Copied;
  }

  log_.info("Texture " + texture +
                ".bmp not found in input file's directory. Searching directory for .wad packages...");
  std::vector<std::string> searched;
  if (check_wads(texture, searched)) return TextureSource::Extracted;
  std::string which = " No package was searched.";
  if (!searched.empty()) {
    which = " Packages searched: ";
    for (std::size_t i = 0; i < searched.size(); ++i)
      which += (i == 0 ? "" : ", ") + hostfs::display(searched[i]);
    which += ".";
  }
  // A warning, so that it reaches the log file the compile stage points to.
  log_.warning("Texture " + texture +
                " not found in neither input file's directory or any .wad packages within that "
                "directory. Please place the .wad package containing the texture in the input "
                "file's directory and re-run the application or extract the textures manually "
                "prior to compilation." + which);
  return TextureSource::Missing;
}

void WadHandler::set_wadlist(const std::vector<std::string>& wads) {
  std::vector<std::string> kept;
  std::copy_if(wads.begin(), wads.end(), std::back_inserter(kept),
               [](const std::string& w) { return !w.empty(); });
  if (!kept.empty()) level_packages_ = std::move(kept);
}

const PaletteImage* WadHandler::get_texture(const std::string& texture) const {
  const auto it = textures_.find(texture);
  return it == textures_.end() ? nullptr : &it->second;
}

std::vector<std::string> WadHandler::cached_packages() const {
  std::vector<std::string> out;
  out.reserve(wads_.size());
  for (const auto& [path, reader] : wads_) out.push_back(path);
  return out;
}

const std::vector<std::string>& WadHandler::get_wad_list() {
  if (wad_list_) return *wad_list_;
  // A list file that is not there leaves its packages out: the other
  // sources are still searched.
  std::vector<std::string> list;
  if (!settings_.list_file.empty() && !hostfs::exists(settings_.list_file))
    log_.warning("The package list " + hostfs::display(settings_.list_file) +
                 " does not exist. Searching the other packages.");
  else
    list = settings_.packages.get();
  const auto append_scan = [&list](const std::string& folder) {
    for (const std::string& name : hostfs::list_wads(folder))
      if (!skipped_by_scan(name)) list.push_back(winpath::join(folder, name));
  };
  if (const auto& mod = settings_.mod_folder.get(); mod && !mod->empty()) append_scan(*mod);
  append_scan(filedir_);
  wad_list_ = std::move(list);
  return *wad_list_;
}

const std::optional<std::string>& WadHandler::resolve_package(const Listed& listed_package) {
  const std::string& listed = listed_package.path;
  auto& resolved = resolved_packages_[listed_package.from_level ? 0 : 1];
  if (const auto it = resolved.find(listed); it != resolved.end()) return it->second;

  std::optional<std::string> found;
  // A relative package path in a level is meant from the level's folder,
  // wherever the run was started.
  const std::string beside_level = winpath::join(filedir_, listed);
  if (listed_package.from_level && !winpath::is_absolute(listed) && hostfs::exists(beside_level)) {
    found = beside_level;
  } else if (hostfs::exists(listed)) {
    found = listed;
  } else {
    // Levels often name packages by the path they had on their author's
    // machine; the same file is usually beside the level or in the mod folder.
    const std::string name = winpath::last_component(listed);
    if (!name.empty()) {
      found = find_package_in(filedir_, name);
      if (!found) {
        const auto& mod = settings_.mod_folder.get();
        if (mod && !mod->empty()) found = find_package_in(*mod, name);
      }
    }
    if (found)
      log_.info("Package " + listed + " was not found. Using " + hostfs::display(*found) +
                    " instead.");
    else
      log_.info("Package " + listed + " was not found. Skipping it.");
  }
  return resolved.emplace(listed, std::move(found)).first->second;
}

Wad3Reader& WadHandler::get_wad_reader(const std::string& file) {
  const auto cached = std::find_if(wads_.begin(), wads_.end(),
                                   [&file](const auto& entry) { return entry.first == file; });
  if (cached != wads_.end()) return *cached->second;

  // First in, first out: use does not refresh a reader.
  if (cache_size_ > 0 && wads_.size() >= static_cast<unsigned long long>(cache_size_))
    wads_.erase(wads_.begin());

  if (open_observer_) open_observer_(file);
  auto reader = std::make_unique<Wad3Reader>(file);
  wads_.emplace_back(file, std::move(reader));
  return *wads_.back().second;
}

// The level's own packages first, then the others in their order. A file
// reached twice (named by the level and found by a folder scan, say) is
// searched once.
bool WadHandler::check_wads(const std::string& texture, std::vector<std::string>& searched) {
  const auto search = [&](const Listed& listed) {
    const std::optional<std::string>& file = resolve_package(listed);
    if (!file || std::any_of(searched.begin(), searched.end(),
                             [&](const std::string& done) { return same_file(done, *file); }))
      return false;
    searched.push_back(*file);
    const Wad3Reader& reader = get_wad_reader(*file);
    if (!reader.contains(texture)) return false;
    const PaletteImage& image = textures_.insert_or_assign(texture, reader[texture]).first->second;
    log_.info("Extracting " + texture + " from " + hostfs::display(reader.file) + ".");
    save_bmp8(image, winpath::join(outputdir_, texture + ".bmp"));
    return true;
  };
  for (const std::string& path : level_packages_)
    if (search({path, true})) return true;
  for (const std::string& path : get_wad_list())
    if (search({path, false})) return true;
  return false;
}

}  // namespace quarvel
