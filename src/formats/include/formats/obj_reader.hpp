#pragma once
// Reads a Wavefront OBJ file as the J.A.C.K editor exports it: positions,
// texture coordinates and normals in lists of their own, and polygon lines
// whose corners name one entry of each list.

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/folder_textures.hpp"
#include "formats/log_sink.hpp"
#include "formats/reader.hpp"
#include "formats/wad_handler.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel {

// Line kinds, told apart by their first characters (letter case significant).
inline constexpr std::string_view vertex_prefix = "v ";
inline constexpr std::string_view texture_coord_prefix = "vt ";
inline constexpr std::string_view vertex_normal_prefix = "vn ";
inline constexpr std::string_view object_prefix = "o ";
inline constexpr std::string_view smooth_prefix = "s ";
inline constexpr std::string_view group_prefix = "g ";
inline constexpr std::string_view usemtl_prefix = "usemtl ";
inline constexpr std::string_view poly_face_prefix = "f ";

// Exactly three numbers separated by single spaces.
Vector3D parseCoord(std::string_view text);

class ObjReader {
 public:
  // Reads the whole level from its text. input_path names the level in
  // messages and failure locations; log lines go to log. The texture
  // provider is used while the constructor reads, never after.
  ObjReader(std::string_view text, const std::string& input_path, TextureProvider& provider,
            const LogSink& log);
  // Reads the file; textures are placed in output_dir.
  ObjReader(const std::string& input_path, const std::string& output_dir,
            const WadSettings& settings, const LogSink& log);

  ObjReader(const ObjReader&) = delete;
  ObjReader& operator=(const ObjReader&) = delete;

  std::string filepath;
  Level level;  // the mesh and tally read; no scene
  std::vector<Vector3D> vertexcoords;
  std::vector<Vector3D> texturecoords;
  // One normal record of the mesh per normal line: corners naming the same
  // line hold the very same normal index, which the smoothing stage tells
  // apart from equal normals.
  std::vector<MeshIndex> normalcoords;
  std::vector<std::string> checked;
  std::string current_texture;  // named by the latest material line

 private:
  // The textures are made before the file is read.
  ObjReader(const std::string& input_path, FolderTextures&& provider, const LogSink& log);

  void read_line(std::string_view line);
  void read_polygon(std::string_view line, std::string_view corner_refs);
  // Appends the corner to allpolypoints.
  void make_corner(std::string_view corner_ref, std::string_view line);

  TextureProvider* textures_;
  LogSink log_;
  bool have_material_ = false;
  std::unordered_set<std::string> checked_set_;  // mirrors checked
  // Reused by every polygon line.
  std::vector<Vector3D> line_positions_;
};

}  // namespace quarvel
