#include "SaneTestBackend.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

// SANE's test backend ends a scan by cancelling its reader thread. That
// cancellation can strike while the thread holds a lock of the C library's
// allocator, and the next allocation on that heap then waits forever. Here
// the call does nothing: the backend closes the reader's pipe at the same
// moment, so the reader's next write fails and it returns by itself.
extern "C" int pthread_cancel(pthread_t) { return 0; }

namespace testsupport {

namespace {

std::filesystem::path &RootPath() {
  static std::filesystem::path root;
  return root;
}

}  // namespace

const std::filesystem::path &TSaneTestBackend::Root() { return RootPath(); }

void TSaneTestBackend::Configure(const std::string &lines) {
  std::ofstream(Root() / "config" / "test.conf") << lines;
}

void TSaneTestBackend::SetUp() {
  RootPath() = std::filesystem::temp_directory_path() / ("velora-sane-" + std::to_string(getpid()));
  std::filesystem::create_directories(Root() / "config");
  std::filesystem::create_directories(Root() / "tmp");
  std::ofstream(Root() / "config" / "dll.conf") << "test\n";
  setenv("SANE_CONFIG_DIR", (Root() / "config").c_str(), 1);
  // The reader's write into its closed pipe must fail, not end the process.
  signal(SIGPIPE, SIG_IGN);
  // The backend leaks some of its picture buffers. Unloaded at SANE's
  // shutdown, it would leave them as leaks of an unknown module, which no
  // suppression can name; kept loaded, they carry its name (see lsan.supp).
  Backend = dlopen(SANE_TEST_BACKEND, RTLD_NOW | RTLD_NODELETE);
  ASSERT_NE(Backend, nullptr) << dlerror();
  // Acquired files must land in the system's temporary folder; this one is ours.
  setenv("TMPDIR", (Root() / "tmp").c_str(), 1);
}

void TSaneTestBackend::TearDown() {
  if (Backend) dlclose(Backend);
  std::error_code ignored;
  std::filesystem::remove_all(Root(), ignored);
}

}  // namespace testsupport
