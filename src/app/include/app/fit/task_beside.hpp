#pragma once
// A task run on one of the pool's threads while the caller goes on with
// work of its own: the files of one step written while the next computes,
// for one. The task runs on the caller at once without a pool.

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <utility>

#include "platform/worker_pool.hpp"

namespace quarvel {

class TaskBeside {
 public:
  TaskBeside(WorkerPool* pool, std::function<void()> task) {
    if (pool == nullptr) {
      task();
      return;
    }
    // The promise and the task stay with the thread that runs them: the
    // caller keeps only the future, so that nothing it frees after the
    // wait is still in use.
    auto done = std::make_shared<std::promise<void>>();
    ended_ = done->get_future();
    pool->post([done, task = std::move(task)]() noexcept {
      try {
        task();
        done->set_value();
      } catch (...) {
        done->set_exception(std::current_exception());
      }
    });
  }
  TaskBeside(const TaskBeside&) = delete;
  TaskBeside& operator=(const TaskBeside&) = delete;
  // A task is never left running past what it refers to.
  ~TaskBeside() {
    if (ended_.valid()) ended_.wait();
  }

  // Waits for the task's end and raises its failure.
  void wait() {
    if (ended_.valid()) ended_.get();
  }

 private:
  std::future<void> ended_;
};

}  // namespace quarvel
