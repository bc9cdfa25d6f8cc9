#include "formats/map_reader.hpp"

#include <optional>
#include <utility>

#include "platform/errors.hpp"
#include "formats/map_forms.hpp"
#include "formats/map_tokens.hpp"
#include "formats/standard_projection.hpp"
#include "formats/texture_scale.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

// Level lines are trimmed of their own white space (separator controls too).
std::string_view trim(std::string_view s) { return text::trim(s, text::Spaces::level_line); }

// Token positions of the numbers of a Valve 220 plane line, in the order they
// are read: the three points, then right axis and shift, down axis and shift,
// rotation and the two scales.
constexpr std::size_t kNumberTokens[] = {1,  2,  3,  6,  7,  8,  11, 12, 13, 17,
                                         18, 19, 20, 23, 24, 25, 26, 28, 29, 30};
// The same for a standard plane line: the three points, then shift x, shift
// y, rotation and the two scales.
constexpr std::size_t kStandardNumberTokens[] = {1, 2, 3, 6, 7, 8, 11, 12, 13, 16, 17, 18, 19, 20};
constexpr std::size_t kNameToken = 15;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

MapReader::MapReader(const std::string& input_path, const std::string& output_dir,
                     const WadSettings& settings, const LogSink& log)
    : MapReader(input_path, FolderTextures(winpath::folder(input_path), output_dir, settings, log)) {}

MapReader::MapReader(const std::string& input_path, FolderTextures&& provider)
    : MapReader(hostfs::read_file(input_path), input_path, provider) {}

MapReader::MapReader(std::string_view text, const std::string& input_path,
                     TextureProvider& provider)
    : BrushReader(input_path, provider) {
  reserve_for_text(text.size());
  text::TextLines lines(text);
  read_listing_missing_textures([&] { parse(lines); },
                                [&] { return InputLocation{filepath, failure_line_, std::nullopt}; });
}

// File level: every line beginning with "{" opens an entity, or a bare brush
// of the world (see opens_bare_brush); other lines are skipped.
void MapReader::parse(text::TextLines& lines) {
  std::string_view line;
  while (lines.next(line)) {
    failure_line_ = lines.line_number();
    if (!starts_with(trim(line), "{")) continue;
    if (opens_bare_brush(lines)) {
      brushes.push_back(readbrush(lines));
      continue;
    }
    map::Entity entity = readentity(lines);
    if (entity.classname == "worldspawn") {
      properties = entity.properties;
      brushes = entity.brushes;
    } else {
      entities.push_back(std::move(entity));
    }
  }
}

// Blank lines are skipped like comments; only "}" or the end of the file
// ends the entity.
map::Entity MapReader::readentity(text::TextLines& lines) {
  map::Entity entity;
  std::string_view raw;
  while (lines.next(raw)) {
    failure_line_ = lines.line_number();
    const std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "//")) continue;
    if (starts_with(line, "\"")) {
      readkeyvalue(line, entity);
    } else if (starts_with(line, "{")) {
      std::shared_ptr<const map::Brush> brush = readbrush(lines);
      entity.brushes.push_back(brush);
      brushes.push_back(std::move(brush));
    } else if (starts_with(line, "}")) {
      break;
    } else {
      refuse_unreadable_block(line);
      throw QuarvelError("Unexpected entity data: " + std::string(line));
    }
  }
  return entity;
}

void MapReader::readkeyvalue(std::string_view line, map::Entity& entity) {
  const std::vector<std::string_view> pieces = map::split_at(line, '"');
  if (pieces.size() > 5) throw QuarvelError("Invalid keyvalue: " + map::quoted_list(pieces) + ".");
  if (pieces.size() < 4)
    throw QuarvelError("Invalid keyvalue line (expected \"key\" \"value\"): " + std::string(line));

  std::string key(trim(pieces[1]));
  std::string value(trim(pieces[3]));
  if (key == "classname") {
    entity.classname = value;
  } else if (key == "wad" && entity.classname == "worldspawn") {
    std::vector<std::string> wads;
    for (const std::string_view wad : map::split_at(value, ';')) wads.emplace_back(wad);
    texture_provider().set_level_packages(wads);
  }
  entity.properties.insert_or_assign(std::move(key), std::move(value));
}

// Blank lines are skipped like comments; only "}" or the end of the file
// ends the brush. Its faces are all built before the first is taken in.
std::shared_ptr<const map::Brush> MapReader::readbrush(text::TextLines& lines) {
  const std::uint64_t open_line = lines.line_number();
  std::optional<std::uint64_t> close_line;
  std::vector<Plane> planes;
  std::string_view raw;
  while (lines.next(raw)) {
    failure_line_ = lines.line_number();
    const std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "//")) continue;
    if (starts_with(line, "(")) {
      planes.push_back(readplane(line));
    } else if (starts_with(line, "}")) {
      close_line = lines.line_number();
      break;
    } else {
      refuse_unreadable_block(line);
      throw QuarvelError("Unexpected face data: " + std::string(line));
    }
  }

  // Failures of the brush as a whole point at its closing line, or at its
  // opening line when the file ends first.
  failure_line_ = close_line.value_or(open_line);
  auto brush = std::make_shared<map::Brush>();
  brush->faces = map::faces_from_planes(planes);
  for (const map::Face& face : brush->faces) take_in_face(face.view());
  return brush;
}

// Brushes copied out of an editor (TrenchBroom's clipboard, files made of it)
// stand at file level with no entity around them: a "{" whose first line that
// is neither blank nor a comment is a plane line, or opens a block only found
// inside brushes. Such a block is a brush of the world. Reading goes on from
// the "{" line either way.
bool MapReader::opens_bare_brush(const text::TextLines& lines) {
  text::TextLines ahead = lines;
  std::string_view raw;
  while (ahead.next(raw)) {
    const std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "//")) continue;
    return starts_with(line, "(") || map::unreadable_block_text(line, "").has_value();
  }
  return false;
}

void MapReader::refuse_unreadable_block(std::string_view line) const {
  if (auto text = map::unreadable_block_text(line, hostfs::display(filepath)))
    throw InvalidFormatException(*text);
}

Plane MapReader::readplane(std::string_view line) {
  map::split_space(line, tokens_);
  switch (const map::PlaneForm form = map::plane_form(tokens_)) {
    case map::PlaneForm::Valve220:
      return readvalveplane();
    case map::PlaneForm::Standard:
      return readstandardplane();
    case map::PlaneForm::Unknown:
      throw QuarvelError("Unexpected face data: " + std::string(line));
    default:
      throw InvalidFormatException(map::unreadable_form_text(form, hostfs::display(filepath)));
  }
}

Plane MapReader::readvalveplane() {
  double numbers[std::size(kNumberTokens)];
  for (std::size_t i = 0; i < std::size(kNumberTokens); ++i)
    numbers[i] = map::parse_number(tokens_[kNumberTokens[i]]);

  TextureRecord texture;
  texture.name = std::string(tokens_[kNameToken]);
  texture.rightaxis = {numbers[9], numbers[10], numbers[11]};
  texture.shiftx = numbers[12];
  texture.downaxis = {numbers[13], numbers[14], numbers[15]};
  texture.shifty = numbers[16];
  texture.angle = numbers[17];
  texture.scalex = stored_scale(numbers[18]);
  texture.scaley = stored_scale(numbers[19]);
  return makeplane(numbers, std::move(texture));
}

// Registers the texture, looks up its size and makes the plane of the three
// points that start a plane line's numbers.
Plane MapReader::makeplane(const double* numbers, TextureRecord texture) {
  texture.width = 16;
  texture.height = 16;

  register_texture(texture.name);
  lookup_texture_size(texture);

  plane_points_.assign({Vector3D(numbers[0], numbers[1], numbers[2]),
                        Vector3D(numbers[3], numbers[4], numbers[5]),
                        Vector3D(numbers[6], numbers[7], numbers[8])});
  return Plane(plane_points_, std::move(texture));
}

// The texture axes follow from the plane's normal and the rotation by the
// standard projection; the corner formula is the Valve one, unchanged.
Plane MapReader::readstandardplane() {
  double numbers[std::size(kStandardNumberTokens)];
  for (std::size_t i = 0; i < std::size(kStandardNumberTokens); ++i)
    numbers[i] = map::parse_number(tokens_[kStandardNumberTokens[i]]);

  TextureRecord texture;
  texture.name = std::string(tokens_[kNameToken]);
  texture.shiftx = numbers[9];
  texture.shifty = numbers[10];
  texture.angle = numbers[11];
  texture.scalex = stored_scale(numbers[12]);
  texture.scaley = stored_scale(numbers[13]);
  Plane plane = makeplane(numbers, std::move(texture));
  const TextureAxes axes = standard_texture_axes(plane.normal, plane.texture.angle);
  plane.texture.rightaxis = axes.right;
  plane.texture.downaxis = axes.down;
  return plane;
}

}  // namespace quarvel
