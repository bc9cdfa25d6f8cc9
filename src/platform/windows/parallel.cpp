#include "platform/parallel.hpp"

#include <windows.h>

#include <exception>

namespace quarvel {

namespace {

// The piece run on a thread of its own, and its failure.
struct Beside {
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

DWORD WINAPI run_beside(LPVOID arg) {
  static_cast<Beside*>(arg)->run();
  return 0;
}

}  // namespace

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  Beside other{&beside, nullptr};
  std::exception_ptr failure;
  const HANDLE thread = CreateThread(nullptr, 0, run_beside, &other, 0, nullptr);
  if (thread == nullptr) other.run();  // no thread to be had: one after the other
  try {
    here();
  } catch (...) {
    failure = std::current_exception();
  }
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (failure) std::rethrow_exception(failure);
  if (other.failure) std::rethrow_exception(other.failure);
}

void yield_thread() { SwitchToThread(); }

}  // namespace quarvel
