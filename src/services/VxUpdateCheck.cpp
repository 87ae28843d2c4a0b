/*
 * Implements the update check's plain rules: versions compared part by part, the request address
 * stamped with the local time, the published version read from the update file's sections, and one
 * check tracked so that only its first ending counts.
 */
#include "services/VxUpdateCheck.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "settings/VxLocalizer.h"

namespace {

// Digits may be empty, and an empty number equals a part of zeros or a missing part, so "2.3" and
// "2.3.0" tie.
struct TVersionPart {
  std::string_view Digits;  // without leading zeros
  std::string_view Rest;
};

// The next dot-separated part of `text`, which loses it and its dot.
TVersionPart NextPart(std::string_view &text) {
  const size_t dot = text.find('.');
  std::string_view part = text.substr(0, dot);
  // The last part empties text, and an empty text keeps giving empty parts, so the shorter version
  // is padded with empty parts while the longer one still has some.
  text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Example: "010b" gives Digits "10" and Rest "b"; "rc1" gives no Digits and Rest "rc1".
  size_t digits = 0;
  while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
  std::string_view number = part.substr(0, digits);
  while (!number.empty() && number.front() == '0') number.remove_prefix(1);
  return {number, part.substr(digits)};
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Numbers of any length compare by their digits: a longer one (without
// leading zeros) is larger, else the digits decide.
int CompareNumbers(std::string_view a, std::string_view b) {
  // Sizes are compared first because the digits carry no leading zeros: "100" against "99" is
  // decided by length alone.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(a.compare(b));
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  // Runs while either side has parts left, so "2.3.1" against "2.3" still compares the third
  // parts, "1" against an empty one.
  while (!a.empty() || !b.empty()) {
    const TVersionPart left = NextPart(a);
    const TVersionPart right = NextPart(b);
    if (const int numbers = CompareNumbers(left.Digits, right.Digits)) return numbers;
    // Reached only on equal numbers: "8b" against "8" compares "b" with an empty Rest, so "8b" is
    // the newer.
    if (const int rest = Sign(left.Rest.compare(right.Rest))) return rest;
  }
  return 0;
}

std::string UpdateQueryStamp(const std::tm &local) {
  // snprintf cuts the stamp at 63 characters; tm_mon counts from 0 and tm_year from 1900, hence
  // the two additions before printing.
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%04d%02d%02d%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return stamp;
}

std::string UpdateRequestAddress(std::string_view address, const std::tm &local) {
  // An address that carries a query already gets the stamp as one more
  // field rather than a second "?".
  const char separator = address.find('?') == std::string_view::npos ? '?' : '&';
  return std::string(address) + separator + UpdateQueryStamp(local);
}

std::string PublishedVersion(std::string_view fileText, const std::vector<std::string> &sections) {
  const TVxLanguageFile file = TVxLanguageFile::FromBytes(fileText);
  std::string version;
  for (const std::string &section : sections) {
    // The first section whose trimmed value is not empty wins; a section that is missing or gives
    // nothing lets the next one be tried.
    if (!version.empty()) break;
    if (file.SectionExists(section))
      version = std::string(Trim(file.ReadString(section, "Version")));
  }
  return version;
}

std::string PublishedVersionOfFile(const std::filesystem::path &file,
                                   const std::vector<std::string> &sections) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads like one that publishes no version.
  if (!in) return {};
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return PublishedVersion(text, sections);
}

std::string TUpdateCheck::Begin(std::string_view address, const std::tm &local) {
  // Every result is reset here, so the same object can run a further check after an earlier one
  // has ended.
  Current = TState::Waiting;
  Result = TOutcome::None;
  Published.clear();
  Why = TUpdateFailure::None;
  Status = 0;
  return UpdateRequestAddress(address, local);
}

bool TUpdateCheck::End() {
  // Only the first of Answered, Failed or Cancelled after Begin takes effect; any call while Idle
  // or already Done changes nothing.
  if (Current != TState::Waiting) return false;
  Current = TState::Done;
  return true;
}

void TUpdateCheck::Answered(std::string version) {
  if (!End()) return;
  Published = std::move(version);
  // An empty version counts as Latest; "2.2.8" against a published "2.2.10" gives Newer, and an
  // equal or older published version gives Latest.
  Result = !Published.empty() && CompareVersions(ProductVersion, Published) < 0 ? TOutcome::Newer
                                                                                : TOutcome::Latest;
}

void TUpdateCheck::Failed(TUpdateFailure failure, int httpStatus) {
  if (!End()) return;
  Result = TOutcome::Failed;
  Why = failure;
  Status = httpStatus;
}

void TUpdateCheck::Cancelled() {
  if (End()) Result = TOutcome::Cancelled;
}
