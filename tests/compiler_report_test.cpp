/*
 * Checks which line of the compiler's two output streams is chosen as its error, with one table
 * row per situation.
 */
#include "app/compiler_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel {
namespace {

TEST(CompilerErrorLine, TheLineAfterTheBannerElseTheLastLine) {
  struct Case {
    const char* name;
    std::string out, err, line;
  };
  // In the first row the line after the banner wins although "end" follows it; without a banner,
  // standard output's last line wins although the error stream holds "x". The \xE9 byte must come
  // back as four plain characters.
  const std::vector<Case> cases = {
      {"banner", "grouping 1\n************ ERROR ************\ntoo many vertices in model: \"a_6\"\n\nend\n",
       "", "too many vertices in model: \"a_6\""},
      {"banner with CR LF and blank lines after it",
       "************ ERROR ************\r\n\r\n  too many normals\r\n", "", "too many normals"},
      {"no banner: the last line", "Compiling a.mdl\nERROR: bad skin\n\n", "x\n", "ERROR: bad skin"},
      {"a banner with nothing after it: the last line", "first\n*** ERROR ***\n", "",
       "*** ERROR ***"},
      {"nothing on standard output: the error stream's last line", " \n", "note\ncrash\n", "crash"},
      {"nothing at all", "", "\n", ""},
      {"other bytes escaped", "************ ERROR ************\ncaf\xE9\n", "", "caf\\xE9"},
  };
  for (const Case& c : cases) EXPECT_EQ(compiler_error_line(c.out, c.err), c.line) << c.name;
}

}  // namespace
}  // namespace quarvel
