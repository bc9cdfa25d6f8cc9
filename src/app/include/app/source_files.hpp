#pragma once
// Where the model source files go. The stage that makes them writes each
// file through a sink it is handed here, so one writer serves both a run,
// whose files land in the output folder, and a test or a fuzz target, which
// keeps them in memory.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_sink.hpp"

namespace quarvel {

namespace hostfs {
class FileSink;
}

class Logger;
class WorkerPool;

class SourceFiles {
 public:
  virtual ~SourceFiles() = default;
  // The file <stem><extension> (extension ".smd", ".qc", or ".bmp" for a
  // picture repeated for fitting), its bytes
  // written by fill into the sink.
  virtual void write(const std::string& stem, const std::string& extension,
                     const std::function<void(ByteSink&)>& fill) = 0;

  // A file for write_all.
  struct Planned {
    std::string stem;
    std::string extension;
    std::function<void(ByteSink&)> fill;
  };
  // The files in their order, as write() writes them one after another:
  // each made, logged and complete in its turn, and the first failure
  // raised with no later file left behind. The pool's threads, when there
  // is one, may fill the later files while an earlier one is finished
  // (fill must then be safe to call on any thread).
  virtual void write_all(const std::vector<Planned>& files, WorkerPool* pool) {
    (void)pool;
    for (const Planned& file : files) write(file.stem, file.extension, file.fill);
  }
};

// Files in a folder, each written whole or not at all (hostfs::FileSink),
// logged as they are written: "Writing .smd file" once the file could be
// made, "Successfully written to <path>" once it is complete.
// Given a pool, the bytes of the files replaced are freed on one of its
// threads, beside the rest of the run.
class FolderSourceFiles : public SourceFiles {
 public:
  FolderSourceFiles(std::string folder, Logger& log, WorkerPool* pool = nullptr)
      : folder_(std::move(folder)), log_(log), pool_(pool) {}
  void write(const std::string& stem, const std::string& extension,
             const std::function<void(ByteSink&)>& fill) override;
  void write_all(const std::vector<Planned>& files, WorkerPool* pool) override;

 private:
  // Closes a file whose bytes are all written, and logs it.
  void finish(hostfs::FileSink& sink, const std::string& path, const std::string& extension);

  std::string folder_;
  Logger& log_;
  WorkerPool* pool_;
};

// A model source file held in memory: its name with extension, and its text.
struct SourceText {
  std::string name;
  std::string text;
};

// The files in memory, in the order written.
class TextSourceFiles : public SourceFiles {
 public:
  void write(const std::string& stem, const std::string& extension,
             const std::function<void(ByteSink&)>& fill) override;
  std::vector<SourceText> files;
};

}  // namespace quarvel
