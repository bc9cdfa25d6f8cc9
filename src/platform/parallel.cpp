#include "platform/parallel.hpp"

#include <exception>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>

#include <thread>
#endif

namespace quarvel {

namespace {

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

#ifdef _WIN32
DWORD WINAPI run_beside(LPVOID arg) {
  static_cast<Beside*>(arg)->run();
  return 0;
}
#endif

}  // namespace

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  Beside other{&beside, nullptr};
  std::exception_ptr failure;
#ifdef _WIN32
  const HANDLE thread = CreateThread(nullptr, 0, run_beside, &other, 0, nullptr);
  if (thread == nullptr) other.run();  // no thread to be had: one after the other
#else
  std::thread thread([&other] { other.run(); });
#endif
  try {
    here();
  } catch (...) {
    failure = std::current_exception();
  }
#ifdef _WIN32
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
#else
  thread.join();
#endif
  if (failure) std::rethrow_exception(failure);
  if (other.failure) std::rethrow_exception(other.failure);
}

void yield_thread() {
#ifdef _WIN32
  SwitchToThread();
#else
  sched_yield();
#endif
}

}  // namespace quarvel
