#pragma once
// The piece of run_both that runs on the other thread, and its failure, kept
// to be raised once both pieces have ended. Shared by the POSIX and Windows
// ways of running it.

#include <exception>
#include <functional>

namespace quarvel {

struct BesidePiece {
  const std::function<void()>* work;
  std::exception_ptr failure;

  void run() noexcept {
    try {
      (*work)();
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

}  // namespace quarvel
