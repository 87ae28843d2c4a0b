/*
 * Checks how TVxDemoScript reads script text into named sections, which sections it guarantees,
 * how it decodes language texts and finds a title, and how it saves and reloads files. Each test
 * builds a script from strings or a file in a temporary folder and compares its sections, values
 * or written bytes with what is expected. Languages supplies a localizer over small language files
 * written for the test, so localized lookups have known answers. The last test switches the
 * numeric locale and restores it before any assertion can end the test.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/VxDemoLine.h"
#include "demo/VxDemoScript.h"
#include "settings/VxLocalizer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

// Binary mode keeps every byte as given, with no newline translation, so byte-order marks and line
// endings reach the file unchanged; the temporary stream is closed when the statement ends.
void WriteFile(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes, so the expected strings can check the mark and each "\r\n"
// exactly.
std::string ReadFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A localizer over two languages: English (1033, the default) and, when
// `current` asks for it, German (1031) or Russian (1049).
class Languages {
 public:
  // Every language file defines string 392; only German gives it a different text, so a result of
  // "Vorher" shows the German file was used. 1033 is passed as the default before the current
  // language is chosen.
  explicit Languages(uint16_t current) {
    WriteFile(Dir / "English.ini", "[Language]\nLangId=1033\n[Strings]\n392=Original\n");
    WriteFile(Dir / "Deutsch.ini", "[Language]\nLangId=1031\n[Strings]\n392=Vorher\n");
    WriteFile(Dir / "Russian.ini", "[Language]\nLangId=1049\n[Strings]\n392=Original\n");
    Localizer = std::make_unique<TVxLocalizer>(std::vector<fs::path>{Dir.Path()}, 1033);
    Localizer->SetLanguage(current);
  }
  // The reference stays valid only while this object lives, because the localizer is owned here.
  const TVxLocalizer &operator*() const { return *Localizer; }

 private:
  // Declared before Localizer, so the folder is created first and removed only after the localizer
  // that read it is destroyed.
  TempDir Dir;
  std::unique_ptr<TVxLocalizer> Localizer;
};

// Flattens the script into name/lines pairs in section order, so a whole script can be compared in
// one assertion.
std::vector<std::pair<std::string, Lines>> SectionsOf(const TVxDemoScript &script) {
  std::vector<std::pair<std::string, Lines>> sections;
  for (int32_t i = 0; i < script.SectionCount(); ++i)
    sections.emplace_back(script.SectionName(i), script.SectionLines(i));
  return sections;
}

// Lines before the first header are dropped, headers and keys are trimmed, comments and blank
// lines vanish, and a leading control character and a trailing "\r" are stripped.
TEST(DemoScript, ReadsSectionsByTheRules) {
  TVxDemoScript script;
  script.LoadFromStrings({
      "Before=any section",
      " [ Info ] ",
      "Title \t=  Zooming ",
      "; a comment",
      "",
      "\t\x01 Image = zoom.png\r",
      "[script]",
      "  MouseTo 10, 20",
      "Pause 0.5",
      "a = b = c",
      "[1033]",
      "Title=Zoom",
      "[Script]",
      "Not played",
      "[]",
  });
  // Only the first '=' splits: "a = b = c" becomes key "a" and value "b = c". A repeated
  // "[Script]" stays a separate section, and "[]" gives a section with an empty name.
  const std::vector<std::pair<std::string, Lines>> expected{
      {"Info", {"Title=Zooming", "Image=zoom.png"}},
      {"script", {"MouseTo 10, 20", "Pause 0.5", "a=b = c"}},
      {"1033", {"Title=Zoom"}},
      {"Script", {"Not played"}},
      {"", {}},
  };
  EXPECT_EQ(SectionsOf(script), expected);
  // The first section named "script", in any case, is the one played; the later "[Script]" is not.
  EXPECT_EQ(script.ScriptLines(), expected[1].second);
  // Info keys match regardless of case, and a missing key yields an empty string.
  EXPECT_EQ(script.GetInfoValue("IMAGE"), "zoom.png");
  EXPECT_EQ(script.GetInfoValue("Missing"), "");
  EXPECT_FALSE(script.IsUtf8());
}

// Missing Info and Script sections are appended, Info first; existing ones are neither duplicated
// nor moved.
TEST(DemoScript, AlwaysHasInfoAndScript) {
  const struct {
    const char *what;
    Lines lines;
    std::vector<std::string> names;
  } cases[] = {
      {"nothing", {}, {"Info", "Script"}},
      {"language only", {"[1031]", "Title=x"}, {"1031", "Info", "Script"}},
      {"script before info", {"[SCRIPT]", "[info]"}, {"SCRIPT", "info"}},
  };
  for (const auto &c : cases) {
    TVxDemoScript script;
    script.LoadFromStrings(c.lines);
    std::vector<std::string> names;
    for (const auto &section : SectionsOf(script)) names.push_back(section.first);
    EXPECT_EQ(names, c.names) << c.what;
  }
  TVxDemoScript script;
  script.LoadFromStrings({"[Script]", "Pause", "[Extra]"});
  // After the Script section is deleted, ScriptLines is empty. New brings back the two standard
  // sections, while Clear leaves none.
  script.DeleteSection(0);
  EXPECT_TRUE(script.ScriptLines().empty());
  script.New();
  EXPECT_EQ(script.SectionCount(), 2);
  script.Clear();
  EXPECT_EQ(script.SectionCount(), 0);
  EXPECT_EQ(script.GetInfoValue("Title"), "");
}

// With a byte-order mark the text is read as UTF-8. Otherwise the case names give the code page of
// the language section's number. Lookup falls back to the default language 1033, then to an empty
// string. Keys match regardless of case ("hint" finds "Hint").
TEST(DemoScript, DecodesLanguageTextsByByteOrderMark) {
  const struct {
    const char *what;
    std::string file;
    uint16_t language;
    std::u16string hint;
  } cases[] = {
      {"byte-order mark: UTF-8", "\xEF\xBB\xBF[Script]\n[1031]\nHint=Größe\n", 1031, u"Größe"},
      {"German in code page 1252",
       "[1031]\nHint=Gr\xF6\xDF"
       "e\n",
       1031, u"Größe"},
      {"Russian in code page 1251", "[1049]\nHint=\xCF\xF0\xE8\xE2\xE5\xF2\n", 1049, u"Привет"},
      {"the default language's section", "[1033]\nHint=Size\n", 1031, u"Size"},
      {"no section of either language", "[1049]\nHint=x\n", 1031, u""},
      {"key missing", "[1031]\nOther=x\n", 1031, u""},
  };
  for (const auto &c : cases) {
    Languages languages(c.language);
    TVxDemoScript script;
    // SplitLines turns raw file text into the lines LoadFromStrings expects.
    script.LoadFromStrings(TVxDemoScript::SplitLines(c.file));
    EXPECT_EQ(script.GetLocalizedValue("hint", *languages), c.hint) << c.what;
  }
}

// Title order: the current language's section, then Info, then the file name without its extension
// ("Zoom In"). "&392" is replaced by string 392 in the current language, while "&" without digits
// stays literal.
TEST(DemoScript, FindsTheTitle) {
  const struct {
    const char *what;
    Lines lines;
    std::u16string title;
  } cases[] = {
      {"language section first", {"[Info]", "Title=Info", "[1031]", "Title=Deutsch"}, u"Deutsch"},
      {"then Info", {"[Info]", "Title=Info", "[1033]", "Other=x"}, u"Info"},
      {"then the file name", {"[Info]", "Image=x.png"}, u"Zoom In"},
      {"a language string", {"[1031]", "Title=&392"}, u"Vorher"},
      {"& and no number", {"[Info]", "Title=&Demo"}, u"&Demo"},
      {"& alone", {"[Info]", "Title=&"}, u"&"},
  };
  for (const auto &c : cases) {
    Languages languages(1031);
    TVxDemoScript script;
    script.LoadFromStrings(c.lines);
    TempDir dir;
    const fs::path file = dir / "Zoom In.dsc";
    // SaveToFile and LoadFromFile return false on success. The round trip gives the script a file
    // name for the last fallback.
    ASSERT_FALSE(script.SaveToFile(file));
    ASSERT_FALSE(script.LoadFromFile(file));
    EXPECT_EQ(script.GetTitle(*languages), c.title) << c.what;
  }
}

// The input mixes "\r\n", "\r" and "\n" and has no final newline. The saved file ends every line
// with "\r\n" and keeps the mark.
TEST(DemoScript, SavesAndLoadsAgain) {
  TempDir dir;
  const fs::path file = dir / "demo.dsc";
  TVxDemoScript script;
  script.LoadFromStrings(TVxDemoScript::SplitLines(
      "\xEF\xBB\xBF[Info]\r\nTitle=T\r[Script]\nPause 1\n[1031]\nHint=\xC3\xBC"));
  EXPECT_TRUE(script.IsUtf8());
  ASSERT_FALSE(script.SaveToFile(file));
  EXPECT_EQ(ReadFile(file),
            "\xEF\xBB\xBF[Info]\r\nTitle=T\r\n[Script]\r\nPause 1\r\n[1031]\r\nHint="
            "\xC3\xBC\r\n");
  // Saving does not adopt the file name; only LoadFromFile sets it.
  EXPECT_TRUE(script.GetFileName().empty());

  TVxDemoScript loaded;
  ASSERT_FALSE(loaded.LoadFromFile(file));
  EXPECT_EQ(loaded.GetFileName(), file);
  EXPECT_EQ(SectionsOf(loaded), SectionsOf(script));
  // Saved with its mark, so the text still reads as it was written.
  EXPECT_TRUE(loaded.IsUtf8());
  Languages languages(1031);
  // The two UTF-8 bytes come back as the single character expected, because the loaded script
  // keeps its UTF-8 flag.
  EXPECT_EQ(loaded.GetLocalizedValue("Hint", *languages), u"\u00FC");
  // A script in the code page is written without the mark.
  TVxDemoScript plain;
  plain.LoadFromStrings({"[Script]", "Pause 1"});
  ASSERT_FALSE(plain.SaveToFile(file));
  // With no mark the file starts directly with the text, and the Info section added on load is
  // written after Script.
  EXPECT_EQ(ReadFile(file), "[Script]\r\nPause 1\r\n[Info]\r\n");

  TVxDemoScript copy;
  // Assign copies the sections and the UTF-8 flag but not the file name.
  copy.Assign(script);
  EXPECT_EQ(SectionsOf(copy), SectionsOf(script));
  EXPECT_TRUE(copy.IsUtf8());
  EXPECT_TRUE(copy.GetFileName().empty());
}

// A failed load returns true and still records the requested name, but keeps the previous
// sections. A failed save leaves other files alone and no temporary files behind.
TEST(DemoScript, FailedLoadOrSaveLosesNothing) {
  TempDir dir;
  TVxDemoScript script;
  script.LoadFromStrings({"[Script]", "Pause 1"});
  EXPECT_TRUE(script.LoadFromFile(dir / "missing.dsc"));
  EXPECT_EQ(script.GetFileName(), dir / "missing.dsc");
  EXPECT_EQ(script.ScriptLines(), Lines{"Pause 1"});
  fs::create_directory(dir / "folder.dsc");
  EXPECT_TRUE(script.LoadFromFile(dir / "folder.dsc"));
  EXPECT_EQ(script.ScriptLines(), Lines{"Pause 1"});
  fs::remove(dir / "folder.dsc");

  const fs::path file = dir / "old.dsc";
  WriteFile(file, "old");
  EXPECT_TRUE(script.SaveToFile(dir / "no folder" / "x.dsc"));
  fs::create_directory(dir / "blocked.dsc");
  EXPECT_TRUE(script.SaveToFile(dir / "blocked.dsc"));
  EXPECT_EQ(ReadFile(file), "old");
  // Only the two entries the test made may remain; any other entry was left by a failed save.
  for (const auto &entry : fs::directory_iterator(dir.Path()))
    EXPECT_TRUE(entry.path().filename() == "old.dsc" || entry.path().filename() == "blocked.dsc")
        << "left behind: " << entry.path();
}

// Switches numbers to German, whose decimal separator is a comma. Where
// the system has no German locale installed, one is compiled from the
// system's locale sources into dir, and LOCPATH points there.
bool UseGermanNumbers(const fs::path &dir) {
  // An installed German locale is used when present; otherwise one is built below.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  const fs::path folder = dir / "locales";
  fs::create_directories(folder);
  // The target path is single-quoted so a temporary folder with spaces still works, and the tool's
  // output is discarded. A non-zero exit makes the test skip.
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  // LOCPATH directs the C library to the compiled folder; the overwrite flag replaces any earlier
  // value.
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// Script numbers use "." whatever the user's locale.
TEST(DemoScript, ReadsNumbersWithAPointUnderAGermanLocale) {
  testsupport::TempDir dir;
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (!UseGermanNumbers(dir.Path())) GTEST_SKIP() << "no German locale, and localedef made none";
  // Read while German is active; it is checked only after the locale is restored.
  const std::string separator = std::localeconv()->decimal_point;
  const auto line = ParseLine("Message \"x\", 2.5, 1E1");
  // Restored before any ASSERT can return early, so later tests never run under the German locale.
  std::setlocale(LC_NUMERIC, previous.c_str());
  unsetenv("LOCPATH");
  EXPECT_EQ(separator, ",");
  ASSERT_TRUE(line && line->Arguments);
  // Argument 0 is the string; "2.5" must read as 2.5 and "1E1" as 10.0, both doubles, despite the
  // comma separator.
  EXPECT_EQ(line->Arguments->GetVariant(1), TVxVariant(2.5));
  EXPECT_EQ(line->Arguments->GetVariant(2), TVxVariant(10.0));
}

}  // namespace
