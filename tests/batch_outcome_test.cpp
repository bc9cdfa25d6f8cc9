/*
 * Checks the guard that keeps a later input of a run from overwriting an earlier one's files, and
 * the text that sums up a batch. The guard test records two inputs in one RunOutputs, then asks it
 * about further inputs; the summary test passes its whole list in one call and shares nothing with
 * it.
 */
#include "app/batch_outcome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failure_check.hpp"

namespace quarvel {
namespace {

TEST(RunOutputs, LaterInputMayNotWriteOverAnEarlierOnesFiles) {
  RunOutputs outputs;
  outputs.add("maps\\zoo.map", "C:\\out", "zoo", {"zoo.smd", "zoo.qc"});
  // Fitted pieces of a large level, one script.
  outputs.add("maps\\big.rmf", "C:\\out", "big", {"big_1.smd", "big_2.smd", "big.qc"});
  struct Case {
    std::string input, folder, base;
    std::string earlier;  // empty: nothing in the way
  };
  // big.map clashes through big.qc alone, since no big.smd was recorded, and big_1.map through
  // big_1.smd alone; the expected message names both the .smd and the .qc even so.
  const std::vector<Case> cases = {
      {"maps\\zoo.obj", "C:\\out", "zoo", "maps\\zoo.map"},
      // File names by Windows rules: letter case and the folder's spelling aside.
      {"maps\\ZOO.jmf", "c:\\OUT\\.", "ZOO", "maps\\zoo.map"},
      {"maps\\big.map", "C:\\out", "big", "maps\\big.rmf"},
      {"maps\\big_1.map", "C:\\out", "big_1", "maps\\big.rmf"},
      {"maps\\zoo.obj", "C:\\out\\zoo", "zoo", ""},
      {"maps\\zoo2.obj", "C:\\out", "zoo2", ""},
  };
  for (const Case& c : cases) {
    if (c.earlier.empty()) {
      EXPECT_NO_THROW(outputs.check_free(c.input, c.folder, c.base)) << c.input;
      continue;
    }
    // The later input's own spelling goes into the message, so the ZOO case expects ZOO.smd, while
    // the earlier input appears as it was recorded.
    EXPECT_TRUE(test::fails_as([&] { outputs.check_free(c.input, c.folder, c.base); },
                               {"QuarvelError", c.input + " would overwrite " + c.base + ".smd and " +
                                                    c.base + ".qc, which " + c.earlier +
                                                    " wrote in this run; convert it into another "
                                                    "folder with -o"}))
        << c.input;
  }
}

TEST(BatchOutcome, TotalsThenEachFailureInInputOrder) {
  // An empty second text counts as converted; a failed compile counts as a failed input.
  EXPECT_EQ(batch_outcome_text({{"a.map", ""}, {"b.map", "bad brush"}, {"c.obj", ""},
                                {"d.rmf", "compile: failed (too many normals)"}}),
            "2 converted, 2 failed\n  b.map: bad brush\n  d.rmf: compile: failed (too many normals)");
  EXPECT_EQ(batch_outcome_text({{"a.map", ""}, {"b.map", ""}}), "2 converted, 0 failed");
}

}  // namespace
}  // namespace quarvel
