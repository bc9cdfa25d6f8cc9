/*
 * Keeps the text record of a run in a log in each output folder the run uses. Text added while a
 * file is current goes straight to that folder's log; other text waits in one of two buffers,
 * split at the first file. A newly opened log starts with the banner and the earlier buffer, so
 * folders met late still get the run's opening. finish gives every log the later buffer and the
 * total time, then closes it.
 */
#include "app/run_record.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/configutil.hpp"
#include "platform/console.hpp"
#include "platform/hostfs.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

constexpr const char* kRecordName = "quarvel.log";

}  // namespace

std::string run_banner(const std::string& time_text, const std::vector<std::string>& words,
                       const std::string& settings_path, const std::string& settings) {
  std::string banner = "==== GoldSrc Quarvel " + std::string(VERSION) + ", run of " + time_text +
                       " ====\nCommand line:";
  for (const std::string& word : words) {
    // Quoted where white space would split it.
    const bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
    banner += quote ? " \"" + word + "\"" : " " + word;
  }
  banner += "\nSettings in force (" + hostfs::display(settings_path) + ", then the command line):\n";
  std::size_t at = 0;
  while (at < settings.size()) {
    const std::size_t end = settings.find('\n', at);
    // With no final newline end is npos, and substr cuts the oversized count at the end of the
    // text.
    banner += "  " + settings.substr(at, end - at) + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return banner;
}

std::string elapsed_text(std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  char text[48];
  // 0.25 s reads "250.0 ms"; 2.5 s reads "2.50 s".
  if (seconds < 1)
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  else
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

RunRecord::RunRecord(std::string banner) : banner_(std::move(banner)) {}

RunRecord::~RunRecord() = default;

void RunRecord::add(const std::string& text) {
  if (current_)
    write(*current_, text);
  else
    (files_began_ ? after_files_ : before_files_) += text;
}

RunRecord::Folder& RunRecord::folder_for(const std::string& output_dir) {
  const std::string path = winpath::join(output_dir, kRecordName);
  // Folders by Windows rules: letter case and spelling aside.
  const std::string key = text::lower_ascii(winpath::normpath(path));
  // A folder already met is returned as it is, so its log is opened once and gets the banner once.
  for (const auto& folder : folders_)
    if (text::lower_ascii(winpath::normpath(folder->path)) == key) return *folder;
  auto folder = std::make_unique<Folder>();
  folder->path = path;
  // Text mode: the platform's line break ends every line, as in the daily log.
  errno = 0;
  folder->out.open(hostfs::to_host(path), std::ios::out | std::ios::app);
  if (!folder->out.is_open()) {
    folder->usable = false;
    // Straight to the console: the record cannot take a copy of its own trouble.
    console::write_err("WARNING  : Could not open " + hostfs::display(path) + ": " +
                       (errno ? std::strerror(errno) : "unknown reason") +
                       ". The run's record is not kept there.\n");
  }
  // A folder that failed to open is kept too, so later files there find it and the warning is not
  // repeated. current_ points at the Folder itself, not at its slot in the list, so it holds when
  // the list grows.
  folders_.push_back(std::move(folder));
  Folder& made = *folders_.back();
  write(made, banner_ + before_files_);
  return made;
}

void RunRecord::begin_file(const std::string& output_dir) {
  files_began_ = true;
  current_ = &folder_for(output_dir);
}

void RunRecord::end_file(const std::string& shown_input,
                         std::chrono::steady_clock::duration elapsed) {
  // Set here as well, for a file that ends without begin_file: its line and the text after it then
  // belong to after_files_.
  files_began_ = true;
  const std::string line = shown_input + " took " + elapsed_text(elapsed) + "\n";
  if (current_)
    write(*current_, line);
  else
    after_files_ += line;
  current_ = nullptr;
}

void RunRecord::finish(std::chrono::steady_clock::duration elapsed) {
  current_ = nullptr;
  // The blank line at the end parts this run from the next one appended to the same log.
  const std::string closing = after_files_ + "The run took " + elapsed_text(elapsed) + "\n\n";
  for (const auto& folder : folders_) {
    write(*folder, closing);
    folder->out.close();
  }
  after_files_.clear();
}

void RunRecord::write(Folder& folder, const std::string& text) {
  if (!folder.usable || text.empty()) return;
  folder.out << text;
  // Flushed on every write, so a failure shows in the stream state now and the text is handed over
  // even if the run dies later.
  folder.out.flush();
  if (!folder.out) {
    // Marked first failure only: later writes return at the top, so the warning comes once per
    // folder.
    folder.usable = false;
    console::write_err("WARNING  : Could not write to " + hostfs::display(folder.path) +
                       ". The run's record is not kept there.\n");
  }
}

}  // namespace quarvel
