/*
 * Exercises the localization layer from the bottom up. TVxLanguageFile parses INI bytes and
 * normalises their encoding to UTF-8. LoadStrings fills a TVxLocalStringList from the [Strings]
 * section. TVxLocalizer scans language folders, picks a default language, answers LocalizedString
 * lookups and calls its subscribers when SetLanguage changes the language. The fixture writes a
 * small Languages folder into a fresh temporary directory for each test, so every localizer built
 * from Folders sees the same files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "settings/VxLocalizer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, because the stream cannot open a path whose folder is missing.
// Binary mode keeps the line ends exactly as given.
void WriteFile(const fs::path &path, const std::string &bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the smallest layout a usable language file has: a [Language] section with LangId and
// Language, followed by a [Strings] section holding the given lines.
std::string LanguageFile(int id, const std::string &name, const std::string &strings) {
  return "[Language]\nLangId=" + std::to_string(id) + "\nLanguage=" + name + "\n[Strings]\n" +
         strings;
}

// One input covers the parser's rules. Section and key names match without regard to case and are
// trimmed, and a lone CR also ends a line. Lines before the first section are dropped. The first
// value of a repeated key wins, and a section that appears twice is read as one.
TEST(LanguageFile, FollowsTheIniRules) {
  const auto file = TVxLanguageFile::FromBytes(
      "; comment\r\n"
      "ignored=before any section\r"
      "[language]\n"
      "  LANGID = 1031  \n"
      "Language=Deutsch\n"
      "LangId=9999\n"  // the first value of a key wins
      "no equals sign\n"
      "[ Strings ]\n"
      "10=Datei\n"
      "[LANGUAGE]\n"  // the same section again
      "Extra=yes");
  EXPECT_EQ(file.ReadInteger("Language", "langid", 0), 1031);
  EXPECT_EQ(file.ReadString("LANGUAGE", "LANGUAGE"), "Deutsch");
  EXPECT_EQ(file.ReadString("Language", "Extra"), "yes");
  EXPECT_EQ(file.ReadString("Language", "ignored", "none"), "none");
  EXPECT_EQ(file.ReadString("strings", "10"), "Datei");
  // ReadInteger falls back to the default when the value is not a whole number, even though the
  // key exists.
  EXPECT_EQ(file.ReadInteger("Strings", "10", -1), -1);
  EXPECT_TRUE(file.SectionExists("STRINGS"));
  EXPECT_FALSE(file.SectionExists("Missing"));
  EXPECT_TRUE(file.SectionLines("Missing").empty());
  EXPECT_EQ(file.SectionLines("Language").size(), 4u);
}

// The code page may be named by a CodePage key in any section, before or after the strings, and
// the bytes are then converted to UTF-8; a UTF-8 byte-order mark overrides it. A code page of 0,
// one that is not a number, or one the system cannot convert leaves the bytes unchanged.
TEST(LanguageFile, NormalisesTheEncoding) {
  const struct {
    const char *what;
    std::string bytes;
    std::string expected;  // string 1, as UTF-8
  } cases[] = {
      {"code page 1251 without byte-order mark",
       "[Language]\nCodePage=1251\n[Strings]\n1=\xCF\xF0\xE8\xE2\xE5\xF2\n", "Привет"},
      {"code page named after the strings", "[Strings]\n1=\xC4pfel\n[Other]\ncodepage = 1252\n",
       "Äpfel"},
      {"byte-order mark wins over the code page",
       "\xEF\xBB\xBF[Language]\nCodePage=1251\n[Strings]\n1=Привет\n", "Привет"},
      {"no code page: bytes as they are", "[Strings]\n1=Grüße\n", "Grüße"},
      {"code page 0", "[Language]\nCodePage=0\n[Strings]\n1=Grüße\n", "Grüße"},
      {"code page not a number", "[Language]\nCodePage=cyrillic\n[Strings]\n1=Grüße\n", "Grüße"},
      {"code page unknown to the system", "[Language]\nCodePage=4242\n[Strings]\n1=Grüße\n",
       "Grüße"},
  };
  for (const auto &c : cases) {
    const auto file = TVxLanguageFile::FromBytes(c.bytes);
    EXPECT_EQ(file.ReadString("Strings", "1"), c.expected) << c.what;
  }
  // The byte-order mark is not part of the first section's name.
  const auto bom = TVxLanguageFile::FromBytes("\xEF\xBB\xBF[Language]\nLangId=7\n");
  EXPECT_EQ(bom.ReadInteger("Language", "LangId", 0), 7);
  // A list of lines is normalised the same way as a file.
  const TVxLanguageFile lines(std::vector<std::string>{"[Strings]", "1=\xE0", "CodePage=1251"});
  EXPECT_EQ(lines.ReadString("Strings", "1"), "а");
}

// A path that does not exist and a path naming a folder both give a file with no sections rather
// than an error.
TEST(LanguageFile, AMissingFileIsEmpty) {
  testsupport::TempDir dir;
  const TVxLanguageFile missing(dir / "none.ini");
  EXPECT_FALSE(missing.SectionExists("Language"));
  const TVxLanguageFile folder(dir.Path());
  EXPECT_FALSE(folder.SectionExists("Language"));
}

// Find must return the same answers on the unsorted list and, in the second pass, after Sort. That
// includes null for a number that falls between or beyond the stored ones.
TEST(LocalStringList, FindsByNumberSortedOrNot) {
  TVxLocalStringList list;
  list.SetText(30, "c");
  list.SetText(10, "a");
  list.SetText(20, "b");
  EXPECT_FALSE(list.Sorted());
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_NE(list.Find(10), nullptr);
    EXPECT_EQ(*list.Find(10), "a");
    EXPECT_EQ(*list.Find(30), "c");
    EXPECT_EQ(list.Find(15), nullptr);
    EXPECT_EQ(list.Find(40), nullptr);
    list.Sort();
    EXPECT_TRUE(list.Sorted());
  }
  list.SetText(20, "B");  // replacing keeps the order
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(*list.Find(20), "B");
  list.SetText(5, "first");  // appending does not
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(*list.Find(5), "first");
  EXPECT_EQ(list.Count(), 4u);
  list.Clear();
  EXPECT_EQ(list.Find(10), nullptr);
}

// LoadStrings empties the table first, so the stale entry 1 is gone. After trimming, only keys
// that are a decimal integer with at most one sign are taken. Trailing letters, a double sign,
// hex, names, an empty key and a number too large for an int are skipped. The value is split at
// the first '=', and a repeated number keeps its last text. The loaded table is sorted and holds
// five entries: 5, 6, -7, 8 and 12.
TEST(LocalStringList, LoadsOnlyNumberedLines) {
  const auto file = TVxLanguageFile::FromBytes(
      "[Strings]\n"
      "5=five\n"
      "+6=six\n"
      "-7=minus seven\n"
      " 8 = eight \n"
      "9x=no\n"
      "+-10=no\n"
      "0x11=no\n"
      "name=no\n"
      "=no\n"
      "5=five again\n"
      "12=a=b\n"
      "99999999999=no\n");
  TVxLocalStringList table;
  table.SetText(1, "stale");
  LoadStrings(file, table);
  EXPECT_TRUE(table.Sorted());
  EXPECT_EQ(table.Count(), 5u);
  EXPECT_EQ(table.Find(1), nullptr);
  EXPECT_EQ(*table.Find(5), "five again");
  EXPECT_EQ(*table.Find(6), "six");
  EXPECT_EQ(*table.Find(-7), "minus seven");
  EXPECT_EQ(*table.Find(8), "eight");
  EXPECT_EQ(*table.Find(12), "a=b");
}

// A text of megabytes or a file of hundreds of thousands of texts would cost
// the program many times its size: texts are cut at a character's end, the
// numbers past the bound are left out, and the table says so.
TEST(LocalStringList, LongTextsAndTooManyTextsAreCutAndSaid) {
  // MaxLocalizedText - 1 ASCII bytes followed by two two-byte characters. Keeping the first ä
  // would end one byte past the bound, so the cut falls before it and leaves MaxLocalizedText - 1
  // bytes.
  const std::string umlauts = std::string(MaxLocalizedText - 1, 'a') + "\xC3\xA4\xC3\xA4";
  std::string many;
  // Numbers 0 through MaxLocalizedTexts make MaxLocalizedTexts + 1 distinct entries, one more than
  // the table keeps.
  for (size_t i = 0; i <= MaxLocalizedTexts; ++i) many += std::to_string(i) + "=t\n";
  struct TCase {
    const char *Name;
    std::string Strings;
    bool Capped;
  };
  // A text of exactly MaxLocalizedText bytes is kept whole and leaves Capped false. Each other
  // case crosses a bound and must set it.
  const TCase cases[] = {
      {"15 MB menu text", "1=" + std::string(15 << 20, 'm') + "\n2=two\n", true},
      {"a two-byte character across the bound", "1=" + umlauts + "\n2=two\n", true},
      {"a text as long as may be", "1=" + std::string(MaxLocalizedText, 'm') + "\n2=two\n", false},
      {"one text too many", many + "2=two\n", true},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TVxLocalStringList table;
    LoadStrings(TVxLanguageFile::FromBytes("[Strings]\n" + c.Strings), table);
    EXPECT_EQ(table.Capped(), c.Capped);
    ASSERT_NE(table.Find(1), nullptr);
    EXPECT_LE(table.Find(1)->size(), MaxLocalizedText);
    EXPECT_LE(table.Count(), MaxLocalizedTexts);
    EXPECT_EQ(*table.Find(2), "two");  // a number already there still takes its last text
  }
  TVxLocalStringList table;
  LoadStrings(TVxLanguageFile::FromBytes("[Strings]\n1=" + umlauts + "\n"), table);
  EXPECT_EQ(*table.Find(1), umlauts.substr(0, MaxLocalizedText - 1));  // not half an ä
}

// Records what string 1 resolves to each time the localizer calls back, with '-' as the caller's
// fallback.
struct Subscriber {
  TVxLocalizer *Localizer;
  std::vector<std::u16string> Seen;
  void Localize() { Seen.push_back(Localizer->LocalizedString(1, u"-")); }
};

class LocalizerTest : public ::testing::Test {
 protected:
  // Writes three usable languages; the Russian one has an upper-case .INI extension and code page
  // 1251 for its name and text. Notes.ini has LangId 0 and no [Strings], and Readme.txt has a
  // valid layout but the wrong extension, so neither may become a language.
  void SetUp() override {
    WriteFile(dir / "Languages/English.ini", LanguageFile(1033, "English", "1=One\n2=Two\n"));
    WriteFile(dir / "Languages/Deutsch.ini", LanguageFile(1031, "Deutsch", "1=Eins\n"));
    WriteFile(dir / "Languages/Russian.INI",
              "[Language]\nLangId=1049\nCodePage=1251\nLanguage=\xD0\xF3\xF1\xF1\xEA\xE8\xE9\n"
              "[Strings]\n1=\xCE\xE4\xE8\xED\n");
    WriteFile(dir / "Languages/Notes.ini", "[Language]\nLangId=0\nLanguage=Notes\n");
    WriteFile(dir / "Languages/Readme.txt", LanguageFile(1036, "Français", "1=Un\n"));
  }
  std::vector<fs::path> Folders() const { return {dir / "Languages"}; }
  testsupport::TempDir dir;
};

TEST_F(LocalizerTest, ListsEveryLanguageFileByName) {
  TVxLocalizer localizer(Folders(), 1031);
  std::vector<std::u16string> names;
  for (const TVxLanguage &language : localizer.GetLanguages()) names.push_back(language.Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Deutsch", u"English", u"Русский"}));
  std::u16string name = u"unchanged";
  // GetLanguageName writes the name only when the id is known. For French it returns false and
  // leaves the earlier value in place.
  EXPECT_TRUE(localizer.GetLanguageName(1049, name));
  EXPECT_EQ(name, u"Русский");
  EXPECT_FALSE(localizer.GetLanguageName(1036, name));
  EXPECT_EQ(name, u"Русский");
}

// A lookup tries the current language, then the default, then the caller's text, which is empty
// when none is passed.
TEST_F(LocalizerTest, FallsBackFromCurrentToDefaultToTheCallersText) {
  TVxLocalizer localizer(Folders(), 1033);
  EXPECT_EQ(localizer.DefaultLanguage(), 1033);
  EXPECT_EQ(localizer.CurrentLanguage(), 1033);
  EXPECT_EQ(localizer.LocalizedString(1), u"One");
  EXPECT_EQ(localizer.LocalizedString(3, u"caller"), u"caller");
  EXPECT_EQ(localizer.LocalizedString(3), u"");

  localizer.SetLanguage(1031);
  EXPECT_EQ(localizer.CurrentLanguage(), 1031);
  EXPECT_EQ(localizer.LocalizedString(1), u"Eins");
  EXPECT_EQ(localizer.LocalizedString(2), u"Two");  // missing in German
  EXPECT_EQ(localizer.LocalizedString(3, u"caller"), u"caller");

  localizer.SetLanguage(1049);
  EXPECT_EQ(localizer.LocalizedString(1), u"Один");  // converted from code page 1251
  EXPECT_EQ(localizer.LocalizedString(2), u"Two");

  localizer.SetLanguage(1033);  // back to the default: nothing of Russian remains
  EXPECT_EQ(localizer.LocalizedString(1), u"One");
}

// The requested id becomes the default when a file offers it. Otherwise English (1033) is taken,
// which covers both French, present only as a .txt, and id 0.
TEST_F(LocalizerTest, PicksTheUsersLanguageElseEnglishElseTheFirst) {
  EXPECT_EQ(TVxLocalizer(Folders(), 1031).DefaultLanguage(), 1031);
  EXPECT_EQ(TVxLocalizer(Folders(), 1036).DefaultLanguage(), 1033);  // French is a .txt
  EXPECT_EQ(TVxLocalizer(Folders(), 0).DefaultLanguage(), 1033);
  fs::remove(dir / "Languages/English.ini");
  // With English removed and French unavailable, the first language in the listing, German,
  // becomes the default and its texts load.
  TVxLocalizer withoutEnglish(Folders(), 1036);
  EXPECT_EQ(withoutEnglish.DefaultLanguage(), 1031);
  EXPECT_EQ(withoutEnglish.LocalizedString(1), u"Eins");
}

// A second file with id 1031 adds a second entry to the list, but SetLanguage loads Deutsch.ini,
// whose text is Eins, not Deutsch2.ini.
TEST_F(LocalizerTest, TwoFilesOfOneLanguageAreBothListedAndTheFirstIsLoaded) {
  WriteFile(dir / "Languages/Deutsch2.ini", LanguageFile(1031, "Deutsch (neu)", "1=Neu\n"));
  TVxLocalizer localizer(Folders(), 1033);
  int german = 0;
  for (const TVxLanguage &language : localizer.GetLanguages()) german += language.Id == 1031;
  EXPECT_EQ(german, 2);
  localizer.SetLanguage(1031);
  EXPECT_EQ(localizer.LocalizedString(1), u"Eins");
}

// SubscribeLocalize calls the new subscriber at once, and each real language change calls every
// subscriber. An unknown id changes nothing and calls no one.
TEST_F(LocalizerTest, TellsSubscribersOfEveryLanguageChange) {
  TVxLocalizer localizer(Folders(), 1033);
  Subscriber a{&localizer, {}}, b{&localizer, {}};
  localizer.SubscribeLocalize(TVxMethod(&a, &Subscriber::Localize));
  EXPECT_EQ(a.Seen, (std::vector<std::u16string>{u"One"}));  // called at once
  localizer.SubscribeLocalize(TVxMethod(&b, &Subscriber::Localize));
  localizer.SetLanguage(1031);
  localizer.SetLanguage(1036);  // no such language: nothing happens
  EXPECT_EQ(localizer.CurrentLanguage(), 1031);
  // Unsubscribing matches a TVxMethod built from the same object and member function. So a stops
  // at Eins, while b also sees the switch back to English.
  localizer.UnsubscribeLocalize(TVxMethod(&a, &Subscriber::Localize));
  localizer.SetLanguage(1033);
  EXPECT_EQ(a.Seen, (std::vector<std::u16string>{u"One", u"Eins"}));
  EXPECT_EQ(b.Seen, (std::vector<std::u16string>{u"One", u"Eins", u"One"}));
}

// A missing folder and a path that is a file yield no languages and a default of 0.
// LocalizedString then returns the caller's text, and neither SetLanguage call reaches the
// subscriber, so a holds only the call made on subscribing.
TEST_F(LocalizerTest, WithoutLanguagesEveryTextIsTheCallers) {
  TVxLocalizer localizer({dir / "Missing", dir / "Languages/Readme.txt"}, 1033);
  EXPECT_TRUE(localizer.GetLanguages().empty());
  EXPECT_EQ(localizer.DefaultLanguage(), 0);
  EXPECT_EQ(localizer.LocalizedString(1, u"default"), u"default");
  Subscriber a{&localizer, {}};
  localizer.SubscribeLocalize(TVxMethod(&a, &Subscriber::Localize));
  localizer.SetLanguage(0);
  localizer.SetLanguage(1033);
  EXPECT_EQ(a.Seen.size(), 1u);
}

// A file that cannot give the program its texts is no language, and the
// localizer says which and why, so that a program left without any can say
// so instead of showing blank menus and buttons.
TEST(LocalizerRejects, FilesThatCannotGiveTheProgramItsTexts) {
  // Encodes ASCII text as UTF-16 by pairing each byte with a zero byte in the chosen order,
  // preceded by the matching byte-order mark.
  auto utf16 = [](const std::string &text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  const std::string english = LanguageFile(1033, "English", "1=One\n");
  struct TCase {
    const char *Name;
    std::string Bytes;  // of Languages/English.ini
    const char *Reason;
  };
  const TCase cases[] = {
      {"UTF-16, little-endian", utf16(english, false), "UTF-16"},
      {"UTF-16, big-endian", utf16(english, true), "UTF-16"},
      {"UTF-16 without a byte-order mark", utf16(english, false).substr(2), "UTF-16"},
      {"LangId 0", LanguageFile(0, "English", "1=One\n"), "LangId 0 is not"},
      {"LangId 70000", LanguageFile(70000, "English", "1=One\n"), "LangId 70000 is not"},
      {"LangId -1", LanguageFile(-1, "English", "1=One\n"), "LangId -1 is not"},
      {"no LangId", "[Language]\nLanguage=English\n[Strings]\n1=One\n", "no LangId"},
      {"no [Strings]", "[Language]\nLangId=1033\nLanguage=English\n", "no [Strings] section"},
      {"no numbered texts", LanguageFile(1033, "English", "one=One\n"), "no numbered texts"},
      {"over 16 MiB", LanguageFile(1033, "English", "1=" + std::string(16 << 20, 'x') + "\n"),
       "larger than 16 MiB"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    testsupport::TempDir dir;
    WriteFile(dir / "Languages/English.ini", c.Bytes);
    // The second folder does not exist. It is passed so that the diagnosis can be checked to name
    // every folder searched, not only the one holding the file.
    TVxLocalizer localizer({dir / "Languages", dir / "Elsewhere"}, 1033);
    EXPECT_FALSE(localizer.HasLanguage());
    ASSERT_EQ(localizer.RejectedFiles().size(), 1u);
    EXPECT_EQ(localizer.RejectedFiles()[0].Path, dir / "Languages/English.ini");
    EXPECT_NE(localizer.RejectedFiles()[0].Reason.find(c.Reason), std::string::npos)
        << localizer.RejectedFiles()[0].Reason;
    // Diagnosis must name each searched folder and the rejected file, and give the same reason
    // text stored in RejectedFiles.
    const std::string said = localizer.Diagnosis();
    for (const fs::path &named :
         {dir / "Languages", dir / "Elsewhere", dir / "Languages/English.ini"})
      EXPECT_NE(said.find(named.string()), std::string::npos) << said;
    EXPECT_NE(said.find(c.Reason), std::string::npos) << said;

    // Beside a usable file the program starts in that language, and the
    // rejected one is still named.
    WriteFile(dir / "Languages/Deutsch.ini", LanguageFile(1031, "Deutsch", "1=Eins\n"));
    TVxLocalizer withGerman({dir / "Languages"}, 1033);
    EXPECT_TRUE(withGerman.HasLanguage());
    EXPECT_EQ(withGerman.LocalizedString(1), u"Eins");
    EXPECT_EQ(withGerman.RejectedFiles().size(), 1u);
  }
  testsupport::TempDir empty;  // a folder without files names itself
  fs::create_directories(empty / "Languages");
  TVxLocalizer none({empty / "Languages"}, 1033);
  EXPECT_FALSE(none.HasLanguage());
  EXPECT_NE(none.Diagnosis().find("No language file"), std::string::npos) << none.Diagnosis();
}

// Without a Languages folder beside the binary, LanguageFolders offers two candidates under the
// parent folder. Once bin/Languages exists, it comes first.
TEST_F(LocalizerTest, FindsTheFilesBesideTheProgramOrInTheTranslationsOrDataFolder) {
  const fs::path bin = dir / "prefix/bin";
  fs::create_directories(bin);
  auto folders = TVxLocalizer::LanguageFolders(bin);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], bin / ".." / "Translations" / "Languages");
  EXPECT_EQ(folders[1], bin / ".." / "share" / "velora" / "Languages");

  // A file in the share candidate is found even though the Translations candidate does not exist.
  WriteFile(dir / "prefix/share/velora/Languages/English.ini",
            LanguageFile(1033, "E", "1=Shared\n"));
  EXPECT_EQ(TVxLocalizer(TVxLocalizer::LanguageFolders(bin), 1033).LocalizedString(1), u"Shared");

  fs::create_directories(bin / "Languages");
  folders = TVxLocalizer::LanguageFolders(bin);
  EXPECT_EQ(folders[0], bin / "Languages");
}

// InstallLocalizer replaces the localizer behind the free LocalizedString and Localizer functions,
// so SetLanguage through Localizer() changes what LocalizedString returns.
TEST_F(LocalizerTest, TheProgramsLocalizerCanBeReplaced) {
  InstallLocalizer(std::make_unique<TVxLocalizer>(Folders(), 1031));
  EXPECT_EQ(LocalizedString(1), u"Eins");
  EXPECT_EQ(LocalizedString(3, u"x"), u"x");
  Localizer().SetLanguage(1033);
  EXPECT_EQ(LocalizedString(1), u"One");
  InstallLocalizer(nullptr);  // the next use builds the program's own again
}

// Each %s takes the next value in order and becomes empty once the values run out. %% yields one
// percent sign, while any other % sequence and a lone trailing % are copied unchanged.
TEST(FormatLocalized, FillsValuesInOrder) {
  const struct {
    std::u16string_view pattern;
    std::u16string expected;
  } cases[] = {
      {u"Save changes to %s?", u"Save changes to photo.jpg?"},
      {u"%s and %s", u"photo.jpg and 2.2.8"},
      {u"%s %s %s", u"photo.jpg 2.2.8 "},
      {u"100%% of %s", u"100% of photo.jpg"},
      {u"%d stays, so does a trailing %", u"%d stays, so does a trailing %"},
      {u"", u""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatLocalized(c.pattern, {u"photo.jpg", u"2.2.8"}), c.expected);
}

}  // namespace
