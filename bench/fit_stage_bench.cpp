// What fitting the output for studiomdl adds to a conversion: the large
// sample level msr_orc_for.map converted in process (reading, then writing
// the model sources with the studiomdl report) without and with the fitting
// stage, next to the machine's I/O floor (cat copying the level and the
// written mesh). The aim is a fitted conversion within 1.5 times the plain one.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
//   cmake --build build-bench -j2 && build-bench/bench/fit_stage_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/configutil.hpp"
#include "formats/map_reader.hpp"
#include "app/logutil.hpp"
#include "app/stages.hpp"
#include "platform/worker_pool.hpp"
#include "support/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kLevel = fs::path(QUARVEL_SAMPLES_DIR) / "map" / "msr_orc_for.map";

// Scratch folder for the output and the logs; the settings are given as
// text (autocompile off), with or without fitting.
struct Scratch {
  Scratch() {
    fs::create_directories(dir / "out");
    quarvel::set_log_base_dir_for_testing(dir.text());
  }
  std::unique_ptr<quarvel::ConfigUtil> settings(bool fit) const {
    auto cfg = std::make_unique<quarvel::ConfigUtil>(dir.file("config.ini"),
                                                     "[AppConfig]\nautocompile = no\n");
    const char* argv[] = {"quarvel", "msr_orc_for.map", "-f"};
    cfg->parseargs(fit ? 3 : 2, argv);
    return cfg;
  }
  quarvel::test::ScratchDir dir;
  const fs::path& path = dir.path();
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

// Reading and writing, as a run does them; fit chooses the stage.
void BM_Convert(benchmark::State& state) {
  if (!fs::exists(kLevel)) {
    state.SkipWithError("samples folder absent");
    return;
  }
  const bool fit = state.range(0) != 0;
  const auto cfg = scratch().settings(fit);
  const std::string out = (scratch().path / "out").string();
  for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
  quarvel::WorkerPool pool(quarvel::default_worker_threads());
  for (auto _ : state) {
    const quarvel::Level level =
        quarvel::MapReader(kLevel.string(), out, quarvel::WadSettings{}, quarvel::LogSink{})
            .take_level();
    benchmark::DoNotOptimize(quarvel::write_model_sources(level, ".map", "msr_orc_for",
                                                          "msr_orc_for", out, *cfg, pool));
  }
  std::uintmax_t written = 0;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".smd") written += entry.file_size();
  state.counters["smd_MiB"] = static_cast<double>(written) / (1024.0 * 1024.0);
  state.SetLabel(fit ? "fitted for studiomdl" : "plain");
}

// The I/O floor: the level and the plain mesh copied with cat.
void BM_IoFloor(benchmark::State& state) {
  const fs::path out = scratch().path / "out";
  const std::string smd = (out / "msr_orc_for.smd").string();
  if (!fs::exists(smd)) {
    state.SkipWithError("run BM_Convert first");
    return;
  }
  const std::string command = "cat '" + kLevel.string() + "' > '" + (out / "copy.map").string() +
                              "' && cat '" + smd + "' > '" + (out / "copy.smd").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
}

// Fitted first, so that the plain mesh is there for the I/O floor.
BENCHMARK(BM_Convert)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_IoFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
