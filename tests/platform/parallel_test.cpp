#include "platform/parallel.hpp"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace quarvel {
namespace {

TEST(RunBoth, BothPiecesEndBeforeItReturnsAndFailuresComeAfterThat) {
  std::atomic<int> done{0};
  run_both([&] { ++done; }, [&] { ++done; });
  EXPECT_EQ(done, 2);

  const auto failure = [](const std::function<void()>& here,
                          const std::function<void()>& beside) -> std::string {
    try {
      run_both(here, beside);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "none";
  };
  bool beside_ended = false;
  EXPECT_EQ(failure([] { throw std::runtime_error("here"); }, [&] { beside_ended = true; }),
            "here");
  EXPECT_TRUE(beside_ended) << "the other piece runs to its end";
  EXPECT_EQ(failure([] {}, [] { throw std::runtime_error("beside"); }), "beside");
  EXPECT_EQ(failure([] { throw std::runtime_error("here"); },
                    [] { throw std::runtime_error("beside"); }),
            "here");
}

// Called again and again, and from within either piece (the thread kept for
// the other piece is busy then), every piece runs to its end once.
TEST(RunBoth, EveryPieceRunsOnceWhenCalledAgainAndFromWithinAPiece) {
  std::atomic<int> done{0};
  for (int round = 0; round < 200; ++round) run_both([&] { ++done; }, [&] { ++done; });
  EXPECT_EQ(done, 400);

  done = 0;
  const auto inner = [&] { run_both([&] { ++done; }, [&] { ++done; }); };
  run_both(inner, inner);
  EXPECT_EQ(done, 4);

  std::string caught;
  try {
    run_both([] {}, [] { run_both([] {}, [] { throw std::runtime_error("inner beside"); }); });
  } catch (const std::runtime_error& e) {
    caught = e.what();
  }
  EXPECT_EQ(caught, "inner beside");
}

#ifdef __linux__
cpu_set_t cpus_of_this_thread() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  EXPECT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
  return cpus;
}

// Every CPU the process may use, whatever set this thread was left with.
cpu_set_t every_cpu() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const long count = std::min<long>(sysconf(_SC_NPROCESSORS_CONF), CPU_SETSIZE);
  for (long cpu = 0; cpu < count; ++cpu) CPU_SET(cpu, &cpus);
  EXPECT_EQ(sched_setaffinity(0, sizeof cpus, &cpus), 0);
  return cpus_of_this_thread();
}

// The two pieces run on disjoint sets of the CPUs the caller may use, its
// own CPU among them; afterwards the caller may use them all again. Allowed
// one CPU, both pieces run on it.
TEST(RunBoth, ThePiecesRunOnDisjointCpusAndTheCallerHasItsOwnBack) {
  const cpu_set_t all = every_cpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  for (const cpu_set_t& given : {all, one}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof given, &given), 0);
    cpu_set_t here, beside;
    run_both([&] { here = cpus_of_this_thread(); }, [&] { beside = cpus_of_this_thread(); });
    cpu_set_t both, shared;
    CPU_OR(&both, &here, &beside);
    CPU_AND(&shared, &here, &beside);
    EXPECT_TRUE(CPU_EQUAL(&both, &given));
    if (CPU_COUNT(&given) >= 2) {
      EXPECT_EQ(CPU_COUNT(&shared), 0);
      EXPECT_GE(CPU_COUNT(&here), 1);
      EXPECT_GE(CPU_COUNT(&beside), 1);
    } else {
      EXPECT_TRUE(CPU_EQUAL(&here, &given) && CPU_EQUAL(&beside, &given));
    }
    const cpu_set_t after = cpus_of_this_thread();
    EXPECT_TRUE(CPU_EQUAL(&after, &given)) << CPU_COUNT(&after) << " of " << CPU_COUNT(&given);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}
#endif

}  // namespace
}  // namespace quarvel
