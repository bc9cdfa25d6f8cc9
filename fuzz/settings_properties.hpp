#pragma once
// Reading every property of a settings object, as the stages of a run do.

namespace quarvel {
class ConfigUtil;
}

namespace quarvel::fuzz {

// Reads each property once, each judged on its own (fuzz_support.hpp):
// a value or one of the program's own failure kinds.
void read_every_property(const ConfigUtil& settings);

}  // namespace quarvel::fuzz
