#include "platform/SystemVersion.h"

#include <sys/utsname.h>

#include <charconv>
#include <limits>

namespace platform {

namespace {

// Reads one number at the front of text and moves past it and one dot
// after it; false when text does not start with a number that fits.
bool TakeNumber(std::string_view &text, uint32_t &number) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value > std::numeric_limits<uint32_t>::max()) return false;
  number = static_cast<uint32_t>(value);
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  if (!text.starts_with('.')) {
    text = {};
    return true;
  }
  text.remove_prefix(1);
  return true;
}

}  // namespace

TSystemVersion ParseSystemRelease(std::string_view release) {
  TSystemVersion version;
  version.Release = std::string(release);
  std::string_view rest = release;
  if (TakeNumber(rest, version.Major) && TakeNumber(rest, version.Minor))
    TakeNumber(rest, version.Build);
  return version;
}

TSystemVersion ReadSystemVersion() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return ParseSystemRelease(names.release);
}

}  // namespace platform
