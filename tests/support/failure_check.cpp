/*
 * Runs a callable, catches what it throws and turns the comparison with the expected failure into
 * one gtest result. The mismatches of a QuarvelError are gathered into a single message before
 * returning, so one run shows them together. Another std::exception, or no exception, counts as a
 * failure too; anything else thrown passes through to the caller.
 */
#include "support/failure_check.hpp"

#include <exception>
#include <string>

#include "platform/errors.hpp"

namespace quarvel::test {

namespace {

std::string shown(const std::optional<std::uint64_t>& value) {
  return value ? std::to_string(*value) : std::string("none");
}

}  // namespace

::testing::AssertionResult fails_as(const std::function<void()>& run,
                                    const ExpectedFailure& expected) {
  try {
    run();
  } catch (const QuarvelError& e) {
    auto result = ::testing::AssertionFailure();
    // result starts out as a failure, so this flag decides whether it is returned.
    bool wrong = false;
    if (e.kind() != expected.kind) {
      result << "kind " << e.kind() << ", expected " << expected.kind << "; ";
      wrong = true;
    }
    if (e.what() != expected.text) {
      result << "text \"" << e.what() << "\", expected \"" << expected.text << "\"; ";
      wrong = true;
    }
    const auto& at = e.input_location();
    if (expected.line || expected.offset) {
      if (!at) {
        result << "no place in the input, expected line " << shown(expected.line) << ", offset "
               << shown(expected.offset) << "; ";
        wrong = true;
      } else if (at->line != expected.line || at->offset != expected.offset) {
        result << "line " << shown(at->line) << ", offset " << shown(at->offset)
               << ", expected line " << shown(expected.line) << ", offset "
               << shown(expected.offset) << "; ";
        wrong = true;
      }
    }
    // A missing place counts as a wrong file; !at is tested first because at->file needs a place.
    if (expected.file && (!at || at->file != *expected.file)) {
      result << "file " << (at ? at->file : std::string("none")) << ", expected "
             << *expected.file << "; ";
      wrong = true;
    }
    if (wrong) return result << "(" << expected.text << ")";
    return ::testing::AssertionSuccess();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure()
           << "ended in a failure of another kind: " << e.what() << " (" << expected.text << ")";
  }
  return ::testing::AssertionFailure() << "no failure (" << expected.text << ")";
}

}  // namespace quarvel::test
