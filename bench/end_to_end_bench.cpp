// End to end: the real executable converting msr_orc_for.map (4,239 brushes,
// 41,890 triangles) next to the machine's I/O floor measured in the same run
// (copying the level and the written .smd with cat), its peak memory, and
// the cost of generated levels of 1,250 to 20,000 brushes, which should grow
// in step with the brush count.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
//   cmake --build build-bench -j2 && build-bench/bench/end_to_end_bench [runs]
//
// Every figure is the median of the runs (default 9); the conversion and the
// floor take turns so that both see the same load. Peak memory is the
// largest resident set of the conversion's process (wait4's rusage).
// msr_orc_for is measured twice: converted again over the files of the run
// before (as a user does after each edit), and into new files.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Run {
  double seconds = 0.0;
  long peak_kib = 0;
};

// Runs argv (no shell), standard input closed, standard output to out_path
// (or /dev/null).
Run run(const std::vector<std::string>& args, const std::string& out_path = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's copy of the buffer would be written too
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::fclose(stdin);
    if (!std::freopen(out_path.c_str(), "w", stdout)) _exit(126);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  double convert = 0.0;  // seconds
  double floor = 0.0;    // seconds
  long peak_kib = 0;
};

// How the files a run writes are met: left by the run before (a level
// converted again, copies made again), or removed before each run (a first
// conversion, fresh copies; removing them is not timed).
enum class Outputs { kLeftBefore, kRemoved };

// The conversion of level into out, and the floor: cat of the level and of
// the written .smd into copies.
Figures measure(const fs::path& box, const fs::path& level, int runs,
                Outputs outputs = Outputs::kLeftBefore) {
  const fs::path out = box / "out";
  const fs::path smd = out / (level.stem().string() + ".smd");
  const fs::path qc = out / (level.stem().string() + ".qc");
  std::vector<double> convert, floor;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    if (outputs == Outputs::kRemoved) {
      for (const fs::path& written : {smd, qc, box / "level.copy", box / "smd.copy"})
        fs::remove(written);
    }
    const Run r = run({(box / "quarvel").string(), "--no_pause", "-o", out.string(), level.string()});
    convert.push_back(r.seconds);
    peak = std::max(peak, r.peak_kib);
    const Run a = run({"cat", level.string()}, (box / "level.copy").string());
    const Run b = run({"cat", smd.string()}, (box / "smd.copy").string());
    floor.push_back(a.seconds + b.seconds);
  }
  return {median(convert), median(floor), peak};
}

// A level of count box brushes on a grid, each of its own size, with a
// texture found in the level's folder.
void write_level(const fs::path& path, int count, const std::string& texture) {
  std::ofstream out(path);
  out << "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\"\n";
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> size(8, 56);
  const int row = 100;
  for (int i = 0; i < count; ++i) {
    const int x = (i % row) * 64, y = (i / row) * 64;
    const int sx = size(random), sy = size(random), sz = size(random);
    const int x1 = x + sx, y1 = y + sy;
    auto plane = [&](int ax, int ay, int az, int bx, int by, int bz, int cx, int cy, int cz,
                     const char* axes) {
      out << "( " << ax << ' ' << ay << ' ' << az << " ) ( " << bx << ' ' << by << ' ' << bz
          << " ) ( " << cx << ' ' << cy << ' ' << cz << " ) " << texture << ' ' << axes
          << " 0 1 1\n";
    };
    out << "{\n";
    plane(x, y1, sz, x1, y1, sz, x1, y, sz, "[ 1 0 0 0 ] [ 0 -1 0 0 ]");
    plane(x, y, 0, x1, y, 0, x1, y1, 0, "[ 1 0 0 0 ] [ 0 -1 0 0 ]");
    plane(x, y, 0, x, y1, 0, x, y1, sz, "[ 0 1 0 0 ] [ 0 0 -1 0 ]");
    plane(x1, y1, 0, x1, y, 0, x1, y, sz, "[ 0 1 0 0 ] [ 0 0 -1 0 ]");
    plane(x1, y, 0, x, y, 0, x, y, sz, "[ 1 0 0 0 ] [ 0 0 -1 0 ]");
    plane(x, y1, 0, x1, y1, 0, x1, y1, sz, "[ 1 0 0 0 ] [ 0 0 -1 0 ]");
    out << "}\n";
  }
  out << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::random_device seed;
  const fs::path box = fs::temp_directory_path() / ("quarvel-e2e-bench-" + std::to_string(seed()));
  fs::create_directories(box / "out");
  fs::create_directories(box / "levels");
  fs::copy_file(QUARVEL_EXE_PATH, box / "quarvel");
  std::ofstream(box / "config.ini") << "[AppConfig]\nautocompile = no\n";

  const fs::path samples = QUARVEL_SAMPLES_DIR;
  const fs::path sample = samples / "map" / "msr_orc_for.map";
  const Figures f = measure(box, sample, runs);
  std::printf("msr_orc_for.map, median of %d runs:\n", runs);
  std::printf("  conversion %8.1f ms\n", f.convert * 1e3);
  std::printf("  I/O floor  %8.1f ms  (cat of the level and of the written .smd)\n",
              f.floor * 1e3);
  std::printf("  ratio      %8.2f x the floor\n", f.convert / f.floor);
  std::printf("  peak memory %7.1f MB\n", static_cast<double>(f.peak_kib) / 1024.0);
  std::printf("  vs 4.5-6.6 s of a plain scripting-language implementation: %.0f-%.0f x faster\n",
              4.5 / f.convert, 6.6 / f.convert);
  // Every file written anew: no old bytes to free first.
  const Figures first = measure(box, sample, runs, Outputs::kRemoved);
  std::printf("  written as new files (the .smd, .qc and copies removed before each run):\n");
  std::printf("    conversion %6.1f ms, I/O floor %6.1f ms, ratio %.2f x\n", first.convert * 1e3,
              first.floor * 1e3, first.convert / first.floor);

  const std::string texture = "0ACID_1";
  fs::copy_file(samples / "map" / (texture + ".bmp"), box / "levels" / (texture + ".bmp"));
  std::printf("\ngenerated box levels, median of %d runs:\n", runs);
  std::printf("  %8s %10s %10s %12s %8s\n", "brushes", "conversion", "floor", "us per brush",
              "peak MB");
  for (const int count : {1250, 2500, 5000, 10000, 20000}) {
    const fs::path level = box / "levels" / ("boxes_" + std::to_string(count) + ".map");
    write_level(level, count, texture);
    const Figures g = measure(box, level, runs);
    std::printf("  %8d %8.1f ms %7.1f ms %12.2f %8.1f\n", count, g.convert * 1e3, g.floor * 1e3,
                g.convert * 1e6 / count, static_cast<double>(g.peak_kib) / 1024.0);
  }
  std::error_code ignored;
  fs::remove_all(box, ignored);
  return 0;
}
