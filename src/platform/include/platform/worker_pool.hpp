#pragma once
// A few threads owned by the run, for work made of independent pieces (the
// brushes of a level, for one). The run makes one pool and passes it down by
// reference; nothing in the pool is process-wide, so two runs in one process
// (or a pool per test) do not meet. Its threads are made at the first work
// that can use them and sleep between pieces of work, without spinning.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace quarvel {

class WorkerPool {
 public:
  // threads counts every thread that works, the caller of for_each
  // included: 1 (or 0) runs everything on the caller.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return threads_.load(std::memory_order_relaxed); }

  // Lets the pool use up to threads threads from the next work on (never
  // fewer than it has): for stages of much work in short pieces, which gain
  // from more threads than a conversion's reading and writing do. Called
  // between pieces of work, by the thread that hands them out.
  void widen(unsigned threads);

  // Calls work(i) for every i in [0, count), on the pool's threads and the
  // caller's, in no particular order; returns when every call has ended.
  // Then the failure of the lowest index that failed is raised (the calls
  // after a failure are made all the same). A call of for_each while the
  // pool works already (from within work, or from another thread) runs on
  // its caller alone.
  void for_each(std::size_t count, const std::function<void(std::size_t)>& work);

  // As for_each, but the caller first calls own() (when set) while the
  // pool's other threads start on work, and then helps them. own's failure
  // is raised before any of work's. Work that allocates much (parsing, for
  // one) goes in own: what the caller's thread allocates comes from the
  // process's main heap, where the workers' would make each a heap of its
  // own that grows and shrinks page by page.
  void for_each_beside(const std::function<void()>& own, std::size_t count,
                       const std::function<void(std::size_t)>& work);

  // Hands task to one of the pool's threads, to run when it has nothing
  // else to do: work the caller need not wait for (freeing what a conversion
  // is done with, for one). The pool's end waits for every task handed to
  // it. Without threads of its own, the pool runs task at once on the
  // caller. task must not throw.
  void post(std::function<void()> task);

  struct State;

 private:
  std::atomic<unsigned> threads_;
  std::unique_ptr<State> state_;
};

// How many runs for_each_run cuts count pieces of work into: one without a
// pool of threads of its own, else one per piece up to 64 (enough for the
// threads to share out unequal runs).
std::size_t run_count(std::size_t count, const WorkerPool* pool);

// Calls work(run, first, last) for each of the runs [count * run / runs,
// count * (run + 1) / runs) of [0, count), on the pool's threads when there
// is more than one run (on the caller alone otherwise): for work that fills
// a piece of its own per run, taken in in the runs' order afterwards.
void for_each_run(WorkerPool* pool, std::size_t count, std::size_t runs,
                  const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

// The threads a run's pool gets by default: the hardware's, at most a few
// (the pieces of work a conversion hands out are short).
unsigned default_worker_threads();

// The threads for the stages that gain from more (leaving out hidden faces,
// fitting for the compiler): the hardware's, at most twice the default.
unsigned wide_worker_threads();

}  // namespace quarvel
