/*
 * Runs two callables, normally side by side on the calling thread and a new one, and returns only
 * when both have ended.
 */
#include "platform/parallel.hpp"

#include <windows.h>

#include <exception>

#include "platform/beside_piece.hpp"

namespace quarvel {

namespace {

DWORD WINAPI run_beside(LPVOID arg) {
  static_cast<BesidePiece*>(arg)->run();
  return 0;
}

}  // namespace

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  BesidePiece other{&beside, nullptr};
  std::exception_ptr failure;
  const HANDLE thread = CreateThread(nullptr, 0, run_beside, &other, 0, nullptr);
  if (thread == nullptr) other.run();  // no thread to be had: one after the other
  try {
    here();
  } catch (...) {
    failure = std::current_exception();
  }
  // The new thread works on other, which lives in this stack frame, so the wait must come before
  // any rethrow.
  if (thread != nullptr) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  // If both fail, only the failure from here is rethrown.
  if (failure) std::rethrow_exception(failure);
  if (other.failure) std::rethrow_exception(other.failure);
}

void yield_thread() { SwitchToThread(); }

}  // namespace quarvel
