#pragma once
// The textures a binary reader test parses a level with, held in memory,
// and the parsing itself: no folder, no settings.

#include <string>

#include "formats/jmf_reader.hpp"
#include "formats/memory_textures.hpp"
#include "formats/rmf_reader.hpp"

namespace quarvel::test {

class LevelFolder {
 public:
  void add_texture(const std::string& name, int width, int height) {
    textures_.add(name, width, height);
  }
  MemoryTextures& textures() { return textures_; }

 private:
  MemoryTextures textures_;
};

inline RmfReader read_rmf(LevelFolder& level, const std::string& bytes) {
  return RmfReader(bytes, "level.rmf", level.textures());
}
inline JmfReader read_jmf(LevelFolder& level, const std::string& bytes) {
  return JmfReader(bytes, "level.jmf", level.textures());
}

}  // namespace quarvel::test
