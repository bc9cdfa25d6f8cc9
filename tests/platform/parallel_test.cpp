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

}  // namespace
}  // namespace quarvel
