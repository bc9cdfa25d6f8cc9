/*
 * Builds one brace-enclosed entity per placed model, in the order given, ending each line with the
 * host's line break; an empty list gives an empty text.
 */
#include "app/placement_file.hpp"

#include "platform/hostfs.hpp"

namespace quarvel {

std::string placement_text(const std::vector<PlacedModel>& models, const std::string& classname) {
  const std::string br(hostfs::kLineBreak);
  std::string text;
  for (const PlacedModel& model : models) {
    text += "{" + br;
    text += "\"classname\" \"" + classname + "\"" + br;
    text += "\"model\" \"models/" + model.model_name + ".mdl\"" + br;
    text += "\"origin\" \"" + model.origin + "\"" + br;
    text += "}" + br;
  }
  return text;
}

}  // namespace quarvel
