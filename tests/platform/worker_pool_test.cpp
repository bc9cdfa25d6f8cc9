#include "platform/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel {
namespace {

TEST(WorkerPool, EveryIndexRunsOnceForAnyThreadCount) {
  for (const unsigned threads : {0u, 1u, 2u, 4u, 9u}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads == 0 ? 1u : threads);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
      std::vector<std::atomic<int>> calls(count);
      pool.for_each(count, [&](std::size_t i) { calls[i].fetch_add(1); });
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(calls[i].load(), 1) << "threads " << threads << ", count " << count << ", index " << i;
    }
  }
}

TEST(WorkerPool, OneThreadRunsTheIndicesInOrderOnTheCaller) {
  WorkerPool pool(1);
  std::vector<std::size_t> order;  // unguarded: only the caller may touch it
  pool.for_each(100, [&](std::size_t i) { order.push_back(i); });
  ASSERT_EQ(order.size(), 100u);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

TEST(WorkerPool, RaisesTheLowestFailedIndexAfterEveryCallHasEnded) {
  for (const unsigned threads : {1u, 3u}) {
    WorkerPool pool(threads);
    std::atomic<int> calls{0};
    try {
      pool.for_each(400, [&](std::size_t i) {
        calls.fetch_add(1);
        if (i == 399 || i == 57 || i == 200) throw std::runtime_error("index " + std::to_string(i));
      });
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "index 57");
    }
    EXPECT_EQ(calls.load(), 400) << "threads " << threads;
    // The pool is whole after a failure.
    std::atomic<int> after{0};
    pool.for_each(50, [&](std::size_t) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 50);
  }
}

// Posted tasks run on the pool's threads beside the caller's work, and the
// pool's end waits for all of them; a pool without threads of its own (none
// asked for, or none made yet) runs them at once on the caller.
TEST(WorkerPool, PostedTasksEndBeforeThePool) {
  for (const unsigned threads : {1u, 3u}) {
    std::atomic<int> ran{0};
    {
      WorkerPool pool(threads);
      pool.post([&] { ran.fetch_add(1); });
      EXPECT_EQ(ran.load(), 1) << "before any work, threads " << threads;
      std::atomic<int> calls{0};
      pool.for_each(64, [&](std::size_t) { calls.fetch_add(1); });
      for (int k = 0; k < 100; ++k) pool.post([&] { ran.fetch_add(1); });
      pool.for_each(64, [&](std::size_t) { calls.fetch_add(1); });
      EXPECT_EQ(calls.load(), 128);
    }
    EXPECT_EQ(ran.load(), 101) << "threads " << threads;
  }
}

TEST(WorkerPool, WorkWithinWorkRunsOnItsCaller) {
  WorkerPool pool(4);
  std::atomic<int> inner{0};
  pool.for_each(16, [&](std::size_t) {
    pool.for_each(8, [&](std::size_t) { inner.fetch_add(1); });
  });
  EXPECT_EQ(inner.load(), 16 * 8);
}

TEST(WorkerPool, ManyRoundsAndPoolsSideBySide) {
  WorkerPool first(3);
  WorkerPool second(2);
  WorkerPool unused(4);  // made and dropped without work
  long long total = 0;
  for (int round = 0; round < 300; ++round) {
    std::atomic<long long> sum{0};
    WorkerPool& pool = round % 2 == 0 ? first : second;
    pool.for_each(64, [&](std::size_t i) { sum.fetch_add(static_cast<long long>(i)); });
    total += sum.load();
  }
  EXPECT_EQ(total, 300LL * (63 * 64 / 2));
}

// Set on the test's own thread only (MinGW's win32 threads have no
// std::this_thread).
thread_local bool on_test_thread = false;

TEST(WorkerPool, OwnWorkRunsOnTheCallerBesideTheIndices) {
  on_test_thread = true;
  for (const unsigned threads : {1u, 2u, 4u}) {
    WorkerPool pool(threads);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{300}}) {
      bool own_on_caller = false;
      int own_calls = 0;
      std::vector<std::atomic<int>> calls(count);
      pool.for_each_beside([&] { own_on_caller = on_test_thread; ++own_calls; }, count,
                           [&](std::size_t i) { calls[i].fetch_add(1); });
      EXPECT_EQ(own_calls, 1);
      EXPECT_TRUE(own_on_caller);
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(calls[i].load(), 1) << "threads " << threads << ", count " << count << ", index " << i;
    }
  }
}

TEST(WorkerPool, OwnFailureComesBeforeTheIndicesAfterEveryCallHasEnded) {
  for (const unsigned threads : {1u, 3u}) {
    WorkerPool pool(threads);
    std::atomic<int> calls{0};
    try {
      pool.for_each_beside([] { throw std::runtime_error("own"); }, 200, [&](std::size_t i) {
        calls.fetch_add(1);
        if (i == 0) throw std::runtime_error("index 0");
      });
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "own");
    }
    EXPECT_EQ(calls.load(), 200) << "threads " << threads;
  }
}

TEST(WorkerPool, DefaultThreadsAreAFew) {
  const unsigned threads = default_worker_threads();
  EXPECT_GE(threads, 1u);
  EXPECT_LE(threads, 8u);
  EXPECT_GE(wide_worker_threads(), threads);
  EXPECT_LE(wide_worker_threads(), 2 * threads);
}

// Widened before its threads are made, after, or while tasks it was handed
// run, the pool still runs every index once; it never narrows, and it is
// not widened in the middle of a piece of work.
TEST(WorkerPool, WidenedPoolRunsEveryIndexOnce) {
  for (const bool made_first : {false, true}) {
    WorkerPool pool(2);
    std::vector<std::atomic<int>> calls(3000);
    const auto run = [&] {
      for (auto& c : calls) c.store(0);
      pool.for_each(calls.size(), [&](std::size_t i) { calls[i].fetch_add(1); });
      for (std::size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i].load(), 1) << i;
    };
    if (made_first) {
      run();
      pool.post([] {});
    }
    pool.widen(6);
    EXPECT_EQ(pool.threads(), 6u);
    run();
    pool.widen(3);
    EXPECT_EQ(pool.threads(), 6u);
    run();
    EXPECT_THROW(pool.for_each(2, [&](std::size_t) { pool.widen(9); }), std::logic_error);
    EXPECT_EQ(pool.threads(), 6u);
  }
}

}  // namespace
}  // namespace quarvel
