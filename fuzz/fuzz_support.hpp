#pragma once
// How a fuzz target judges the end of one input. Each target parses the
// input's bytes from memory (no files, no settings) inside run_judged().
//
// An input may end in any of the program's own failure kinds (QuarvelError
// and the kinds derived from it): that is how malformed files are meant to
// end. Anything else is a finding and aborts, so that libFuzzer keeps the
// input: a crash or sanitizer report, a hang (libFuzzer -timeout), and any
// other exception. std::logic_error means a state no input should reach;
// std::bad_alloc and std::length_error mean a size was taken from the input
// without checking the bytes behind it.
//
// Environment: QUARVEL_FUZZ_VERBOSE=1 keeps the program's console output and
// shows the failure each input ends with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarvel::fuzz {

// Runs body with its outcome judged as above, the program's console output
// silenced. Returns 0 (libFuzzer's "keep going"); aborts on a finding.
int run_judged(const std::function<void()>& body);

// The fuzzer's bytes as the text or bytes a parser takes.
inline std::string_view bytes_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reports a finding on the real error stream and aborts, so that the fuzzer
// keeps the input.
[[noreturn]] void finding(const char* what, const std::string& detail);

}  // namespace quarvel::fuzz
