/*
 * Reads INI-style language files into case-insensitive sections of trimmed key/value lines,
 * converting a declared code page to UTF-8 first, and loads their numbered [Strings] into capped
 * tables. TVxLocalizer scans its folders once, keeps each usable file as a language and each other
 * one with the reason it was rejected, picks a default language and loads its strings. Lookups try
 * the current language's table, then the default's, then the caller's text. One program-wide
 * localizer is built on first use and can be replaced with InstallLocalizer.
 */
#include "settings/VxLocalizer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Locale.h"
#include "platform/ProgramPath.h"
#include "settings/VxUnicode.h"

namespace fs = std::filesystem;

namespace {

// Language files are a few hundred kilobytes at most; anything far bigger is
// not one and is treated as unreadable rather than read into memory.
constexpr uintmax_t MaxLanguageFileSize = 16u << 20;

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  // Only these four count as blanks; line breaks never reach here from SplitLines.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// ASCII letters only are folded; any other byte must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// The key of SectionIndex, so FindSection matches names by the same rule as SameText.
std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = LowerAscii(c);
  return out;
}

// A whole decimal number, optionally signed, and nothing else.
bool ParseWholeNumber(std::string_view text, int32_t &value) {
  // from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+5" passes as 5, while "+-5" and a lone "+" are refused.
    if (text.empty() || text.front() == '-') return false;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty text, a trailing blank or any other extra character fails, as does a number beyond
  // int32_t, which from_chars reports as out of range.
  return error == std::errc() && end == text.data() + text.size();
}

// CR LF, a lone CR and a lone LF each end one line, and empty lines are kept: "a\r\n\nb" gives
// "a", "", "b"; a final break adds no empty line.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

// The value of the first "CodePage" line, when it is a non-zero number.
int32_t DeclaredCodePage(const std::vector<std::string> &lines) {
  for (const std::string &line : lines) {
    const std::string_view text = Trim(line);
    const size_t equals = text.find('=');
    // Section headers are skipped, so a CodePage line is found in any section or before the first
    // one.
    if (text.empty() || text.front() == '[' || equals == std::string_view::npos) continue;
    if (!SameText(Trim(text.substr(0, equals)), "CodePage")) continue;
    int32_t codePage = 0;
    // The first CodePage line ends the search even when its value is no number; that gives 0,
    // which leaves the bytes unconverted.
    return ParseWholeNumber(Trim(text.substr(equals + 1)), codePage) ? codePage : 0;
  }
  return 0;
}

void NormaliseEncoding(std::vector<std::string> &lines) {
  if (lines.empty()) return;
  // A file that starts with this mark is taken as UTF-8, and any CodePage it names is ignored.
  if (lines.front().starts_with(Utf8Bom)) {
    lines.front().erase(0, Utf8Bom.size());
    return;
  }
  const int32_t codePage = DeclaredCodePage(lines);
  // No CodePage line, or a value of zero or below, keeps the bytes as they are.
  if (codePage <= 0) return;
  for (std::string &line : lines) {
    auto converted = platform::CodePageToUtf8(line, static_cast<uint32_t>(codePage));
    if (!converted) return;  // a code page the system does not know: bytes as they are
    line = std::move(*converted);
  }
}

}  // namespace

// --- TVxLanguageFile ----------------------------------------------------------

TVxLanguageFile::TVxLanguageFile(const fs::path &fileName) {
  std::error_code error;
  const uintmax_t size = fs::file_size(fileName, error);
  // A missing, oversized or unreadable file leaves an object with no sections, so every read gives
  // its default.
  if (error || size > MaxLanguageFileSize) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Parse(SplitLines(bytes));
}

TVxLanguageFile::TVxLanguageFile(std::vector<std::string> lines) { Parse(std::move(lines)); }

// Bytes already in memory skip the size limit that the path constructor applies.
TVxLanguageFile TVxLanguageFile::FromBytes(std::string_view bytes) {
  TVxLanguageFile file;
  file.Parse(SplitLines(bytes));
  return file;
}

void TVxLanguageFile::Parse(std::vector<std::string> lines) {
  NormaliseEncoding(lines);
  TSection *section = nullptr;
  for (const std::string &line : lines) {
    const std::string_view text = Trim(line);
    // Blank lines and lines starting with ';' are comments.
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[' && text.back() == ']' && text.size() >= 2) {
      const std::string_view name = Trim(text.substr(1, text.size() - 2));
      // A repeated section name, in any case, adds its lines to the first section of that name,
      // which keeps its first spelling.
      const auto [entry, added] = SectionIndex.try_emplace(FoldCase(name), Sections.size());
      if (added) Sections.push_back(TSection{std::string(name), {}});
      // Taken after any push_back, because adding a section may move the others in memory.
      section = &Sections[entry->second];
      continue;
    }
    const size_t equals = text.find('=');
    // Lines before the first header or without '=' are dropped.
    if (!section || equals == std::string_view::npos) continue;
    // Split at the first '=', so a value may itself hold '='; repeated keys are all kept in order.
    section->Lines.emplace_back(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
  }
}

const TVxLanguageFile::TSection *TVxLanguageFile::FindSection(std::string_view name) const {
  const auto entry = SectionIndex.find(FoldCase(name));
  return entry == SectionIndex.end() ? nullptr : &Sections[entry->second];
}

std::string TVxLanguageFile::ReadString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue) const {
  // The first line whose key matches without regard to case wins; a missing section or key gives
  // defaultValue.
  for (const TLine &line : SectionLines(section))
    if (SameText(line.first, key)) return line.second;
  return std::string(defaultValue);
}

int32_t TVxLanguageFile::ReadInteger(std::string_view section, std::string_view key,
                                     int32_t defaultValue) const {
  int32_t value = 0;
  // A value that is no whole number or does not fit int32_t gives defaultValue.
  return ParseWholeNumber(ReadString(section, key), value) ? value : defaultValue;
}

bool TVxLanguageFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

const std::vector<TVxLanguageFile::TLine> &TVxLanguageFile::SectionLines(
    std::string_view section) const {
  // A missing section needs something to refer to, so it gets this one empty list.
  static const std::vector<TLine> none;
  const TSection *found = FindSection(section);
  return found ? found->Lines : none;
}

// --- TVxLocalStringList -------------------------------------------------------

void TVxLocalStringList::SetText(int32_t number, std::string text) {
  // Positions maps each number to its index in Entries; an existing number is replaced in place,
  // which keeps both the order and the sorted flag.
  const auto [position, added] = Positions.try_emplace(number, Entries.size());
  if (!added) {
    Entries[position->second].second = std::move(text);
    return;
  }
  Entries.emplace_back(number, std::move(text));
  // An appended entry may break the order that Find's binary search relies on.
  IsSorted = false;
}

const std::string *TVxLocalStringList::Find(int32_t number) const {
  // Binary search while sorted, else a linear scan in insertion order.
  if (IsSorted) {
    const auto it = std::lower_bound(Entries.begin(), Entries.end(), number,
                                     [](const auto &entry, int32_t n) { return entry.first < n; });
    return it != Entries.end() && it->first == number ? &it->second : nullptr;
  }
  for (const auto &entry : Entries)
    if (entry.first == number) return &entry.second;
  return nullptr;
}

// Answered from Positions, so it holds whether or not the entries are sorted.
bool TVxLocalStringList::Has(int32_t number) const { return Positions.contains(number); }

void TVxLocalStringList::Sort() {
  std::stable_sort(Entries.begin(), Entries.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // Sorting moves entries, so every number's index is written again.
  for (size_t i = 0; i < Entries.size(); ++i) Positions[Entries[i].first] = i;
  IsSorted = true;
}

void TVxLocalStringList::Clear() {
  Entries.clear();
  Positions.clear();
  IsSorted = false;
  // Clear also forgets the capped flag, so a fresh load reports only its own cuts.
  FCapped = false;
}

void LoadStrings(const TVxLanguageFile &file, TVxLocalStringList &table) {
  table.Clear();
  for (const auto &[name, value] : file.SectionLines("Strings")) {
    int32_t number = 0;
    // Keys that are not whole numbers are skipped.
    if (!ParseWholeNumber(name, number)) continue;
    // A full table still takes a new text for a number it already holds; only new numbers are
    // dropped, and the table is marked capped.
    if (table.Count() >= MaxLocalizedTexts && !table.Has(number)) {
      table.SetCapped();
      continue;
    }
    if (value.size() <= MaxLocalizedText) {
      // A later line with the same number replaces the earlier text through SetText.
      table.SetText(number, value);
      continue;
    }
    // Cut where no character is split: before a continuation byte never.
    size_t cut = MaxLocalizedText;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    table.SetText(number, value.substr(0, cut));
    table.SetCapped();
  }
  // Sorted once at the end, so Find can use binary search afterwards.
  table.Sort();
}

// --- TVxLocalizer -------------------------------------------------------------

namespace {

std::vector<fs::path> LanguageFilesIn(const fs::path &folder) {
  std::vector<fs::path> files;
  std::error_code error;
  // A folder that is missing or fails to list gives no files and no error.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // The extension matches ".ini" in any case; folders and other non-regular entries are skipped.
    if (SameText(it->path().extension().string(), ".ini") && it->is_regular_file(error))
      files.push_back(it->path());
  }
  // Sorted by path, so languages are listed in the same order on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// Why the file at path cannot be read as a language file at all; empty when
// it can.
std::string Unreadable(const fs::path &path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) return "it cannot be read (" + error.message() + ")";
  // 16u << 20 is 16,777,216 bytes, the 16 MiB named here.
  if (size > MaxLanguageFileSize) return "it is larger than 16 MiB";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "it cannot be read (" + std::generic_category().message(errno) + ")";
  std::string head(512, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Only up to the first 512 bytes are checked; gcount is smaller for shorter files.
  head.resize(static_cast<size_t>(in.gcount()));
  // UTF-16 text shows itself by its byte-order mark or by the zero byte
  // beside every ASCII letter.
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") ||
      head.find('\0') != std::string::npos)
    return "it is UTF-16 text; language files are UTF-8 (or name their CodePage)";
  return {};
}

// Why a file that could be read is no usable language; empty when it is one.
std::string NoLanguage(const TVxLanguageFile &file) {
  const std::string id = file.ReadString("Language", "LangId");
  if (id.empty()) return "it has no LangId in a [Language] section";
  // A LangId that is no whole number reads as 0 and is rejected below, its text quoted as found.
  const int32_t number = file.ReadInteger("Language", "LangId", 0);
  if (number <= 0 || number > 0xFFFF)
    return "its LangId " + id + " is not a language identifier (1 to 65535)";
  if (!file.SectionExists("Strings")) return "it has no [Strings] section";
  for (const auto &line : file.SectionLines("Strings")) {
    int32_t text = 0;
    // One numbered text is enough to make the file usable.
    if (ParseWholeNumber(line.first, text)) return {};
  }
  return "its [Strings] section holds no numbered texts";
}

}  // namespace

TVxLocalizer::TVxLocalizer(const std::vector<fs::path> &folders, uint16_t userLanguage)
    : Folders(folders) {
  // Folders are searched in their given order, so for a LangId found twice FindLanguage returns
  // the file from the earlier folder.
  for (const fs::path &folder : folders) {
    for (const fs::path &path : LanguageFilesIn(folder)) {
      std::string reason = Unreadable(path);
      if (reason.empty()) {
        // Read again here; Unreadable only looked at the file's size and head.
        const TVxLanguageFile file(path);
        reason = NoLanguage(file);
        if (reason.empty()) {
          Languages.push_back({Utf8ToUtf16(file.ReadString("Language", "Language")),
                               static_cast<uint16_t>(file.ReadInteger("Language", "LangId", 0)),
                               path});
          continue;
        }
      }
      Rejected.push_back({path, std::move(reason)});
    }
  }
  const TVxLanguage *chosen = FindLanguage(userLanguage);
  // Falls back to language 1033, then to the first language found.
  if (!chosen) chosen = FindLanguage(1033);
  if (!chosen && !Languages.empty()) chosen = &Languages.front();
  if (chosen) {
    LoadStrings(TVxLanguageFile(chosen->Path), DefaultStrings);
    DefaultId = chosen->Id;
  }
  // CurrentStrings starts empty, so lookups go to DefaultStrings until another language is set.
  CurrentId = DefaultId;
}

std::vector<fs::path> TVxLocalizer::LanguageFolders(const fs::path &programFolder) {
  std::error_code error;
  std::vector<fs::path> folders;
  const fs::path beside = programFolder / "Languages";
  // A Languages folder beside the program wins; otherwise ../Translations/Languages is used
  // whether or not it exists.
  folders.push_back(fs::is_directory(beside, error)
                        ? beside
                        : programFolder / ".." / "Translations" / "Languages");
  const fs::path installed = programFolder / ".." / "share" / "velora" / "Languages";
  // equivalent fails with an error when either path is missing, which returns false, so the
  // installed folder is listed unless both exist and are the same.
  if (!fs::equivalent(installed, folders.front(), error)) folders.push_back(installed);
  return folders;
}

std::string TVxLocalizer::Diagnosis() const {
  std::string text = "Folders searched for language files:";
  for (const fs::path &folder : Folders) {
    std::error_code error;
    text += "\n  " + folder.lexically_normal().string() +
            (fs::is_directory(folder, error) ? "" : " (not there)");
  }
  // This line depends only on Rejected; accepted languages are not counted.
  if (Rejected.empty()) text += "\nNo language file (*.ini) was found in them.";
  for (const TVxRejectedLanguageFile &file : Rejected)
    text += "\nRejected " + file.Path.lexically_normal().string() + ": " + file.Reason + ".";
  return text;
}

const TVxLanguage *TVxLocalizer::FindLanguage(uint16_t id) const {
  for (const TVxLanguage &language : Languages)
    if (language.Id == id) return &language;
  return nullptr;
}

std::u16string TVxLocalizer::LocalizedString(int32_t number,
                                             std::u16string_view defaultText) const {
  // Current language first, then the default one, then the caller's text.
  const std::string *text = CurrentStrings.Find(number);
  if (!text) text = DefaultStrings.Find(number);
  return text ? Utf8ToUtf16(*text) : std::u16string(defaultText);
}

void TVxLocalizer::SetLanguage(uint16_t id) {
  const TVxLanguage *language = FindLanguage(id);
  // An unknown id changes nothing, and subscribers are not called.
  if (!language) return;
  CurrentId = id;
  // The default language's texts are already in DefaultStrings, so clearing CurrentStrings is
  // enough for lookups to reach them.
  if (id == DefaultId)
    CurrentStrings.Clear();
  else
    LoadStrings(TVxLanguageFile(language->Path), CurrentStrings);
  // Subscribers are called on every known id, even when it is the language already set.
  Subscribers.CallAll();
}

bool TVxLocalizer::GetLanguageName(uint16_t id, std::u16string &name) const {
  const TVxLanguage *language = FindLanguage(id);
  if (language) name = language->Name;
  return language != nullptr;
}

void TVxLocalizer::SubscribeLocalize(const TVxMethod &method) {
  // Called once at once, so the subscriber sets its texts now and again after each SetLanguage.
  method();
  Subscribers.Add(method);
}

void TVxLocalizer::UnsubscribeLocalize(const TVxMethod &method) { Subscribers.Remove(method); }

// --- the program's localizer --------------------------------------------------

namespace {
std::unique_ptr<TVxLocalizer> &Instance() {
  static std::unique_ptr<TVxLocalizer> instance;
  return instance;
}
}  // namespace

TVxLocalizer &Localizer() {
  auto &instance = Instance();
  // Built on the first call from the program's folders and the user's default language.
  if (!instance)
    instance = std::make_unique<TVxLocalizer>(
        TVxLocalizer::LanguageFolders(platform::ProgramFolder()), platform::UserDefaultLanguage());
  return *instance;
}

void InstallLocalizer(std::unique_ptr<TVxLocalizer> localizer) {
  // A null localizer makes the next Localizer() call build a fresh one.
  Instance() = std::move(localizer);
}

std::u16string LocalizedString(int32_t number, std::u16string_view defaultText) {
  return Localizer().LocalizedString(number, defaultText);
}

std::u16string FormatLocalized(std::u16string_view pattern,
                               std::initializer_list<std::u16string_view> values) {
  std::u16string out;
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Each %s takes the next value, and a %s with no value left gives nothing: u"%s of %s%%" with
    // "3" and "5" gives "3 of 5%".
    if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
      if (next != values.end()) out += *next++;
      ++i;
    } else if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u'%') {
      out += u'%';
      ++i;
    } else {
      // A lone '%' and any value left over are kept and ignored respectively.
      out += pattern[i];
    }
  }
  return out;
}
