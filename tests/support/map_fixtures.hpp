#pragma once
// Small .map levels shared by tests.

#include <string>

namespace quarvel::test {

// A level of one 128-unit cube around the origin (Valve 220 form), every
// face with the texture given: twelve triangles, or six tool faces.
inline std::string cube_map(const std::string& texture) {
  std::string text = "{\n\"classname\" \"worldspawn\"\n{\n";
  for (const char* face :
       {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) {} [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n",
        "( 64 -64 -64 ) ( 64 64 -64 ) ( -64 64 -64 ) {} [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n",
        "( 64 64 64 ) ( 64 64 -64 ) ( 64 -64 -64 ) {} [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n",
        "( -64 -64 64 ) ( -64 -64 -64 ) ( -64 64 -64 ) {} [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\n",
        "( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 ) {} [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n",
        "( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 ) {} [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\n"}) {
    std::string line = face;
    line.replace(line.find("{}"), 2, texture);
    text += line;
  }
  return text + "}\n}\n";
}

}  // namespace quarvel::test
