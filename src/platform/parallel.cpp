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

#ifdef __linux__
// Keeps the two pieces on disjoint sets of CPUs while they run: the calling
// thread on the CPU it is on (and every other one of the rest), the other
// thread on the rest. Some kernels, those of virtual machines that pack a
// guest's work onto few CPUs among them, place a thread woken by another on
// the waker's CPU and leave the others idle, so that the two pieces take
// turns on one CPU: measured on a 2-CPU machine, a large level's reading
// ran on one CPU for 15 ms at a stretch while the other idled, and the
// whole conversion took 12% longer than with the pieces kept apart. Within
// its set each thread still goes where the scheduler sends it. The calling
// thread's CPUs are given back when both pieces have ended. With one CPU
// allowed, or when the CPUs cannot be read or set, nothing changes.
class CpuSplit {
 public:
  CpuSplit() {
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0 || CPU_COUNT(&allowed_) < 2) return;
    const int current = sched_getcpu();
    if (current < 0 || current >= CPU_SETSIZE || !CPU_ISSET(current, &allowed_)) return;
    CPU_ZERO(&here_);
    CPU_ZERO(&beside_);
    CPU_SET(current, &here_);
    bool to_beside = true;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (cpu == current || !CPU_ISSET(cpu, &allowed_)) continue;
      CPU_SET(cpu, to_beside ? &beside_ : &here_);
      to_beside = !to_beside;
    }
    split_ = sched_setaffinity(0, sizeof here_, &here_) == 0;
  }
  CpuSplit(const CpuSplit&) = delete;
  CpuSplit& operator=(const CpuSplit&) = delete;
  ~CpuSplit() {
    if (split_) sched_setaffinity(0, sizeof allowed_, &allowed_);
  }

  // Called on the other thread, first: it was made with the calling
  // thread's set.
  void enter_beside() const {
    if (split_) sched_setaffinity(0, sizeof beside_, &beside_);
  }

 private:
  cpu_set_t allowed_{};
  cpu_set_t here_{};
  cpu_set_t beside_{};
  bool split_ = false;
};
#elif !defined(_WIN32)
struct CpuSplit {
  void enter_beside() const {}
};
#endif

}  // namespace

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  Beside other{&beside, nullptr};
  std::exception_ptr failure;
#ifdef _WIN32
  const HANDLE thread = CreateThread(nullptr, 0, run_beside, &other, 0, nullptr);
  if (thread == nullptr) other.run();  // no thread to be had: one after the other
#else
  const CpuSplit split;
  std::thread thread([&other, &split] {
    split.enter_beside();
    other.run();
  });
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
