#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/errors.hpp"

namespace quarvel::fuzz {

namespace {

bool verbose() {
  static const bool on = [] {
    const char* value = std::getenv("QUARVEL_FUZZ_VERBOSE");
    return value && *value && std::string_view(value) != "0";
  }();
  return on;
}

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n*** FINDING: %s: %s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

int judge(const std::function<void()>& parse) {
  try {
    parse();
  } catch (const QuarvelError& e) {
    // One of the program's own failure kinds: the designed end of a bad input.
    if (verbose()) std::fprintf(stderr, "%s: %s\n", e.kind(), e.what());
  } catch (const std::logic_error& e) {
    finding("a state no input should reach", std::string(typeid(e).name()) + ": " + e.what());
  } catch (const std::exception& e) {
    finding("exception outside the program's failure kinds",
            std::string(typeid(e).name()) + ": " + e.what());
  } catch (...) {
    finding("exception outside the program's failure kinds", "not a std::exception");
  }
  return 0;
}

}  // namespace quarvel::fuzz
