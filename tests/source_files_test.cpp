// Files written in their order by several threads: the folder ends as the
// files written one after another leave it, whatever fails where.

#include "app/source_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/logutil.hpp"
#include "platform/worker_pool.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Every entry of the folder with its bytes (a folder's as "<folder>").
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.insert(entry.path().filename().string() + "=" +
                   (entry.is_directory() ? "<folder>" : read_text(entry.path())));
  return entries;
}

struct Outcome {
  std::string failure;  // empty when every file was written
  std::set<std::string> folder;
};

// Twelve pieces, the one at fail_at failing by kind; with or without a pool.
Outcome write_pieces(const fs::path& folder, int fail_at, const std::string& kind,
                     WorkerPool* pool) {
  fs::create_directories(folder);
  if (kind == "taken") fs::create_directories(folder / ("piece_" + std::to_string(fail_at) + ".smd"));
  Logger log("source_files_test");
  FolderSourceFiles files(folder.string(), log, pool);
  std::vector<SourceFiles::Planned> planned;
  for (int i = 0; i < 12; ++i)
    planned.push_back({"piece_" + std::to_string(i), ".smd", [i, fail_at, kind](ByteSink& sink) {
                         sink.write("text of piece " + std::to_string(i) + "\n");
                         if (i == fail_at && kind == "fill") throw std::runtime_error("fill failed");
                         sink.write(std::string(static_cast<std::size_t>(1000 * i), 'x'));
                       }});
  Outcome outcome;
  try {
    files.write_all(planned, pool);
  } catch (const std::exception& failure) {
    outcome.failure = failure.what();
    const std::string folder_text = folder.string();
    // The folders differ: the failure's text names the file in its own.
    for (auto at = outcome.failure.find(folder_text); at != std::string::npos;
         at = outcome.failure.find(folder_text))
      outcome.failure.replace(at, folder_text.size(), "<out>");
  }
  outcome.folder = listing(folder);
  return outcome;
}

TEST(FolderSourceFiles, FilesWrittenSideBySideLeaveTheFolderAsWrittenInTurn) {
  struct Case {
    int fail_at;
    std::string kind;  // "": none fails; "fill": the fill throws; "taken": a folder has the name
  };
  const std::vector<Case> cases{{-1, ""}, {0, "fill"}, {5, "fill"}, {11, "fill"},
                                {0, "taken"}, {3, "taken"}, {11, "taken"}};
  ScratchDir dir;
  WorkerPool pool(4);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " at " + std::to_string(c.fail_at));
    const std::string tag = std::to_string(n++);
    const Outcome alone = write_pieces(dir / ("alone" + tag), c.fail_at, c.kind, nullptr);
    const Outcome shared = write_pieces(dir / ("shared" + tag), c.fail_at, c.kind, &pool);
    EXPECT_EQ(shared.failure, alone.failure);
    EXPECT_EQ(shared.folder, alone.folder);
    // Those before the failure, all of them without one; none after it.
    const std::size_t written = c.fail_at < 0 ? 12 : static_cast<std::size_t>(c.fail_at);
    EXPECT_EQ(alone.folder.size(), written + (c.kind == "taken" ? 1 : 0));
    EXPECT_EQ(alone.failure.empty(), c.fail_at < 0) << alone.failure;
  }
}

}  // namespace
}  // namespace quarvel::test
