// What a user sees when something goes wrong, one row per situation: the
// input, the exit status, whether the prompt came (a dropped-on console window
// closes without it), the console text and the line in the day's log file.
// Then several inputs at once: a drop of three files, one of them damaged, and
// a dropped folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/bmp_fixture.hpp"
#include "support/byte_writer.hpp"
#include "support/e2e.hpp"
#include "support/stand_in_compiler.hpp"
#include "support/wad_builder.hpp"

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

// Runs the executable on a table of situations, most of them mistakes, and compares exit status,
// prompt, error stream and log with what the row expects. Each row's setup fills a fresh sandbox,
// its arguments and expected texts have {box} replaced by that sandbox's folder, and one loop does
// the run and the checks. Small helpers write the cube levels, images and packages that the rows
// share. Two separate tests then cover several files and a folder given in one run, where the
// order of the report lines matters too.
constexpr const char* kPrompt = "Press Enter to exit...";
// Rows that use this need no compiler, so their outcome depends on the conversion alone.
constexpr const char* kNoCompile = "[AppConfig]\nautocompile = no\n";

// A cube whose faces carry the given textures (the first for the top face,
// the second for the rest); worldspawn_keys go into the worldspawn. The
// textures are scaled up so that their coordinates stay within studiomdl's
// range: the run warns (and logs) about coordinates it would clamp.
std::string cube_map(const std::string& top, const std::string& sides,
                     const std::string& worldspawn_keys = {}) {
  std::string map = "{\n\"classname\" \"worldspawn\"\n" + worldspawn_keys + "{\n";
  bool first = true;
  // Each face is a plane given by three points. The top, z = 64, has to stay first, since only the
  // first face gets the top texture.
  for (const char* points : {"( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 )",
                             "( 64 -64 -64 ) ( 64 64 -64 ) ( -64 64 -64 )",
                             "( 64 64 64 ) ( 64 64 -64 ) ( 64 -64 -64 )",
                             "( -64 -64 64 ) ( -64 -64 -64 ) ( -64 64 -64 )",
                             "( 64 64 64 ) ( -64 64 64 ) ( -64 64 -64 )",
                             "( -64 -64 64 ) ( 64 -64 64 ) ( 64 -64 -64 )"}) {
    // The last two numbers are the texture scale: a corner at 64 lies 64 / 8 = 8 pixels from the
    // texture's origin, half the width of a 16 pixel image.
    map += std::string(points) + " " + (first ? top : sides) + " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 8 8\n";
    first = false;
  }
  return map + "}\n}\n";
}

// One triangle whose texture NOWHERE is in no sandbox, so that it also serves as the model with a
// missing texture.
constexpr const char* kTriangleObj =
    "v 0 0 0\nv 64 0 0\nv 0 64 0\nvt 0 0 0\nvn 0 0 1\nusemtl NOWHERE\nf 1/1/1 2/1/1 3/1/1\n";

// A level with the texture CRATE beside it in maps/.
void crate_level(const Sandbox& box, const std::string& name) {
  // Leaves config.ini to the caller. Calling it again for a second level just writes the same
  // image once more.
  box.write("maps/" + name, cube_map("CRATE", "CRATE"));
  box.write("maps/CRATE.bmp", bmp_bytes(16, 16));
}

// One row of the table. In the rows, status 0 is a finished run, 1 a failure while working and 2 a
// command line that cannot be used. With prompt set, the standard output must be the prompt and
// nothing else; without it, the prompt must not occur there.
struct ProblemCase {
  std::string situation;
  std::function<void(const Sandbox&)> setup;  // writes config.ini and the inputs
  std::vector<std::string> args;              // "{box}" stands for the sandbox folder
  std::string workdir;                        // relative to the sandbox; "" is the sandbox
  int status;
  bool prompt;
  std::vector<std::string> console;  // texts the error stream holds
  std::string log;                   // a text the day's log holds; "" when no log is written
};

std::string filled(std::string text, const Sandbox& box) {
  // Each pass searches from the start again, so a text may name the folder several times. The
  // sandbox's own path must not contain {box}, or the loop would not end.
  for (std::size_t at; (at = text.find("{box}")) != std::string::npos;)
    text.replace(at, 5, box.dir().string());
  return text;
}

// A package of one texture of that name at path below the sandbox.
void write_package(const Sandbox& box, const std::string& path, const std::string& texture) {
  // Only the name matters to the rows; the other parts of the texture keep the fixture's own
  // values.
  wadkit::LumpFixture lump;
  lump.name = texture;
  box.write(path, wadkit::wad_bytes({lump}));
}

const std::vector<ProblemCase>& problem_cases() {
  // Built on the first call and kept. The setups capture nothing and get their sandbox as an
  // argument, so rows share no state and can be added or moved freely.
  static const std::vector<ProblemCase> cases{
      {"no input: how to use the program",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {}, "", 2, true,
       {"INFO     : Attempted to run without providing file\n",
        "drop its .map, .rmf, .jmf or .obj file (or several, or a folder of them) on quarvel",
        "Run quarvel --help for the options."},
       ""},
      {"an unsupported file type names every supported one",
       [](const Sandbox& box) { box.write("maps/notes.txt", "text"); },
       {"{box}/maps/notes.txt"}, "", 2, true,
       {"INFO     : Invalid file type. Must be .map, .obj, .rmf, or .jmf, but was .txt\n",
        "Error: File type must be .map, .obj, .rmf, or .jmf!\n"},
       "ERROR    : File type must be .map, .obj, .rmf, or .jmf!"},
      {"a level file that does not exist",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {"{box}/maps/gone.map"}, "", 1, true,
       {"Error: Could not open {box}/maps/gone.map: No such file or directory\n"},
       "Input file: {box}/maps/gone.map\n"},
      {"a damaged map names its line",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         box.write("maps/bad.map", "{\n\"classname\" \"worldspawn\"\nnot a key line\n}\n");
       },
       {"{box}/maps/bad.map"}, "", 1, true,
       {"Error: Unexpected entity data: not a key line\n  in {box}/maps/bad.map, line 3\n"},
       "Failure kind: QuarvelError\n"},
      {"a nan normal in an .obj, smoothed by angle, names its line",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         box.write("maps/nan.obj", "v 0 0 0\nv 64 0 0\nv 0 64 0\nvt 0 0 0\nvn nan 0 1\n"
                                   "usemtl NOWHERE\nf 1/1/1 2/1/1 3/1/1\n");
       },
       {"{box}/maps/nan.obj", "-s", "30"}, "", 1, true,
       {"Error: Could not convert 'nan' to a finite number\n  in {box}/maps/nan.obj, line 5\n"},
       "Failure kind: ConversionError\n"},
      // Quake 2 plane lines: the standard form followed by surface flags.
      // Not read: the failure says what the file is, at its line.
      {"a dropped Quake 2 map",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         box.write("maps/quake.map",
                   "{\n\"classname\" \"worldspawn\"\n{\n"
                   "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 ) CRATE 0 0 0 1 1 0 0 0\n}\n}\n");
       },
       {"{box}/maps/quake.map"}, "", 1, true,
       {"Error: {box}/maps/quake.map is a Quake 2 map, which this program cannot read.\n"
        "  in {box}/maps/quake.map, line 4\n"},
       "Failure kind: InvalidFormatException\n"},
      {"a truncated .rmf names its byte offset",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         ByteWriter w;
         // 4 bytes of version, 3 of "RMF" and 4 of the integer make 11, so the file ends just
         // where a string length should start, at offset 11.
         w.f32(2.2f).raw("RMF").i32(0);
         box.write("maps/cut.rmf", w.bytes());
       },
       {"{box}/maps/cut.rmf"}, "", 1, true,
       {"Error: Unexpected end of file while reading a string length\n"
        "  in {box}/maps/cut.rmf, at byte offset 11\n"},
       "Failure kind: TruncatedInput\n"},
      {"a file that is no .rmf at all",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // Long enough to hold a version and a mark, but the mark is not there, so this is
         // reported as a wrong format and not as a cut file.
         box.write("maps/text.rmf", "just some text\n");
       },
       {"{box}/maps/text.rmf"}, "", 1, true,
       {"Error: {box}/maps/text.rmf is not a valid RMF file.\n"},
       "Failure kind: InvalidFormatException\n"},
      {"a face of three points on one line (a zero-length normal)",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         std::string map = cube_map("CRATE", "CRATE");
         const std::string top = "( -64 64 64 ) ( 64 64 64 ) ( 64 -64 64 )";
         // The edges (1, 1, 1) and (2, 2, 2) are parallel, so their cross product is zero and
         // cannot be brought to length one. The text searched for must match the first face of
         // cube_map exactly; if it is not found, replace throws.
         map.replace(map.find(top), top.size(), "( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 )");
         box.write("maps/flat.map", map);
         // The texture is present, so that the face alone makes the run fail.
         box.write("maps/CRATE.bmp", bmp_bytes(16, 16));
       },
       {"{box}/maps/flat.map"}, "", 1, true,
       {"Error: float division by zero\n  in {box}/maps/flat.map, line 4\n"},
       "Failure kind: ZeroDivisionError\n"},
      {"the parent of -o is missing",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The level is a good one. Other rows show that a missing out folder is created; here its
         // parent is missing too, and that is not.
         crate_level(box, "box.map");
       },
       {"{box}/maps/box.map", "-o", "{box}/nowhere/out"}, "", 1, true,
       {"Error: Could not create folder {box}/nowhere/out: No such file or directory\n"},
       "ERROR    : Could not create folder {box}/nowhere/out"},
      {"an output file that cannot be written",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         crate_level(box, "box.map");
         // A folder with the name of the .smd file blocks the writing for every user, even one
         // whom file permissions would not stop.
         fs::create_directories(box.path("out/box.smd"));
       },
       {"{box}/maps/box.map", "-o", "{box}/out"}, "", 1, true,
       {"Error: Could not create {box}/out/box.smd: Is a directory\n"},
       "ERROR    : Could not create {box}/out/box.smd"},
      {"a typing mistake in config.ini",
       [](const Sandbox& box) {
         // Neither yes nor no: the run must stop and not guess which was meant.
         box.write("config.ini", "[AppConfig]\nautocompile = yess\n");
         crate_level(box, "box.map");
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"Error: Setting 'autocompile' in section [AppConfig] is not a boolean: 'yess'\n"},
       "is not a boolean: 'yess'"},
      {"a key twice in config.ini",
       [](const Sandbox& box) {
         // The two lines disagree, and neither is picked. The console only points to the logs,
         // where the parsing failure is recorded.
         box.write("config.ini", "[AppConfig]\nsmoothing = no\nsmoothing = yes\n");
         crate_level(box, "box.map");
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"Error: Could not parse config file. See logs.\n"},
       "ERROR    : Config file parsing failed.\n"},
      {"an option value of the wrong type",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {"{box}/maps/box.map", "--scale", "abc"}, "", 2, true,
       {"error: argument --scale: invalid number value: 'abc'\n"},
       ""},
      {"an unrecognised option",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {"{box}/maps/box.map", "--bogus"}, "", 2, true,
       {"error: unrecognized arguments: --bogus\n"},
       ""},
      {"two dropped files",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // Both levels use the same CRATE image and the same output folder, and each still gets
         // its own line with 6 faces of 2 triangles, 12 in all.
         crate_level(box, "a.map");
         crate_level(box, "b.map");
       },
       {"{box}/maps/a.map", "{box}/maps/b.map", "-o", "{box}/out"}, "", 0, true,
       {"INFO     : {box}/maps/a.map: converted: 12 triangles;",
        "INFO     : {box}/maps/b.map: converted: 12 triangles;"},
       ""},
      {"one model name for two inputs",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {"a.map", "b.map", "--outputname", "x"}, "", 2, true,
       {"error: argument --outputname: not allowed with more than one input\n"},
       ""},
      {"--no_pause leaves out the prompt, also after a failure",
       [](const Sandbox& box) { box.write("config.ini", kNoCompile); },
       {"{box}/maps/gone.map", "--no_pause"}, "", 1, false,
       {"Error: Could not open {box}/maps/gone.map"},
       "Input file: {box}/maps/gone.map\n"},
      {"a folder and a file named in Cyrillic",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The folder, the level and the written files carry names outside ASCII, and the console
         // must show them unchanged.
         box.write("Карты/ящик.map", cube_map("CRATE", "CRATE"));
         box.write("Карты/CRATE.bmp", bmp_bytes(16, 16));
       },
       {"{box}/Карты/ящик.map", "-o", "{box}/out"}, "", 0, true,
       {"INFO     : {box}/Карты/ящик.map: converted: 12 triangles; textures: 0 extracted from "
        "packages, 1 copied, 0 already in the output folder, 0 missing; 0 tool faces left out; "
        "wrote ящик.smd, ящик.qc and 1 texture image; compile: off\n"},
       ""},
      {"a relative package path of the level, dropped from another folder",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         write_package(box, "wads/mytex.wad", "PACKED");
         // In the file the key reads ..\wads\mytex.wad. Taken from maps/, with backslashes as
         // folder separators, it leads to wads/mytex.wad in the sandbox, the path the console must
         // show.
         box.write("maps/box.map", cube_map("PACKED", "PACKED", "\"wad\" \"..\\wads\\mytex.wad\"\n"));
         // The run starts in this folder, so it has to be there beforehand.
         fs::create_directories(box.path("elsewhere"));
       },
       {"{box}/maps/box.map"}, "elsewhere", 0, true,
       {"INFO     : Extracting PACKED from {box}/wads/mytex.wad.\n",
        "textures: 1 extracted from packages"},
       ""},
      {"a level's package key naming an absent absolute path, the package beside the level under another name",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // PACKED is in this package only, so the texture can be found only if packages beside the
         // level are searched without being named by it.
         write_package(box, "maps/renamed.wad", "PACKED");
         box.write("maps/box.map", cube_map("PACKED", "PACKED", "\"wad\" \"C:\\Sierra\\mytex.wad\"\n"));
       },
       {"{box}/maps/box.map"}, "", 0, true,
       {"INFO     : Package C:\\Sierra\\mytex.wad was not found. Skipping it.\n",
        "INFO     : Extracting PACKED from {box}/maps/renamed.wad.\n", "textures: 1 extracted from packages"},
       ""},
      {"a package list file (-w) that does not exist: warned of, the other packages searched",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The level has no package key, so after the absent list this package beside it is what
         // is left to search.
         write_package(box, "maps/local.wad", "PACKED");
         box.write("maps/box.map", cube_map("PACKED", "PACKED"));
       },
       {"{box}/maps/box.map", "-w", "{box}/absent.txt"}, "", 0, true,
       {"WARNING  : The package list {box}/absent.txt does not exist. Searching the other packages.\n",
        "INFO     : Extracting PACKED from {box}/maps/local.wad.\n"},
       "WARNING  : The package list {box}/absent.txt does not exist."},
      {"a texture in no package names the packages searched",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The package is readable but holds another texture, so it is searched in vain and must
         // be listed by its path.
         write_package(box, "maps/local.wad", "OTHER");
         box.write("maps/box.map", cube_map("GONE", "GONE"));
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"prior to compilation. Packages searched: {box}/maps/local.wad.\n"},
       "Packages searched: {box}/maps/local.wad."},
      {"a relative compiler path in config.ini, dropped from another folder",
       [](const Sandbox& box) {
         // The relative path counts from the folder of config.ini. The run starts in elsewhere/,
         // which has no tools folder, so looking from there would not find the compiler.
         box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = tools\\studiomdl\n");
         fs::create_directories(box.path("tools"));
         write_stand_in_compiler(box.path("tools/studiomdl"), StandInEnd::Success);
         crate_level(box, "box.map");
         fs::create_directories(box.path("elsewhere"));
       },
       {"{box}/maps/box.map", "-o", "{box}/out"}, "elsewhere", 0, true,
       {"INFO     : {box}/out/box.mdl compiled successfully!\n", "compile: compiled box.mdl\n"},
       ""},
      {"compiler output holding a byte that is not ASCII",
       [](const Sandbox& box) {
         box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = tools\\studiomdl\n");
         fs::create_directories(box.path("tools"));
         write_stand_in_compiler(box.path("tools/studiomdl"), StandInEnd::NonAscii);
         crate_level(box, "Kiste Grün.map");
       },
       {"{box}/maps/Kiste Grün.map", "-o", "{box}/out"}, "", 0, true,
       {"caf\\xE9\n", "INFO     : {box}/out/Kiste Grün.mdl compiled successfully!\n"},
       ""},
      {"an .obj with a missing texture points to the log, which names it",
       [](const Sandbox& box) {
         box.write("config.ini", "[AppConfig]\nautocompile = yes\nstudiomdl = tools\\studiomdl\n");
         fs::create_directories(box.path("tools"));
         // The compiler would work if it were started, so the expected "not run" comes from the
         // missing texture alone.
         write_stand_in_compiler(box.path("tools/studiomdl"), StandInEnd::Success);
         // An .obj with a missing texture is still converted, with status 0; the brush level of
         // the next row ends with status 1.
         box.write("maps/box.obj", kTriangleObj);
       },
       {"{box}/maps/box.obj", "-o", "{box}/out"}, "", 0, true,
       {"Model has missing textures. Check logs for more info.\n", "compile: not run, textures missing"},
       "WARNING  : Texture NOWHERE not found in neither input file's directory"},
      {"a brush level with two missing textures names both",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         box.write("maps/box.map", cube_map("GONE_A", "GONE_B"));
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"WARNING  : Texture GONE_A not found in neither", "WARNING  : Texture GONE_B not found in neither",
        "Error: Could not find texture GONE_A\n  in {box}/maps/box.map, line 4\n"},
       "WARNING  : Texture GONE_B not found in neither"},
      {"a package key naming a device",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // Reading this device would never come to an end, so it has to be refused for what it is
         // before its content is read.
         box.write("maps/box.map", cube_map("CRATE", "CRATE", "\"wad\" \"/dev/zero\"\n"));
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"Error: Could not open /dev/zero: not a regular file\n"},
       "ERROR    : Could not open /dev/zero: not a regular file"},
      {"a package key naming a pipe",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The level is written first because that also creates maps/, where the pipe is made
         // next. Nothing writes to the pipe, so a plain open for reading would wait for ever.
         box.write("maps/box.map", cube_map("CRATE", "CRATE", "\"wad\" \"pipe\"\n"));
         ::mkfifo(box.path("maps/pipe").c_str(), 0600);
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"Error: Could not open {box}/maps/pipe: not a regular file\n"},
       "not a regular file"},
      {"a damaged package",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The file starts with the mark WAD2, while the message asks for a WAD3 file.
         box.write("maps/bad.wad", "WAD2 and then nothing that fits");
         box.write("maps/box.map", cube_map("CRATE", "CRATE", "\"wad\" \"bad.wad\"\n"));
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"Error: {box}/maps/bad.wad is not a valid WAD3 file.\n"},
       "Failure kind: InvalidFormatException\n"},
      {"a texture already in the output folder is named when used",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         crate_level(box, "box.map");
         // The size differs from the 16 by 16 image beside the level. The one in the output folder
         // is used, and the summary counts it as already there and none as copied.
         box.write("out/CRATE.bmp", bmp_bytes(32, 32));
       },
       {"{box}/maps/box.map", "-o", "{box}/out"}, "", 0, true,
       {"INFO     : Using {box}/out/CRATE.bmp, already in the output folder.\n",
        "0 copied, 1 already in the output folder"},
       ""},
      {"a folder without a level",
       [](const Sandbox& box) {
         box.write("config.ini", kNoCompile);
         // The folder exists and is not empty, so the message must be about level files and not
         // about a missing folder.
         box.write("empty/readme.txt", "no levels here");
       },
       {"{box}/empty"}, "", 1, true,
       {"Error: The folder holds no level file (.map, .obj, .rmf or .jmf): {box}/empty\n"},
       "ERROR    : The folder holds no level file"},
      // A folder the user cannot write, as Program Files: config.ini leads
      // into a missing folder and a file stands where logs/ would be made.
      {"a read-only executable folder: --version writes nothing",
       [](const Sandbox& box) {
         // The link points into a folder that does not exist, so config.ini can be neither read
         // nor created. Unlike permissions, this holds for every user.
         fs::create_symlink(box.path("missing/config.ini"), box.path("config.ini"));
         // A file with this name keeps the logs folder from being made.
         box.write("logs", "a file, not a folder");
       },
       {"--version"}, "", 0, false, {}, ""},
      {"a read-only executable folder: the defaults serve and the console gets every line",
       [](const Sandbox& box) {
         fs::create_symlink(box.path("missing/config.ini"), box.path("config.ini"));
         box.write("logs", "a file, not a folder");
         // The top texture is found and the one of the sides is not, so the run has an error to
         // report while no log file can take it.
         box.write("maps/box.map", cube_map("CRATE", "GONE"));
         box.write("maps/CRATE.bmp", bmp_bytes(16, 16));
       },
       {"{box}/maps/box.map"}, "", 1, true,
       {"WARNING  : Could not create {box}/config.ini: No such file or directory. The default "
        "settings are used for this run.\n",
        "WARNING  : Could not create folder {box}/logs: File exists. Messages go to the console "
        "only.\n",
        "Error: Could not find texture GONE\n"},
       ""},
  };
  return cases;
}

TEST(ProblemCases, EveryFailureIsShownInPlainWordsAndLogged) {
  for (const ProblemCase& c : problem_cases()) {
    SCOPED_TRACE(c.situation);
    // A new sandbox for each row keeps the files and the log of one from reaching the next.
    Sandbox box;
    c.setup(box);
    std::vector<std::string> args;
    // The folder is known only now, so the table holds {box} and the texts are completed here, and
    // again for the expected ones below.
    for (const std::string& arg : c.args) args.push_back(filled(arg, box));
    const RunResult r = box.run(args, c.workdir);
    // A run that hangs ends the whole test here; the checks below let the later rows go on.
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.prompt)
      EXPECT_EQ(r.out, kPrompt);
    else
      EXPECT_EQ(r.out.find(kPrompt), std::string::npos) << r.out;
    // Each text is searched for by itself, so their order in the stream is not checked.
    for (const std::string& text : c.console)
      EXPECT_NE(r.err.find(filled(text, box)), std::string::npos) << filled(text, box) << "\n---\n"
                                                                   << r.err;
    // Kinds and program places are for the log file only.
    EXPECT_EQ(r.err.find("Failure kind"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Raised in"), std::string::npos) << r.err;
    // Reading a log that does not exist gives an empty string, which is what rows without a log
    // text expect.
    const std::string log = box.read(box.todays_log());
    if (c.log.empty())
      EXPECT_EQ(log, "");
    else
      EXPECT_NE(log.find(filled(c.log, box)), std::string::npos) << filled(c.log, box) << "\n---\n"
                                                                 << log;
  }
}

// Three files dropped at once, the second damaged: two are converted, each
// file gets its line, the prompt comes once and the status tells of the
// failure.
TEST(SeveralInputs, ThreeDroppedFilesOneDamaged) {
  Sandbox box;
  box.write("config.ini", kNoCompile);
  crate_level(box, "one.map");
  // Plain text under the .rmf ending, placed second so that a file still follows the failure.
  box.write("maps/two.rmf", "no level");
  // Its texture is missing, which does not keep an .obj from being converted.
  box.write("maps/three.obj", kTriangleObj);
  const RunResult r = box.run({box.path("maps/one.map").string(), box.path("maps/two.rmf").string(),
                               box.path("maps/three.obj").string(), "-o", box.path("out").string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  const std::string maps = box.path("maps").string();
  const auto at = [&](const std::string& text) { return r.err.find(text); };
  const auto one = at("INFO     : " + maps + "/one.map: converted: 12 triangles;");
  const auto two = at("INFO     : " + maps + "/two.rmf: not converted: " + maps +
                      "/two.rmf is not a valid RMF file.\n");
  const auto three = at("INFO     : " + maps + "/three.obj: converted: 1 triangle;");
  // All three must be found before the order is compared: a missing text gives npos, the largest
  // value, and would pass as the later one.
  ASSERT_NE(one, std::string::npos) << r.err;
  ASSERT_NE(two, std::string::npos) << r.err;
  ASSERT_NE(three, std::string::npos) << r.err;
  // The lines follow the order of the arguments; by name, three.obj would come before two.rmf.
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  for (const char* file : {"one.smd", "one.qc", "three.smd", "three.qc"})
    EXPECT_TRUE(box.exists(fs::path("out") / file)) << file;
  // The damaged file leaves no mesh behind, though its neighbours were written to the same folder.
  EXPECT_FALSE(box.exists("out/two.smd"));
  EXPECT_NE(box.read(box.todays_log()).find("Input file: " + maps + "/two.rmf\n"), std::string::npos);
}

// A dropped folder converts every level file directly in it, in name order,
// and nothing in its subfolders.
TEST(SeveralInputs, DroppedFolderConvertsEveryLevelInIt) {
  Sandbox box;
  box.write("config.ini", kNoCompile);
  // Written before a.OBJ, so that name order differs from the order in which the files were made.
  crate_level(box, "b.map");
  // The ending in capitals must count as a level file too.
  box.write("maps/a.OBJ", kTriangleObj);
  box.write("maps/notes.txt", "not a level");
  // A good level one folder down: converting it by mistake would leave out/c.smd, which is checked
  // at the end.
  box.write("maps/sub/c.map", cube_map("CRATE", "CRATE"));
  const RunResult r = box.run({box.path("maps").string(), "-o", box.path("out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kPrompt);
  const auto a = r.err.find("/maps/a.OBJ: converted: ");
  const auto b = r.err.find("/maps/b.map: converted: ");
  ASSERT_NE(a, std::string::npos) << r.err;
  ASSERT_NE(b, std::string::npos) << r.err;
  EXPECT_LT(a, b);
  // A text file found in a folder is passed over in silence, while one given directly is an error,
  // as a row above shows.
  EXPECT_EQ(r.err.find("notes.txt"), std::string::npos) << r.err;
  for (const char* file : {"a.smd", "a.qc", "b.smd", "b.qc"})
    EXPECT_TRUE(box.exists(fs::path("out") / file)) << file;
  EXPECT_FALSE(box.exists("out/c.smd"));
}

}  // namespace
}  // namespace quarvel::test
