// Wall time and peak memory of converting a large OBJ export: reading it into
// the reader result, and writing the .smd mesh. The inputs double in size
// (250k, 500k, 1M triangles), so the times should roughly double too.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
//   cmake --build build-bench -j2 && build-bench/bench/obj_conversion_bench

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/logutil.hpp"
#include "app/stages.hpp"
#include "formats/memory_textures.hpp"
#include "formats/obj_reader.hpp"
#include "formats/parse_level.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using quarvel::ObjReader;

constexpr int kMaterials = 8;

// Scratch folder with the textures and the generated inputs; logs go there too.
struct BenchFolder {
  BenchFolder() {
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    for (int m = 0; m < kMaterials; ++m)
      std::ofstream(dir / "in" / ("TEX" + std::to_string(m) + ".bmp")) << "bmp";
    quarvel::set_log_base_dir_for_testing(dir.text());
  }
  quarvel::test::ScratchDir dir;
  const fs::path& root = dir.path();
};

BenchFolder& folder() {
  static BenchFolder f;
  return f;
}

// A J.A.C.K-style export of quads on a wavy grid: every corner has its own
// position, texture-coordinate and normal line; neighbouring quads share
// positions, as brush faces do. Two triangles per quad.
fs::path make_obj(long triangles) {
  const fs::path path = folder().root / "in" / ("grid_" + std::to_string(triangles) + ".obj");
  if (fs::exists(path)) return path;
  const long quads = triangles / 2;
  const long width = 1000;
  std::string v, vt, vn, f;
  long corner = 0;
  int material = -1;
  char line[160];
  for (long q = 0; q < quads; ++q) {
    const long gx = q % width, gy = q / width;
    const double xs[4] = {double(gx), double(gx + 1), double(gx + 1), double(gx)};
    const double ys[4] = {double(gy), double(gy), double(gy + 1), double(gy + 1)};
    const int m = static_cast<int>((q / 64) % kMaterials);
    if (m != material) {
      f += "usemtl TEX" + std::to_string(m) + "\n";
      material = m;
    }
    f += "f";
    for (int k = 0; k < 4; ++k) {
      const double height = 8.0 * double((long(xs[k]) * 7 + long(ys[k]) * 3) % 5);
      std::snprintf(line, sizeof line, "v %.1f %.1f %.1f\n", xs[k] * 16.0, height, -ys[k] * 16.0);
      v += line;
      std::snprintf(line, sizeof line, "vt %.4f %.4f 0.0\n", xs[k] / 8.0, -ys[k] / 8.0);
      vt += line;
      vn += "vn 0.0 1.0 -0.0\n";
      ++corner;
      std::snprintf(line, sizeof line, " %ld/%ld/%ld", corner, corner, corner);
      f += line;
    }
    f += "\n";
  }
  std::ofstream out(path, std::ios::binary);
  out << "# Exported brush geometry\n" << v << vt << vn << "o brushes\ng world\ns off\n" << f;
  return path;
}

// Peak resident memory since the last reset, in MiB (Linux).
double peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Hands freed memory back first, so that the peak starts from what is in use.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

void report(benchmark::State& state, long triangles, double peak) {
  state.counters["triangles"] = double(triangles);
  state.counters["peak_MiB"] = peak;
  state.SetItemsProcessed(state.iterations() * triangles);
}

// Parsing alone, from memory; freeing the result (millions of small records) is reported
// apart as teardown_ms.
void BM_ReadObj(benchmark::State& state) {
  const long triangles = state.range(0);
  const fs::path input = make_obj(triangles);
  const std::string out = (folder().root / "out").string();
  const std::string text = quarvel::test::read_text(input);
  reset_peak();
  double teardown = 0;
  for (auto _ : state) {
    quarvel::MemoryTextures textures = quarvel::MemoryTextures::all_at(64, 64);
    auto level = std::make_unique<quarvel::Level>(quarvel::parse_obj(text, textures));
    benchmark::DoNotOptimize(level->mesh.allfaces.data());
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    level.reset();
    teardown +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["teardown_ms"] = teardown / double(state.iterations());
  report(state, triangles, peak_mib());
}

void BM_WriteSmd(benchmark::State& state) {
  const long triangles = state.range(0);
  const fs::path input = make_obj(triangles);
  const std::string out = (folder().root / "out").string();
  const ObjReader reader(input.string(), out, quarvel::WadSettings{}, quarvel::LogSink{});
  reset_peak();
  for (auto _ : state) quarvel::write_smd(reader.level.mesh, ".obj", "grid", out);
  state.counters["smd_MiB"] =
      double(fs::file_size(folder().root / "out" / "grid.smd")) / (1024.0 * 1024.0);
  report(state, triangles, peak_mib());
}

void BM_ConvertObj(benchmark::State& state) {
  const long triangles = state.range(0);
  const fs::path input = make_obj(triangles);
  const std::string out = (folder().root / "out").string();
  reset_peak();
  for (auto _ : state) {
    ObjReader reader(input.string(), out, quarvel::WadSettings{}, quarvel::LogSink{});
    quarvel::write_smd(reader.level.mesh, ".obj", "grid", out);
  }
  report(state, triangles, peak_mib());
}

#define SIZES Arg(250'000)->Arg(500'000)->Arg(1'000'000)
BENCHMARK(BM_ReadObj)->SIZES->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WriteSmd)->SIZES->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConvertObj)->SIZES->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
