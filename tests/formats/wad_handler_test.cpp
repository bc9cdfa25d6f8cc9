/*
 * Runs WadHandler over real folders and checks where a texture is taken from: a tool name needs no
 * file, an image in the output folder comes next, then one beside the level, then the packages in
 * their search order. The fixture fills wad_settings before handler() builds from it, and a test
 * may then name the level's own packages through set_wadlist before asking with check_texture. Two
 * records made by the fixture's callbacks, the paths opened and the log text, show which packages
 * were touched and what was said. Both are shared by the handlers of one test, so they are cleared
 * where only later events matter. Images written to the output folder also last between handlers
 * and can satisfy a later check.
 */
#include "formats/wad_handler.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/hostfs.hpp"
#include "platform/winpath.hpp"
#include "support/bmp_check.hpp"
#include "support/wad_builder.hpp"
#include "support/scratch_dir.hpp"

namespace quarvel {
namespace {

namespace wadkit = test::wadkit;
namespace fs = std::filesystem;

wadkit::LumpFixture lump(std::string name, std::uint32_t w, std::uint32_t h, unsigned seed) {
  wadkit::LumpFixture t;
  t.name = std::move(name);
  t.width = w;
  t.height = h;
  t.pixels = wadkit::pattern_pixels(w, h, seed);
  t.palette = wadkit::pattern_palette(seed);
  return t;
}

// The members are set by position, in the order width, height, indices, palette.
PaletteImage image_of(const wadkit::LumpFixture& t) {
  return PaletteImage{t.width, t.height, t.pixels, t.palette};
}

std::size_t count_of(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  // The search moves on by one character, so overlapping matches would count separately: aa occurs
  // twice in aaa.
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A directory listing has no fixed order, so callers search the result or test it for being empty.
// Sub folders are listed by name but not entered.
std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  return out;
}

// A level folder, an output folder and a mod folder below one test folder;
// the handler's log lines are kept in log_text as the console shows them.
class WadHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These lie below root, so a write to maps/x through root and one to input + "/x" reach the
    // same file.
    input = root.file("maps");
    output = root.file("out");
    mod = root.file("steam/steamapps/common/Half-Life/valve");
    for (const auto& f : {input, output, mod}) fs::create_directories(f);
  }

  // Settings with the given cache size and package list, the mod folder set.
  void settings(long long cache = 10, const std::string& wad_list = "") {
    wad_settings.cache_size = cache;
    // An empty string stands for no packages at all, not for a list with one empty path.
    wad_settings.packages =
        wad_list.empty() ? std::vector<std::string>{} : std::vector<std::string>{wad_list};
    wad_settings.mod_folder = std::optional<std::string>(mod);
  }

  // A handler whose opened packages are recorded in `opened`.
  std::unique_ptr<WadHandler> handler(const std::string& in, const std::string& out) {
    const LogSink sink([this](LogKind kind, const std::string& text, const std::exception*) {
      // The log kind is the index into this array, so the order of the prefixes must match the
      // order of LogKind's values.
      const char* shown[] = {"INFO     : ", "WARNING  : ", "ERROR    : "};
      log_text += shown[static_cast<int>(kind)] + text + "\n";
    });
    auto h = std::make_unique<WadHandler>(in, out, wad_settings, sink);
    // The observer sees openings only, not lookups answered by a cached reader. That is what lets
    // tests tell the cache at work. Like the sink it holds the fixture's address, so a handler
    // must not outlive its test.
    h->set_open_observer([this](const std::string& path) { opened.push_back(path); });
    return h;
  }
  std::unique_ptr<WadHandler> handler() { return handler(input, output); }

  // Writes a package at an absolute path below the test folder.
  std::string package(const std::string& path, const std::vector<wadkit::LumpFixture>& lumps) {
    return root.write(path, wadkit::wad_bytes(lumps));
  }
  std::string mod_folder() const { return mod; }

  test::ScratchDir root;
  std::string input, output, mod;
  std::vector<std::string> opened;
  WadSettings wad_settings;
  std::string log_text;
};

TEST_F(WadHandlerTest, ToolTexturesInAnyCaseTouchNothing) {
  settings();
  // A package that would fail if it were ever opened.
  root.write("maps/broken.wad", "WAD2 not a texture package");
  auto h = handler();
  // Mixed case is used on purpose: the match must not depend on it.
  for (const char* name : {"CLIP", "Sky", "origin", "AAATRIGGER", "cliphull3", "NULL"})
    EXPECT_TRUE(h->check_texture(name)) << name;
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(entries_of(output).empty());

  TextureRecord face;
  face.name = "BeVeL";
  EXPECT_TRUE(WadHandler::skip_face(face));
  // Only whole names match: skybox begins with a tool name but is an ordinary texture.
  face.name = "skybox";
  EXPECT_FALSE(WadHandler::skip_face(face));
  // Every tool name in capitals is one; names one letter longer or shorter,
  // and names of no tool's length, are not.
  for (const std::string_view tool : WadHandler::SKIP_TEXTURES) {
    // A new entry in the list that equals another plus an S, or another less its first letter,
    // would make these checks fail although the lookup is right.
    std::string upper(tool);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(WadHandler::is_skip_texture(upper)) << upper;
    EXPECT_FALSE(WadHandler::is_skip_texture(upper + "S")) << upper;
    EXPECT_FALSE(WadHandler::is_skip_texture(upper.substr(1))) << upper;
  }
  for (const std::string& name :
       std::vector<std::string>{"", "K_ROAD2B", "noclip!", std::string(31, 'a'), std::string(40, 'a')})
    EXPECT_FALSE(WadHandler::is_skip_texture(name)) << name;
  // Not a tool texture: it is searched for, and the broken package fails.
  EXPECT_THROW(h->check_texture("skybox"), InvalidFormatException);
}

TEST_F(WadHandlerTest, ExtractsByNameAsAskedWithExactImages) {
  settings();
  const auto crate = lump("crate01", 24, 40, 1);
  const auto long_name = lump("ABCDEFGHIJKLMNOP", 16, 16, 2);
  const auto fence = lump("{fence", 32, 8, 3);
  const auto dup_first = lump("dup", 8, 8, 4);
  const auto dup_last = lump("Dup", 16, 8, 5);
  const std::string pak =
      package(input + "/textures.wad", {crate, long_name, fence, dup_first, dup_last});
  auto h = handler();

  // Drops whatever the handler may have logged while it was built.
  log_text.clear();
  EXPECT_TRUE(h->check_texture("Crate01"));
  EXPECT_TRUE(h->check_texture("abcdefghijklmnop"));
  EXPECT_TRUE(h->check_texture("{FENCE"));
  EXPECT_TRUE(h->check_texture("DUP"));
  const std::string log = log_text;

  // The path is joined the way the handler joins it, as the openings are compared as text and
  // another separator would not match.
  const std::string listed = winpath::join(input, "textures.wad");
  EXPECT_NE(log.find("INFO     : Texture Crate01.bmp not found in input file's directory. Searching directory "
                     "for .wad packages...\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("INFO     : Extracting Crate01 from " + hostfs::display(listed) + ".\n"), std::string::npos) << log;
  EXPECT_EQ(opened, std::vector<std::string>{listed}) << "opened once, then served from the cache";

  // Each file takes the spelling of the request, while the content comes from the stored lump. For
  // DUP that is the later of the two, 16 wide instead of 8.
  const std::vector<std::pair<std::string, const wadkit::LumpFixture*>> saved{
      {"Crate01", &crate}, {"abcdefghijklmnop", &long_name}, {"{FENCE", &fence}, {"DUP", &dup_last}};
  for (const auto& [name, fixture] : saved) {
    SCOPED_TRACE(name);
    const std::string file = output + "/" + name + ".bmp";
    ASSERT_TRUE(fs::exists(file));
    wadkit::expect_same_image(wadkit::decode_bmp8(test::read_text(file)), image_of(*fixture));
    // Fatal, because the pointer is followed on the next line.
    ASSERT_NE(h->get_texture(name), nullptr);
    wadkit::expect_same_image(*h->get_texture(name), image_of(*fixture));
  }
  const auto names = entries_of(output);
  // The listing gives the name as stored on disk. Asking whether crate01.bmp exists would say yes
  // on a file system without letter case.
  EXPECT_NE(std::find(names.begin(), names.end(), "Crate01.bmp"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "crate01.bmp"), names.end());
  EXPECT_EQ(h->get_texture("crate01"), nullptr) << "remembered under the name as asked only";

  int w = 0, hgt = 0, channels = 0;
  // A second decoder checks the file independently of the one in the test support. The 3 asks for
  // RGB whatever the file stores.
  stbi_uc* rgb = stbi_load((output + "/Crate01.bmp").c_str(), &w, &hgt, &channels, 3);
  ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 24);
  EXPECT_EQ(hgt, 40);
  // Pixel 959 is row 39, column 23. Bitmap rows are commonly stored bottom up, so a flipped image
  // would show here.
  const std::size_t last = 24 * 40 - 1;  // bottom-right pixel
  const auto index = static_cast<unsigned char>(crate.pixels[last]);
  // Red and blue are both compared because bitmaps keep blue first; a swap of the two would pass a
  // check of green alone.
  EXPECT_EQ(rgb[last * 3 + 0], crate.palette[index * 3 + 0]);
  EXPECT_EQ(rgb[last * 3 + 2], crate.palette[index * 3 + 2]);
  stbi_image_free(rgb);
}

TEST_F(WadHandlerTest, OutputFileWinsAndInputFileIsCopiedWithItsTimes) {
  settings();
  package(input + "/textures.wad", {lump("Crate", 16, 16, 1), lump("Wood", 16, 16, 2)});
  // The text is not a picture at all: the file's presence settles the question and its content is
  // neither checked nor replaced.
  root.write("out/Crate.bmp", "kept as it is");
  root.write("maps/Crate.bmp", "other picture");
  const std::string wood_in = root.write("maps/Wood.bmp", "wood picture");
  // Whole seconds: every file system keeps those exactly.
  const auto old_time = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                                 std::chrono::hours(24 * 400));
  // A time 400 days back cannot be mistaken for that of a copy made just now.
  fs::last_write_time(wood_in, old_time);
  auto h = handler();

  EXPECT_TRUE(h->check_texture("Crate"));
  EXPECT_EQ(test::read_text(output + "/Crate.bmp"), "kept as it is");
  EXPECT_TRUE(h->check_texture("Wood"));
  EXPECT_EQ(test::read_text(output + "/Wood.bmp"), "wood picture");
  EXPECT_EQ(fs::last_write_time(output + "/Wood.bmp"), old_time);
  EXPECT_TRUE(opened.empty());
  // A copied image is not decoded or remembered; only textures extracted from a package can be had
  // from get_texture.
  EXPECT_EQ(h->get_texture("Wood"), nullptr);

  // Output folder and input folder the same: found in place, nothing copied.
  auto same = handler(input, input);
  EXPECT_TRUE(same->check_texture("Wood"));
  EXPECT_EQ(fs::last_write_time(wood_in), old_time);
  EXPECT_TRUE(opened.empty());
}

// A miss is not remembered, so asking twice must give both messages twice.
TEST_F(WadHandlerTest, MissingEverywhereLogsBothMessagesEachTime) {
  settings();
  package(input + "/textures.wad", {lump("Crate", 16, 16, 1)});
  auto h = handler();
  log_text.clear();
  EXPECT_FALSE(h->check_texture("Nowhere"));
  EXPECT_FALSE(h->check_texture("Nowhere"));
  const std::string log = log_text;
  EXPECT_EQ(count_of(log, "INFO     : Texture Nowhere.bmp not found in input file's directory. Searching "
                          "directory for .wad packages...\n"),
            2u);
  EXPECT_EQ(count_of(log, "WARNING  : Texture Nowhere not found in neither input file's directory or any .wad "
                          "packages within that directory. Please place the .wad package containing the texture "
                          "in the input file's directory and re-run the application or extract the textures "
                          "manually prior to compilation. Packages searched: " +
                              hostfs::display(winpath::join(input, "textures.wad")) + ".\n"),
            2u);
  EXPECT_TRUE(entries_of(output).empty());
}

TEST_F(WadHandlerTest, PackageListIsSettingsThenModFolderThenInputFolder) {
  // DECALS.WAD is searched when the settings name it, never when a scan finds it.
  const std::string named = package(root.file("elsewhere/DECALS.WAD"), {lump("a", 16, 16, 1)});
  package(mod + "/mod.wad", {lump("b", 16, 16, 2)});
  package(mod + "/decals.wad", {lump("c", 16, 16, 3)});
  package(input + "/level.WAD", {lump("d", 16, 16, 4)});
  package(input + "/DECALS.WAD", {lump("e", 16, 16, 5)});
  package(input + "/Gfx.wad", {lump("f", 16, 16, 6)});
  // Only names ending in .wad count in a folder scan, in either case, as level.WAD below shows.
  root.write("maps/notes.txt", "not a package");
  settings(0, named);
  auto h = handler();
  EXPECT_FALSE(h->check_texture("missing"));
  // Gfx.wad in the level folder is passed over by the scan just as both decals packages are. The
  // failed search opens the whole list, so this is its full order.
  const std::vector<std::string> want{named, winpath::join(mod_folder(), "mod.wad"), winpath::join(input, "level.WAD")};
  EXPECT_EQ(opened, want);
  // Lump a is in the decals package named by the settings and is found; lump e is only in the one
  // a scan passes over.
  EXPECT_TRUE(h->check_texture("A"));
  EXPECT_FALSE(h->check_texture("e"));
}

TEST_F(WadHandlerTest, LevelPackagesAreSearchedFirstThenTheOthersEachFileOnce) {
  // The same texture in every package: the first one searched gives it.
  const std::string listed = package(root.file("paks/listed.wad"), {lump("both", 16, 16, 1)});
  const std::string first = package(root.file("paks/first.wad"), {lump("both", 16, 16, 2), lump("a", 16, 16, 2)});
  const std::string second = package(root.file("paks/second.wad"), {lump("both", 16, 16, 3)});
  const std::string local = package(input + "/local.wad", {lump("both", 16, 16, 4), lump("b", 16, 16, 4)});
  package(mod + "/mod.wad", {lump("m", 16, 16, 5)});
  // Every package that holds this texture uses another seed, so the image tells which one it came
  // from.
  settings(10, listed);
  const std::string mod_wad = winpath::join(mod_folder(), "mod.wad");
  const std::string local_wad = winpath::join(input, "local.wad");

  auto h = handler();
  // The empty entries are skipped without a message or an opening.
  h->set_wadlist({"", first, "", second});
  EXPECT_TRUE(h->check_texture("both"));
  wadkit::expect_same_image(*h->get_texture("both"), image_of(lump("both", 16, 16, 2)));
  // The search ends at the first hit, so second.wad is not even opened.
  EXPECT_EQ(opened, std::vector<std::string>{first});
  // A texture the level's packages lack: the settings' list, the mod
  // folder, the input folder, each file once though the level names it too.
  h->set_wadlist({local});
  EXPECT_TRUE(h->check_texture("m"));
  // first.wad was opened for the earlier list and is not searched now. The other three follow in
  // order, and the input folder's scan adds nothing because local.wad has been searched already.
  EXPECT_EQ(opened, (std::vector<std::string>{first, local, listed, mod_wad}));
  log_text.clear();
  EXPECT_FALSE(h->check_texture("nowhere"));
  EXPECT_NE(log_text.find("prior to compilation. Packages searched: " + hostfs::display(local) + ", " +
                          hostfs::display(listed) + ", " + hostfs::display(mod_wad) + ".\n"),
            std::string::npos)
      << log_text;

  // Nothing but empty entries: the level names no package.
  opened.clear();
  // A new handler starts with an empty cache, so its openings show the whole search order again.
  // Texture b lies in the last package of that order.
  auto kept = handler();
  kept->set_wadlist({""});
  kept->set_wadlist({});
  EXPECT_TRUE(kept->check_texture("b"));
  EXPECT_EQ(opened, (std::vector<std::string>{listed, mod_wad, local_wad}));
  // A later list replaces the level's earlier one.
  kept->set_wadlist({first});
  kept->set_wadlist({second});
  // Only first.wad holds this texture, so a find would mean that the earlier list was still in
  // use.
  EXPECT_FALSE(kept->check_texture("a"));
  // The other packages are still cached from the search for b, which leaves second.wad as the
  // latest one opened.
  EXPECT_EQ(opened.back(), second);
}

TEST_F(WadHandlerTest, AbsentPackageListFileIsWarnedOfAndTheOthersSearched) {
  package(input + "/local.wad", {lump("here", 16, 16, 1)});
  const std::string absent = root.file("lists/absent.txt");
  // The setting holds the failure itself; whether it matters depends on whether the list file
  // exists. The mod folder is left unset in this test.
  wad_settings.packages = Setting<std::vector<std::string>>::failed(
      std::make_exception_ptr(QuarvelError("Could not open " + absent)));
  wad_settings.list_file = absent;
  auto h = handler();
  EXPECT_TRUE(h->check_texture("here"));
  EXPECT_FALSE(h->check_texture("nowhere"));
  // Two searches ran, but the warning appears once for the handler.
  EXPECT_EQ(count_of(log_text, "WARNING  : The package list " + hostfs::display(absent) +
                                   " does not exist. Searching the other packages.\n"),
            1u)
      << log_text;
  EXPECT_EQ(opened, std::vector<std::string>{winpath::join(input, "local.wad")});

  // A list file that is there but cannot be read still fails.
  const std::string folder = root.file("lists");
  // A folder in place of the list file: the path exists, so the failure is not excused as an
  // absent list.
  fs::create_directories(folder);
  wad_settings.list_file = folder;
  wad_settings.packages = Setting<std::vector<std::string>>::failed(
      std::make_exception_ptr(QuarvelError("Could not open " + folder)));
  // The image extracted above would otherwise answer the check from the output folder, and the
  // packages would not be needed.
  fs::remove(output + "/here.bmp");
  auto failing = handler();
  EXPECT_THROW(failing->check_texture("here"), QuarvelError);
}

TEST_F(WadHandlerTest, NotFoundSaysThatNoPackageWasSearched) {
  settings();
  auto h = handler();
  EXPECT_FALSE(h->check_texture("nowhere"));
  EXPECT_NE(log_text.find("prior to compilation. No package was searched.\n"), std::string::npos) << log_text;
}

TEST_F(WadHandlerTest, CacheDropsTheOldestReaderFirst) {
  const std::string a = package(root.file("paks/A.wad"), {lump("in_a", 16, 16, 1)});
  const std::string b = package(root.file("paks/B.wad"), {lump("in_b", 16, 16, 2)});
  const std::string c = package(root.file("paks/C.wad"), {lump("in_c", 16, 16, 3)});
  settings(2);

  auto h = handler();
  h->set_wadlist({a, b, c});
  EXPECT_TRUE(h->check_texture("in_c"));
  EXPECT_EQ(opened, (std::vector<std::string>{a, b, c}));
  // Opening C went past the limit of 2 and dropped A, the first one opened.
  EXPECT_EQ(h->cached_packages(), (std::vector<std::string>{b, c}));
  EXPECT_FALSE(h->check_texture("nowhere"));
  // With three packages and room for two, each search in list order drops the one needed next: A
  // pushes out B, B pushes out C, and C pushes out A. All three are opened again.
  EXPECT_EQ(opened, (std::vector<std::string>{a, b, c, a, b, c}));
  EXPECT_EQ(h->cached_packages(), (std::vector<std::string>{b, c}));

  // A hit does not refresh: A was just used, yet it goes before B.
  opened.clear();
  // Without this the second lookup would be answered by the earlier file and C would not be
  // opened.
  fs::remove(output + "/in_c.bmp");
  auto fresh = handler();
  fresh->set_wadlist({a, b});
  EXPECT_TRUE(fresh->check_texture("in_b"));
  fresh->set_wadlist({a, c});
  EXPECT_TRUE(fresh->check_texture("in_c"));
  // The second list finds A in the cache, so it is not opened again. Opening C then drops A, since
  // the age counts from the opening and not from the last use.
  EXPECT_EQ(opened, (std::vector<std::string>{a, b, c}));
  EXPECT_EQ(fresh->cached_packages(), (std::vector<std::string>{b, c}));
}

TEST_F(WadHandlerTest, CacheOfZeroOrLessNeverDrops) {
  const std::string a = package(root.file("paks/A.wad"), {lump("in_a", 16, 16, 1)});
  const std::string b = package(root.file("paks/B.wad"), {lump("in_b", 16, 16, 2)});
  const std::string c = package(root.file("paks/C.wad"), {lump("in_c", 16, 16, 3)});
  for (const long long cache : {0LL, -1LL}) {
    SCOPED_TRACE(cache);
    settings(cache);
    // The record is shared by both rounds, so it starts anew for each limit.
    opened.clear();
    auto h = handler();
    h->set_wadlist({a, b, c});
    // The miss comes first and opens all three packages; the lookup after it must add no opening.
    EXPECT_FALSE(h->check_texture("nowhere"));
    EXPECT_TRUE(h->check_texture("in_c"));
    EXPECT_EQ(opened, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(h->cached_packages(), (std::vector<std::string>{a, b, c}));
  }
}

TEST_F(WadHandlerTest, MissingPackageIsLookedForBesideTheLevelThenInModFolder) {
  settings();
  const auto hl = lump("halftex", 16, 16, 1);
  package(input + "/halflife.wad", {hl});
  package(mod + "/Liquids.wad", {lump("water", 16, 16, 2)});
  package(root.file("paks/present.wad"), {lump("here", 16, 16, 3)});
  const std::string gone = "C:\\nowhere\\gone.wad";
  // The folder exists nowhere here; only the last part of the path is used to look beside the
  // level.
  const std::string halflife = "C:\\Sierra\\Half-Life\\valve\\halflife.wad";
  const std::string liquids = "\\old\\mod\\LIQUIDS.WAD";  // letter case differs on disk
  const std::string present = root.file("paks/present.wad");
  auto h = handler();
  h->set_wadlist({gone, halflife, liquids, present});

  log_text.clear();
  EXPECT_TRUE(h->check_texture("HalfTex"));
  EXPECT_TRUE(h->check_texture("water"));
  EXPECT_TRUE(h->check_texture("here"));
  // Three misses walk the whole list again, to show that the notices about absent packages are not
  // repeated.
  for (const char* name : {"x1", "x2", "x3"}) EXPECT_FALSE(h->check_texture(name));
  const std::string log = log_text;

  const std::string found_hl = winpath::join(input, "halflife.wad");
#ifdef _WIN32
  // A file system without letter case finds the package under the name asked for.
  const std::string found_liquids = winpath::join(mod_folder(), "LIQUIDS.WAD");
#else
  const std::string found_liquids = winpath::join(mod_folder(), "Liquids.wad");
#endif
  EXPECT_EQ(count_of(log, "INFO     : Package " + gone + " was not found. Skipping it.\n"), 1u) << log;
  EXPECT_EQ(count_of(log, "INFO     : Package " + halflife + " was not found. Using " + hostfs::display(found_hl) + " instead.\n"), 1u)
      << log;
  EXPECT_EQ(count_of(log, "INFO     : Package " + liquids + " was not found. Using " + hostfs::display(found_liquids) + " instead.\n"),
            1u)
      << log;
  // Three in total, so the package that was present at its own path caused no notice.
  EXPECT_EQ(count_of(log, "was not found"), 3u);
  EXPECT_NE(log.find("INFO     : Extracting HalfTex from " + hostfs::display(found_hl) + ".\n"), std::string::npos) << log;
  wadkit::expect_same_image(wadkit::decode_bmp8(test::read_text(output + "/HalfTex.bmp")),
                            image_of(hl));
  // The replacements also lie in the two scanned folders, yet each is opened once.
  EXPECT_EQ(opened, (std::vector<std::string>{found_hl, found_liquids, present}));
}

TEST_F(WadHandlerTest, PackagesThatExistButAreBrokenStillFail) {
  settings();
  const std::string bad = root.write("paks/bad.wad", "WAD2....");
  // Writing a file below it makes folder.wad a folder, which exists under a package's name but
  // cannot be read as one.
  root.write("paks/folder.wad/keep", "");
  const std::string dir_pkg = root.file("paks/folder.wad");
  auto h = handler();
  // An absent package is skipped with a notice, but one that exists and is damaged must stop the
  // search, or its textures would be reported as simply not found.
  h->set_wadlist({bad});
  try {
    h->check_texture("any");
    ADD_FAILURE() << "no failure";
  } catch (const InvalidFormatException& e) {
    EXPECT_EQ(std::string(e.what()), hostfs::display(bad) + " is not a valid WAD3 file.");
  }
  auto h2 = handler();
  h2->set_wadlist({dir_pkg});
  // Any QuarvelError will do here; the type and text for a folder are left open.
  EXPECT_THROW(h2->check_texture("any"), QuarvelError);
}

TEST_F(WadHandlerTest, UnsafeTextureNamesAreRefusedWithoutTouchingFiles) {
  settings();
  // Files an unsafe name could reach if it were used as a path.
  root.write("evil.bmp", "outside the level folder");
  // This file would be found if sub/x were joined to the level folder as a path.
  root.write("maps/sub/x.bmp", "in a sub folder");
  // These names hold punctuation, a space or digits but neither separators nor control characters,
  // so they must go through unchanged.
  const std::vector<wadkit::LumpFixture> lumps{lump("{fence", 16, 16, 1), lump("!water", 16, 16, 2),
                                           lump("+0button", 16, 16, 3), lump("-1lift", 16, 16, 4),
                                           lump("~light", 16, 16, 5),  lump("_under", 16, 16, 6),
                                           lump("with space", 16, 16, 7), lump("a1", 16, 16, 8)};
  package(input + "/textures.wad", lumps);
  auto h = handler();

  log_text.clear();
  // Separators of both kinds, a drive prefix, and control characters including NUL and DEL. The
  // length of 5 keeps the NUL and the x behind it in the name.
  const std::vector<std::string> unsafe{"../evil", "sub/x", "sub\\x", "C:evil", "tab\there",
                                        std::string("nul\0x", 5), "del\x7F", "line\nbreak"};
  for (const std::string& name : unsafe) EXPECT_FALSE(h->check_texture(name)) << name;
  const std::string log = log_text;
  for (const std::string& name : unsafe)
    EXPECT_EQ(count_of(log, "ERROR    : Texture name " + name + " is not a valid file name\n"), 1u) << name;
  // The refusal comes before the search: no package is opened even though one lies in the level
  // folder.
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(entries_of(output).empty());

  for (const auto& t : lumps) {
    EXPECT_TRUE(h->check_texture(t.name)) << t.name;
    // The texture's name is used as the file name as it stands, with no character replaced.
    EXPECT_TRUE(fs::exists(output + "/" + t.name + ".bmp")) << t.name;
  }
}

}  // namespace
}  // namespace quarvel
