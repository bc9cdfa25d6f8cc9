// Leaving out hidden faces, side by side with the reading it follows: the
// large sample level read as a conversion reads it, without and with the
// solids' records and the removal (with the T-junctions mended), and the two
// steps of the removal alone. With -r a conversion should take at most
// 1.5 times the time of one without.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/hidden_stage.hpp"
#include "formats/memory_textures.hpp"
#include "formats/parse_level.hpp"
#include "platform/worker_pool.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string& orc_for() {
  static const std::string text = [] {
    const fs::path level = fs::path(QUARVEL_SAMPLES_DIR) / "map" / "msr_orc_for.map";
    return fs::exists(level) ? quarvel::test::read_text(level) : std::string();
  }();
  return text;
}

quarvel::Level read(bool keep_solids) {
  quarvel::MemoryTextures textures = quarvel::MemoryTextures::all_at(64, 64);
  quarvel::ParseSettings settings("msr_orc_for.map");
  settings.map_scene = quarvel::MapScene::without_faces;
  settings.keep_solids = keep_solids;
  return quarvel::parse_map(orc_for(), textures, settings);
}

void BM_ReadOnly(benchmark::State& state) {
  if (orc_for().empty()) return state.SkipWithError("sample levels not found");
  for (auto _ : state) benchmark::DoNotOptimize(read(false).mesh.allfaces.size());
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

void BM_ReadAndLeaveOutHidden(benchmark::State& state) {
  if (orc_for().empty()) return state.SkipWithError("sample levels not found");
  std::size_t triangles = 0;
  for (auto _ : state) {
    quarvel::Level level = read(true);
    triangles = quarvel::leave_out_hidden_faces(level).triangles_after;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ReadAndLeaveOutHidden)->Unit(benchmark::kMillisecond);

// The removal on a pool of the run's default threads, as a conversion
// does it.
void BM_ReadAndLeaveOutHiddenOnPool(benchmark::State& state) {
  if (orc_for().empty()) return state.SkipWithError("sample levels not found");
  quarvel::WorkerPool pool(quarvel::default_worker_threads());
  std::size_t triangles = 0;
  for (auto _ : state) {
    quarvel::Level level = read(true);
    triangles = quarvel::leave_out_hidden_faces(level, &pool).triangles_after;
    benchmark::DoNotOptimize(triangles);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_ReadAndLeaveOutHiddenOnPool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The removal alone, from the level as read: cut without and with the
// T-junctions mended; each round works on a fresh copy of the level.
template <class Stage>
void time_on_copies(benchmark::State& state, Stage stage) {
  if (orc_for().empty()) return state.SkipWithError("sample levels not found");
  const quarvel::Level read_once = read(true);
  for (auto _ : state) {
    state.PauseTiming();
    quarvel::Level level = read_once;
    state.ResumeTiming();
    benchmark::DoNotOptimize(stage(level));
  }
}

void BM_RemoveHiddenFaces(benchmark::State& state) {
  time_on_copies(state,
                 [](quarvel::Level& level) { return quarvel::remove_hidden_faces(level).removed; });
}
BENCHMARK(BM_RemoveHiddenFaces)->Unit(benchmark::kMillisecond);

void BM_RemoveHiddenFacesAndMend(benchmark::State& state) {
  time_on_copies(state,
                 [](quarvel::Level& level) { return quarvel::leave_out_hidden_faces(level).removed; });
}
BENCHMARK(BM_RemoveHiddenFacesAndMend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
