/*
 * Checks Windows path rules on plain strings, with the working folder passed in as an argument, so
 * the expected results do not depend on where the tests run. Splitting off the drive and telling
 * rooted from absolute paths come first, then joining and normalising. Later tables build on
 * these: the output folder is a join followed by normpath, and absolute paths and input path parts
 * are expected in the same normal form.
 */
#include "platform/winpath.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarvel::winpath {
namespace {

struct Case2 {
  std::string in, expected;
};
// The meaning of a and b changes from table to table; the comment at the top of a table gives its
// column order where it is not simply two inputs and a result.
struct Case3 {
  std::string a, b, expected;
};

TEST(WinPath, SplitDriveKnowsLettersAndUncShares) {
  // Drive and rest put together give back the input unchanged, in its own letter case and with its
  // own separators. A malformed share leaves the drive empty and the whole text in the rest.
  const std::vector<Case3> cases{
      // path, drive, rest
      {"C:\\maps\\box.map", "C:", "\\maps\\box.map"},
      {"c:box.map", "c:", "box.map"},
      {"C:", "C:", ""},
      {"\\maps\\box.map", "", "\\maps\\box.map"},
      {"box.map", "", "box.map"},
      {"\\\\server\\share\\maps\\a.map", "\\\\server\\share", "\\maps\\a.map"},
      {"//server/share", "//server/share", ""},
      {"\\\\server", "", "\\\\server"},                   // no share name
      {"\\\\server\\\\share", "", "\\\\server\\\\share"},  // empty share name
      {"\\\\\\x", "", "\\\\\\x"},                         // three separators: not UNC
      {"1:x", "", "1:x"},                                 // only letters name drives
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const DriveSplit s = splitdrive(c.a);
    EXPECT_EQ(s.drive, c.b) << c.a;
    EXPECT_EQ(s.rest, c.expected) << c.a;
  }
}

TEST(WinPath, RootAndAbsoluteNeedTheRightParts) {
  // A leading separator gives a root, but without a drive the path still depends on the current
  // one, so it is not absolute. D:models has a drive and no root, and fails both checks.
  EXPECT_TRUE(has_root("\\converted"));
  EXPECT_TRUE(has_root("D:/models"));
  EXPECT_FALSE(has_root("D:models"));
  EXPECT_FALSE(has_root("out"));
  EXPECT_TRUE(is_absolute("D:\\models"));
  EXPECT_TRUE(is_absolute("\\\\server\\share"));
  EXPECT_FALSE(is_absolute("\\converted"));
  EXPECT_FALSE(is_absolute("D:models"));
}

TEST(WinPath, JoinFollowsDriveAndRootRules) {
  // A root in b discards a's folders but keeps a's drive or share, and a different drive discards
  // all of a. No separator goes between "C:" and "out", because C:\out would name the root folder
  // instead of the drive's current one; a share does get one.
  const std::vector<Case3> cases{
      {"C:\\maps", "out", "C:\\maps\\out"},
      {"C:\\maps\\", "out", "C:\\maps\\out"},
      {"C:\\maps", "\\converted", "C:\\converted"},
      {"C:\\maps", "D:\\models", "D:\\models"},
      {"C:\\maps", "D:out", "D:out"},
      {"C:\\maps", "c:out", "C:\\maps\\out"},  // same drive in another case: a's text stays
      {"maps", "\\converted", "\\converted"},
      {"", "out", "out"},
      {"C:", "out", "C:out"},
      {"\\\\srv\\share", "out", "\\\\srv\\share\\out"},
      {"\\\\srv\\share\\maps", "\\x", "\\\\srv\\share\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(join(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(WinPath, NormpathGivesTheFormMessagesShow) {
  // A ".." removes the folder before it, stays when a relative path has nothing left to remove,
  // and vanishes at a root: ..\..\a is kept, while C:\..\a becomes C:\a. A path reduced to nothing
  // becomes ".", but a bare drive stays "C:".
  const std::vector<Case2> cases{
      {"C:/maps//sub/./box.map", "C:\\maps\\sub\\box.map"},
      {"C:\\maps\\", "C:\\maps"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"C:.", "C:"},
      {"", "."},
      {".", "."},
      {".\\", "."},
      {"a\\..", "."},
      {"a\\b\\..\\c", "a\\c"},
      {"..\\..\\a", "..\\..\\a"},
      {"C:\\..\\a", "C:\\a"},
      {"\\..\\a", "\\a"},
      {"//srv/share/x/", "\\\\srv\\share\\x"},
      {"\\converted", "\\converted"},
  };
  for (const auto& c : cases) EXPECT_EQ(normpath(c.in), c.expected) << c.in;
}

TEST(WinPath, InputPathPartsFromOneTable) {
  struct Case {
    std::string path, folder, last, suffix, base;
  };
  // In each row base plus suffix equals the last component. Only the last dot counts, and dots in
  // folder names do not, so maps.d\box has no suffix. A trailing separator is ignored, and the
  // folder comes out in normal form.
  const std::vector<Case> cases{
      {"C:\\maps\\box.MAP", "C:\\maps", "box.MAP", ".MAP", "box"},
      {"box.map", ".", "box.map", ".map", "box"},
      {"box", ".", "box", "", "box"},
      {"box.txt", ".", "box.txt", ".txt", "box"},
      {".hidden", ".", ".hidden", "", ".hidden"},  // leading dot is no suffix
      {"crate.", ".", "crate.", "", "crate."},     // nor a trailing one
      {"a.b.jmf", ".", "a.b.jmf", ".jmf", "a.b"},
      {"..map", ".", "..map", ".map", "."},
      {"C:box.rmf", "C:", "box.rmf", ".rmf", "box"},
      {"C:\\box.rmf", "C:\\", "box.rmf", ".rmf", "box"},
      {"\\box.rmf", "\\", "box.rmf", ".rmf", "box"},
      {"/home/u/maps/Box.JMF", "\\home\\u\\maps", "Box.JMF", ".JMF", "Box"},
      {"maps.d\\box", "maps.d", "box", "", "box"},
      {"maps\\box.map\\", "maps", "box.map", ".map", "box"},
      {"maps/./sub//box.obj", "maps\\sub", "box.obj", ".obj", "box"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folder(c.path), c.folder) << c.path;
    EXPECT_EQ(last_component(c.path), c.last) << c.path;
    EXPECT_EQ(suffix(c.path), c.suffix) << c.path;
    EXPECT_EQ(base_name(c.path), c.base) << c.path;
  }
}

// The output folder is the input folder joined with the output-folder setting,
// in normal form; "." stands for a setting without value.
TEST(WinPath, OutputFolderFromSettingAndInputFolder) {
  const std::vector<Case3> cases{
      // input folder, setting, output folder
      {"C:\\maps", "out", "C:\\maps\\out"},
      {"C:\\maps", "a\\b", "C:\\maps\\a\\b"},
      {".", "out", "out"},
      {"C:\\maps", "\\converted", "C:\\converted"},
      {".", "\\converted", "\\converted"},
      {"maps", "\\converted", "\\converted"},
      {"C:\\maps", "D:\\models", "D:\\models"},
      {"C:\\maps", "D:out", "D:out"},
      {"C:\\maps", "C:out", "C:\\maps\\out"},
      {"C:\\maps", "c:out", "C:\\maps\\out"},
      {"c:\\maps", "C:out", "c:\\maps\\out"},
      {"d:\\maps", "D:out", "d:\\maps\\out"},
      {"C:\\maps", ".", "C:\\maps"},
      {"C:\\maps", "", "C:\\maps"},
      {".", ".", "."},
      {"\\home\\u\\maps", "converted", "\\home\\u\\maps\\converted"},
  };
  // Normalising has to follow the join, since joining a "." setting can leave a needless
  // component: C:\maps\. must end as C:\maps.
  for (const auto& c : cases)
    EXPECT_EQ(normpath(join(c.a, c.b)), c.expected) << c.a << " + " << c.b;
}

TEST(WinPath, AbsoluteResolvesAgainstTheWorkingFolder) {
  // A path with a drive but no root uses the working folder only if the drives match, ignoring
  // case. For D:box.map with C:\work no folder on D: is known, so the result starts at D:\.
  const std::vector<Case3> cases{
      // path, working folder, result
      {"box.map", "C:\\work", "C:\\work\\box.map"},
      {"..\\box.map", "C:\\work\\sub", "C:\\work\\box.map"},
      {"\\box.map", "C:\\work", "C:\\box.map"},
      {"D:\\x\\.\\y", "C:\\work", "D:\\x\\y"},
      {"c:box.map", "C:\\work", "C:\\work\\box.map"},
      {"D:box.map", "C:\\work", "D:\\box.map"},
      {"maps/box.map", "/home/u", "\\home\\u\\maps\\box.map"},
      {".", "/home/u", "\\home\\u"},
  };
  for (const auto& c : cases) EXPECT_EQ(absolute(c.a, c.b), c.expected) << c.a;
}

TEST(WinPath, DeviceNamesWhateverFollowsThem) {
  // Windows reserves these names whatever the extension, so the part before the first dot decides,
  // without its trailing spaces and in any case: "prn .x.y" is still PRN.
  for (const char* name : {"CON", "con.wad", "Nul.bmp", "AUX ", "prn .x.y", "COM1", "lpt9.tga",
                           "CONIN$", "conout$.txt"})
    EXPECT_TRUE(names_device(name)) << name;
  // COM and LPT need exactly one digit, and .con has nothing before its dot.
  for (const char* name : {"CONSOLE.wad", "COM", "COM10", "LPTX", "xCON", ".con", "", "null"})
    EXPECT_FALSE(names_device(name)) << name;
}

}  // namespace
}  // namespace quarvel::winpath
