#pragma once
// The console: the prompt that keeps a dropped-on window open, and text
// output that a Windows console window shows readably.

#include <string_view>

namespace quarvel::console {

// Writes text (UTF-8, or bytes read from a level file) to standard error.
// In a Windows console window it is shown as Unicode text; to a file or
// pipe, and on other hosts, the bytes go unchanged.
void write_err(std::string_view text);

// Makes std::cout and std::cerr show their text the same way from now on,
// where that makes a difference (Windows). Call once, before any output.
void route_standard_streams();

// Writes "Press Enter to exit..." to standard output (no line break) and
// reads one line from standard input; end of input or a closed stream simply
// lets the run go on.
void prompt();

// Gives standard input, output and error a harmless target (the null device)
// when the process was started with one of them closed, so that no file the
// run opens later takes its place and receives console text. Call first.
void keep_standard_streams_open();

}  // namespace quarvel::console
