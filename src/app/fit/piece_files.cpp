/*
 * Turns fitted models into text: an .smd for each piece and a .qc script for each model. Names
 * come first: name_fitted_files takes over the plan's triangle lists and fills mdls and scripts in
 * step, so index m means the same model in both. write_fitted_files then writes the pieces,
 * handing the pool on where there is one, and after them the scripts that name those pieces.
 */
#include "app/fit/piece_files.hpp"

#include <unordered_set>

#include "app/configutil.hpp"
#include "app/model_text.hpp"
#include "app/smd_text.hpp"
#include "app/stages.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

// Covers the half-open range [begin, end) and leaves finish to the caller, so consecutive ranges
// can be formatted apart and joined: of 10 triangles, 0 to 4 and 4 to 10 take each one once.
void put_piece_triangles(const FitMesh& mesh, const TriangleList& triangles, std::size_t begin,
                         std::size_t end, SmdWriter& out) {
  for (std::size_t k = begin; k < end; ++k) {
    const std::uint32_t t = triangles[k];
    out.texture(mesh.textures[mesh.texture_of[t]]);
    for (int i = 0; i < 3; ++i) {
      const FitCorner& c = mesh.triangle(t)[i];
      out.corner({c.position[0], c.position[1], c.position[2], c.normal[0], c.normal[1],
                  c.normal[2], c.u, c.v});
    }
  }
}

void write_piece_text(const FitMesh& mesh, const TriangleList& triangles, ByteSink& sink) {
  SmdWriter out(sink);
  put_piece_triangles(mesh, triangles, 0, triangles.size(), out);
  out.finish();
}

namespace {

// The piece's text formatted by the pool's threads beside the one writing
// it, as the plain .smd is.
void write_piece_beside(const FitMesh& mesh, const TriangleList& triangles, ByteSink& sink,
                        WorkerPool& pool) {
  SmdTextPieces pieces(triangles.size(),
                       [&](std::size_t begin, std::size_t end, SmdWriter& out) {
                         put_piece_triangles(mesh, triangles, begin, end, out);
                       });
  pool.for_each_beside(
      [&] {
        // The pieces are stopped whether the write returns or throws, and the exception is thrown
        // on so that a failed write is not taken for a finished one.
        try {
          pieces.write(sink);
        } catch (...) {
          pieces.stop();
          throw;
        }
        pieces.stop();
      },
      pool.threads(), [&](std::size_t) { pieces.help(); });
}

}  // namespace

QcScript fitted_script(const FitMesh& mesh, const FittedFiles& files, std::size_t m,
                       const std::vector<std::string>& masked) {
  const ReportedMdl& mdl = files.mdls[m];
  QcScript script;
  script.model_name = mdl.model_name;
  // A lone model takes the masked list whole, even names that none of its pieces use.
  if (files.mdls.size() == 1) {
    script.masked = masked;
  } else {
    // The compiler loads every texture a script names, used or not.
    std::unordered_set<std::string> used;
    for (const TriangleList& piece : mdl.pieces)
      for (const std::uint32_t t : piece) used.insert(texture_key_text(mesh.textures[mesh.texture_of[t]]));
    // Names are compared by key but kept in the caller's spelling and order.
    for (const std::string& name : masked)
      if (used.count(texture_key_text(name))) script.masked.push_back(name);
  }
  const bool several_pieces = mdl.pieces.size() > 1;
  for (std::size_t p = 0; p < mdl.pieces.size(); ++p)
    script.bodies.push_back(
        {several_pieces ? "studio" + std::to_string(p + 1) : "studio", mdl.piece_names[p]});
  return script;
}

// Numbers start at 1 and are left out where there is only one: for the base name "crate" and two
// models of two pieces and one, the pieces are crate_1_1, crate_1_2 and crate_2, the scripts
// crate_1 and crate_2.
FittedFiles name_fitted_files(std::vector<MdlPlan> plan, const std::string& base_name,
                              const std::string& model_name) {
  FittedFiles files;
  const bool several_mdls = plan.size() > 1;
  for (std::size_t m = 0; m < plan.size(); ++m) {
    const std::string suffix = several_mdls ? "_" + std::to_string(m + 1) : "";
    ReportedMdl mdl;
    mdl.model_name = model_name + suffix;
    const bool several_pieces = plan[m].pieces.size() > 1;
    for (std::size_t p = 0; p < plan[m].pieces.size(); ++p)
      mdl.piece_names.push_back(base_name + suffix +
                                (several_pieces ? "_" + std::to_string(p + 1) : ""));
    mdl.pieces = std::move(plan[m].pieces);
    mdl.counts = std::move(plan[m].counts);
    // Reads the model name from mdl, so it has to come before the move below.
    files.scripts.push_back({base_name + suffix, mdl.model_name});
    files.mdls.push_back(std::move(mdl));
  }
  return files;
}

void write_fitted_files(const FitMesh& mesh, const FittedFiles& files,
                        const std::vector<std::string>& masked, SourceFiles& out,
                        const ConfigUtil& cfg, const std::optional<std::string>& origin,
                        WorkerPool* pool) {
  // Several pieces are written by the pool's threads side by side, a piece
  // each; a single one with their help.
  std::vector<SourceFiles::Planned> pieces;
  // The writers hold references to the mesh and to the lists inside files, so both must stay in
  // place until the writing is done.
  for (const ReportedMdl& mdl : files.mdls)
    for (std::size_t p = 0; p < mdl.pieces.size(); ++p)
      pieces.push_back({mdl.piece_names[p], ".smd",
                        [&mesh, &triangles = mdl.pieces[p]](ByteSink& sink) {
                          write_piece_text(mesh, triangles, sink);
                        }});
  if (pieces.size() == 1 && pool != nullptr) {
    out.write(pieces[0].stem, ".smd", [&](ByteSink& sink) {
      write_piece_beside(mesh, files.mdls[0].pieces[0], sink, *pool);
    });
  } else {
    out.write_all(pieces, pool);
  }
  for (std::size_t m = 0; m < files.mdls.size(); ++m) {
    QcScript script = fitted_script(mesh, files, m, masked);
    script.origin = origin;
    out.write(files.scripts[m].qc_base, ".qc", [&](ByteSink& sink) { sink.write(qc_text(script, cfg)); });
  }
}

}  // namespace quarvel
