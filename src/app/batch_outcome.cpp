/*
 * Words the summary of a run over several inputs and tracks which input wrote which output, so
 * that a later one cannot silently replace it. RunOutputs maps path keys to the input that wrote
 * them: check_free looks up the planned names and throws on a match, and add records what was
 * written. A check knows only of earlier add calls, so each input's files must be added before the
 * next input is checked.
 */
#include "app/batch_outcome.hpp"

#include "platform/errors.hpp"
#include "platform/text.hpp"
#include "platform/winpath.hpp"

namespace quarvel {

namespace {

// Names differing only in ASCII case share a key: Box.smd and box.smd in one folder count as one
// file.
std::string key_of(const std::string& folder, const std::string& name) {
  return text::lower_ascii(winpath::normpath(winpath::join(folder, name)));
}

// Base names are kept apart from file names: fitted pieces take names the
// base name alone predicts.
std::string base_key(const std::string& folder, const std::string& base_name) {
  // Windows file names cannot contain '|', so this key never equals a file's key.
  return key_of(folder, base_name) + "|base";
}

}  // namespace

std::string batch_outcome_text(const std::vector<FileOutcome>& outcomes) {
  std::size_t failed = 0;
  std::string list;
  for (const FileOutcome& o : outcomes) {
    // An empty failure text is what marks a success.
    if (o.failure.empty()) continue;
    ++failed;
    list += "\n  " + o.shown_input + ": " + o.failure;
  }
  return std::to_string(outcomes.size() - failed) + " converted, " + std::to_string(failed) +
         " failed" + list;
}

void RunOutputs::check_free(const std::string& shown_input, const std::string& output_dir,
                            const std::string& base_name) const {
  std::string earlier;
  // The file keys also catch a name written under another base: if "box" wrote box_1.smd, an input
  // with base name "box_1" is refused.
  for (const std::string& key : {base_key(output_dir, base_name), key_of(output_dir, base_name + ".smd"),
                                 key_of(output_dir, base_name + ".qc")}) {
    const auto found = writers_.find(key);
    if (found != writers_.end()) {
      earlier = found->second;
      break;
    }
  }
  if (earlier.empty()) return;
  throw QuarvelError(shown_input + " would overwrite " + base_name + ".smd and " + base_name +
                     ".qc, which " + earlier +
                     " wrote in this run; convert it into another folder with -o");
}

void RunOutputs::add(const std::string& shown_input, const std::string& output_dir,
                     const std::string& base_name, const std::vector<std::string>& files) {
  // emplace keeps an existing entry, so the first writer stays on record.
  writers_.emplace(base_key(output_dir, base_name), shown_input);
  for (const std::string& name : files) writers_.emplace(key_of(output_dir, name), shown_input);
}

}  // namespace quarvel
