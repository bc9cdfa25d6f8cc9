/*
 * Builds a lock with two wait conditions, and a thread joined before its handle is deleted, on the
 * standard library.
 */
#include "platform/pool_threads.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace quarvel::pool_threads {

struct Gate::Native {
  std::mutex mutex;
  std::condition_variable conditions[2];
};

Gate::Gate() : native_(std::make_unique<Native>()) {}
Gate::~Gate() = default;
void Gate::lock() { native_->mutex.lock(); }
void Gate::unlock() { native_->mutex.unlock(); }
// The caller must hold the mutex: it is adopted here, not locked, and release() leaves it locked
// on return. Wakeups can be spurious, so callers recheck their state.
void Gate::wait(int condition) {
  std::unique_lock held(native_->mutex, std::adopt_lock);
  native_->conditions[condition].wait(held);
  held.release();
}
void Gate::wake_all(int condition) { native_->conditions[condition].notify_all(); }

struct Thread::Native {
  std::thread thread;
};

Thread Thread::start(void (*run)(void*), void* arg) {
  Thread made;
  try {
    // If no thread can be made, native_ stays as default-constructed and no exception reaches the
    // caller.
    made.native_.reset(new Native{std::thread(run, arg)});
  } catch (const std::system_error&) {
  }
  return made;
}

void Thread::Join::operator()(Native* native) const noexcept {
  if (native->thread.joinable()) native->thread.join();
  delete native;
}

unsigned hardware_threads() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

}  // namespace quarvel::pool_threads
