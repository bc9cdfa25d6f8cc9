#pragma once
// The console prompt that keeps a dropped-on window open.

namespace quarvel::console {

// Writes "Press Enter to exit..." to standard output (no line break) and
// reads one line from standard input; end of input or a closed stream simply
// lets the run go on.
void prompt();

}  // namespace quarvel::console
