/*
 * Checks that run_both runs two callables to their end before it returns and then raises a failure
 * of either on the caller. The counters are atomic because the two pieces may run at the same
 * time.
 */
#include "platform/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace quarvel {
namespace {

TEST(RunBoth, BothPiecesEndBeforeItReturnsAndFailuresComeAfterThat) {
  std::atomic<int> done{0};
  run_both([&] { ++done; }, [&] { ++done; });
  EXPECT_EQ(done, 2);

  // Turns the outcome of one call into text, the message of the runtime_error that came out or
  // "none", so that each case is a single comparison.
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
  // With both pieces failing, the first argument's failure is the one raised.
  EXPECT_EQ(failure([] { throw std::runtime_error("here"); },
                    [] { throw std::runtime_error("beside"); }),
            "here");
}

// Called again and again, and from within either piece, every piece runs to
// its end once.
TEST(RunBoth, EveryPieceRunsOnceWhenCalledAgainAndFromWithinAPiece) {
  std::atomic<int> done{0};
  for (int round = 0; round < 200; ++round) run_both([&] { ++done; }, [&] { ++done; });
  EXPECT_EQ(done, 400);

  done = 0;
  // Two outer pieces with two increments each give 2 * 2 = 4.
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

}  // namespace
}  // namespace quarvel
