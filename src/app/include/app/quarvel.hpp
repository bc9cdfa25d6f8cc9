#pragma once
// The driver: one conversion run from command line to exit status.

namespace quarvel {

// Runs the whole conversion and returns the process's exit status.
int run(int argc, char** argv);

}  // namespace quarvel
