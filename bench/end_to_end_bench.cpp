// End to end: the real executable converting msr_orc_for.map (4,239 brushes,
// 41,890 triangles) next to the machine's I/O floor measured in the same run
// (copying the level and the written .smd with cat), its peak memory, and
// the cost of generated levels of 1,250 to 20,000 brushes, which should grow
// in step with the brush count.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
//   cmake --build build-bench -j2 && build-bench/bench/end_to_end_bench [runs [previous]]
//
// Every figure is the median of the runs (default 9). Given the path of a
// previous executable, it converts each level too, beside this build's, and
// each row shows both and their ratio. The conversions and the floor take
// turns so that all see the same load. Peak memory is the
// largest resident set of the conversion's process (wait4's rusage).
// msr_orc_for is measured twice: converted again over the files of the run
// before (as a user does after each edit), and into new files; then plain
// and with -r (hidden faces left out) by this build, taking turns.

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

// The figures of one level: each executable's conversion, and the floor.
struct Figures {
  std::vector<double> convert;  // seconds, one per executable
  std::vector<long> peak_kib;   // one per executable
  double floor = 0.0;           // seconds
};

// How the files a run writes are met: left by the run before (a level
// converted again, copies made again), or removed before each run (a first
// conversion, fresh copies; removing them is not timed).
enum class Outputs { kLeftBefore, kRemoved };

// The conversion of level into out by each executable, and the floor: cat
// of the level and of the written .smd into copies. The executables and the
// floor take turns within each round.
Figures measure(const fs::path& box, const std::vector<fs::path>& executables,
                const fs::path& level, int runs, Outputs outputs = Outputs::kLeftBefore) {
  const fs::path out = box / "out";
  const fs::path smd = out / (level.stem().string() + ".smd");
  const fs::path qc = out / (level.stem().string() + ".qc");
  std::vector<std::vector<double>> convert(executables.size());
  std::vector<double> floor;
  Figures figures;
  figures.peak_kib.assign(executables.size(), 0);
  for (int i = 0; i < runs; ++i) {
    for (std::size_t e = 0; e < executables.size(); ++e) {
      if (outputs == Outputs::kRemoved) {
        for (const fs::path& written : {smd, qc, box / "level.copy", box / "smd.copy"})
          fs::remove(written);
      }
      const Run r = run({executables[e].string(), "--no_pause", "-o", out.string(), level.string()});
      convert[e].push_back(r.seconds);
      figures.peak_kib[e] = std::max(figures.peak_kib[e], r.peak_kib);
    }
    const Run a = run({"cat", level.string()}, (box / "level.copy").string());
    const Run b = run({"cat", smd.string()}, (box / "smd.copy").string());
    floor.push_back(a.seconds + b.seconds);
  }
  for (const std::vector<double>& times : convert) figures.convert.push_back(median(times));
  figures.floor = median(floor);
  return figures;
}

// The conversion of level into out by one executable with each set of
// options in turn within each round (the floor is left 0).
Figures measure_options(const fs::path& box, const fs::path& executable, const fs::path& level,
                        int runs, const std::vector<std::vector<std::string>>& options) {
  const fs::path out = box / "out";
  std::vector<std::vector<double>> convert(options.size());
  Figures figures;
  figures.peak_kib.assign(options.size(), 0);
  for (int i = 0; i < runs; ++i) {
    for (std::size_t o = 0; o < options.size(); ++o) {
      std::vector<std::string> args{executable.string(), "--no_pause"};
      args.insert(args.end(), options[o].begin(), options[o].end());
      args.insert(args.end(), {"-o", out.string(), level.string()});
      const Run r = run(args);
      convert[o].push_back(r.seconds);
      figures.peak_kib[o] = std::max(figures.peak_kib[o], r.peak_kib);
    }
  }
  for (const std::vector<double>& times : convert) figures.convert.push_back(median(times));
  return figures;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// One line of a level's figures: this build's conversion, and the previous
// executable's beside it when there is one.
void print_row(const char* label, const Figures& f) {
  std::printf("  %-22s %8.1f ms %6.2f x floor %6.1f MB", label, f.convert[0] * 1e3,
              f.convert[0] / f.floor, mib(f.peak_kib[0]));
  if (f.convert.size() > 1)
    std::printf("   previous %8.1f ms %6.1f MB   new/previous %5.3f", f.convert[1] * 1e3,
                mib(f.peak_kib[1]), f.convert[0] / f.convert[1]);
  std::printf("   (floor %.1f ms)\n", f.floor * 1e3);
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
  // Both executables lie in the box, so they read one config.ini.
  std::vector<fs::path> executables = {box / "quarvel"};
  fs::copy_file(QUARVEL_EXE_PATH, executables[0]);
  if (argc > 2) {
    executables.push_back(box / "quarvel-previous");
    fs::copy_file(argv[2], executables[1]);
  }
  std::ofstream(box / "config.ini") << "[AppConfig]\nautocompile = no\n";

  const fs::path samples = QUARVEL_SAMPLES_DIR;
  const fs::path sample = samples / "map" / "msr_orc_for.map";
  std::printf("median of %d runs; floor: cat of the level and of the written .smd%s\n", runs,
              argc > 2 ? "; previous: the executable named second" : "");
  std::printf("msr_orc_for.map:\n");
  const Figures again = measure(box, executables, sample, runs);
  print_row("converted again", again);
  // Every file written anew: no old bytes to free first.
  print_row("into new files", measure(box, executables, sample, runs, Outputs::kRemoved));
  std::printf("  vs 4.5-6.6 s of a plain scripting-language implementation: %.0f-%.0f x faster\n",
              4.5 / again.convert[0], 6.6 / again.convert[0]);
  // Leaving out hidden faces (with its T-junction mending) should cost at
  // most half a plain conversion more.
  const Figures hidden = measure_options(box, executables[0], sample, runs, {{}, {"-r"}});
  std::printf("  plain and -r side by side: %8.1f ms %6.1f MB   -r %8.1f ms %6.1f MB   -r/plain %5.2f\n",
              hidden.convert[0] * 1e3, mib(hidden.peak_kib[0]), hidden.convert[1] * 1e3,
              mib(hidden.peak_kib[1]), hidden.convert[1] / hidden.convert[0]);
  // Fitting for studiomdl (hidden faces left out too) should cost at most
  // half a plain conversion more.
  const Figures fitted = measure_options(box, executables[0], sample, runs, {{}, {"-f"}});
  std::printf("  plain and -f side by side: %8.1f ms %6.1f MB   -f %8.1f ms %6.1f MB   -f/plain %5.2f\n",
              fitted.convert[0] * 1e3, mib(fitted.peak_kib[0]), fitted.convert[1] * 1e3,
              mib(fitted.peak_kib[1]), fitted.convert[1] / fitted.convert[0]);

  const std::string texture = "0ACID_1";
  fs::copy_file(samples / "map" / (texture + ".bmp"), box / "levels" / (texture + ".bmp"));
  std::printf("\ngenerated box levels (us per brush of this build in brackets):\n");
  for (const int count : {1250, 2500, 5000, 10000, 20000}) {
    const fs::path level = box / "levels" / ("boxes_" + std::to_string(count) + ".map");
    write_level(level, count, texture);
    const Figures g = measure(box, executables, level, runs);
    const std::string label =
        std::to_string(count) + " brushes (" + std::to_string(static_cast<int>(g.convert[0] * 1e6 / count)) + ")";
    print_row(label.c_str(), g);
  }
  std::error_code ignored;
  fs::remove_all(box, ignored);
  return 0;
}
