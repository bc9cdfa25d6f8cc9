#include "app/source_files.hpp"

#include "app/logutil.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

void FolderSourceFiles::write(const std::string& stem, const std::string& extension,
                              const std::function<void(ByteSink&)>& fill) {
  const std::string path = winpath::join(folder_, stem);
  hostfs::FileSink sink(path + extension);  // made before anything is reported
  log_.info("Writing " + extension + " file");
  fill(sink);
  sink.close();
  log_.info("Successfully written to " + hostfs::display(path) + extension);
}

void TextSourceFiles::write(const std::string& stem, const std::string& extension,
                            const std::function<void(ByteSink&)>& fill) {
  SourceText& file = files.emplace_back(SourceText{stem + extension, {}});
  StringSink sink(file.text);
  fill(sink);
}

}  // namespace quarvel
