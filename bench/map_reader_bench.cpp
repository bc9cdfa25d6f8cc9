// Reading speed of the MAP reader: two sample levels (a large level and one
// brush of 362 planes) and generated levels of growing size, which should
// take time in proportion to their brush count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "formats/map_tokens.hpp"
#include "formats/memory_textures.hpp"
#include "formats/parse_level.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Point {
  double x, y, z;
};

// One plane line from a face's first three corners, listed counter-clockwise
// as seen from outside (a plane line lists them clockwise).
void plane_line(std::ostringstream& out, const Point& a, const Point& b, const Point& c) {
  out << "( " << c.x << ' ' << c.y << ' ' << c.z << " ) ( " << b.x << ' ' << b.y << ' ' << b.z
      << " ) ( " << a.x << ' ' << a.y << ' ' << a.z << " ) CRATE1 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
}

// A vertical prism over a convex footprint (counter-clockwise from above).
void prism(std::ostringstream& out, const std::vector<Point>& foot, double height) {
  const auto up = [&](const Point& p) { return Point{p.x, p.y, p.z + height}; };
  out << "{\n";
  plane_line(out, up(foot[0]), up(foot[1]), up(foot[2]));
  plane_line(out, foot[2], foot[1], foot[0]);
  for (std::size_t i = 0; i < foot.size(); ++i) {
    const Point& a = foot[i];
    const Point& b = foot[(i + 1) % foot.size()];
    plane_line(out, a, b, up(b));
  }
  out << "}\n";
}

void pyramid(std::ostringstream& out, const std::vector<Point>& foot, const Point& apex) {
  out << "{\n";
  plane_line(out, foot[2], foot[1], foot[0]);
  for (std::size_t i = 0; i < foot.size(); ++i)
    plane_line(out, foot[i], foot[(i + 1) % foot.size()], apex);
  out << "}\n";
}

// Boxes, wedges, four-sided pyramids and 12-sided cylinders in turn, each in
// its own cell of a grid.
std::string generated_map(int brushes) {
  std::ostringstream out;
  out << "{\n\"classname\" \"worldspawn\"\n";
  const int columns = 200;
  for (int n = 0; n < brushes; ++n) {
    const double x = (n % columns) * 256.0;
    const double y = (n / columns) * 256.0;
    const double z = 0.0;
    switch (n % 4) {
      case 0:
        prism(out, {{x, y, z}, {x + 128, y, z}, {x + 128, y + 96, z}, {x, y + 96, z}}, 64);
        break;
      case 1:
        prism(out, {{x, y, z}, {x + 128, y, z}, {x, y + 128, z}}, 96);
        break;
      case 2:
        pyramid(out, {{x, y, z}, {x + 128, y, z}, {x + 128, y + 128, z}, {x, y + 128, z}},
                {x + 64, y + 64, z + 128});
        break;
      default: {
        std::vector<Point> foot;
        for (int k = 0; k < 12; ++k) {
          const double a = 2.0 * std::numbers::pi * k / 12.0;
          foot.push_back({x + 64 + std::round(64 * std::cos(a)), y + 64 + std::round(64 * std::sin(a)), z});
        }
        prism(out, foot, 128);
      }
    }
  }
  out << "}\n";
  return out.str();
}

// Parsing from memory, every texture 64 x 64: no folder, no settings.
void read_level(benchmark::State& state, const std::string& text) {
  std::size_t triangles = 0;
  for (auto _ : state) {
    quarvel::MemoryTextures textures = quarvel::MemoryTextures::all_at(64, 64);
    const quarvel::Level level = quarvel::parse_map(text, textures);
    triangles = level.mesh.allfaces.size();
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_SampleMap(benchmark::State& state, const char* name) {
  const fs::path level = fs::path(QUARVEL_SAMPLES_DIR) / "map" / name;
  if (!fs::exists(level)) {
    state.SkipWithError("sample levels not found");
    return;
  }
  read_level(state, quarvel::test::read_text(level));
}
BENCHMARK_CAPTURE(BM_SampleMap, msr_orc_for, "msr_orc_for.map")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleMap, ericw_qbsp_many_sided_face, "ericw_qbsp_many_sided_face.map")
    ->Unit(benchmark::kMillisecond);

// The planes of every brush of a level (brushes end at lines beginning with
// "}"), with a 64 x 64 texture size.
std::vector<std::vector<quarvel::Plane>> brushes_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::vector<quarvel::Plane>> brushes(1);
  std::string line;
  while (std::getline(in, line)) {
    const auto tokens = quarvel::map::split_space(line);
    if (!tokens.empty() && tokens[0] == "}" && !brushes.back().empty()) brushes.emplace_back();
    if (tokens.size() != 31 || tokens[0] != "(") continue;
    const auto number = [&](std::size_t i) { return quarvel::map::parse_number(tokens[i]); };
    quarvel::TextureRecord texture;
    texture.name = std::string(tokens[15]);
    texture.rightaxis = {number(17), number(18), number(19)};
    texture.downaxis = {number(23), number(24), number(25)};
    texture.scalex = number(29);
    texture.scaley = number(30);
    texture.width = texture.height = 64;
    brushes.back().emplace_back(
        std::vector<quarvel::Vector3D>{{number(1), number(2), number(3)},
                                       {number(6), number(7), number(8)},
                                       {number(11), number(12), number(13)}},
        texture);
  }
  if (brushes.back().empty()) brushes.pop_back();
  return brushes;
}

// Faces rebuilt from the planes of every brush, without file reading,
// texture lookups and the taking in of faces.
void faces_of(benchmark::State& state, const std::vector<std::vector<quarvel::Plane>>& brushes) {
  std::size_t corners = 0;
  for (auto _ : state) {
    corners = 0;
    for (const auto& planes : brushes)
      for (const auto& face : quarvel::map::faces_from_planes(planes)) corners += face.vertices.size();
    benchmark::DoNotOptimize(corners);
  }
  state.counters["brushes"] = static_cast<double>(brushes.size());
  state.counters["corners"] = static_cast<double>(corners);
}

void BM_FacesFromPlanes_ManySided(benchmark::State& state) {
  const fs::path level = fs::path(QUARVEL_SAMPLES_DIR) / "map" / "ericw_qbsp_many_sided_face.map";
  if (!fs::exists(level)) {
    state.SkipWithError("sample levels not found");
    return;
  }
  faces_of(state, brushes_of(quarvel::test::read_text(level)));
}
BENCHMARK(BM_FacesFromPlanes_ManySided)->Unit(benchmark::kMillisecond);

void BM_FacesFromPlanes_Generated(benchmark::State& state) {
  const int brushes = static_cast<int>(state.range(0));
  faces_of(state, brushes_of(generated_map(brushes)));
  state.SetComplexityN(brushes);
}
BENCHMARK(BM_FacesFromPlanes_Generated)
    ->RangeMultiplier(2)
    ->Range(1250, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_GeneratedMap(benchmark::State& state) {
  const int brushes = static_cast<int>(state.range(0));
  read_level(state, generated_map(brushes));
  state.SetComplexityN(brushes);
  state.counters["brushes"] = brushes;
}
BENCHMARK(BM_GeneratedMap)
    ->RangeMultiplier(2)
    ->Range(1250, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
