/*
 * Checks the reading and writing of settings files on short texts held in the tests.
 * IniFile::parse splits a text into sections and raw values and fails at once on malformed lines,
 * while references inside a value are replaced only when get reads it, so a bad reference shows up
 * there. get_bool, get_whole and get_number convert a value and raise ConversionError when it does
 * not fit. The last test goes the other way: it sets values, writes them out and parses the result
 * again.
 */
#include "platform/ini.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarvel {
namespace {

// The text of the failure of kind E that f raises; another kind fails the test.
template <class E, class F>
std::string failure_text(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  // Matches none of the expected messages, so a call that raises nothing fails the comparison.
  return "<nothing raised>";
}

// In expected, nullopt stands for a key that is absent and an empty text for a key with nothing
// after its delimiter.
struct ValueCase {
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

TEST(IniFile, ReadsTheDialect) {
  // Indentation carries meaning here: a line deeper than its key continues the value, even when it
  // looks like a key or a section. The indented [appconfig] therefore opens nothing and "lower"
  // still belongs to AppConfig; only the later [appconfig] at the margin starts a section.
  const IniFile ini = IniFile::parse(R"(# settings written by hand
; another comment style
[DEFAULT]
shared = from default
[AppConfig]
Smoothing Threshold = 45.5
colon: uses the other delimiter
first : of = either: wins
  indented = a deeper key line continues the value above
spaced   =    padded value   
empty =
C:\b.wad,
wad list = C:\a.wad,
    C:\b.wad,
  # a comment line inside a value is skipped

    C:\c.wad


after = 1
  [indented] = continues "after"
    [appconfig]
lower = key of the same section
[appconfig]
shared = own value
)");
  // The first delimiter on a line splits it, so "first : of = either: wins" has the key "first".
  // In "wad list" the comment line vanishes, the blank line inside stays as an empty one (hence
  // the double \n), and blank lines after the last entry are dropped.
  const std::vector<ValueCase> cases{
      {"AppConfig", "smoothing threshold", "45.5"},
      {"AppConfig", "SMOOTHING THRESHOLD", "45.5"},
      {"AppConfig", "colon", "uses the other delimiter"},
      {"AppConfig", "first",
       "of = either: wins\nindented = a deeper key line continues the value above"},
      {"AppConfig", "indented", std::nullopt},
      {"AppConfig", "spaced", "padded value"},
      {"AppConfig", "empty", ""},
      {"AppConfig", "c", "\\b.wad,"},  // a drive colon is a delimiter too
      {"AppConfig", "wad list", "C:\\a.wad,\nC:\\b.wad,\n\nC:\\c.wad"},
      {"AppConfig", "after", "1\n[indented] = continues \"after\"\n[appconfig]"},
      {"AppConfig", "lower", "key of the same section"},
      {"AppConfig", "shared", "from default"},
      {"appconfig", "shared", "own value"},  // section names keep their case
      {"appconfig", "colon", std::nullopt},
      {"DEFAULT", "shared", "from default"},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(ini.get(c.section, c.key), c.expected) << c.section << " / " << c.key;
  // DEFAULT lends its keys to the sections but is not listed as one.
  EXPECT_EQ(ini.sections(), (std::vector<std::string>{"AppConfig", "appconfig"}));
  EXPECT_FALSE(ini.has_section("APPCONFIG"));
  // An unknown section is an error even for a key that DEFAULT holds, whereas an unknown key in a
  // known section gives nullopt.
  EXPECT_EQ(failure_text<QuarvelError>([&] { ini.get("APPCONFIG", "shared"); }),
            "No section [APPCONFIG] in the settings file");
}

TEST(IniFile, AcceptsWindowsAndOldMacLineBreaksAndAByteOrderMark) {
  // The byte order mark must not become part of "[S]". The two lone \r after b.wad are two line
  // breaks, so a blank line ends the value; whatever the break in the text, the value joins its
  // lines with \n.
  const IniFile ini =
      IniFile::parse("\xEF\xBB\xBF[S]\r\nwad list = a.wad,\r\n  b.wad\r\rnext = 2\r\n");
  EXPECT_EQ(ini.get("S", "wad list"), "a.wad,\nb.wad");
  EXPECT_EQ(ini.get("S", "next"), "2");
}

TEST(IniFile, ReadsBooleansWholeNumbersAndNumbers) {
  const IniFile ini = IniFile::parse(R"([S]
t1 = 1
t2 = YES
t3 = True
t4 = oN
f1 = 0
f2 = no
f3 = FALSE
f4 = Off
bad = maybe
blank =
whole = 10
spaced whole =  -12
fraction = 1.5
number = 60.0
exponent = -1e-3
word = sixty
)");
  for (const char* key : {"t1", "t2", "t3", "t4"}) EXPECT_EQ(ini.get_bool("S", key), true) << key;
  for (const char* key : {"f1", "f2", "f3", "f4"}) EXPECT_EQ(ini.get_bool("S", key), false) << key;
  // An absent key is no error, but a key present with an empty value is one, as "blank" shows
  // below.
  EXPECT_EQ(ini.get_bool("S", "missing"), std::nullopt);
  EXPECT_EQ(failure_text<ConversionError>([&] { ini.get_bool("S", "bad"); }),
            "Setting 'bad' in section [S] is not a boolean: 'maybe'");
  EXPECT_EQ(failure_text<ConversionError>([&] { ini.get_bool("S", "blank"); }),
            "Setting 'blank' in section [S] is not a boolean: ''");

  EXPECT_EQ(ini.get_whole("S", "whole"), 10);
  EXPECT_EQ(ini.get_whole("S", "spaced whole"), -12);
  EXPECT_EQ(failure_text<ConversionError>([&] { ini.get_whole("S", "fraction"); }),
            "Setting 'fraction' in section [S] is not a whole number: '1.5'");

  EXPECT_EQ(ini.get_number("S", "number"), 60.0);
  EXPECT_EQ(ini.get_number("S", "exponent"), -1e-3);
  EXPECT_EQ(failure_text<ConversionError>([&] { ini.get_number("S", "word"); }),
            "Setting 'word' in section [S] is not a number: 'sixty'");
}

TEST(IniFile, ReplacesReferencesWhenAValueIsRead) {
  const IniFile ini = IniFile::parse(R"([DEFAULT]
root = C:\Steam
[AppConfig]
steam directory = %(root)s\Library
studiomdl = %(Steam Directory)s\sdk\studiomdl.exe
percent = 100%% sure, %(rate)s
rate = 5%%
missing = %(nowhere)s\x
loop a = %(loop b)s
loop b = %(loop a)s
lone = 50% off
unclosed = %(root
)");
  // Takes two steps: "Steam Directory" is looked up without regard to case and gives
  // %(root)s\Library, whose root comes from DEFAULT as C:\Steam. get_raw returns the same value
  // with its reference untouched.
  EXPECT_EQ(ini.get("AppConfig", "studiomdl"), "C:\\Steam\\Library\\sdk\\studiomdl.exe");
  EXPECT_EQ(ini.get_raw("AppConfig", "studiomdl"), "%(Steam Directory)s\\sdk\\studiomdl.exe");
  // "%%" stands for one percent sign, also inside a value that is referred to: rate gives "5%".
  EXPECT_EQ(ini.get("AppConfig", "percent"), "100% sure, 5%");
  EXPECT_EQ(failure_text<QuarvelError>([&] { ini.get("AppConfig", "missing"); }),
            "Value of 'missing' in section [AppConfig] ('%(nowhere)s\\x') refers to the missing "
            "key 'nowhere'");
  // The loop is stopped by its depth, and the message quotes the key asked for with its raw value,
  // not the one where the limit was met.
  EXPECT_EQ(failure_text<QuarvelError>([&] { ini.get("AppConfig", "loop a"); }),
            "Value of 'loop a' in section [AppConfig] ('%(loop b)s') nests references more than "
            "10 deep (a reference loop?)");
  // The message ends with the rest of the value from the offending sign on.
  EXPECT_EQ(failure_text<QuarvelError>([&] { ini.get("AppConfig", "lone"); }),
            "Value of 'lone' in section [AppConfig] ('50% off'): '%' must be followed by '%' or a "
            "reference %(key)s: '% off'");
  EXPECT_EQ(failure_text<QuarvelError>([&] { ini.get("AppConfig", "unclosed"); }),
            "Value of 'unclosed' in section [AppConfig] ('%(root'): '%' must be followed by '%' "
            "or a reference %(key)s: '%(root'");
}

TEST(IniFile, TellsDuplicateKeysFromOtherMalformedText) {
  // Two unindented wad list lines on the same drive make the key "c" twice.
  EXPECT_EQ(failure_text<DuplicateKeyError>([] {
              IniFile::parse("[AppConfig]\nwad list = C:\\a.wad,\nC:\\b.wad,\nC:\\c.wad\n",
                             "config.ini");
            }),
            "config.ini, line 4: key 'c' appears twice in section [AppConfig]");
  // Keys are compared without regard to case, so "Key" and "key" collide, whichever delimiter
  // follows them.
  EXPECT_EQ(failure_text<DuplicateKeyError>(
                [] { IniFile::parse("[S]\nKey = 1\nkey: 2\n", "config.ini"); }),
            "config.ini, line 3: key 'key' appears twice in section [S]");

  const std::vector<std::pair<const char*, const char*>> malformed{
      {"[S]\na = 1\n[T]\n[S]\n", "config.ini, line 4: section [S] appears twice"},
      {"\n# fine\nkey = 1\n[S]\n", "config.ini, line 3: text before the first section: 'key = 1'"},
      {"[S]\na = 1\njust words\n= no key\n[]\n",
       "config.ini holds lines that are neither a section, a key nor a comment:\n"
       "  config.ini, line 3: 'just words'\n"
       "  config.ini, line 4: '= no key'\n"
       "  config.ini, line 5: '[]'"},
  };
  for (const auto& [text, message] : malformed) {
    EXPECT_EQ(failure_text<IniSyntaxError>([&] { IniFile::parse(text, "config.ini"); }), message)
        << text;
  }
}

TEST(IniFile, WritesValuesUnreplacedAndReadsThemBack) {
  IniFile ini;
  // Refers to a key that is set only on the next line, which works because set and write leave
  // references unreplaced.
  ini.set("AppConfig", "Studiomdl", "%(steam directory)s\\studiomdl.exe");
  ini.set("AppConfig", "steam directory", "C:\\Steam");
  ini.set("AppConfig", "wad list", "");
  ini.set("halflife", "wad list", "a.wad,\nb.wad");
  ini.set("halflife", "fit", "no", "first words");
  ini.set("halflife", "Fit", "yes", "Fit: yes or no");  // one comment line, the last one set
  const std::string text = ini.write("\r\n");
  // Keys come out in lower case in the order first set, so "Fit" replaces the value and comment of
  // "fit" in its place. A line break inside a value is written with a tab after it, which makes
  // b.wad a continuation line when the text is parsed again.
  EXPECT_EQ(text,
            "[AppConfig]\r\n"
            "studiomdl = %(steam directory)s\\studiomdl.exe\r\n"
            "steam directory = C:\\Steam\r\n"
            "wad list = \r\n"
            "\r\n"
            "[halflife]\r\n"
            "wad list = a.wad,\r\n"
            "\tb.wad\r\n"
            "; Fit: yes or no\r\n"
            "fit = yes\r\n"
            "\r\n");
  const IniFile back = IniFile::parse(text);
  EXPECT_EQ(back.get("AppConfig", "studiomdl"), "C:\\Steam\\studiomdl.exe");
  EXPECT_EQ(back.get("halflife", "wad list"), "a.wad,\nb.wad");
  EXPECT_EQ(back.get_bool("halflife", "fit"), true);
  // A comment takes a single line after "; ", so one that holds a line break is refused.
  EXPECT_THROW(ini.set("halflife", "fit", "no", "two\nlines"), std::logic_error);
}

}  // namespace
}  // namespace quarvel
