// The stand-in compiler is a shell script and the checks use POSIX process
// calls, so these tests run on POSIX hosts.
#ifndef _WIN32

#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "support/scratch_dir.hpp"
#include "support/stand_in_compiler.hpp"

namespace quarvel {
namespace {

using std::chrono::seconds;
using test::StandInEnd;

// A folder holding the files of model "wood" made from crate.qc, plus the
// stand-in compiler in a folder of its own.
struct CompileFolder {
  // Members are initialised in the order they are declared, and the paths below are built from
  // earlier members, so dir must stay first and tools before compiler.
  test::ScratchDir dir;
  std::filesystem::path work = dir / "work";
  std::filesystem::path tools = dir / "tools";
  std::filesystem::path compiler = tools / "studiomdl";

  // Without the texture, crate.smd still names CRATE1.bmp, so the compiler script finds a model
  // whose picture is absent and ends with status 1.
  explicit CompileFolder(StandInEnd end, bool with_texture = true) {
    std::filesystem::create_directory(work);
    std::filesystem::create_directory(tools);
    test::write_text(work / "crate.qc",
                     "$modelname wood.mdl\n$cd \".\"\n$cdtexture \".\"\n$body studio \"crate\"\n");
    test::write_text(work / "crate.smd", "version 1\ntriangles\nCRATE1.bmp\n0\t0 0 0\nend\n");
    if (with_texture) test::write_text(work / "CRATE1.bmp", "BM");
    test::write_stand_in_compiler(compiler, end);
  }
  // The program is given by its full path but crate.qc by its bare name, which the child can open
  // only if it really runs in the work folder. The limit just has to be far longer than a normal
  // run takes.
  process::Result run(seconds limit = seconds(20)) const {
    return process::run(compiler.string(), {"crate.qc"}, work.string(), limit);
  }
  pid_t child_pid() const { return std::stoi(test::read_text(tools / "stand_in.pid")); }
};

TEST(ProcessRun, CompilerRunsInItsWorkingFolderWithSeparateStreams) {
  const CompileFolder f(StandInEnd::Success);
  // The working folder belongs to the whole process, so the runner may change it for the child
  // only; this value is compared again after the run.
  const auto cwd_before = std::filesystem::current_path();
  const process::Result r = f.run();
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Compiling wood.mdl from crate.qc\nDone.\n");
  EXPECT_EQ(r.err, "a note on the error stream\n");
  EXPECT_EQ(test::read_text(f.work / "wood.mdl"), "IDST");
  EXPECT_EQ(std::filesystem::current_path(), cwd_before);
}

TEST(ProcessRun, FailingCompilerGivesItsStatusAndOutput) {
  {
    const CompileFolder f(StandInEnd::ExitOne);
    const process::Result r = f.run();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "Compiling wood.mdl from crate.qc\nERROR: model has errors\n");
    EXPECT_FALSE(std::filesystem::exists(f.work / "wood.mdl"));
  }
  {
    const CompileFolder f(StandInEnd::Success, /*with_texture=*/false);
    const process::Result r = f.run();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "ERROR: cannot open texture CRATE1.bmp\n");
  }
  {
    // Ended by a signal: minus the signal number.
    test::ScratchDir d;
    // In a shell script $$ is the shell's own process id, so the signal ends the very process the
    // runner waits for.
    test::write_text(d / "killer", "#!/bin/sh\nkill -TERM $$\n");
    std::filesystem::permissions(d / "killer", std::filesystem::perms::owner_all);
    EXPECT_EQ(process::run((d / "killer").string(), {}, d.path().string(), seconds(20)).exit_status,
              -SIGTERM);
  }
}

TEST(ProcessRun, BytesAreKeptAsWritten) {
  const CompileFolder f(StandInEnd::NonAscii);
  // A lone 0xE9 byte is not valid UTF-8, so any decoding of the output on its way here would
  // change or lose it.
  EXPECT_EQ(f.run().out, "Compiling wood.mdl from crate.qc\ncaf\xE9\nDone.\n");
}

TEST(ProcessRun, ChattyChildOnBothStreamsDoesNotDeadlock) {
  // A runner that waited first, or read one stream to its end before the
  // other, would hang here until the limit and fail.
  const CompileFolder f(StandInEnd::LargeOutput);
  const process::Result r = f.run();
  EXPECT_EQ(r.exit_status, 0);
  // Each stream carries 1 MiB, far more than the 64 KiB a Linux pipe holds by default, so the
  // child blocks unless both pipes are emptied while it writes.
  EXPECT_EQ(r.err, "a note on the error stream\n" + std::string(1048576, 'e'));
  EXPECT_EQ(r.out, "Compiling wood.mdl from crate.qc\n" + std::string(1048576, 'o') + "Done.\n");
}

TEST(ProcessRun, ChildOutlivingTheLimitIsKilledAndReported) {
  struct Case {
    const char* name;
    const char* script;  // written before the sleep
  };
  const std::vector<Case> cases = {
      {"writing", "echo started\n"},
      // Closes its streams first: the runner then waits on the process alone.
      {"silent", "exec >&- 2>&-\n"},
  };
  for (const Case& c : cases) {
    test::ScratchDir d;
    const auto script = d / "sleeper";
    // The process id goes to a file beside the script, because the silent case closes the output
    // streams. The final exec turns the shell into sleep under the same id, so the file names the
    // process that is still running when the limit of 1 second passes; without it, sleep would be
    // a child with another id.
    test::write_text(script, std::string("#!/bin/sh\necho \"$$\" > \"$(dirname \"$0\")/pid\"\n") +
                                 c.script + "exec sleep 30\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    try {
      process::run(script.string(), {}, d.path().string(), seconds(1));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const QuarvelError& e) {
      EXPECT_EQ(std::string(e.what()),
                script.string() + " did not finish within 1 seconds and was stopped")
          << c.name;
    }
    // Killed and reaped: no such process any more.
    const pid_t pid = std::stoi(test::read_text(d / "pid"));
    // Signal 0 sends nothing and only asks whether the process exists. One that was killed but not
    // yet waited for still counts as existing, so ESRCH shows that it was reaped too.
    EXPECT_EQ(::kill(pid, 0), -1) << c.name;
    EXPECT_EQ(errno, ESRCH) << c.name;
  }
}

TEST(ProcessRun, CompilerThatCannotStartIsReported) {
  test::ScratchDir d;
  const auto plain = d / "not_executable";
  test::write_text(plain, "#!/bin/sh\n");
  const auto script = d / "ok";
  test::write_text(script, "#!/bin/sh\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  struct Case {
    std::string program, workdir, text;
  };
  // The folder appears in the message only when it is the cause. In the last case the script
  // itself could run, so only the absent working folder can make the start fail.
  const std::vector<Case> cases = {
      {plain.string(), d.path().string(), "Could not start " + plain.string() + ": Permission denied"},
      {(d / "absent").string(), d.path().string(),
       "Could not start " + (d / "absent").string() + ": No such file or directory"},
      {script.string(), (d / "nowhere").string(),
       "Could not start " + script.string() + " in folder " + (d / "nowhere").string() +
           ": No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      process::run(c.program, {}, c.workdir, seconds(20));
      ADD_FAILURE() << c.text << ": no failure";
    } catch (const QuarvelError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

}  // namespace
}  // namespace quarvel

#endif  // _WIN32
