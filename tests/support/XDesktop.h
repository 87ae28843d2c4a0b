#pragma once
// A desktop of a test's own: Xvfb on a free display it picks itself, and a
// window manager (openbox) that is known to manage windows before the test
// goes on. On a busy machine either may fail to come up; the desktop is
// then started once more, and when that fails too, Why() tells what each
// attempt saw and what the server and the window manager printed.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace testsupport {

class TXDesktop {
 public:
  struct TOptions {
    // The window manager's command line.
    std::vector<std::string> WindowManager = {"openbox"};
    // How long one attempt waits for the window manager to name itself.
    std::chrono::steady_clock::duration Patience = std::chrono::seconds(60);
  };

  // folder: where the server's and the window manager's output is kept and
  // where X clients' output is captured. environment: what the window
  // manager and X clients get besides DISPLAY.
  TXDesktop(std::filesystem::path folder, std::vector<std::string> environment);
  TXDesktop(std::filesystem::path folder, std::vector<std::string> environment, TOptions options);
  ~TXDesktop() { Close(); }
  TXDesktop(const TXDesktop &) = delete;
  TXDesktop &operator=(const TXDesktop &) = delete;

  bool Ready() const { return FReady; }
  const std::string &Why() const { return FWhy; }
  // ":12"
  const std::string &Display() const { return FDisplay; }
  // The environment given, with DISPLAY.
  const std::vector<std::string> &Environment() const { return FEnvironment; }

  // Runs an X client on this display to its end (at most 20 seconds); what
  // it printed, empty when it did not end.
  std::string Capture(const std::vector<std::string> &argv) const;
  // Ends the window manager and the server: whatever still shows on the
  // display goes down as well.
  void Close();

 private:
  // One attempt; false with the reason added to FWhy.
  bool Start();
  bool StartServer();
  bool WindowManagerManages() const;
  std::string Log(const char *name) const;

  const std::filesystem::path Folder;
  const std::vector<std::string> Given;
  const TOptions Options;
  std::vector<std::string> FEnvironment;
  std::string FDisplay;
  TChild Server, WindowManager;
  bool FReady = false;
  std::string FWhy;
};

}  // namespace testsupport
