// The desktop the whole-program tests run on: a window manager that does
// not come up at once must neither fail a test by itself nor leave the
// reader guessing why.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/TestSupport.h"
#include "support/XDesktop.h"

namespace {

namespace fs = std::filesystem;

// A window manager's command: a shell script with these lines, run with
// the given arguments.
std::vector<std::string> Script(const fs::path &path, const std::string &lines) {
  std::ofstream(path) << "#!/bin/sh\n" << lines;
  fs::permissions(path, fs::perms::owner_all);
  return {path.string()};
}

TEST(XDesktop, ComesUpWhenTheWindowManagerFailsOnceAndSaysWhyWhenItKeepsFailing) {
  const struct {
    const char *Name;
    const char *Lines;
    bool Ready;
    const char *Said;
  } cases[] = {
      {"openbox", "exec openbox\n", true, ""},
      // As openbox did when it connected while the server was resetting.
      {"first start fails",
       "if [ ! -e \"$0.tried\" ]; then : > \"$0.tried\"\n"
       "  echo 'Failed to open the display from the DISPLAY environment variable.' >&2\n"
       "  exit 1; fi\n"
       "exec openbox\n",
       true, ""},
      {"never starts", "echo 'no usable theme' >&2; exit 3\n", false, "no usable theme"},
  };
  for (const auto &c : cases) {
    testsupport::TempDir dir;
    testsupport::TXDesktop::TOptions options;
    options.WindowManager = Script(dir / "wm", c.Lines);
    testsupport::TXDesktop desktop(dir / "desktop", {"PATH=/usr/bin:/bin"}, options);
    EXPECT_EQ(desktop.Ready(), c.Ready) << c.Name << ": " << desktop.Why();
    EXPECT_NE(desktop.Why().find(c.Said), std::string::npos) << c.Name << ": " << desktop.Why();
    if (!c.Ready) {
      EXPECT_NE(desktop.Why().find("exit code 3"), std::string::npos) << desktop.Why();
    }
  }
}

}  // namespace
