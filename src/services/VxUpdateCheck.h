#pragma once
// What the update check decides, apart from how the update file travels:
// the address it asks for, the version the answer publishes, how two
// versions compare and what the user is told at the end. Qt-free, so the
// rules are tested without a network.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Compares two dot-separated versions part by part as whole numbers ("2.2.10"
// is newer than "2.2.8"); a missing part counts as 0, so "2.3" equals
// "2.3.0". Text after a part's digits ("8b") breaks a tie between equal
// numbers, compared byte by byte. Negative, zero or positive like strcmp.
int CompareVersions(std::string_view a, std::string_view b);

// "ddmmyyyyhhmmss" of a local time: appended to every request, so that no
// cache between us and the web site answers in its place.
std::string UpdateQueryStamp(const std::tm &local);

// The address of one request for the update file at `address`.
std::string UpdateRequestAddress(std::string_view address, const std::tm &local);

// The version an update file publishes: the sections are read in order
// while no version is found, each one that exists giving the value of its
// key "Version" with blanks trimmed. Empty when no section gives one.
std::string PublishedVersion(std::string_view fileText, const std::vector<std::string> &sections);
std::string PublishedVersionOfFile(const std::filesystem::path &file,
                                   const std::vector<std::string> &sections);

// Why a check ended without an answer to read.
enum class TUpdateFailure : uint8_t {
  None,
  TimedOut,
  // No connection: host unknown, refused, network down.
  Unreachable,
  // The server answered with an HTTP error status.
  HttpStatus,
  // The secure connection failed (certificate, handshake).
  Secure,
  // The answer is larger than any update file.
  TooLarge,
  // The temporary file could not be created or written.
  TemporaryFile,
  // Anything else the transport reported.
  Other,
};

// One check from the request to what the user is told. Events that arrive
// after the check has ended (a reply after its time-out or cancel) change
// nothing.
class TUpdateCheck {
 public:
  enum class TState : uint8_t { Idle, Waiting, Done };
  enum class TOutcome : uint8_t {
    // Still running, or never started.
    None,
    // The answer publishes a newer version: offer the web page.
    Newer,
    // The answer was read; nothing newer (also when it names no version).
    Latest,
    // No answer could be read: tell the user why.
    Failed,
    // The user cancelled: nothing to tell.
    Cancelled,
  };

  explicit TUpdateCheck(std::string productVersion) : ProductVersion(std::move(productVersion)) {}

  // Starts waiting; the address to request.
  std::string Begin(std::string_view address, const std::tm &local);
  // The answer was read; `version` as PublishedVersion found it.
  void Answered(std::string version);
  void Failed(TUpdateFailure failure, int httpStatus = 0);
  void Cancelled();

  TState State() const { return Current; }
  TOutcome Outcome() const { return Result; }
  const std::string &Version() const { return Published; }
  TUpdateFailure Failure() const { return Why; }
  int HttpStatus() const { return Status; }

 private:
  bool End();

  std::string ProductVersion;
  TState Current = TState::Idle;
  TOutcome Result = TOutcome::None;
  std::string Published;
  TUpdateFailure Why = TUpdateFailure::None;
  int Status = 0;
};
