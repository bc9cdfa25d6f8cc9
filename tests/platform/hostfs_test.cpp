#include "platform/hostfs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/winpath.hpp"
#include "support/scratch_dir.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quarvel {
namespace {

// Paths are UTF-8 texts; a folder and files named in Cyrillic and with
// accents must work in every call, on Windows through the wide API.
TEST(HostFs, NonEnglishNamesWorkInEveryCall) {
  const test::ScratchDir scratch;
  const std::string base = scratch.path().string();
  const std::string folder = winpath::join(base, "Карты Café");
  const std::string level = winpath::join(folder, "ящик.map");
  hostfs::make_dir(folder);
  EXPECT_TRUE(hostfs::is_dir(folder));

  hostfs::write_file(level, "{\n}\n");
  EXPECT_TRUE(hostfs::is_file(level));
  EXPECT_EQ(hostfs::read_file(level), "{\n}\n");

  hostfs::write_file(winpath::join(folder, "Текстуры.WAD"), "WAD3");
  hostfs::copy_with_times(winpath::join(folder, "Текстуры.WAD"), winpath::join(folder, "копия.wad"));
  std::vector<std::string> wads = hostfs::list_wads(folder);
  std::sort(wads.begin(), wads.end());
  EXPECT_EQ(wads, (std::vector<std::string>{"Текстуры.WAD", "копия.wad"}));

  try {
    hostfs::read_file(winpath::join(folder, "нет.map"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const QuarvelError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Could not open ")) << e.what();
    EXPECT_NE(std::string(e.what()).find("нет.map"), std::string::npos) << e.what();
  }
}

// Level files are held as read_file reads them, small or large, and fail
// with read_file's texts.
TEST(HostFs, FileBytesHoldTheWholeFile) {
  const test::ScratchDir scratch;
  const std::string base = scratch.path().string();
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{4096},
                                 (std::size_t{3} << 20) + 7}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7919) % 26);
    const std::string file = winpath::join(base, "level" + std::to_string(size) + ".map");
    hostfs::write_file(file, bytes);
    const hostfs::FileBytes held(file);
    EXPECT_TRUE(held.view() == bytes) << size << " bytes";
  }
  for (const std::string& p : {base, winpath::join(base, "missing.map")}) {
    std::string expected;
    try {
      hostfs::read_file(p);
    } catch (const QuarvelError& e) {
      expected = e.what();
    }
    try {
      const hostfs::FileBytes held(p);
      ADD_FAILURE() << p << " was read";
    } catch (const QuarvelError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}

// A level cut short by another program while it is held (an editor saving
// over it) leaves the bytes read as they were: reading a mapped file there
// would kill the process.
TEST(HostFs, FileBytesOutliveTheFileCutShort) {
  const test::ScratchDir scratch;
  const std::string file = winpath::join(scratch.path().string(), "level.map");
  const std::string bytes(std::size_t{1} << 20, 'x');
  hostfs::write_file(file, bytes);
  const hostfs::FileBytes held(file);
  std::filesystem::resize_file(hostfs::to_host(file), 0);
  EXPECT_TRUE(held.view() == bytes);
}

// The names of the entries of a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(hostfs::to_host(folder)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A written file holds just the new bytes, whatever was there before: longer,
// shorter or as long. A sink's file is replaced whole when it is closed: until
// then the old bytes stay as they were, a sink dropped unclosed (a writing
// that failed half-way) leaves them so, and either way nothing else remains
// in the folder. Another name of the old file keeps the old bytes.
TEST(HostFs, WrittenFilesHoldJustTheNewBytes) {
  const test::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  const std::string file = winpath::join(folder, "box.smd");
  const std::string old_bytes(100000, 'o');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {{"shorter", "version 1\n"},
                        {"as long", std::string(old_bytes.size(), 'n')},
                        {"longer", std::string(old_bytes.size() + 4097, 'n')},
                        {"empty", ""}};
  const std::vector<std::string> just_the_file{"box.smd"};
  for (const Case& c : cases) {
    hostfs::write_file(file, old_bytes);
    hostfs::write_file(file, c.bytes);
    EXPECT_TRUE(hostfs::read_file(file) == c.bytes) << "write_file, " << c.name;

    // Closed, or closed with the old bytes held (and freed when let go).
    for (const bool keeping_old : {false, true}) {
      hostfs::write_file(file, old_bytes);
      hostfs::HeldFile held;
      {
        hostfs::FileSink sink(file);
        const std::size_t half = c.bytes.size() / 2;
        sink.write(std::string_view(c.bytes).substr(0, half));
        sink.write(std::string_view(c.bytes).substr(half));
        EXPECT_TRUE(hostfs::read_file(file) == old_bytes) << "before closing, " << c.name;
        if (keeping_old)
          held = sink.close_keeping_old();
        else
          sink.close();
      }
      EXPECT_TRUE(hostfs::read_file(file) == c.bytes) << "FileSink, " << c.name << ", " << keeping_old;
      EXPECT_EQ(names_in(folder), just_the_file) << c.name << ", " << keeping_old;
      held.release();
      EXPECT_TRUE(hostfs::read_file(file) == c.bytes) << "let go, " << c.name;
    }

    hostfs::write_file(file, old_bytes);
    {
      hostfs::FileSink sink(file);
      sink.write(std::string_view(c.bytes).substr(0, 3));
    }
    EXPECT_TRUE(hostfs::read_file(file) == old_bytes) << "dropped, " << c.name;
    EXPECT_EQ(names_in(folder), just_the_file) << "dropped, " << c.name;
  }
#ifndef _WIN32
  // A hard link to the old file: replaced, the file no longer changes it.
  const std::filesystem::path link = scratch.path() / "copy.smd";
  hostfs::write_file(file, old_bytes);
  std::filesystem::create_hard_link(hostfs::to_host(file), link);
  hostfs::FileSink sink(file);
  sink.write("new");
  sink.close();
  EXPECT_EQ(hostfs::read_file(file), "new");
  EXPECT_TRUE(hostfs::read_file(link.string()) == old_bytes);
  // A new file holds no old one: nothing to let go, nothing left behind.
  std::filesystem::remove(hostfs::to_host(file));
  hostfs::FileSink fresh(file);
  fresh.write("first");
  hostfs::HeldFile none = fresh.close_keeping_old();
  none.release();
  EXPECT_EQ(hostfs::read_file(file), "first");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"box.smd", "copy.smd"}));
#endif
}

// A file that cannot be replaced fails as it did when files were opened to
// be written over: at once, with the reason, leaving nothing behind. A
// texture copied is written whole too.
TEST(HostFs, FilesThatCannotBeReplacedFailAtOnce) {
  const test::ScratchDir scratch;
  const std::string folder = scratch.path().string();
  const std::string in_the_way = winpath::join(folder, "box.smd");
  hostfs::make_dir(in_the_way);
  const std::string missing = winpath::join(winpath::join(folder, "nowhere"), "box.smd");
  for (const std::string& p : {in_the_way, missing}) {
    try {
      hostfs::FileSink sink(p);
      ADD_FAILURE() << p << " was opened";
    } catch (const QuarvelError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Could not create " + hostfs::display(p) + ": ", 0), 0u)
          << e.what();
    }
  }
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"box.smd"});

  const std::string from = winpath::join(folder, "CRATE.bmp");
  const std::string to = winpath::join(folder, "copy.bmp");
  hostfs::write_file(from, "BM picture");
  hostfs::write_file(to, "an older and longer picture");
  hostfs::copy_with_times(from, to);
  EXPECT_EQ(hostfs::read_file(to), "BM picture");
  EXPECT_THROW(hostfs::copy_with_times(from, in_the_way), QuarvelError);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"CRATE.bmp", "box.smd", "copy.bmp"}));
}

#ifdef _WIN32
// Texts from level files keep their bytes, often in the editor's code page:
// a name that is not UTF-8 names the file the ANSI API would, also inside a
// path whose other parts are UTF-8.
TEST(HostFs, BytesNotUtf8AreTakenInTheSystemCodePage) {
  const test::ScratchDir scratch;
  const std::string folder = winpath::join(scratch.path().string(), "Карты");
  hostfs::make_dir(folder);
  // "é" in the code page, if it has one; else any letter it has.
  char letter[3] = {};
  BOOL lost = FALSE;
  ASSERT_GT(::WideCharToMultiByte(CP_ACP, 0, L"\u00E9", 1, letter, 2, nullptr, &lost), 0);
  const std::string name = std::string("caf") + (lost ? "e" : letter) + ".wad";
  hostfs::write_file(winpath::join(folder, name), "WAD3");

  wchar_t wide_name[16] = {};
  ASSERT_GT(::MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide_name, 16), 0);
  const std::wstring expected = scratch.path().wstring() + L"\\\u041A\u0430\u0440\u0442\u044B\\" + wide_name;
  EXPECT_NE(::GetFileAttributesW(expected.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Reading a device waits for typing and a pipe for a writer: only files on a
// disk are read.
TEST(HostFs, ReadsOnlyFilesOnADisk) {
  const std::string pipe = "\\\\.\\pipe\\quarvel-hostfs-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  for (const std::string& p : {std::string("CON"), std::string("nul"), std::string("CONIN$"), pipe}) {
    try {
      hostfs::read_file(p);
      ADD_FAILURE() << p << " was read";
    } catch (const QuarvelError& e) {
      EXPECT_EQ(std::string(e.what()), "Could not open " + p + ": not a regular file");
    }
  }
  ::CloseHandle(server);
}
#endif

}  // namespace
}  // namespace quarvel
