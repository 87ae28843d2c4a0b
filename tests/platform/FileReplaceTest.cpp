#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/FileReplace.h"
#include "platform/WriteFault.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ReplaceFileContents, CreatesMissingFoldersAndReplacesOldContent) {
  testsupport::TempDir dir;
  const fs::path file = dir / "a/b/settings.cfg";
  ASSERT_TRUE(platform::ReplaceFileContents(file, "first, longer", 13));
  EXPECT_EQ(Read(file), "first, longer");
  ASSERT_TRUE(platform::ReplaceFileContents(file, "second", 6));
  EXPECT_EQ(Read(file), "second");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a/b"), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, FailureLeavesTheOldFileAlone) {
  testsupport::TempDir dir;
  // The folder cannot be created: a file of that name is in the way.
  std::ofstream(dir / "blocked") << "x";
  EXPECT_FALSE(platform::ReplaceFileContents(dir / "blocked/settings.cfg", "new", 3));

  // The target is a folder: renaming over it fails, and no temporary remains.
  fs::create_directories(dir / "target.cfg/inside");
  EXPECT_FALSE(platform::ReplaceFileContents(dir / "target.cfg", "new", 3));
  EXPECT_TRUE(fs::is_directory(dir / "target.cfg/inside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

size_t EntriesIn(const fs::path &folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A replaced file keeps what made it the user's: its permissions, and the
// link through which the user reached it.
TEST(ReplaceFile, KeepsPermissionsAndFollowsLinks) {
  testsupport::TempDir dir;
  const fs::path photo = dir / "photo.jpg";
  std::ofstream(photo) << "old";
  ASSERT_EQ(chmod(photo.c_str(), 0640), 0);
  fs::create_symlink(photo, dir / "link.jpg");

  EXPECT_FALSE(platform::ReplaceFile(dir / "link.jpg", "new", 3));
  EXPECT_EQ(Read(photo), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.jpg"));
  struct stat info {};
  ASSERT_EQ(stat(photo.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

// A write that fails half-way (the disk is full, the device breaks) leaves
// the old file as it was and no temporary file behind, and says why.
TEST(ReplaceFile, AFailedWriteKeepsTheOldFileAndGivesTheReason) {
  testsupport::TempDir dir;
  const fs::path photo = dir / "photo.jpg";
  std::ofstream(photo) << "the user's photograph";
  platform::SetWriteFault(EIO);
  const std::error_code error = platform::ReplaceFile(photo, "new", 3);
  platform::SetWriteFault(0);
  EXPECT_EQ(error, std::error_code(EIO, std::system_category()));
  EXPECT_EQ(Read(photo), "the user's photograph");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(ReplaceFile, AFullDiskKeepsTheOldFile) {
  testsupport::TinyFileSystem disk(256 * 1024);
  ASSERT_TRUE(disk.Mounted()) << disk.Why();
  const fs::path photo = disk / "photo.jpg";
  const std::string old(100 * 1024, 'o');
  ASSERT_FALSE(platform::ReplaceFile(photo, old.data(), old.size()));
  ASSERT_TRUE(disk.Fill());

  // Larger than the old file and the free space together.
  const std::string larger(120 * 1024, 'n');
  const std::error_code error = platform::ReplaceFile(photo, larger.data(), larger.size());
  EXPECT_EQ(error, std::error_code(ENOSPC, std::system_category()));
  EXPECT_EQ(Read(photo), old);
  EXPECT_EQ(EntriesIn(disk.Path()), 2u);  // the photograph and the filler
}

std::set<std::string> NamesIn(const fs::path &folder) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A process that has ended and been reaped: its number names nobody.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A save killed half-way leaves a temporary file whose name says it is ours
// and whose maker is gone; the next save into the folder removes it, and
// nothing that could still be somebody's.
TEST(ReplaceFile, TheNextSaveRemovesWhatAKilledSaveLeft) {
  testsupport::TempDir dir;
  const fs::path photo = dir / "photo.jpg";
  std::ofstream(photo) << "the user's photograph";
  const pid_t saver = fork();
  if (saver == 0) {
    platform::SetWriteInterruption([] { raise(SIGKILL); });
    platform::ReplaceFile(photo, "new", 3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::set<std::string> left = NamesIn(dir.Path());
  left.erase("photo.jpg");
  ASSERT_EQ(left.size(), 1u);
  const std::string killed = *left.begin();
  EXPECT_EQ(killed.rfind(".photo.jpg.~velora-" + std::to_string(saver) + "-", 0), 0u) << killed;
  EXPECT_EQ(Read(photo), "the user's photograph");

  const std::string gone = std::to_string(EndedProcess());
  const std::string kept[] = {
      ".photo.jpg.~velora-1-abc123",                                 // its maker lives
      ".photo.jpg.~velora-" + std::to_string(getpid()) + "-abc123",  // ours, being written
      ".photo.jpg.abc123",                                           // somebody else's kind of name
      ".photo.jpg.~velora-" + gone + "-ABC123",                      // not a name we make
      ".photo.jpg.~velora-" + gone + "-abc12",
      ".photo.jpg.~velora--abc123",
      "photo.jpg.~velora-" + gone + "-abc123",  // not hidden
      ".locked.~velora-" + gone + "-abc123",    // somebody holds its lock
      ".folder.~velora-" + gone + "-abc123",    // not a file
      ".link.~velora-" + gone + "-abc123",
  };
  for (const std::string &name : kept) std::ofstream(dir / name) << "x";
  fs::remove(dir / kept[8]);
  fs::create_directory(dir / kept[8]);
  fs::remove(dir / kept[9]);
  fs::create_symlink(photo, dir / kept[9]);
  const int locked = open((dir / kept[7]).c_str(), O_RDONLY);
  ASSERT_EQ(flock(locked, LOCK_EX), 0);
  const std::string abandoned = ".other.png.~velora-" + gone + "-0z9y8x";
  std::ofstream(dir / abandoned) << "half a photograph";

  ASSERT_FALSE(platform::ReplaceFile(photo, "saved again", 11));
  close(locked);
  const std::set<std::string> after = NamesIn(dir.Path());
  EXPECT_FALSE(after.count(killed));
  EXPECT_FALSE(after.count(abandoned));
  for (const std::string &name : kept) EXPECT_TRUE(after.count(name)) << name;
  EXPECT_EQ(Read(photo), "saved again");
}

}  // namespace
