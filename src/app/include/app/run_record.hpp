#pragma once
// The record of a run, quarvel.log in each output folder the run wrote to,
// appended to by every run: a banner (version, date, command line and the
// settings in force), every text the console showed, what the compiler
// said, and how long each file and the whole run took. Lines shown while a
// file is converted go to its output folder's record; lines shown before the
// first file go to every record after its banner, and lines shown between
// or after the files to every record at the end.

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quarvel {

class RunRecord {
 public:
  explicit RunRecord(std::string banner);
  RunRecord(const RunRecord&) = delete;
  RunRecord& operator=(const RunRecord&) = delete;
  ~RunRecord();

  // A text as the console showed it (whole lines, with their breaks).
  void add(const std::string& text);
  // The file being converted writes to output_dir from now on.
  void begin_file(const std::string& output_dir);
  // The file has ended, after elapsed; later texts go to every record.
  void end_file(const std::string& shown_input, std::chrono::steady_clock::duration elapsed);
  // The run has ended after elapsed: the texts held for every record are
  // written, and the records closed.
  void finish(std::chrono::steady_clock::duration elapsed);

 private:
  struct Folder {
    std::string path;  // of quarvel.log
    std::ofstream out;
    bool usable = true;
  };
  void write(Folder& folder, const std::string& text);
  Folder& folder_for(const std::string& output_dir);

  std::string banner_;
  std::string before_files_;  // shown before the first file
  std::string after_files_;   // shown outside any file after the first one
  bool files_began_ = false;
  std::vector<std::unique_ptr<Folder>> folders_;
  Folder* current_ = nullptr;
};

// The banner of a run's record: the version and the local date and time,
// the command line's words, and the settings in force (settings_text of the
// settings, "key = value" lines) with the settings file they came from.
std::string run_banner(const std::string& time_text, const std::vector<std::string>& words,
                       const std::string& settings_path, const std::string& settings);

// "{milliseconds} ms" with one decimal under a second, else "{seconds} s"
// with two.
std::string elapsed_text(std::chrono::steady_clock::duration elapsed);

}  // namespace quarvel
