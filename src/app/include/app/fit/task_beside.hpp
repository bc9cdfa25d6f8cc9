#pragma once
// A task run on one of the pool's threads while the caller goes on with
// work of its own: the files of one step written while the next computes,
// for one. The task runs on the caller at once without a pool.

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/pool_threads.hpp"
#include "platform/worker_pool.hpp"

namespace quarvel {

class TaskBeside {
 public:
  TaskBeside(WorkerPool* pool, std::function<void()> task) {
    if (pool == nullptr) {
      task();
      return;
    }
    // The task and its end are shared with the thread that runs it, which
    // drops its part only after it has told the end: nothing the caller
    // frees after the wait is still in use.
    state_ = std::make_shared<State>();
    pool->post([state = state_, task = std::move(task)]() noexcept {
      std::exception_ptr failure;
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
      state->gate.lock();
      state->failure = failure;
      state->ended = true;
      state->gate.wake_all(kEnded);
      state->gate.unlock();
    });
  }
  TaskBeside(const TaskBeside&) = delete;
  TaskBeside& operator=(const TaskBeside&) = delete;
  // A task is never left running past what it refers to.
  ~TaskBeside() { wait_for_end(); }

  // Waits for the task's end and raises its failure.
  void wait() {
    wait_for_end();
    if (state_ == nullptr) return;
    const std::exception_ptr failure = state_->failure;
    state_.reset();
    if (failure) std::rethrow_exception(failure);
  }

 private:
  static constexpr int kEnded = 0;
  struct State {
    pool_threads::Gate gate;
    bool ended = false;
    std::exception_ptr failure;
  };
  void wait_for_end() {
    if (state_ == nullptr) return;
    state_->gate.lock();
    while (!state_->ended) state_->gate.wait(kEnded);
    state_->gate.unlock();
  }

  std::shared_ptr<State> state_;
};

}  // namespace quarvel
