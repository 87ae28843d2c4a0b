// The platform parts the plug-in runs on inside a host: starting and
// waiting for the editor, the installer's value, its private exchange file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "platform/ChildProcess.h"
#include "platform/MachineStore.h"
#include "platform/TempFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The exit code as the plug-in sees it: only 0 means the user pressed OK,
// and an editor killed is told apart from one that ended with -1 (Cancel).
TEST(ChildProcess, TellsTheExitCodeAndNothingElseAsZero) {
  // Each case writes one line of shell; Expected is what WaitForExit returns and Known what
  // ExitCodeKnown reports. Both "exit 255" and the killed shell give -1, and only Known, false for
  // the kill, tells them apart.
  struct TCase {
    const char *Script;
    int Expected;
    bool Known;
  };
  for (const TCase &c : {TCase{"exit 0", 0, true}, TCase{"exit 255", -1, true},
                         TCase{"exit 3", 3, true}, TCase{"kill -KILL $$", -1, false}}) {
    SCOPED_TRACE(c.Script);
    // A fresh folder per case keeps each script file separate.
    testsupport::TempDir dir;
    const fs::path script = dir / "run.sh";
    // The temporary stream is flushed and closed at the end of the statement, so the script is
    // complete before the shell reads it.
    std::ofstream(script) << c.Script << "\n";
    platform::ChildProcess run;
    ASSERT_TRUE(run.Start("/bin/sh", script.string(), ""));
    EXPECT_EQ(run.WaitForExit(), c.Expected);
    EXPECT_EQ(run.ExitCodeKnown(), c.Known);
  }
}

// A host may ignore signals for itself; the editor must still end when it
// is told to, as when started from a shell.
TEST(ChildProcess, TheHostsIgnoredSignalsAreNotHandedOn) {
  testsupport::TempDir dir;
  const fs::path script = dir / "run.sh";
  // The shell sends SIGTERM to itself. If it inherited SIG_IGN it would go on to "exit 0" and
  // WaitForExit would give 0 instead of -1.
  std::ofstream(script) << "kill -TERM $$\nexit 0\n";
  struct sigaction ignore {
  }, kept{};
  ignore.sa_handler = SIG_IGN;
  // kept receives the previous disposition so it can be put back.
  sigaction(SIGTERM, &ignore, &kept);
  platform::ChildProcess child;
  const bool started = child.Start("/bin/sh", script.string(), "");
  // The disposition is restored before any assertion can return early, so a failed Start does not
  // leave the test process ignoring SIGTERM.
  sigaction(SIGTERM, &kept, nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(child.WaitForExit(), -1);
}

TEST(ChildProcess, RunsInTheGivenFolderWithItsOneArgument) {
  testsupport::TempDir dir;
  const fs::path script = dir / "where.sh";
  // $0 is the script's path, so pwd writes the child's working folder to a file beside the script.
  std::ofstream(script) << "pwd > \"$0.out\"\n";
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start("/bin/sh", script.string(), dir.Path().string()));
  EXPECT_EQ(child.WaitForExit(), 0);
  std::ifstream in(script.string() + ".out");
  std::string folder;
  std::getline(in, folder);
  // canonical resolves symbolic links on both sides, so a temporary folder reached through a link
  // still compares equal.
  EXPECT_EQ(fs::canonical(folder), fs::canonical(dir.Path()));
}

TEST(ChildProcess, APathThatIsNoProgramFailsWithTheSystemsNumber) {
  // Both an empty path and a path into a missing folder must fail in Start itself, with Error()
  // holding ENOENT.
  for (const char *path : {"", "/nonexistent/velora"}) {
    SCOPED_TRACE(path);
    platform::ChildProcess child;
    EXPECT_FALSE(child.Start(path, "x", ""));
    EXPECT_EQ(child.Error(), ENOENT);
  }
}

class MachineStoreTest : public testing::Test {
 protected:
  // Dir is a member, so it already exists when SetUp points the store at it. The overwrite flag 1
  // replaces any value set beforehand.
  void SetUp() override { setenv("VELORA_MACHINE_STORE", Dir.Path().c_str(), 1); }
  void TearDown() override { unsetenv("VELORA_MACHINE_STORE"); }
  // Write derives the file from MachineValuePath, the same path the store reads. It creates the
  // key's folders first and writes in binary mode so no line ending is translated.
  void Write(const std::string &key, const std::string &value) {
    const fs::path path = platform::MachineValuePath(key);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << value;
  }
  testsupport::TempDir Dir;
};

TEST_F(MachineStoreTest, ReadsAKeysDefaultValueUpToItsLimit) {
  const std::string key = "SOFTWARE\\Lumetra\\Zored Azivuzu\\Velora";
  EXPECT_EQ(platform::MachineValuePath(key),
            Dir / "SOFTWARE" / "Lumetra" / "Zored Azivuzu" / "Velora" / "default");
  // Before Write the key's file does not exist, and the read gives an empty string.
  EXPECT_EQ(platform::ReadMachineValue(key, 1024), "") << "missing";
  Write(key, "/opt/velora/bin/velora\n");
  // The trailing newline written above is not part of the value read back.
  EXPECT_EQ(platform::ReadMachineValue(key, 1024), "/opt/velora/bin/velora");
  EXPECT_EQ(platform::ReadMachineValue(key, 8), "/opt/vel");
  // Write created the SOFTWARE/Lumetra folders but no default file in them, so this key reads as
  // empty.
  EXPECT_EQ(platform::ReadMachineValue("SOFTWARE\\Lumetra", 1024), "") << "a key without value";
}

TEST(TempFile, EachNameIsNewAndTheFileIsTheUsersAlone) {
  testsupport::TempDir dir;
  const char *old = std::getenv("TMPDIR");
  // kept keeps an empty old value apart from an unset one, so the restore below can tell the two
  // cases apart.
  const std::string kept = old ? old : "";
  setenv("TMPDIR", dir.Path().c_str(), 1);
  const std::string first = platform::CreateUniqueTempFile("PSPF");
  const std::string second = platform::CreateUniqueTempFile("PSPF");
  // TMPDIR is restored before the assertions, because a failing ASSERT returns early.
  old ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");

  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), dir.Path());
  EXPECT_EQ(fs::path(first).filename().string().substr(0, 4), "PSPF");
  struct stat info {};
  ASSERT_EQ(stat(first.c_str(), &info), 0);
  // Only the permission bits are compared: 0600 is read and write for the owner alone. The file
  // must also be empty.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);
}

}  // namespace
