#pragma once
// The files of a fitted model: one .smd per piece and one .qc per .mdl.
//
// Names: one .mdl of one piece keeps the plain names (<base>.smd, <base>.qc,
// <model>.mdl). Several pieces of one .mdl are <base>_1.smd, <base>_2.smd,
// ... named by <base>.qc. Several .mdl files are <base>_1.qc (compiled into
// <model>_1.mdl) with the pieces <base>_1_1.smd, <base>_1_2.smd, ...

#include <optional>
#include <string>
#include <vector>

#include "app/fit/fit_mesh.hpp"
#include "app/fit/split_pieces.hpp"
#include "app/fit/studiomdl_report.hpp"
#include "app/model_text.hpp"
#include "app/source_files.hpp"
#include "app/stages.hpp"

namespace quarvel {

class ConfigUtil;
class WorkerPool;

struct FittedFiles {
  std::vector<ReportedMdl> mdls;     // model and piece names with their triangles
  std::vector<ModelScript> scripts;  // one per .mdl
};

FittedFiles name_fitted_files(std::vector<MdlPlan> plan, const std::string& base_name,
                              const std::string& model_name);

// The texture line and the three corner lines of the triangles [begin,
// end) of a piece's list.
void put_piece_triangles(const FitMesh& mesh, const TriangleList& triangles, std::size_t begin,
                         std::size_t end, SmdWriter& out);
// The .smd text of one piece.
void write_piece_text(const FitMesh& mesh, const TriangleList& triangles, ByteSink& sink);
// The compile script of the m-th .mdl. masked: the reader's masked textures;
// the script names those its pieces use (all of them when there is one .mdl).
QcScript fitted_script(const FitMesh& mesh, const FittedFiles& files, std::size_t m,
                       const std::vector<std::string>& masked);

// Writes every piece, then every script, into out. masked: the reader's
// masked textures; each script names those its pieces use (all of them when
// there is one script). origin: $origin's x y z (the settings' offset when
// absent). With a pool, its threads help format each piece's text.
void write_fitted_files(const FitMesh& mesh, const FittedFiles& files,
                        const std::vector<std::string>& masked, SourceFiles& out,
                        const ConfigUtil& cfg,
                        const std::optional<std::string>& origin = std::nullopt,
                        WorkerPool* pool = nullptr);

}  // namespace quarvel
