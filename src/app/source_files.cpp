#include "app/source_files.hpp"

#include <exception>
#include <memory>
#include <vector>

#include "app/logutil.hpp"
#include "platform/hostfs.hpp"
#include "platform/pool_threads.hpp"
#include "platform/worker_pool.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

void FolderSourceFiles::write(const std::string& stem, const std::string& extension,
                              const std::function<void(ByteSink&)>& fill) {
  const std::string path = winpath::join(folder_, stem);
  hostfs::FileSink sink(path + extension);  // made before anything is reported
  log_.info("Writing " + extension + " file");
  fill(sink);
  finish(sink, path, extension);
}

void FolderSourceFiles::finish(hostfs::FileSink& sink, const std::string& path,
                               const std::string& extension) {
  if (pool_ == nullptr) {
    sink.close();
  } else {
    auto old = std::make_shared<hostfs::HeldFile>(sink.close_keeping_old());
    pool_->post([old] { old->release(); });
  }
  log_.info("Successfully written to " + hostfs::display(path) + extension);
}

void FolderSourceFiles::write_all(const std::vector<Planned>& files, WorkerPool* pool) {
  if (pool == nullptr || pool->threads() <= 1 || files.size() <= 1) {
    SourceFiles::write_all(files, pool);
    return;
  }
  // Each file is made and filled by whichever thread takes it (the caller
  // takes the one it finishes next when no thread has), under its new name
  // only; the caller takes them in order, logs each and renames it into
  // place. After a failure the files not yet taken are left alone, and
  // those filled are dropped unclosed, which removes them.
  struct Slot {
    std::unique_ptr<hostfs::FileSink> sink;
    std::exception_ptr failure;  // of making the file
    std::exception_ptr fill_failure;
    bool taken = false, filled = false;
  };
  constexpr int kFilled = 0;
  std::vector<Slot> slots(files.size());
  pool_threads::Gate gate;
  bool stopped = false;
  const auto fill = [&](std::size_t i) {
    Slot& slot = slots[i];
    std::unique_ptr<hostfs::FileSink> sink;
    std::exception_ptr failure, fill_failure;
    try {
      sink = std::make_unique<hostfs::FileSink>(winpath::join(folder_, files[i].stem) +
                                                files[i].extension);
    } catch (...) {
      failure = std::current_exception();
    }
    if (sink != nullptr) {
      try {
        files[i].fill(*sink);
      } catch (...) {
        fill_failure = std::current_exception();
      }
    }
    gate.lock();
    slot.sink = std::move(sink);
    slot.failure = failure;
    slot.fill_failure = fill_failure;
    slot.filled = true;
    gate.wake_all(kFilled);
    gate.unlock();
  };
  // Claims file i when no thread has; false when taken or stopped.
  const auto claim = [&](std::size_t i) {
    gate.lock();
    const bool mine = !stopped && !slots[i].taken;
    if (mine) slots[i].taken = true;
    gate.unlock();
    return mine;
  };
  pool->for_each_beside(
      [&] {
        try {
          for (std::size_t i = 0; i < files.size(); ++i) {
            if (claim(i)) fill(i);
            gate.lock();
            while (!slots[i].filled) gate.wait(kFilled);
            gate.unlock();
            Slot& slot = slots[i];
            if (slot.failure) std::rethrow_exception(slot.failure);
            log_.info("Writing " + files[i].extension + " file");
            if (slot.fill_failure) std::rethrow_exception(slot.fill_failure);
            finish(*slot.sink, winpath::join(folder_, files[i].stem), files[i].extension);
            slot.sink.reset();
          }
        } catch (...) {
          gate.lock();
          stopped = true;
          gate.unlock();
          throw;
        }
      },
      files.size(), [&](std::size_t i) {
        if (claim(i)) fill(i);
      });
}

void TextSourceFiles::write(const std::string& stem, const std::string& extension,
                            const std::function<void(ByteSink&)>& fill) {
  SourceText& file = files.emplace_back(SourceText{stem + extension, {}});
  StringSink sink(file.text);
  fill(sink);
}

}  // namespace quarvel
