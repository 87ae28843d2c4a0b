#pragma once
// A program a test starts, ended by its own id when the object goes away.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The status of a child that another waiter of this process took first.
constexpr int ReapedElsewhere = -1;

class TChild {
 public:
  using TClock = std::chrono::steady_clock;

  TChild() = default;
  // env: the child's whole environment, or nullptr for this process's.
  // output, when given, takes the child's standard output and error; every
  // descriptor not marked close-on-exec is inherited.
  TChild(const std::vector<std::string> &argv, const std::vector<std::string> *env,
         int output = -1);
  ~TChild() { Kill(); }
  TChild(const TChild &) = delete;
  TChild &operator=(const TChild &) = delete;
  TChild(TChild &&other) noexcept;
  TChild &operator=(TChild &&other) noexcept;

  bool Started() const { return Pid > 0 || Status.has_value(); }
  bool Running();
  // The wait status once it ended within timeout.
  std::optional<int> Wait(TClock::duration timeout);
  // How it ended, once it has: "exit code 1", "signal 9".
  std::optional<int> Ended() const { return Status; }
  void Kill();
  // Sends signal number to the child while it runs; false when it has ended.
  bool Signal(int number);

 private:
  pid_t Pid = -1;
  std::optional<int> Status;
};

// "exit code 0", "signal 11": a wait status as a person reads it.
std::string DescribeStatus(int status);

}  // namespace testsupport
