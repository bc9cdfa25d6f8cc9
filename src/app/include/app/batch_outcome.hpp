#pragma once
// How a run over several inputs ended, and the outputs its inputs wrote, so
// that a later input does not write over an earlier one's files.

#include <map>
#include <string>
#include <vector>

namespace quarvel {

// One input's end: failure is empty when it was converted.
struct FileOutcome {
  std::string shown_input;
  std::string failure;
};

// "{n} converted, {m} failed", then "  {input}: {failure}" for each failed
// input, one a line, in input order.
std::string batch_outcome_text(const std::vector<FileOutcome>& outcomes);

// The model sources the inputs of a run wrote, by output folder and name
// (compared by Windows rules: without regard to ASCII letter case).
class RunOutputs {
 public:
  // Throws QuarvelError when the input's model sources, <base name>.smd and
  // .qc (or fitted pieces named after the same base name) in output_dir,
  // would overwrite files an earlier input of the run wrote.
  void check_free(const std::string& shown_input, const std::string& output_dir,
                  const std::string& base_name) const;
  // Records what an input wrote into output_dir (file names).
  void add(const std::string& shown_input, const std::string& output_dir,
           const std::string& base_name, const std::vector<std::string>& files);

 private:
  std::map<std::string, std::string> writers_;  // key of a file or base name -> input
};

}  // namespace quarvel
