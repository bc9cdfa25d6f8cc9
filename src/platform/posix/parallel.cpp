/*
 * Runs two callables side by side, or in turn when no thread can be made, and raises a failure
 * only after the join.
 */
#include "platform/parallel.hpp"

#include <sched.h>

#include <exception>
#include <system_error>
#include <thread>

#include "platform/beside_piece.hpp"

namespace quarvel {

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  BesidePiece other{&beside, nullptr};
  std::exception_ptr failure;
  std::thread thread;
  try {
    thread = std::thread([&other] { other.run(); });
  } catch (const std::system_error&) {
    other.run();  // no thread to be had: one after the other
  }
  try {
    here();
  } catch (...) {
    // Held until the join: unwinding past a joinable std::thread would call std::terminate.
    failure = std::current_exception();
  }
  if (thread.joinable()) thread.join();
  if (failure) std::rethrow_exception(failure);
  if (other.failure) std::rethrow_exception(other.failure);
}

void yield_thread() { sched_yield(); }

}  // namespace quarvel
