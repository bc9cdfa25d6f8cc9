/*
 * Takes a level's bytes through the conversion in memory and then checks the result. run_pipeline
 * parses, leaves out hidden faces, smooths and writes the source texts, in that order, with one
 * PipelineRun carrying the textures, the level and the texts from step to step. contract_breach
 * takes that finished run and checks the mesh first, then the written files in turn, then the
 * totals across them. The checks report by text: an empty string means nothing was found, and the
 * first breach ends the search.
 */
#include "support/pipeline_run.hpp"

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "app/configutil.hpp"
#include "app/level_models.hpp"
#include "app/hidden_stage.hpp"
#include "app/smoothing.hpp"
#include "formats/parse_level.hpp"
#include "formats/wad_handler.hpp"
#include "support/bmp_fixture.hpp"
#include "support/smd_mesh.hpp"

namespace quarvel::test {

namespace {

// The settings of a run, built once: defaults, without and with the fit.
const ConfigUtil& settings(bool fit) {
  // The settings come from text held here and a fixed command line of program name and level, so
  // no argument of the test program reaches them. The objects are static: they are built at the
  // first call and shared by later runs, which get them as const.
  static const auto make = [](std::string_view text) {
    auto cfg = std::make_unique<ConfigUtil>("config.ini", text);
    const char* argv[] = {"quarvel", "level"};
    cfg->parseargs(2, argv);
    return cfg;
  };
  static const std::unique_ptr<ConfigUtil> plain = make("[AppConfig]\n");
  static const std::unique_ptr<ConfigUtil> fitted = make("[AppConfig]\nfit for studiomdl = yes\n");
  return fit ? *fitted : *plain;
}

// The path set for each format is only a name for the settings; the level itself comes from bytes.
// keep_solids has to be decided here, before reading, because the removal of hidden faces works on
// records the reader keeps.
Level parse(LevelFormat format, std::string_view bytes, MemoryTextures& textures,
            bool keep_solids) {
  ParseSettings settings;
  settings.keep_solids = keep_solids;
  switch (format) {
    case LevelFormat::Map:
      // As a conversion reads it: the mesh without the brushes' Face records.
      settings.path = "level.map";
      settings.map_scene = MapScene::without_faces;
      return parse_map(bytes, textures, settings);
    case LevelFormat::Obj: settings.path = "level.obj"; return parse_obj(bytes, textures, settings);
    case LevelFormat::Rmf: settings.path = "level.rmf"; return parse_rmf(bytes, textures, settings);
    case LevelFormat::Jmf: settings.path = "level.jmf"; return parse_jmf(bytes, textures, settings);
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer, since each
  // named format returns above.
  throw std::logic_error("unknown level format");
}

bool finite(const Vector3D& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Follows the mesh's indices from triangles to corners to normals and names the first thing that
// does not hold. Each index is compared with the size of its list before it is used.
std::string mesh_breach(const PipelineRun& run) {
  const MeshStore& mesh = run.level.mesh;
  for (std::size_t i = 0; i < mesh.normals.size(); ++i)
    if (!finite(mesh.normals[i])) return "normal " + std::to_string(i) + " is not finite";
  for (std::size_t i = 0; i < mesh.allpolypoints.size(); ++i) {
    const MeshCorner& c = mesh.allpolypoints[i];
    if (c.n >= mesh.normals.size()) return "corner " + std::to_string(i) + " has no normal";
    if (!finite(c.v) || !std::isfinite(c.t[0]) || !std::isfinite(c.t[1]))
      return "corner " + std::to_string(i) + " is not finite";
  }
  // A set, because the lookup below runs once for each triangle, which would be slow over a plain
  // list in a large level.
  const std::set<std::string> provided(run.textures.provided.begin(), run.textures.provided.end());
  for (std::size_t i = 0; i < mesh.allfaces.size(); ++i) {
    const MeshTriangle& t = mesh.allfaces[i];
    for (const MeshIndex c : t.corners)
      if (c >= mesh.allpolypoints.size())
        return "triangle " + std::to_string(i) + " has a corner out of range";
    if (t.texture >= mesh.texture_names.size())
      return "triangle " + std::to_string(i) + " has a texture out of range";
    const std::string& name = mesh.texture_names[t.texture];
    // Tool textures are let through without having been provided; any other name must be among
    // those the run's textures recorded.
    if (!provided.count(name) && !WadHandler::is_skip_texture(name))
      return "texture " + name + " was never provided";
  }
  return {};
}

// The lines of a text, without their line breaks (views into the text: a
// fitted level's .smd can be megabytes, read back after every fuzz run).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Adds to triangles only when the file passes, so the caller can sum over several pieces. names
// must already hold the pictures this file may use.
std::string smd_breach(const SourceText& file, const std::set<std::string>& names,
                       std::size_t& triangles) {
  std::vector<SmdTriangle> read;
  try {
    read = read_smd_triangles(file.text);
  } catch (const std::runtime_error& e) {
    return file.name + " does not read back: " + e.what();
  }
  const std::vector<std::string_view> lines = lines_of(file.text);
  // read_smd_triangles also returns normally when the text runs out after a whole triangle, so a
  // missing "end" is caught here.
  if (lines.empty() || lines.back() != "end") return file.name + " does not end with \"end\"";
  // Nine lines up to and including "triangles", four for each triangle (texture and three corners)
  // and the closing "end": one triangle makes 9 + 4 + 1 = 14 lines. Anything written after the
  // block or between its parts changes the sum.
  if (lines.size() != 9 + 4 * read.size() + 1)
    return file.name + " has lines outside its triangles";
  for (const SmdTriangle& t : read) {
    if (!names.count(t.texture)) return file.name + " names the unknown texture " + t.texture;
    for (const SmdCorner& c : t.corners) {
      // The reader's from_chars accepts "inf" and "nan" as numbers, so a text that reads back can
      // still fail here.
      for (int k = 0; k < 3; ++k)
        if (!std::isfinite(c.position[k]) || !std::isfinite(c.normal[k]))
          return file.name + " has a number that is not finite";
      if (!std::isfinite(c.u) || !std::isfinite(c.v))
        return file.name + " has a number that is not finite";
    }
  }
  triangles += read.size();
  return {};
}

// Each "$body <name> "<mesh>"" names a written piece, and each piece is named once.
std::string qc_breach(const SourceText& file, std::multiset<std::string>& bodies) {
  for (const std::string_view line : lines_of(file.text)) {
    if (!line.starts_with("$body ")) continue;
    const std::size_t open = line.find('"');
    // The size test catches a line whose only quote is its last character: there the opening quote
    // would also pass as the closing one.
    if (open == std::string::npos || line.size() < open + 2 || line.back() != '"')
      return file.name + " has a malformed line: " + std::string(line);
    // The text between the quotes gets ".smd" to match the written file's name: a line ending in
    // "level" in quotes gives level.smd.
    bodies.insert(std::string(line.substr(open + 1, line.size() - open - 2)) + ".smd");
  }
  return {};
}

}  // namespace

// Depends on nothing but its arguments, so a test can ask again for the picture a run used. CRATE1
// has six characters and gets 1 as the last argument, CRATE has five and gets 2.
std::string pipeline_picture(const std::string& name, int width, int height) {
  return striped_bmp(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     name.size() % 2 == 0 ? 1 : 2);
}

PipelineRun run_pipeline(LevelFormat format, std::string_view bytes,
                         const PipelineChoices& choices) {
  PipelineRun run{MemoryTextures::all_at(choices.texture_width, choices.texture_height), {}, {}};
  // The textures object given to the reader stays in the run: sizes are asked of it below, and
  // mesh_breach later reads the names recorded in it.
  run.level = parse(format, bytes, run.textures, choices.remove_hidden);
  // Comes before smoothing, so that smoothing works on the mesh that is left.
  if (choices.remove_hidden) leave_out_hidden_faces(run.level);
  if (choices.smoothing) apply_smoothing(run.level.mesh, *choices.smoothing);
  const PictureSize picture_size = [&](const std::string& name) {
    return run.textures.image_size(name);
  };
  // Pictures of the level's textures, as the output folder would hold them.
  const std::set<std::string> level_names(run.level.mesh.texture_names.begin(),
                                          run.level.mesh.texture_names.end());
  // Gives a picture only for a name that has a size and belongs to the level; for any other name
  // it gives nothing, as for a file absent from the folder.
  const PictureBytes picture_bytes = [&](const std::string& name) -> std::optional<std::string> {
    const auto size = run.textures.image_size(name);
    if (!size || level_names.count(name) == 0) return std::nullopt;
    return pipeline_picture(name, size->first, size->second);
  };
  const bool obj_axes = format == LevelFormat::Obj;
  if (!choices.split_entities) {
    run.sources = model_source_texts(run.level, obj_axes, picture_size, picture_bytes, "level",
                                     "level", settings(choices.fit));
    return run;
  }
  std::vector<std::string> warnings;
  for (const LevelModel& model : level_models(run.level, {true, {}}, warnings)) {
    // A model that is the whole level uses run.level directly and leaves part empty, which saves a
    // copy. part is a named object so that it outlives the call that reads it.
    const Level part = model.whole ? Level{} : model_level(run.level, model.triangles);
    ModelSourceTexts texts = model_source_texts(
        model.whole ? run.level : part, obj_axes, picture_size, picture_bytes,
        "level" + model.suffix, "level" + model.suffix, settings(choices.fit), model.origin_brush);
    // Files and triangle counts of the models are gathered into one result, in model order, so
    // contract_breach can treat a split run like a single one.
    for (SourceText& file : texts.files) run.sources.files.push_back(std::move(file));
    run.sources.triangles += texts.triangles;
  }
  return run;
}

std::string contract_breach(const PipelineRun& run) {
  if (std::string breach = mesh_breach(run); !breach.empty()) return breach;
  const std::set<std::string> names(run.level.mesh.texture_names.begin(), run.level.mesh.texture_names.end());
  std::size_t triangles = 0;
  std::set<std::string> pieces;
  std::multiset<std::string> bodies;
  // Starts with the level's own textures and grows by each .bmp met in the loop. The order of
  // files therefore matters: a picture must stand before the .smd that names it, or that name
  // counts as unknown.
  std::set<std::string> names_and_pictures = names;
  for (const SourceText& file : run.sources.files) {
    std::string breach;
    if (file.name.ends_with(".bmp")) {
      // A picture repeated for the fitted pieces, written before them.
      names_and_pictures.insert(file.name.substr(0, file.name.size() - 4));
    } else if (file.name.ends_with(".smd")) {
      pieces.insert(file.name);
      breach = smd_breach(file, names_and_pictures, triangles);
    } else if (file.name.ends_with(".qc")) {
      breach = qc_breach(file, bodies);
    } else {
      breach = "unexpected file " + file.name;
    }
    if (!breach.empty()) return breach;
  }
  // Compares the triangles read back from the text with the count the writer reported, summed over
  // all pieces.
  if (triangles != run.sources.triangles)
    return "the .smd text holds " + std::to_string(triangles) + " triangles, not " +
           std::to_string(run.sources.triangles);
  // More triangles than the mesh has are accepted; fewer are not.
  if (triangles < run.level.mesh.allfaces.size()) return "triangles were lost in writing";
  // bodies is a multiset so that repeats stay visible: a piece named twice appears there twice but
  // once in pieces, and the two differ. A piece no script names, or a name without a piece, also
  // makes them differ.
  if (bodies != std::multiset<std::string>(pieces.begin(), pieces.end()))
    return "the scripts do not name each written piece once";
  return {};
}

}  // namespace quarvel::test
