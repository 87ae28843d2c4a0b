#include <gtest/gtest.h>

#include "platform/SystemVersion.h"

namespace {

// Release names as distributions and hand-built kernels give them; only
// the leading numbers count, and what is not a number leaves zeros.
TEST(SystemVersion, TheLeadingNumbersOfAReleaseAreItsVersion) {
  const struct {
    const char *Release;
    uint32_t Major, Minor, Build;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
      {"6.8.0", 6, 8, 0},
      {"4.19", 4, 19, 0},
      {"6", 6, 0, 0},
      {"6.x", 6, 0, 0},
      {"6.6.12+rpt-rpi-v8", 6, 6, 12},
      {"", 0, 0, 0},
      {"custom", 0, 0, 0},
      // Too large for the record: not taken, nor anything after it.
      {"4294967296.1.1", 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Release);
    const platform::TSystemVersion version = platform::ParseSystemRelease(c.Release);
    EXPECT_EQ(version.Major, c.Major);
    EXPECT_EQ(version.Minor, c.Minor);
    EXPECT_EQ(version.Build, c.Build);
    EXPECT_EQ(version.Release, c.Release);
  }
}

TEST(SystemVersion, TheRunningSystemTellsItsRelease) {
  const platform::TSystemVersion version = platform::ReadSystemVersion();
  EXPECT_FALSE(version.Release.empty());
  EXPECT_GE(version.Major, 2u);
}

}  // namespace
