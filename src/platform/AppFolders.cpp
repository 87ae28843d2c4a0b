/*
 * Resolves the XDG per-user config, cache and state folders: an absolute environment variable
 * wins, otherwise a fixed subfolder of the home folder, which is taken from $HOME or else the
 * password database. ConfigFileFor then places a program's .cfg file under such a folder, or
 * beside the program when there is none.
 */
#include "platform/AppFolders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::optional<std::filesystem::path> AbsoluteFromEnvironment(const char *name) {
  const char *value = std::getenv(name);
  // Unset, empty and relative values all count as absent, so the caller falls back to the home
  // folder.
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> HomeFolder() {
  if (auto home = AbsoluteFromEnvironment("HOME")) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it names no limit, and 16384 bytes is used then.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  // A failed lookup, a missing entry or a relative home directory gives nothing rather than a
  // guess.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/')
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> UserAppDataFolder() {
  if (auto config = AbsoluteFromEnvironment("XDG_CONFIG_HOME")) return config;
  if (auto home = HomeFolder()) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> UserCacheFolder() {
  if (auto cache = AbsoluteFromEnvironment("XDG_CACHE_HOME")) return cache;
  if (auto home = HomeFolder()) return *home / ".cache";
  return std::nullopt;
}

std::optional<std::filesystem::path> UserStateFolder() {
  if (auto state = AbsoluteFromEnvironment("XDG_STATE_HOME")) return state;
  if (auto home = HomeFolder()) return *home / ".local" / "state";
  return std::nullopt;
}

std::filesystem::path ConfigFileFor(const std::filesystem::path &program,
                                    const std::optional<std::filesystem::path> &appData) {
  if (!appData) return std::filesystem::path(program).replace_extension(".cfg");
  const auto name = program.stem();
  // For example, the program /opt/tool/editor.bin with ~/.config gives
  // ~/.config/editor/editor.cfg; without a folder it gives /opt/tool/editor.cfg.
  return *appData / name / name.string().append(".cfg");
}

}  // namespace platform
