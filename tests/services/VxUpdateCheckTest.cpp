/*
 * Checks the update check in four parts: comparing dot-separated versions by number, the
 * fourteen-digit local-time stamp added to the request address, reading the published version from
 * an INI answer, and the TUpdateCheck state machine. A TUpdateCheck is built with the running
 * version and moved to Waiting by Begin. Answered, Failed or Cancelled then ends it, and its
 * Outcome says what the user is told. An event that arrives while no check is waiting must change
 * nothing.
 */
#include "services/VxUpdateCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case gives only the expected sign of comparing A with B, because CompareVersions may return
// any negative or positive number. Parts are compared as numbers, so 2.2.10 is newer than 2.2.8.
// Missing parts count as zero (2.3 equals 2.3.0), and leading zeros and surrounding spaces are
// ignored. Extra text, whether a fourth part or a trailing letter, makes that version the newer
// one. The thirty-digit part checks that a number too large for an integer type still compares as
// larger.
TEST(CompareVersions, ComparesDotSeparatedNumbers) {
  struct TCase {
    const char *A;
    const char *B;
    int Expected;  // sign
  };
  const TCase cases[] = {
      {"2.2.8", "2.2.9", -1},
      {"2.2.8", "2.3", -1},
      {"2.2.8", "2.2.8", 0},
      // The text comparison took 2.2.10 for older than 2.2.8.
      {"2.2.8", "2.2.10", -1},
      {"2.2.10", "2.2.8", 1},
      {"2.2.8", "2.2.7", 1},
      {"10.0", "9.9", 1},
      {"2.3", "2.3.0", 0},
      {"2.2.08", "2.2.8", 0},
      {"2.2.8", "2.2.8.1", -1},
      {"2.2.8", "2.2.8b", -1},
      {" 2.2.9 ", "2.2.9", 0},
      {"2.2.8", "123456789012345678901234567890", -1},
  };
  for (const TCase &c : cases) {
    const int result = CompareVersions(c.A, c.B);
    // (result > 0) - (result < 0) reduces any result to -1, 0 or 1 before it is compared with the
    // expected sign.
    EXPECT_EQ((result > 0) - (result < 0), c.Expected) << c.A << " vs " << c.B;
    // Swapping the arguments must flip the sign, so every case also checks that the comparison is
    // antisymmetric.
    const int mirrored = CompareVersions(c.B, c.A);
    EXPECT_EQ((mirrored > 0) - (mirrored < 0), -c.Expected) << c.B << " vs " << c.A;
  }
}

// std::tm counts years from 1900 and months from zero, so tm_year 126 and tm_mon 2 are shifted
// before printing. The stamp reads day, month, four-digit year, hour, minute and second, each
// zero-padded.
TEST(UpdateRequestAddress, AppendsTheLocalTimeAsFourteenDigits) {
  std::tm local{};
  local.tm_mday = 5;
  local.tm_mon = 2;  // March
  local.tm_year = 126;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  EXPECT_EQ(UpdateQueryStamp(local), "05032026070809");
  // An address without a query gets the stamp after a question mark. One that already holds '?'
  // gets it after an ampersand, so the existing parameter is kept.
  EXPECT_EQ(UpdateRequestAddress("https://a.example/v.ini", local),
            "https://a.example/v.ini?05032026070809");
  EXPECT_EQ(UpdateRequestAddress("https://a.example/v?p=1", local),
            "https://a.example/v?p=1&05032026070809");
}

// Sections are tried in the given order, the language-specific one first, and the first one whose
// Version value is non-blank after trimming wins. A blank value or a missing key falls through to
// the next section. An answer with none of these sections, including an empty or HTML answer,
// yields an empty string.
TEST(PublishedVersion, ReadsTheFirstSectionThatGivesAVersion) {
  const std::vector<std::string> sections = {"Velora-English", "Velora"};
  struct TCase {
    const char *Name;
    const char *File;
    const char *Expected;
  };
  const TCase cases[] = {
      {"both sections", "[Velora]\nVersion=2.0\n[Velora-English]\nVersion=2.3\n", "2.3"},
      {"product section only", "[Velora]\nVersion= 2.2.9 \n", "2.2.9"},
      {"blank language value", "[Velora-English]\nVersion=\n[Velora]\nVersion=2.4\n", "2.4"},
      {"language section without key", "[Velora-English]\nOther=1\n[Velora]\nVersion=2.4\n", "2.4"},
      {"no section of ours", "[Other]\nVersion=9.9\n", ""},
      {"empty answer", "", ""},
      {"not an INI file", "<html><body>Not found</body></html>", ""},
      {"blank everywhere", "[Velora-English]\nVersion=  \n[Velora]\nVersion=\n", ""},
  };
  for (const TCase &c : cases) EXPECT_EQ(PublishedVersion(c.File, sections), c.Expected) << c.Name;
}

TEST(UpdateCheck, DecidesWhatTheUserIsTold) {
  using TOutcome = TUpdateCheck::TOutcome;
  struct TCase {
    const char *Published;
    TOutcome Expected;
  };
  const TCase cases[] = {
      {"2.2.9", TOutcome::Newer},  {"2.2.10", TOutcome::Newer}, {"2.3", TOutcome::Newer},
      {"2.2.8", TOutcome::Latest}, {"2.2.7", TOutcome::Latest}, {"", TOutcome::Latest},
  };
  // Each case uses a fresh check running 2.2.8. Only a strictly greater published version gives
  // Newer; an equal, older or empty one gives Latest, and in every case Answered leaves the state
  // Done.
  for (const TCase &c : cases) {
    TUpdateCheck check("2.2.8");
    check.Begin("http://127.0.0.1/v.ini", std::tm{});
    check.Answered(c.Published);
    EXPECT_EQ(check.Outcome(), c.Expected) << c.Published;
    EXPECT_EQ(check.State(), TUpdateCheck::TState::Done);
  }
}

TEST(UpdateCheck, AFailureIsNotAnAnswer) {
  TUpdateCheck check("2.2.8");
  EXPECT_EQ(check.Outcome(), TUpdateCheck::TOutcome::None);
  check.Begin("http://127.0.0.1/v.ini", std::tm{});
  EXPECT_EQ(check.State(), TUpdateCheck::TState::Waiting);
  // A failure records its kind and the HTTP status passed with it, and the outcome becomes Failed
  // rather than Latest.
  check.Failed(TUpdateFailure::HttpStatus, 404);
  EXPECT_EQ(check.Outcome(), TUpdateCheck::TOutcome::Failed);
  EXPECT_EQ(check.Failure(), TUpdateFailure::HttpStatus);
  EXPECT_EQ(check.HttpStatus(), 404);
}

TEST(UpdateCheck, EventsAfterTheEndChangeNothing) {
  // A reply that arrives after the time-out, or a cancel after the answer,
  // must not turn the outcome the user was told into another.
  TUpdateCheck check("2.2.8");
  // The time-out ends the check, so the later Answered and Cancelled are ignored and no version is
  // stored.
  check.Begin("http://127.0.0.1/v.ini", std::tm{});
  check.Failed(TUpdateFailure::TimedOut);
  check.Answered("9.0");
  check.Cancelled();
  EXPECT_EQ(check.Outcome(), TUpdateCheck::TOutcome::Failed);
  EXPECT_EQ(check.Failure(), TUpdateFailure::TimedOut);
  EXPECT_TRUE(check.Version().empty());

  // Nothing counts before a check begins, and a new check starts afresh.
  TUpdateCheck idle("2.2.8");
  // Answered on a check that never began is ignored, so Outcome stays None.
  idle.Answered("9.0");
  EXPECT_EQ(idle.Outcome(), TUpdateCheck::TOutcome::None);
  // Begin on an ended check resets the outcome to None and waits again. Here Cancelled ends it
  // first, so the later answer is dropped.
  check.Begin("http://127.0.0.1/v.ini", std::tm{});
  EXPECT_EQ(check.Outcome(), TUpdateCheck::TOutcome::None);
  check.Cancelled();
  check.Answered("9.0");
  EXPECT_EQ(check.Outcome(), TUpdateCheck::TOutcome::Cancelled);
}

}  // namespace
