#pragma once
// What the worker pool needs of the system, in the POSIX and Windows ways
// (MinGW's win32 thread model has no std::thread or std::mutex): a lock
// with two conditions to wait on, and threads that run a function.

#include <memory>

namespace quarvel::pool_threads {

// A lock and two conditions of it, told apart by number (0 or 1), so that
// those who wait for one are not woken for the other.
class Gate {
 public:
  Gate();
  ~Gate();
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void lock();
  void unlock();
  // With the lock held: gives it up until the condition is woken (or
  // spuriously), then holds it again.
  void wait(int condition);
  void wake_all(int condition);

  struct Native;

 private:
  std::unique_ptr<Native> native_;
};

// A thread running run(arg), joined when it is dropped, replaced or
// join() is called.
class Thread {
 public:
  // Nothing (an empty thread) when the system gives no thread.
  static Thread start(void (*run)(void*), void* arg);

  bool started() const { return native_ != nullptr; }
  void join() { native_.reset(); }

  struct Native;
  struct Join {
    void operator()(Native* native) const noexcept;  // joins the thread, then frees native
  };

 private:
  std::unique_ptr<Native, Join> native_;
};

// The processors the system reports, at least 1.
unsigned hardware_threads();

}  // namespace quarvel::pool_threads
