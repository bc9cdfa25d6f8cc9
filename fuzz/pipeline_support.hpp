#pragma once
// What the whole-conversion targets share. The input's first bytes choose the
// run, the rest is the level:
//   byte 0  bits 0-1: smoothing (0 off, 1 every edge, 2 and 3 a threshold);
//           bit 2: fit for studiomdl
//           bit 3: a model per brush entity (--split_entities)
//           bit 4: hidden faces left out (-r)
//   byte 1  the threshold: 1 + byte % 180 degrees
//   byte 2  the width of every texture's picture: byte + 1 below 128 (odd
//           sizes too), else 16 × (byte − 127), up to 2048
//   byte 3  its height, the same way
// Missing bytes count as 0. After each successful run the result's contract
// is checked (test::contract_breach); a breach is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/pipeline_run.hpp"

namespace quarvel::fuzz {

inline constexpr std::size_t kChoiceBytes = 4;

test::PipelineChoices pipeline_choices(std::string_view leading);

// Runs the conversion of the input as the level of that format and judges
// it. Returns 0; aborts on a finding.
int run_pipeline_input(test::LevelFormat format, const std::uint8_t* data, std::size_t size);

}  // namespace quarvel::fuzz
