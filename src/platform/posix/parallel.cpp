#include "platform/parallel.hpp"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/beside_piece.hpp"

namespace quarvel {

namespace {

#ifdef __linux__
// Keeps the two pieces on disjoint sets of CPUs while they run: the calling
// thread on the CPU it is on (and every other one of the rest), the other
// thread on the rest. Some kernels, those of virtual machines that pack a
// guest's work onto few CPUs among them, place a thread woken by another on
// the waker's CPU and leave the others idle, so that the two pieces take
// turns on one CPU: measured on a 2-CPU machine, a large level's reading
// ran on one CPU for 14 ms at a stretch while the other idled, and the
// whole conversion took 15 to 25% longer than with the pieces kept apart.
// Within its set each thread still goes where the scheduler sends it. The
// calling thread's CPUs are given back when both pieces have ended. With one
// CPU allowed, or when the CPUs cannot be read or set, nothing changes.
class CpuSplit {
 public:
  CpuSplit() {
    known_ = sched_getaffinity(0, sizeof allowed_, &allowed_) == 0;
    if (!known_ || CPU_COUNT(&allowed_) < 2) return;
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

  // Called on a new thread, first: it was made with the calling thread's set.
  void enter_beside() const {
    if (split_) sched_setaffinity(0, sizeof beside_, &beside_);
  }

  // Gives the thread the other piece's set: its part, or every CPU the
  // calling thread may use when they are not split.
  void send_beside(std::thread& thread) const {
    if (!known_) return;
    const cpu_set_t& cpus = split_ ? beside_ : allowed_;
    pthread_setaffinity_np(thread.native_handle(), sizeof cpus, &cpus);
  }

 private:
  cpu_set_t allowed_{};
  cpu_set_t here_{};
  cpu_set_t beside_{};
  bool known_ = false;
  bool split_ = false;
};
#else
struct CpuSplit {
  void enter_beside() const {}
  void send_beside(std::thread&) const {}
};
#endif

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The thread that runs the other piece of run_both, kept from one call to
// the next. Having run a piece, it watches for the next one for a while
// before it sleeps, and so does the calling thread for the end of the piece:
// on virtual machines a thread that sleeps, or a new one, may wait
// milliseconds for its CPU (a new thread helping a large level's writing
// began 2.4 ms after it was made, at the median of 40 runs), and the pieces
// of one conversion follow each other within a millisecond. The thread is
// kept until the process ends: a thread asleep need not be woken only to be
// joined.
class Companion {
 public:
  // The companion of this process, made at the first call; nullptr when no
  // thread can be had (or in a child forked from the process that made it).
  static Companion* get() {
    static Companion* const made = make();
    return made != nullptr && made->pid_ == getpid() ? made : nullptr;
  }

  // Hands the piece over on the split's CPUs; false when a piece is running
  // already (run_both called within a piece): the caller then makes a
  // thread of its own.
  bool start(BesidePiece& piece, const CpuSplit& split) {
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    split.send_beside(thread_);
    ended_.store(false, std::memory_order_relaxed);
    {
      const std::lock_guard lock(mutex_);
      posted_.store(&piece, std::memory_order_release);
    }
    changed_.notify_all();
    return true;
  }

  // Waits until the piece handed over has ended.
  void finish() {
    const auto watch_until = Clock::now() + kWatch;
    while (!ended_.load(std::memory_order_acquire)) {
      if (Clock::now() >= watch_until) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return ended_.load(std::memory_order_acquire); });
        break;
      }
      pause_briefly();
    }
    busy_.store(false, std::memory_order_release);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kWatch = std::chrono::milliseconds(2);

  Companion() : pid_(getpid()) {}

  static Companion* make() {
    auto* companion = new Companion;
    try {
      companion->thread_ = std::thread([companion] { companion->serve(); });
    } catch (const std::system_error&) {
      delete companion;
      return nullptr;
    }
    return companion;
  }

  void serve() {
    while (true) {
      BesidePiece* piece = next_piece();
      piece->run();
      {
        const std::lock_guard lock(mutex_);
        ended_.store(true, std::memory_order_release);
      }
      changed_.notify_all();
    }
  }

  BesidePiece* next_piece() {
    const auto watch_until = Clock::now() + kWatch;
    while (Clock::now() < watch_until) {
      if (BesidePiece* piece = posted_.exchange(nullptr, std::memory_order_acquire)) return piece;
      pause_briefly();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return posted_.load(std::memory_order_acquire) != nullptr; });
    return posted_.exchange(nullptr, std::memory_order_acquire);
  }

  const pid_t pid_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<BesidePiece*> posted_{nullptr};  // handed over, not yet taken
  std::atomic<bool> ended_{false};             // the piece taken last has ended
  std::atomic<bool> busy_{false};              // a piece is handed over, not yet finished
  std::thread thread_;
};

}  // namespace

void run_both(const std::function<void()>& here, const std::function<void()>& beside) {
  BesidePiece other{&beside, nullptr};
  std::exception_ptr failure;
  const CpuSplit split;
  Companion* const companion = Companion::get();
  std::thread thread;
  if (companion == nullptr || !companion->start(other, split)) {
    thread = std::thread([&other, &split] {
      split.enter_beside();
      other.run();
    });
  }
  try {
    here();
  } catch (...) {
    failure = std::current_exception();
  }
  if (thread.joinable()) {
    thread.join();
  } else {
    companion->finish();
  }
  if (failure) std::rethrow_exception(failure);
  if (other.failure) std::rethrow_exception(other.failure);
}

void yield_thread() { sched_yield(); }

}  // namespace quarvel
