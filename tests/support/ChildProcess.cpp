/*
 * Starts a program with posix_spawnp and follows it by process id until it is reaped. A child that
 * failed to start keeps Pid at -1 and no status. Running polls waitpid without blocking; once the
 * child has ended, it moves the wait status into Status and clears Pid, and Wait, Signal and Ended
 * learn of the end through that. Kill sends SIGKILL and then waits for the child to be reaped, and
 * both the destructor and move assignment call it.
 */
#include "support/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>
#include <utility>

extern char **environ;

namespace testsupport {

namespace {

// Builds the null-terminated array that spawn expects; its pointers borrow from strings, so
// strings must outlive the result unchanged.
std::vector<char *> Pointers(const std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TChild::TChild(const std::vector<std::string> &argv, const std::vector<std::string> *env,
               int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error share one descriptor, so a log file holds both in the order written;
  // a negative output leaves both as this process's.
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
  }
  std::vector<char *> args = Pointers(argv), vars;
  if (env) vars = Pointers(*env);
  // After a failed spawn Pid is -1, so Started, Running and Kill all treat the object as never
  // started.
  if (posix_spawnp(&Pid, argv[0].c_str(), &actions, nullptr, args.data(),
                   env ? vars.data() : environ) != 0)
    Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TChild::TChild(TChild &&other) noexcept
    : Pid(std::exchange(other.Pid, -1)), Status(std::exchange(other.Status, std::nullopt)) {}

TChild &TChild::operator=(TChild &&other) noexcept {
  Kill();
  Pid = std::exchange(other.Pid, -1);
  Status = std::exchange(other.Status, std::nullopt);
  return *this;
}

bool TChild::Running() {
  if (Pid <= 0) return false;
  int status = 0;
  // With WNOHANG, done is 0 while the child still runs and equals Pid once it has ended and been
  // reaped here.
  const pid_t done = waitpid(Pid, &status, WNOHANG);
  // A test host that reaps its children itself (or ignores SIGCHLD) takes
  // the status first: the child has ended all the same.
  if (done < 0 && errno == ECHILD)
    status = ReapedElsewhere;
  else if (done != Pid)
    return true;
  Status = status;
  Pid = -1;
  return false;
}

std::optional<int> TChild::Wait(TClock::duration timeout) {
  using namespace std::chrono_literals;
  const auto deadline = TClock::now() + timeout;
  while (Running()) {
    // Running is asked before the deadline, so even a zero timeout reports a child that has
    // already ended.
    if (TClock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
  return Status;
}

void TChild::Kill() {
  if (Pid <= 0) return;
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
  Pid = -1;
}

bool TChild::Signal(int number) { return Pid > 0 && !Status && kill(Pid, number) == 0; }

std::string DescribeStatus(int status) {
  if (status == ReapedElsewhere) return "ended, reaped by another";
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace testsupport
