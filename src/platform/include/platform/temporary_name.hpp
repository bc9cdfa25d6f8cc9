#pragma once
// The name of the file that holds a file's new bytes until they are
// complete: the file's own name with this suffix, so it lies in the same
// folder and renaming it over the old file replaces that in one step. The
// process's number and a count that grows with every call keep two runs at
// once, and two files at once, apart; the caller still creates it only
// where no file of that name is (and asks again when one is).

#include <string>

namespace quarvel {

std::string temporary_suffix(unsigned long process);

}  // namespace quarvel
