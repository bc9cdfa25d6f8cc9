#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/errors.hpp"

namespace quarvel::fuzz {

namespace {

// The program's console output, silenced unless QUARVEL_FUZZ_VERBOSE is set.
// The fuzzer keeps its own copy of the error stream and sanitizers write to
// the descriptor, so pointing the program's streams elsewhere silences only
// the program; findings go to the real stream.
class Console {
 public:
  Console() {
    real_stderr_ = stderr;
    const char* value = std::getenv("QUARVEL_FUZZ_VERBOSE");
    verbose_ = value && *value && std::string_view(value) != "0";
    if (verbose_) return;
    if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
    // The command-line parser writes help and usage mistakes to the
    // standard streams.
    null_stream_.open("/dev/null");
    cout_buffer_ = std::cout.rdbuf(null_stream_.rdbuf());
    cerr_buffer_ = std::cerr.rdbuf(null_stream_.rdbuf());
  }
  ~Console() {
    if (cout_buffer_) std::cout.rdbuf(cout_buffer_);
    if (cerr_buffer_) std::cerr.rdbuf(cerr_buffer_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  FILE* real_stderr() const { return real_stderr_; }
  bool verbose() const { return verbose_; }

 private:
  FILE* real_stderr_ = nullptr;
  bool verbose_ = false;
  std::ofstream null_stream_;
  std::streambuf* cout_buffer_ = nullptr;
  std::streambuf* cerr_buffer_ = nullptr;
};

Console& console() {
  static Console c;
  return c;
}

}  // namespace

void finding(const char* what, const std::string& detail) {
  FILE* out = console().real_stderr();
  std::fprintf(out, "\n*** FINDING: %s: %s\n", what, detail.c_str());
  std::fflush(out);
  std::abort();
}

int run_judged(const std::function<void()>& body) {
  Console& c = console();
  try {
    body();
  } catch (const QuarvelError& e) {
    // One of the program's own failure kinds: the designed end of a bad input.
    if (c.verbose()) std::fprintf(c.real_stderr(), "%s: %s\n", e.kind(), e.what());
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
