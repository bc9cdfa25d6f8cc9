#include "app/source_files.hpp"

#include <memory>

#include "app/logutil.hpp"
#include "platform/hostfs.hpp"
#include "platform/worker_pool.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

void FolderSourceFiles::write(const std::string& stem, const std::string& extension,
                              const std::function<void(ByteSink&)>& fill) {
  const std::string path = winpath::join(folder_, stem);
  hostfs::FileSink sink(path + extension);  // made before anything is reported
  log_.info("Writing " + extension + " file");
  fill(sink);
  if (pool_ == nullptr) {
    sink.close();
  } else {
    auto old = std::make_shared<hostfs::HeldFile>(sink.close_keeping_old());
    pool_->post([old] { old->release(); });
  }
  log_.info("Successfully written to " + hostfs::display(path) + extension);
}

void TextSourceFiles::write(const std::string& stem, const std::string& extension,
                            const std::function<void(ByteSink&)>& fill) {
  SourceText& file = files.emplace_back(SourceText{stem + extension, {}});
  StringSink sink(file.text);
  fill(sink);
}

}  // namespace quarvel
