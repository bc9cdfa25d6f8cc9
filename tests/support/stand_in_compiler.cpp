/*
 * Writes a shell script that plays the model compiler for tests: a common part checks the input
 * files, and the chosen end decides what it prints, writes and returns.
 */
#include "support/stand_in_compiler.hpp"

#include <string>

#include "support/scratch_dir.hpp"

namespace quarvel::test {

void write_stand_in_compiler(const std::filesystem::path& script, StandInEnd end) {
  // The script leaves its process id beside itself, then requires the .qc, each .smd it names and
  // each texture of those, looked up from the working directory. The loops run in subshells, where
  // exit ends only the subshell; "done || exit 1" carries the failure outwards.
  std::string text = R"SH(#!/bin/sh
echo "$$" > "$(dirname "$0")/stand_in.pid"
qc="$1"
if [ ! -f "$qc" ]; then echo "ERROR: cannot open $qc"; exit 1; fi
model=$(sed -n 's/^\$modelname "\{0,1\}\([^"]*\)\.mdl"\{0,1\}\r*$/\1/p' "$qc")
sed -n 's/^\$body [^ ]* "\(.*\)"\r*$/\1/p' "$qc" | while IFS= read -r body; do
  if [ ! -f "$body.smd" ]; then echo "ERROR: cannot open $body.smd"; exit 1; fi
  sed -n 's/\r*$//; /\.bmp$/p' "$body.smd" | sort -u | while IFS= read -r tex; do
    if [ ! -f "$tex" ]; then echo "ERROR: cannot open texture $tex"; exit 1; fi
  done || exit 1
done || exit 1
echo "Compiling $model.mdl from $qc"
echo "a note on the error stream" >&2
)SH";
  // Shared by the ends that succeed; it must come last in the text because it exits.
  const std::string success = "printf 'IDST' > \"$model.mdl\"\necho \"Done.\"\nexit 0\n";
  switch (end) {
    case StandInEnd::Success:
      text += success;
      break;
    case StandInEnd::ExitOne:
      text += "echo \"ERROR: model has errors\"\nexit 1\n";
      break;
    case StandInEnd::ErrorBanner:
      text += "echo '************ ERROR ************'\n"
              "echo \"too many vertices in model: \\\"$model\\\"\"\necho\nexit 1\n";
      break;
    case StandInEnd::NonAscii:
      // Octal 351 is a single byte above ASCII that is not valid UTF-8 before a line break.
      text += "printf 'caf\\351\\n'\n" + success;
      break;
    case StandInEnd::Sleep:
      // exec keeps the process id, so the one in stand_in.pid belongs to the sleep itself.
      text += "exec sleep 30\n";
      break;
    case StandInEnd::Positions:
      // Writes each corner's position less the script's $origin: x = 74 with origin 10 gives
      // 64.000000. Without an $origin line awk takes the missing parts as 0.
      text += R"SH(origin=$(sed -n 's/^\$origin \([^ ]*\) \([^ ]*\) \([^ ]*\) .*$/\1 \2 \3/p' "$qc")
sed -n 's/^\$body [^ ]* "\(.*\)"\r*$/\1/p' "$qc" | while IFS= read -r body; do
  awk -v o="$origin" 'BEGIN { split(o, a, " ") }
    NF == 9 && $1 == "0" { printf "%.6f %.6f %.6f\n", $2 - a[1], $3 - a[2], $4 - a[3] }' "$body.smd"
done > "$model.positions"
)SH" + success;
      break;
    case StandInEnd::LargeOutput:
      // One MiB to each stream, the error stream first: a caller that reads standard output to its
      // end before the other can block once that pipe is full.
      text += "head -c 1048576 /dev/zero | tr '\\0' 'e' >&2\n"
              "head -c 1048576 /dev/zero | tr '\\0' 'o'\n" + success;
      break;
  }
  write_text(script, text);
  // Must follow the writing, since the file has to exist; the mode becomes 0750.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
}

}  // namespace quarvel::test
