#pragma once
// The expected results of the shared sample levels (expected.json beside
// them): one record per level file, looked up by its path relative to the
// samples folder, such as "obj/hlusdk_zoo_items.obj".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::test {

struct ExpectedResult {
  std::string file;                       // relative to the samples folder, '/' separated
  int status = 0;                         // exit status
  std::optional<long long> triangles;     // triangles in the written .smd (none on failure)
  std::string last;                       // last line of the error stream ("" on success)
  std::optional<std::string> smd_sha256;  // lower-case hex, none on failure
  std::optional<std::string> qc_sha256;
};

// Every record of the file, in file order. Throws std::runtime_error when the
// file cannot be read or is not an array of flat objects.
std::vector<ExpectedResult> load_expected(const std::filesystem::path& json_file);

// Levels that expected.json lists as failures of layouts this program now
// reads (RMF 0.8 to 1.8, standard plane lines, bare brushes): the status and
// triangle count their conversion gives. Their output bytes are listed
// nowhere, so these records hold no hashes.
const std::vector<ExpectedResult>& levels_read_since_listed();

// load_expected, with the records of levels_read_since_listed in place of the
// listed ones.
std::vector<ExpectedResult> load_sample_expectations(const std::filesystem::path& json_file);

// The record of one level file, or nothing.
std::optional<ExpectedResult> find_expected(const std::vector<ExpectedResult>& all,
                                            std::string_view file);

// Triangles in a written .smd text: the lines between "triangles" and the
// closing "end", four per triangle. -1 when the text has no triangle block.
long long smd_triangle_count(std::string_view smd_text);

}  // namespace quarvel::test
