#pragma once
// A stand-in for the model compiler, written by the tests as a shell script.
// Like studiomdl it takes "<name>.qc" and works in its working folder: it
// reads the script, checks that every mesh named by a "$body" line and every
// texture named in those meshes exist (otherwise it prints an error and exits 1),
// prints "Compiling <model>.mdl from <name>.qc" and a line on its error stream,
// then ends as chosen below. It writes its process id to stand_in.pid beside
// itself.

#include <filesystem>

namespace quarvel::test {

enum class StandInEnd {
  Success,      // writes <model>.mdl, prints "Done.", exit status 0
  ExitOne,      // prints "ERROR: model has errors", exit status 1
  ErrorBanner,  // prints studiomdl's banner "************ ERROR ************", then
                // 'too many vertices in model: "<model>"' and a blank line, exit status 1
  NonAscii,     // prints a line holding the byte 0xE9, writes <model>.mdl, status 0
  Sleep,        // sleeps 30 seconds (as the same process)
  LargeOutput,  // 1 MiB of "e" on the error stream, then 1 MiB of "o" on standard
                // output, then as Success
  Positions,    // as Success, and writes <model>.positions: the x y z of every corner
                // of every body less $origin's x y z, as the compiler subtracts them,
                // one "x y z" line each (six digits after the point)
};

void write_stand_in_compiler(const std::filesystem::path& script, StandInEnd end);

}  // namespace quarvel::test
