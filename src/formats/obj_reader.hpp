#pragma once
// Reads a Wavefront OBJ file as the J.A.C.K editor exports it: positions,
// texture coordinates and normals in lists of their own, and polygon lines
// whose corners name one entry of each list.

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "formats/reader.hpp"
#include "formats/wad_handler.hpp"
#include "geometry/geoutil.hpp"

namespace quarvel {

class Logger;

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

// Obtains a logger and shuts it down when dropped. As a base of the reader it
// is dropped when the reader is destroyed, and also when a later part of the
// reader's construction fails.
class LoggerLease {
 public:
  explicit LoggerLease(const std::string& name);
  ~LoggerLease();
  LoggerLease(const LoggerLease&) = delete;
  LoggerLease& operator=(const LoggerLease&) = delete;
  Logger& leased_logger() const { return *logger_; }

 private:
  Logger* logger_;
};

class ObjReader : public LevelReader, private LoggerLease {
 public:
  ObjReader(const std::string& input_path, const std::string& output_dir);

  std::string filepath;
  std::string filedir;
  std::vector<Vector3D> vertexcoords;
  std::vector<Vector3D> texturecoords;
  // One normal record of the mesh per normal line: corners naming the same
  // line hold the very same normal index, which the smoothing stage tells
  // apart from equal normals.
  std::vector<MeshIndex> normalcoords;
  std::vector<std::string> checked;
  Logger* logger;  // "obj_reader"
  WadHandler wadhandler;
  std::string current_texture;  // named by the latest material line

 private:
  void read_line(std::string_view line);
  void read_polygon(std::string_view line, std::string_view corner_refs);
  // Appends the corner to allpolypoints.
  void make_corner(std::string_view corner_ref, std::string_view line);

  bool have_material_ = false;
  std::unordered_set<std::string> checked_set_;  // mirrors checked
  // Reused by every polygon line.
  std::vector<Vector3D> line_positions_;
};

}  // namespace quarvel
