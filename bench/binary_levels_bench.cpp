// Wall time and peak memory of converting the large binary sample levels:
// in process (reader construction: reading, texture provisioning,
// triangulation) and end to end (the executable run on the file).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/jmf_reader.hpp"
#include "formats/reader.hpp"
#include "formats/rmf_reader.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = QUARVEL_SAMPLES_DIR;
const fs::path kExe = QUARVEL_EXE_PATH;

// A scratch folder below the system's temporary folder, removed at the end.
struct Scratch {
  fs::path path;
  explicit Scratch(const std::string& name)
      : path(fs::temp_directory_path() / ("quarvel_bench_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::unique_ptr<quarvel::LevelReader> read_level(const fs::path& input, const fs::path& out) {
  if (input.extension() == ".rmf") return std::make_unique<quarvel::RmfReader>(input.string(), out.string());
  return std::make_unique<quarvel::JmfReader>(input.string(), out.string());
}

// Reader construction with an empty output folder each time, so every
// texture is provisioned (copied) again, as in a first conversion.
void BM_ReadLevel(benchmark::State& state, const char* sample) {
  const fs::path input = kSamples / sample;
  if (!fs::exists(input)) {
    state.SkipWithError("samples folder absent");
    return;
  }
  Scratch scratch("read");
  std::size_t triangles = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path out = scratch.path / std::to_string(round++);
    fs::create_directory(out);
    state.ResumeTiming();
    const auto reader = read_level(input, out);
    triangles = reader->allfaces.size();
    benchmark::DoNotOptimize(reader.get());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

// The executable, copied beside a config.ini with autocompile off, run on
// the sample with an absolute output folder and standard input closed.
// Reports the child's peak resident memory.
void BM_ConvertEndToEnd(benchmark::State& state, const char* sample) {
  const fs::path input = kSamples / sample;
  if (!fs::exists(input)) {
    state.SkipWithError("samples folder absent");
    return;
  }
  Scratch scratch("e2e");
  const fs::path exe = scratch.path / "quarvel";
  fs::copy_file(kExe, exe);
  std::ofstream(scratch.path / "config.ini") << "[AppConfig]\nautocompile = no\n";

  long peak_kib = 0;
  int status = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path out = scratch.path / ("out" + std::to_string(round++));
    fs::create_directory(out);
    std::vector<std::string> args{exe.string(), input.string(), "-o", out.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    state.ResumeTiming();

    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("could not start the executable");
      break;
    }
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);

    state.PauseTiming();
    posix_spawn_file_actions_destroy(&actions);
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLevel, rmf_ms_soccer, "rmf/msr_ms_soccer.rmf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLevel, jmf_zoo_npcs, "jmf/hlusdk_zoo_npcs.jmf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertEndToEnd, rmf_ms_soccer, "rmf/msr_ms_soccer.rmf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ConvertEndToEnd, jmf_zoo_npcs, "jmf/hlusdk_zoo_npcs.jmf")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
