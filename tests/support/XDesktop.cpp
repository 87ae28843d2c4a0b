#include "support/XDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace testsupport {

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr int Attempts = 2;

std::string ReadText(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int OpenLog(const std::filesystem::path &path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// "0x200001" from xprop's "_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x200001";
// empty when the property is not there.
std::string WindowId(const std::string &said) {
  const size_t mark = said.find("window id # ");
  if (mark == std::string::npos) return {};
  const size_t start = mark + 12;
  return said.substr(start, said.find_first_of(" ,\n", start) - start);
}

}  // namespace

TXDesktop::TXDesktop(std::filesystem::path folder, std::vector<std::string> environment)
    : TXDesktop(std::move(folder), std::move(environment), TOptions()) {}

TXDesktop::TXDesktop(std::filesystem::path folder, std::vector<std::string> environment,
                     TOptions options)
    : Folder(std::move(folder)), Given(std::move(environment)), Options(std::move(options)) {
  std::filesystem::create_directories(Folder);
  for (int attempt = 1; attempt <= Attempts && !FReady; ++attempt) {
    FReady = Start();
    if (!FReady) Close();
  }
  // A second attempt that worked hides nothing: the log says what the first
  // one saw.
  if (FReady && !FWhy.empty())
    std::fprintf(stderr, "The desktop came up at the second attempt; the first: %s", FWhy.c_str());
  if (FReady) FWhy.clear();
}

void TXDesktop::Close() {
  WindowManager.Kill();
  Server.Kill();
}

std::string TXDesktop::Log(const char *name) const { return (Folder / name).string(); }

// Xvfb picks a free display number itself and tells it through a pipe once
// it accepts clients. Without -noreset it starts afresh whenever its last
// client leaves: a probe that leaves before the window manager has
// connected resets the server under the window manager's connection, which
// then fails, and a busy machine makes that likely.
bool TXDesktop::StartServer() {
  int fds[2];
  if (pipe(fds) != 0) {
    FWhy += "no pipe for Xvfb\n";
    return false;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const int log = OpenLog(Log("xvfb.log"));
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  Server = TChild({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset"},
                  &env, log);
  close(fds[1]);
  if (log >= 0) close(log);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (Server.Started() && poll(&wait, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (!number.empty()) {
    FDisplay = ":" + number;
    return true;
  }
  FWhy += Server.Started() ? "Xvfb named no display" : "Xvfb is missing: run scripts/bootstrap";
  if (!Server.Running() && Server.Ended()) FWhy += " (" + DescribeStatus(*Server.Ended()) + ")";
  FWhy += "; it printed:\n" + ReadText(Log("xvfb.log")) + "\n";
  return false;
}

bool TXDesktop::Start() {
  if (!StartServer()) return false;
  FEnvironment = Given;
  FEnvironment.push_back("DISPLAY=" + FDisplay);
  const int log = OpenLog(Log("window-manager.log"));
  WindowManager = TChild(Options.WindowManager, &FEnvironment, log);
  if (log >= 0) close(log);
  if (!WindowManager.Started()) {
    FWhy += Options.WindowManager[0] + " is missing: run scripts/bootstrap\n";
    return false;
  }
  // Waiting ends as soon as the window manager has gone: it will not come
  // up any more, and the next attempt may as well start at once.
  const auto deadline = TClock::now() + Options.Patience;
  while (!WindowManagerManages()) {
    const bool gone = !WindowManager.Running();
    if (gone || !Server.Running() || TClock::now() > deadline) {
      FWhy += Options.WindowManager[0] + " did not start on " + FDisplay;
      if (gone && WindowManager.Ended())
        FWhy += " (" + DescribeStatus(*WindowManager.Ended()) + ")";
      else if (!Server.Running())
        FWhy += " (Xvfb ended)";
      else
        FWhy += " (still running after waiting)";
      FWhy += "; it printed:\n" + ReadText(Log("window-manager.log")) + "\nXvfb printed:\n" +
              ReadText(Log("xvfb.log")) + "\n";
      return false;
    }
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// A window manager names its own window on the root window, and that window
// names itself again: a name left by one that has gone points to a window
// that no longer says so.
bool TXDesktop::WindowManagerManages() const {
  const std::string id = WindowId(Capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}));
  return !id.empty() && WindowId(Capture({"xprop", "-id", id, "_NET_SUPPORTING_WM_CHECK"})) == id;
}

std::string TXDesktop::Capture(const std::vector<std::string> &argv) const {
  const std::filesystem::path out = Folder / "capture.txt";
  const int fd = OpenLog(out);
  TChild child(argv, &FEnvironment, fd);
  if (fd >= 0) close(fd);
  if (!child.Wait(20s)) return {};
  return ReadText(out);
}

}  // namespace testsupport
