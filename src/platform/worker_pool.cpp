#include "platform/worker_pool.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <vector>

#include "platform/pool_threads.hpp"

namespace quarvel {

namespace {

// A conversion's pieces of work are short: past a few threads, waking more
// costs about what they would save.
constexpr unsigned kDefaultThreadCap = 4;
constexpr unsigned kWideThreadCap = 2 * kDefaultThreadCap;

// One for_each: the indices are claimed one by one from next; the failure
// of the lowest index is kept.
struct Job {
  const std::function<void(std::size_t)>* work = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::size_t failed_index = 0;
  std::exception_ptr failure;
};

}  // namespace

// Everything the gate guards is read and written with its lock held, but
// for the job's next index. The workers wait on one condition for a job, the
// caller on the other for the workers to leave it.
struct WorkerPool::State {
  static constexpr int kJobPosted = 0;
  static constexpr int kWorkersLeft = 1;

  pool_threads::Gate gate;
  std::vector<pool_threads::Thread> workers;
  bool made = false;         // the workers were asked for
  bool stopping = false;
  bool busy = false;         // a for_each is running
  Job* job = nullptr;        // the running for_each's job, while it hands out indices
  unsigned long round = 0;   // counts the jobs handed out
  unsigned inside = 0;       // workers within the job
  std::vector<std::function<void()>> posted;  // tasks no worker has taken yet

  // Works on the job until no index is left; the gate is not held.
  void work_on(Job& job_) {
    for (std::size_t i; (i = job_.next.fetch_add(1, std::memory_order_relaxed)) < job_.count;) {
      try {
        (*job_.work)(i);
      } catch (...) {
        gate.lock();
        if (!job_.failure || i < job_.failed_index) {
          job_.failure = std::current_exception();
          job_.failed_index = i;
        }
        gate.unlock();
      }
    }
  }

  // Workers up to threads in all, the caller counted; the gate is held.
  void start_workers(unsigned threads) {
    while (workers.size() + 1 < threads) {
      pool_threads::Thread worker = pool_threads::Thread::start(&State::serve, this);
      if (!worker.started()) break;
      workers.push_back(std::move(worker));
    }
  }

  static void serve(void* self) { static_cast<State*>(self)->serve(); }
  static void run_posted(const std::function<void()>& task) noexcept { task(); }

  void serve() {
    unsigned long seen = 0;
    gate.lock();
    // A job comes first, a posted task next; the pool stops once no task
    // is left.
    for (;;) {
      if (job == nullptr || round == seen) {
        if (!posted.empty()) {
          std::function<void()> task = std::move(posted.back());
          posted.pop_back();
          gate.unlock();
          run_posted(task);
          gate.lock();
          continue;
        }
        if (stopping) break;
        gate.wait(kJobPosted);
        continue;
      }
      seen = round;
      Job& current = *job;
      ++inside;
      gate.unlock();
      work_on(current);
      gate.lock();
      if (--inside == 0) gate.wake_all(kWorkersLeft);
    }
    gate.unlock();
  }
};

WorkerPool::WorkerPool(unsigned threads)
    : threads_(std::max(threads, 1u)), state_(std::make_unique<State>()) {}

WorkerPool::~WorkerPool() {
  state_->gate.lock();
  state_->stopping = true;
  state_->gate.wake_all(State::kJobPosted);
  state_->gate.unlock();
  for (pool_threads::Thread& worker : state_->workers) worker.join();
}

void WorkerPool::for_each(std::size_t count, const std::function<void(std::size_t)>& work) {
  for_each_beside(nullptr, count, work);
}

void WorkerPool::for_each_beside(const std::function<void()>& own, std::size_t count,
                                 const std::function<void(std::size_t)>& work) {
  Job job;
  job.work = &work;
  job.count = count;
  State& state = *state_;

  state.gate.lock();
  // With work of its own the caller leaves even a single index to the workers.
  const unsigned threads = threads_.load(std::memory_order_relaxed);
  const bool shared = threads > 1 && count > (own ? 0 : 1) && !state.busy && !state.stopping;
  if (shared) {
    state.busy = true;
    if (!state.made) {
      // Made at the first work that can use them; the pool works with
      // however many the system gives.
      state.made = true;
      state.start_workers(threads);
    }
    state.job = &job;
    ++state.round;
    state.gate.wake_all(State::kJobPosted);
  }
  state.gate.unlock();

  std::exception_ptr own_failure;
  if (own) {
    try {
      own();
    } catch (...) {
      own_failure = std::current_exception();
    }
  }
  state.work_on(job);

  if (shared) {
    // Every index is claimed; those claimed by workers end before they leave.
    state.gate.lock();
    state.job = nullptr;
    while (state.inside > 0) state.gate.wait(State::kWorkersLeft);
    state.busy = false;
    state.gate.unlock();
  }
  if (own_failure) std::rethrow_exception(own_failure);
  if (job.failure) std::rethrow_exception(job.failure);
}

void WorkerPool::widen(unsigned threads) {
  State& state = *state_;
  state.gate.lock();
  if (state.busy) {
    state.gate.unlock();
    throw std::logic_error("WorkerPool::widen: called while the pool works");
  }
  if (threads > threads_.load(std::memory_order_relaxed)) {
    threads_.store(threads, std::memory_order_relaxed);
    // Workers made already are joined by the rest at once; else all come
    // at the first work.
    if (state.made) state.start_workers(threads);
  }
  state.gate.unlock();
}

void WorkerPool::post(std::function<void()> task) {
  State& state = *state_;
  state.gate.lock();
  if (state.workers.empty() || state.stopping) {
    state.gate.unlock();
    State::run_posted(task);
    return;
  }
  state.posted.push_back(std::move(task));
  state.gate.wake_all(State::kJobPosted);
  state.gate.unlock();
}

std::size_t run_count(std::size_t count, const WorkerPool* pool) {
  if (pool == nullptr || pool->threads() <= 1) return 1;
  return std::max<std::size_t>(std::min<std::size_t>(count, 64), 1);
}

void for_each_run(WorkerPool* pool, std::size_t count, std::size_t runs,
                  const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  const auto one = [&](std::size_t run) {
    work(run, count * run / runs, count * (run + 1) / runs);
  };
  if (runs > 1)
    pool->for_each(runs, one);
  else
    one(0);
}

unsigned default_worker_threads() {
  return std::min(pool_threads::hardware_threads(), kDefaultThreadCap);
}

unsigned wide_worker_threads() {
  return std::min(pool_threads::hardware_threads(), kWideThreadCap);
}

}  // namespace quarvel
