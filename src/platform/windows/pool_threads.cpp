/*
 * Wraps Windows locks, condition variables and threads. Gate pairs one lock with two conditions.
 * Thread::start hands thread_main a heap record holding the function and its argument, and Join
 * waits for the thread to end before freeing that record.
 */
#include "platform/pool_threads.hpp"

#include <windows.h>

namespace quarvel::pool_threads {

struct Gate::Native {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE conditions[2] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT};
};

Gate::Gate() : native_(std::make_unique<Native>()) {}
Gate::~Gate() = default;
void Gate::lock() { AcquireSRWLockExclusive(&native_->lock); }
void Gate::unlock() { ReleaseSRWLockExclusive(&native_->lock); }
void Gate::wait(int condition) {
  // Gives up the lock while asleep and holds it again on return; wakes can be spurious, so callers
  // must recheck what they wait for.
  SleepConditionVariableSRW(&native_->conditions[condition], &native_->lock, INFINITE, 0);
}
void Gate::wake_all(int condition) { WakeAllConditionVariable(&native_->conditions[condition]); }

struct Thread::Native {
  HANDLE handle = nullptr;
  void (*run)(void*) = nullptr;
  void* arg = nullptr;
};

namespace {

DWORD WINAPI thread_main(LPVOID native) {
  const auto* self = static_cast<const Thread::Native*>(native);
  self->run(self->arg);
  return 0;
}

}  // namespace

Thread Thread::start(void (*run)(void*), void* arg) {
  Thread made;
  auto* native = new Native{nullptr, run, arg};
  native->handle = CreateThread(nullptr, 0, thread_main, native, 0, nullptr);
  if (native->handle == nullptr) {
    // Deleted directly, since Join would wait on a null handle; the returned Thread then holds no
    // record.
    delete native;
  } else {
    made.native_.reset(native);
  }
  return made;
}

void Thread::Join::operator()(Native* native) const noexcept {
  WaitForSingleObject(native->handle, INFINITE);
  CloseHandle(native->handle);
  delete native;
}

unsigned hardware_threads() {
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  // A count of zero means the call failed.
  return count == 0 ? 1 : static_cast<unsigned>(count);
}

}  // namespace quarvel::pool_threads
