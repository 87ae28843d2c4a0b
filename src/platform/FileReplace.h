#pragma once
// Writing a file so that readers, and a crash or a full disk, see either the
// old content or the new one, never a mix and never nothing.

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace platform {

// Marks the temporary files of a replacement: ".photo.jpg.~velora-<pid>-abc123".
inline constexpr char TemporaryMark[] = ".~velora-";

// Writes `data` into a temporary file in the folder of `path`, flushes it to
// the disk, gives it the permissions (and, where allowed, the owner) of the
// file it replaces and renames it over `path`. A symbolic link is followed:
// the file it names is replaced and the link stays. On any failure the
// temporary file is removed, `path` is untouched and the system's reason is
// returned. Temporaries that killed saves left in the folder are removed
// first. A file that did not exist gets newFileMode, less the umask.
std::error_code ReplaceFile(const std::filesystem::path &path, const void *data, size_t size,
                            unsigned newFileMode = 0666);

// The same after creating the missing folders of `path`; false on failure.
bool ReplaceFileContents(const std::filesystem::path &path, const void *data, size_t size);

}  // namespace platform
