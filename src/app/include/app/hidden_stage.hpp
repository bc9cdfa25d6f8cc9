#pragma once
// Leaving out the faces of a level that other brushes hide, between reading
// and smoothing: the reader's solids' records say which faces lie where, the
// hidden-face geometry says what of each is left, and the mesh is rebuilt
// with the faces left out or cut to their visible part.

#include <cstddef>
#include <string>

#include "formats/level.hpp"

namespace quarvel {

class WorkerPool;

struct HiddenTally {
  std::size_t faces = 0;    // faces taken in
  std::size_t removed = 0;  // left out whole
  std::size_t cut = 0;      // cut to their visible part
  std::size_t triangles_before = 0;
  std::size_t triangles_after = 0;
};

// Rebuilds the level's mesh without what is hidden; corners no triangle
// uses any more are dropped. A level without solids' records is left as
// it is (all zero).
HiddenTally remove_hidden_faces(Level& level, WorkerPool* pool = nullptr);

// remove_hidden_faces with the T-junctions mended on the way: each face's
// outline (a kept face's, or a cut one's pieces') takes in the corners of
// its texture group lying on its edges before it is cut into triangles
// (see cut_outlines). The cutting and the mending's look-up run on the
// pool's threads, when one is given; the mesh does not depend on them.
HiddenTally leave_out_hidden_faces(Level& level, WorkerPool* pool = nullptr);

// "Hidden faces: 7,873 of 21,132 faces left out, 3,228 cut to their visible
// part; 16,040 triangles fewer"
std::string hidden_tally_text(const HiddenTally& tally);

}  // namespace quarvel
