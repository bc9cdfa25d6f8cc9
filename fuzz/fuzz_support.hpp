#pragma once
// What every fuzz target shares: a scratch world set up once per process
// (settings, logs, an input folder with textures, an output folder), and the
// run of one input through a reader with its outcome judged.
//
// An input may end in any of the program's own failure kinds (QuarvelError
// and the kinds derived from it): that is how malformed files are meant to
// end. Anything else is a finding and aborts, so that libFuzzer keeps the
// input: a crash or sanitizer report, a hang (libFuzzer -timeout), and any
// other exception. std::bad_alloc and std::length_error in particular mean a
// size was taken from the file without checking the bytes behind it.
//
// Environment:
//   QUARVEL_FUZZ_VERBOSE=1        keep the program's console output and show
//                                 the failure each input ends with
//   QUARVEL_FUZZ_TEXTURES=a:b:... folders whose *.bmp and *.wad files join the
//                                 input folder (the textures of sample seeds)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quarvel::fuzz {

// Reads the level or package at input_path; textures go to output_dir.
using ReadFunction = std::function<void(const std::string& input_path,
                                        const std::string& output_dir)>;

// Writes the bytes to the input folder as "level<extension>" and reads them.
// Returns 0 (libFuzzer's "keep going"); aborts on a finding.
int run_input(const std::uint8_t* data, std::size_t size, const char* extension,
              const ReadFunction& read);

// Runs body with its outcome judged as above, the program's console output
// silenced. Returns 0; aborts on a finding.
int run_judged(const std::function<void()>& body);

}  // namespace quarvel::fuzz
