/*
 * Tests TVxDemoLanguage, which expands demo-script lines starting with a directive word into
 * queued plain command lines that Pop hands out one at a time. Block directives (#DOFOR, #DOEACH …
 * #OD) repeat their body lines, one pass queued at a time. GetResumeLine reports the script index
 * where playing continues, and Error reports a rejected loop. NextToken and FindBlockEnd are
 * tested directly, and ParseLine is fed the produced lines to show they are valid commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/VxDemoLanguage.h"
#include "demo/VxDemoLine.h"

namespace {

using Lines = std::vector<std::string>;

// The queued lines of the first script line, joined by " / ".
std::string Expanded(const Lines &script, int32_t index = 0) {
  // A fresh language for every call, so nothing queued earlier leaks into the joined result.
  TVxDemoLanguage language;
  EXPECT_TRUE(language.Expand(script, index)) << script[static_cast<size_t>(index)];
  std::string joined;
  while (!language.IsEmpty()) {
    if (!joined.empty()) joined += " / ";
    joined += language.Pop();
  }
  return joined;
}

TEST(DemoLanguage, ExpandsEveryDirective) {
  const std::string finish =
      "MouseSpeed 5 / MouseCurvedMove OriginalImageButton / MouseDown / Message &392 / MouseUp / "
      "Message &393 / MouseDown / Pause 0.5 / MouseUp / Pause 0.5 / MouseDown / Pause 0.5 / "
      "MouseUp / Pause 0.5 / MouseDown / Pause 0.5 / MouseUp / Pause 0.5";
  // Directive words match in any letter case. A bare #TO still emits MouseCurvedMove with an empty
  // target. #EACH prefixes "Image, " to MouseMove and MouseCurvedMove arguments but not to
  // MouseTo. #FOR counts from start to end in the direction of the bounds whatever the step's
  // sign: "5 1 2" gives 5, 3, 1 and "1 3 -1" gives 1, 2, 3. "-2 +1 2" stops at 0 without passing
  // 1.
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"#TO ZoomIn &201 %Hint",
       "Pause 0.5 / MouseCurvedMove ZoomIn / Pause 0.5 / Message &201 / Pause 0.5 / "
       "Message %Hint / Pause 0.5"},
      {"#TO", "Pause 0.5 / MouseCurvedMove  / Pause 0.5"},
      {"#toimage 120,80 &5",
       "Pause 0.5 / MouseCurvedMove Image, 120,80 / Pause 0.5 / "
       "Message &5 / Pause 0.5"},
      {"#START 10,20",
       "MouseSpeed 5 / MouseTo Image, 0, 0 / Pause 0.5 / "
       "MouseCurvedMove Image, 10,20 / Pause 0.5"},
      {"#USE ZoomIn &201 &202",
       "Pause 0.5 / MouseCurvedMove ZoomIn / Pause 0.5 / Message &201 / Pause 0.5 / ZoomIn / "
       "Pause 0.5 / Message &202 / Pause 0.5"},
      {"#SET TextFontSize 24",
       "Pause 0.5 / MouseCurvedMove TextFontSize / Pause 0.5 / "
       "TextFontSize 24 / Pause 0.5"},
      {"#SET Radius 12 %A %B",
       "Pause 0.5 / MouseCurvedMove Radius / Pause 0.5 / Message %A / Pause 0.5 / Radius 12 / "
       "Pause 0.5 / Message %B / Pause 0.5"},
      {"#FINISH", finish},
      {"#Finish whatever words", finish},
      {"#EACH 0.2 MouseMove 10,10 20,20",
       "Pause 0.2 / MouseMove Image, 10,10 / Pause 0.2 / MouseMove Image, 20,20"},
      {"#EACH 0.2 mousecurvedmove 5,5", "Pause 0.2 / mousecurvedmove Image, 5,5"},
      {"#EACH 0.2 MouseTo 10,10", "Pause 0.2 / MouseTo 10,10"},
      {"#FOR 0.5 TextFontSize 30 10 10",
       "Pause 0.5 / TextFontSize 30 / Pause 0.5 / TextFontSize 20 / Pause 0.5 / TextFontSize 10"},
      {"#FOR 1 Size 1 10 3",
       "Pause 1 / Size 1 / Pause 1 / Size 4 / Pause 1 / Size 7 / Pause 1 / Size 10"},
      {"#FOR 1 Size 5 1 2", "Pause 1 / Size 5 / Pause 1 / Size 3 / Pause 1 / Size 1"},
      {"#FOR 1 Size 1 3 -1", "Pause 1 / Size 1 / Pause 1 / Size 2 / Pause 1 / Size 3"},
      {"#FOR 1 Size 3 3", "Pause 1 / Size 3"},
      {"#FOR 1 Size -2 +1 2", "Pause 1 / Size -2 / Pause 1 / Size 0"},
      // Blanks are TAB and space only; commas stay inside words.
      {"\t#to \t Zoom,In\t&1  ",
       "Pause 0.5 / MouseCurvedMove Zoom,In / Pause 0.5 / "
       "Message &1 / Pause 0.5"},
  };
  for (const auto &c : cases) EXPECT_EQ(Expanded({c.line}), c.expected) << c.line;
}

TEST(DemoLanguage, LeavesOtherLinesAlone) {
  // None of these begin with a directive word: "#TOO" is not "#TO", and CR is not a blank. Expand
  // returns false, queues nothing and leaves the resume line at the given index.
  for (const char *line : {"#OD", "#", "#TOO ZoomIn", "MouseTo 10, 10", "", "  ", "\r#TO x"}) {
    TVxDemoLanguage language;
    EXPECT_FALSE(language.Expand({"first", line}, 1)) << line;
    EXPECT_TRUE(language.IsEmpty());
    EXPECT_EQ(language.GetResumeLine(), 1);
  }
}

// Inside a body "#FOR" or "#EACH" is replaced by the current value, even as a whole line, while
// other directive lines such as "#TO x" are copied unexpanded. The resume line is the index of the
// terminating #OD, or the script size when there is none. An unterminated block plays the
// remaining lines once with the first value.
TEST(DemoLanguage, RepeatsBlocks) {
  const struct {
    const char *what;
    Lines script;
    std::string expected;
    int32_t resume;
  } cases[] = {
      {"counter in any letter case",
       {"#DOFOR 1 2", "MouseMove Image, #FOR, 50", "#for", "#OD", "Pause 1"},
       "MouseMove Image, 1, 50 / 1 / MouseMove Image, 2, 50 / 2",
       3},
      {"items, terminator in lower case after blanks",
       {"#doeach a b", "Use #Each", "#TO x", " \t#od", "#OD"},
       "Use a / #TO x / Use b / #TO x",
       3},
      {"downward with a step", {"#DOFOR 5 1 2", "S #FOR", "#OD"}, "S 5 / S 3 / S 1", 2},
      {"no items", {"#DOEACH", "Line", "#OD"}, "", 2},
      {"empty body", {"#DOFOR 1 3", "#OD", "Pause 1"}, "", 1},
      // Without a terminator the rest of the script is played once.
      {"counter block never ended", {"#DOFOR 1 3", "A #FOR", "B"}, "A 1 / B", 3},
      {"item block never ended", {"#DOEACH x y", "A #EACH"}, "A x", 2},
      {"block on the last line", {"Pause 1", "#DOEACH x y"}, "", 2},
  };
  for (const auto &c : cases) {
    TVxDemoLanguage language;
    // Only this case starts at index 1, where the block line is also the script's last.
    const int32_t index = c.what == std::string("block on the last line") ? 1 : 0;
    ASSERT_TRUE(language.Expand(c.script, index)) << c.what;
    std::string joined;
    while (!language.IsEmpty()) joined += (joined.empty() ? "" : " / ") + language.Pop();
    EXPECT_EQ(joined, c.expected) << c.what;
    EXPECT_EQ(language.GetResumeLine(), c.resume) << c.what;
    // A block that runs to the end of the script is no error either.
    EXPECT_EQ(language.Error(), "") << c.what;
  }
}

// A loop holds one pass of lines at a time: a short script cannot fill the
// memory however many passes it asks for, and every pass still comes, in order.
TEST(DemoLanguage, QueuesOnePassOfALoopAtATime) {
  // The queue never holds more than one pass (passLines). Popped lines total passLines times
  // passes. Trace "item block": 5000 "i" plus "z" make 5001 items of a one-line body, so the last
  // line is "A z" followed by the wide word. The last case holds 9999 "m" items plus "z", exactly
  // 10,000.
  const std::string wide(1000, 'x');
  std::string items, most;
  for (int i = 0; i < 5000; ++i) items += "i ";
  for (int i = 0; i < 9999; ++i) most += "  m\t";
  const struct {
    const char *what;
    Lines script;
    size_t passLines;
    size_t passes;
    std::string last;
  } cases[] = {
      {"counter block", {"#DOFOR 1 10000", "A #FOR " + wide, "B", "#OD"}, 2, 10000, "B"},
      {"item block", {"#DOEACH " + items + "z", "A #EACH " + wide, "#OD"}, 1, 5001, "A z " + wide},
      {"counter line", {"#FOR 0.1 " + wide + " 10000 1"}, 2, 10000, wide + " 1"},
      {"item line", {"#EACH 0.1 " + wide + " a b c"}, 2, 3, wide + " c"},
      {"as many items as passes may be", {"#EACH 0.1 " + wide + most + "z"}, 2, 10000, wide + " z"},
  };
  for (const auto &c : cases) {
    TVxDemoLanguage language;
    ASSERT_TRUE(language.Expand(c.script, 0)) << c.what;
    size_t taken = 0, most = 0;
    std::string line;
    while (!language.IsEmpty()) {
      most = std::max(most, language.Queued().size());
      line = language.Pop();
      ++taken;
    }
    EXPECT_EQ(most, c.passLines) << c.what;
    EXPECT_EQ(taken, c.passLines * c.passes) << c.what;
    EXPECT_EQ(line, c.last) << c.what;
  }
}

TEST(DemoLanguage, RejectsLoopsWithoutAnEnd) {
  // Item lists are bounded as counters are: 10,001 items are one too many.
  std::string items;
  for (int i = 0; i < 10001; ++i) items += i % 2 ? " a" : "\tbb";
  // These lines use a zero step, non-integer or missing bounds, a bound beyond 32-bit range, or
  // 10,001 passes ("1 10001", "10001 1", 10,001 items). Each is still taken as a directive, but it
  // queues nothing and sets Error.
  for (const std::string &line :
       {std::string("#FOR 1 Size 1 10 0"), std::string("#FOR 1 Size a 10"),
        std::string("#FOR 1 Size 1 1.5"), std::string("#FOR 1 Size 1"),
        std::string("#FOR 1 Size 1 99999999999"), std::string("#FOR 1 Size 0 2000000000"),
        std::string("#DOFOR 1 5 0"), std::string("#FOR 1 Size 1 10001"),
        std::string("#DOFOR 10001 1"), "#EACH 0.1 Size" + items, "#DOEACH" + items}) {
    TVxDemoLanguage language;
    EXPECT_TRUE(language.Expand({line, "Body", "#OD"}, 0)) << line;
    EXPECT_TRUE(language.IsEmpty()) << line;
    EXPECT_FALSE(language.Error().empty()) << line;
  }
  // A rejected block is skipped as a whole.
  for (const std::string &line : {std::string("#DOFOR 1 5 0"), "#DOEACH" + items}) {
    TVxDemoLanguage language;
    language.Expand({line, "Body", "#OD"}, 0);
    // Resume lands on the #OD at index 2, so "Body" is never played.
    EXPECT_EQ(language.GetResumeLine(), 2);
  }
}

// Pop on an empty queue gives "". "#TO x" queues three lines; after one Pop, "#EACH 2 B z" adds
// Pause 2 and "B z", making four.
TEST(DemoLanguage, QueuesAndClears) {
  TVxDemoLanguage language;
  EXPECT_EQ(language.Pop(), "");
  language.Expand({"#TO x"}, 0);
  EXPECT_EQ(language.Pop(), "Pause 0.5");
  // A second directive appends behind what is still queued.
  language.Expand({"#EACH 2 B z"}, 0);
  EXPECT_EQ(language.Queued().size(), 4u);
  EXPECT_EQ(language.Queued().back(), "B z");
  language.Clear();
  EXPECT_TRUE(language.IsEmpty());
  // Passes a loop has not queued yet go as well.
  language.Expand({"#FOR 1 A 1 5"}, 0);
  language.Clear();
  EXPECT_TRUE(language.IsEmpty());
  EXPECT_EQ(language.Pop(), "");
  // With a one-line script, index 1 lies past its end, so Expand returns false.
  EXPECT_FALSE(language.Expand({"#EACH"}, 1)) << "an index past the script";
}

TEST(DemoLanguage, NextTokenSplitsAtTabsAndSpacesOnly) {
  const struct {
    std::string text;
    std::string word;
    std::string rest;
  } cases[] = {
      {"  one two", "one", "two"},
      {"\tone\t \ttwo three ", "one", "two three "},
      {"a,b\rc\nd e", "a,b\rc\nd", "e"},
      {"\"quoted words\" x", "\"quoted", "words\" x"},
      {"single", "single", ""},
      {" \t ", "", ""},
      {"", "", ""},
  };
  // NextToken skips leading TABs and spaces, returns the word up to the next one, and strips
  // blanks before the rest, though trailing blanks stay. CR, LF, commas and quotes belong to
  // words.
  for (const auto &c : cases) {
    std::string text = c.text;
    EXPECT_EQ(TVxDemoLanguage::NextToken(text), c.word) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(DemoLanguage, FindBlockEndComparesTheFirstWord) {
  TVxDemoLanguage language;
  const Lines lines{"#od", "x #OD", "#ODD", "  #Od trailing", "#OD"};
  // Matching starts at the given index and compares only the first word, in any letter case, so "x
  // #OD" and "#ODD" fail and index 3 is found. No match, or a start past the end, gives the list
  // size, 5.
  language.FindBlockEnd(1, lines, "#OD");
  EXPECT_EQ(language.GetResumeLine(), 3);
  language.FindBlockEnd(4, lines, "#od");
  EXPECT_EQ(language.GetResumeLine(), 4);
  language.FindBlockEnd(0, lines, "#END");
  EXPECT_EQ(language.GetResumeLine(), 5);
  language.FindBlockEnd(9, lines, "#OD");
  EXPECT_EQ(language.GetResumeLine(), 5);
}

// Lines a directive produces are what the line parser reads.
TEST(DemoLanguage, ProducedLinesParse) {
  TVxDemoLanguage language;
  language.Expand({"#EACH 0.25 MouseMove 10,20"}, 0);
  // ParseLine upper-cases the command word and types the arguments: 0.25 as a double, "Image" as a
  // string, and 10 and 20 as integers. It yields nothing for a directive line.
  const auto pause = ParseLine(language.Pop());
  ASSERT_TRUE(pause && pause->Arguments);
  EXPECT_EQ(pause->Word, "PAUSE");
  EXPECT_EQ(pause->Arguments->GetVariant(0), TVxVariant(0.25));
  const auto move = ParseLine(language.Pop());
  ASSERT_TRUE(move && move->Arguments);
  EXPECT_EQ(move->Word, "MOUSEMOVE");
  EXPECT_EQ(move->Arguments->GetVariant(0), TVxVariant(std::string("Image")));
  EXPECT_EQ(move->Arguments->GetVariant(1), TVxVariant(10));
  EXPECT_EQ(move->Arguments->GetVariant(2), TVxVariant(20));
  // Directive lines left in a body are comments when played.
  EXPECT_FALSE(ParseLine("#TO x"));
}

}  // namespace
