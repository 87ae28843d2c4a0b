#pragma once
// A CUPS scheduler of the test's own with one PDF queue, the default one,
// whose jobs land in a file of the test's folder. Everything it reads and
// writes (configuration, socket, spool, cache, state, logs, filter) lies
// under that folder; CUPS_SERVER points the process's print system at its
// socket. The print system reads CUPS_SERVER once per thread, so a program
// makes the server before its first print call and starts and stops it as
// its tests need.

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"

namespace testsupport {

class TCupsTestServer {
 public:
  // Writes the configuration and sets CUPS_SERVER; starts nothing.
  explicit TCupsTestServer(const std::filesystem::path &root);
  ~TCupsTestServer() { Stop(); }
  TCupsTestServer(const TCupsTestServer &) = delete;
  TCupsTestServer &operator=(const TCupsTestServer &) = delete;

  // Starts the scheduler and waits until it listens; why says why not.
  bool Start(std::string &why);
  void Stop();
  bool Running() { return Daemon.Running(); }

  // Where the queue writes its jobs (each replaces the one before).
  std::filesystem::path Output() const { return Root / "out" / "job.pdf"; }
  // Waits until job `id` (1, 2, ... in the order sent) has ended; false
  // after a minute, or when it ended otherwise than completed.
  bool WaitForJob(int id, std::string &why) const;
  // The title the scheduler gave job `id`, as its log tells.
  std::string JobTitle(int id) const;
  std::string Log() const;

 private:
  std::filesystem::path Root;
  TChild Daemon;
};

}  // namespace testsupport
