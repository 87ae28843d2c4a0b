#pragma once
// SANE's own "test" backend, a real driver that produces known pictures,
// behind the real SANE library. SANE reads its configuration folder once
// per process, at its first start, so a test program sets a private one up
// before any test runs, as a global test environment, and enables only
// that backend there. The program links this file itself and exports its
// symbols (ENABLE_EXPORTS), so that the backend calls the pthread_cancel
// defined here.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TSaneTestBackend : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // The private folder: "config" holds SANE's files, "tmp" is TMPDIR,
  // where acquired pages land.
  static const std::filesystem::path &Root();
  // Writes the backend's own configuration (test.conf), which it reads
  // whenever SANE starts.
  static void Configure(const std::string &lines);

 private:
  void *Backend = nullptr;
};

}  // namespace testsupport
