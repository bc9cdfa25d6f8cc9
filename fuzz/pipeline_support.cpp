/*
 * Turns one fuzzer input into one judged conversion: the leading bytes select the options and the
 * remainder is passed on as the level. The contract check runs inside the same judged body, so if
 * the conversion throws, the check is skipped and run_judged decides the outcome.
 */
#include "pipeline_support.hpp"

#include <algorithm>

#include "fuzz_support.hpp"

namespace quarvel::fuzz {

namespace {

// Never 0: byte 0 gives 1 and 127 gives 128, then the scale restarts in steps of 16, from 128
// giving 16 to 255 giving 2048.
int picture_side(unsigned char byte) { return byte < 128 ? byte + 1 : 16 * (byte - 127); }

}  // namespace

test::PipelineChoices pipeline_choices(std::string_view leading) {
  // The missing bytes count as zero. (Indexing, not a copy of a prefix:
  // g++ 12 at -O2 takes that copy for an overflow.)
  const auto b = [&](std::size_t i) -> unsigned char {
    return i < leading.size() ? static_cast<unsigned char>(leading[i]) : 0;
  };
  test::PipelineChoices choices;
  switch (b(0) & 3) {
    case 0: break;
    case 1: choices.smoothing = 0.0; break;
    // Stays within 1 to 180, so it never collides with the 0.0 of case 1: a byte of 200 gives 1 +
    // 20 = 21.
    default: choices.smoothing = 1.0 + b(1) % 180; break;
  }
  choices.fit = (b(0) & 4) != 0;
  choices.split_entities = (b(0) & 8) != 0;
  choices.remove_hidden = (b(0) & 16) != 0;
  choices.texture_width = picture_side(b(2));
  choices.texture_height = picture_side(b(3));
  return choices;
}

int run_pipeline_input(test::LevelFormat format, const std::uint8_t* data, std::size_t size) {
  const std::string_view input = bytes_of(data, size);
  // Clamped because substr throws when its start lies past the end; an input of two bytes leaves
  // an empty level.
  const std::size_t leading = std::min(size, kChoiceBytes);
  return run_judged([&] {
    const test::PipelineRun run =
        test::run_pipeline(format, input.substr(leading), pipeline_choices(input.substr(0, leading)));
    if (const std::string breach = test::contract_breach(run); !breach.empty())
      finding("the result breaks its contract", breach);
  });
}

}  // namespace quarvel::fuzz
