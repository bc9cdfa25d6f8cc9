#pragma once
// The console prompt that keeps a dropped-on window open.

namespace quarvel::console {

// Writes "Press Enter to exit..." to standard output (no line break) and
// reads one line from standard input; end of input or a closed stream simply
// lets the run go on.
void prompt();

// Gives standard input, output and error a harmless target (the null device)
// when the process was started with one of them closed, so that no file the
// run opens later takes its place and receives console text. Call first.
void keep_standard_streams_open();

}  // namespace quarvel::console
