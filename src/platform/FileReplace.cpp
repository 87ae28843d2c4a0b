#include "platform/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/WriteFault.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

bool WriteAll(int fd, const void *data, size_t size) {
  InterruptWrite();
  if (const int fault = WriteFault(); fault != 0) {
    errno = fault;
    return false;
  }
  const auto *bytes = static_cast<const unsigned char *>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The file a link names, so that replacing it keeps the link; the path
// itself for anything else (a dangling link is replaced by the file).
fs::path FileBehind(const fs::path &path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  fs::path target = fs::canonical(path, error);
  return error ? path : target;
}

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t SuffixLength = 6;

// Creates a new, hidden file beside target; -1 with errno set when none can
// be made. Created with the mode asked for, so that the umask applies as to any new file.
// Its name says whose it is (".photo.jpg" TemporaryMark pid "-" six
// letters), and the file stays locked while we write it: a save killed
// half-way leaves a file that the next save into the folder knows as
// abandoned.
int CreateTemporary(const fs::path &target, std::string &name, unsigned mode) {
  thread_local std::mt19937 random{std::random_device{}() ^ static_cast<unsigned>(getpid())};
  std::uniform_int_distribution<size_t> pick(0, sizeof Letters - 2);
  // Short enough for any file system's name limit whatever the target's name.
  const std::string base = "." + target.filename().string().substr(0, 200) + TemporaryMark +
                           std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(SuffixLength, 'x');
    for (char &c : suffix) c = Letters[pick(random)];
    name = (target.parent_path() / (base + suffix)).string();
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The process that made a temporary of ours, or 0 when name is not one.
pid_t TemporaryOwner(std::string_view name) {
  const size_t mark = name.rfind(TemporaryMark);
  if (name.empty() || name[0] != '.' || mark == std::string_view::npos) return 0;
  std::string_view rest = name.substr(mark + std::string_view(TemporaryMark).size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != SuffixLength)
    return 0;
  for (char c : rest.substr(dash + 1))
    if (std::string_view(Letters).find(c) == std::string_view::npos) return 0;
  pid_t pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 99999999) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// A process of that number lives here (one we may not signal lives too).
bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporaries of saves into folder that were killed half-way:
// ours by their name, our user's, their maker gone and nobody holding their
// lock (which also keeps a save from another machine or container, whose
// process numbers mean nothing here, while it runs).
void RemoveAbandonedTemporaries(const fs::path &folder) {
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir);
  while (const dirent *entry = readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    if (owner == 0 || owner == getpid() || Alive(owner)) continue;
    const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirFd, entry->d_name, 0);
    close(fd);
  }
  closedir(dir);
}

// The replacement looks like the file it replaces to everyone who could use
// it; an owner we may not give (we are not root) stays ours.
void CarryOverOwnership(int fd, const struct stat &old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
  }
  fchmod(fd, old.st_mode & 0777);
}

// The rename itself is only durable once the folder is on the disk too.
void SyncFolder(const fs::path &folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::error_code ReplaceFile(const fs::path &path, const void *data, size_t size,
                            unsigned newFileMode) {
  const fs::path target = FileBehind(path);
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return std::make_error_code(std::errc::is_a_directory);

  // What an earlier save left frees its room before this one needs it.
  RemoveAbandonedTemporaries(target.parent_path());
  std::string temporary;
  const int fd = CreateTemporary(target, temporary, newFileMode);
  if (fd < 0) return LastError();
  if (existed) CarryOverOwnership(fd, old);
  std::error_code error;
  if (!WriteAll(fd, data, size) || fsync(fd) != 0) error = LastError();
  if (close(fd) != 0 && !error) error = LastError();
  if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = LastError();
  if (error) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(target.parent_path());
  return {};
}

bool ReplaceFileContents(const fs::path &path, const void *data, size_t size) {
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  return !error && !ReplaceFile(path, data, size);
}

}  // namespace platform
