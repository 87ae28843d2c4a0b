#pragma once
// The version of the system the program runs on. On Linux that is the
// kernel's release ("6.1.0-18-amd64"): its leading numbers are what other
// systems report as their major and minor version and build number.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TSystemVersion {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  // The release as the system names it; empty when it could not be read.
  std::string Release;
};

// Reads the leading "major.minor.build" of a release name; numbers that are
// missing or do not fit stay 0, and whatever follows them is ignored.
TSystemVersion ParseSystemRelease(std::string_view release);

// The running system's version; all zero when the system does not tell it.
TSystemVersion ReadSystemVersion();

}  // namespace platform
