/*
 * Builds the one-line results shown for an input: converted, nothing to convert, or failed. The
 * functions only put text together from the counts and names they are given, with no line break
 * added.
 */
#include "app/run_summary.hpp"

namespace quarvel {

namespace {

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Names joined by commas; an empty list gives "nothing", so the sentence around it still reads.
std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out.empty() ? "nothing" : out;
}

}  // namespace

// The models part is dropped when there are none, while the list of written files then says
// "nothing".
std::string summary_line(const std::string& shown_input, const ConversionSummary& s) {
  const TextureTally& t = s.textures;
  return shown_input + ": converted: " + counted(s.triangles, "triangle", "triangles") +
         "; textures: " + std::to_string(t.extracted) + " extracted from packages, " +
         std::to_string(t.copied) + " copied, " + std::to_string(t.kept) +
         " already in the output folder, " + std::to_string(t.missing) + " missing; " +
         counted(s.tool_faces, "tool face", "tool faces") + " left out; wrote " +
         listed(s.files_written) + " and " +
         counted(t.written.size(), "texture image", "texture images") +
         "; compile: " + s.compile_result +
         (s.models.empty() ? std::string() : "; models: " + listed(s.models));
}

// The verb goes in with the noun to agree with the count: 1 gives "1 tool face was left out", 3
// gives "3 tool faces were left out".
std::string no_geometry_text(const std::string& file_name, std::size_t tool_faces) {
  std::string text = file_name + " holds no geometry to convert";
  if (tool_faces > 0)
    text += "; " + counted(tool_faces, "tool face was", "tool faces were") + " left out";
  return text;
}

std::string failed_summary_line(const std::string& shown_input, const std::string& failure_text) {
  return shown_input + ": not converted: " + failure_text;
}

}  // namespace quarvel
