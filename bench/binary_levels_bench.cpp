// Wall time and peak memory of converting the large binary sample levels:
// in process (reader construction: reading, texture provisioning,
// triangulation) and end to end (the executable run on the file).
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
//   cmake --build build-bench -j2 && build-bench/bench/binary_levels_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/jmf_reader.hpp"
#include "formats/reader.hpp"
#include "formats/rmf_reader.hpp"
#include "support/scratch_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kSamples = QUARVEL_SAMPLES_DIR;
const fs::path kExe = QUARVEL_EXE_PATH;

quarvel::Level read_level(const fs::path& input, const fs::path& out) {
  if (input.extension() == ".rmf")
    return quarvel::RmfReader(input.string(), out.string(), quarvel::WadSettings{}, quarvel::LogSink{})
        .take_level();
  return quarvel::JmfReader(input.string(), out.string(), quarvel::WadSettings{}, quarvel::LogSink{})
      .take_level();
}

// Reader construction with an empty output folder each time, so every
// texture is provisioned (copied) again, as in a first conversion.
void BM_ReadLevel(benchmark::State& state, const char* sample) {
  const fs::path input = kSamples / sample;
  if (!fs::exists(input)) {
    state.SkipWithError("samples folder absent");
    return;
  }
  const quarvel::test::ScratchDir scratch;
  std::size_t triangles = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path out = scratch / std::to_string(round++);
    fs::create_directory(out);
    state.ResumeTiming();
    const quarvel::Level level = read_level(input, out);
    triangles = level.mesh.allfaces.size();
    benchmark::DoNotOptimize(&level);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

// Runs a program with its streams on /dev/null and reports its wall time and
// peak resident memory. A child's peak as the kernel reports it also counts
// the memory of the process it was started from, so the program is started
// from a fresh, small launcher process (this executable in launcher mode)
// rather than from the benchmark itself.
struct ChildRun {
  int status = -1;
  long peak_kib = 0;
  double seconds = 0;
};

int spawn_quietly(char* const argv[], pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc;
}

// Launcher mode: runs argv and prints "status peak_kib seconds".
int launch_and_report(char* argv[]) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (spawn_quietly(argv, pid) != 0) return 127;
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%d %ld %.9f\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss,
              took.count());
  return 0;
}

ChildRun measured_run(const std::vector<std::string>& args) {
  // The paths involved hold no quotes, so single quotes suffice for the shell.
  std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --launch";
  for (const auto& a : args) command += " '" + a + "'";
  ChildRun run;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    if (std::fscanf(p, "%d %ld %lf", &run.status, &run.peak_kib, &run.seconds) != 3)
      run.status = -1;
    ::pclose(p);
  }
  return run;
}

// The executable, copied beside a config.ini with autocompile off, run on
// the sample with an absolute output folder and standard input empty.
// Reports the child's peak resident memory; the time is the child's own.
void BM_ConvertEndToEnd(benchmark::State& state, const char* sample) {
  const fs::path input = kSamples / sample;
  if (!fs::exists(input)) {
    state.SkipWithError("samples folder absent");
    return;
  }
  const quarvel::test::ScratchDir scratch;
  const fs::path exe = scratch / "quarvel";
  fs::copy_file(kExe, exe);
  std::ofstream(scratch / "config.ini") << "[AppConfig]\nautocompile = no\n";

  long peak_kib = 0;
  int status = 0;
  int round = 0;
  for (auto _ : state) {
    const fs::path out = scratch / ("out" + std::to_string(round++));
    fs::create_directory(out);
    const ChildRun run = measured_run({exe.string(), input.string(), "-o", out.string()});
    state.SetIterationTime(run.seconds);
    peak_kib = std::max(peak_kib, run.peak_kib);
    status = run.status;
    if (status != 0) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["exit_status"] = status;
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadLevel, rmf_ms_soccer, "rmf/msr_ms_soccer.rmf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLevel, jmf_zoo_npcs, "jmf/hlusdk_zoo_npcs.jmf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertEndToEnd, rmf_ms_soccer, "rmf/msr_ms_soccer.rmf")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ConvertEndToEnd, jmf_zoo_npcs, "jmf/hlusdk_zoo_npcs.jmf")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--launch") return launch_and_report(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
