/*
 * Tests the demo-script line layer in both directions. ParseDemoArguments turns comma-separated
 * text into variants, and ParseLine splits a line into an upper-cased command word and its
 * arguments, or returns nothing for a comment. QuoteDemoText and FormatDemoLine write text that
 * must read back the same, and DemoCommandLines builds the lines of one recorded command. Written
 * output is parsed again and must give the values it started from. Anything that cannot make that
 * round trip must be refused with an empty optional or vector.
 */
#include "demo/VxDemoLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// What a parsed argument list holds, in order.
std::vector<TVxVariant> Values(const TVxProperties &arguments) {
  // Reads by index from 0 to Count() - 1, so a list with no arguments gives an empty vector.
  std::vector<TVxVariant> values;
  for (int32_t i = 0; i < arguments.Count(); ++i) values.push_back(arguments.GetVariant(i));
  return values;
}

// Parses into a fresh TVxProperties each time, so no argument from an earlier case can remain in
// the result.
std::vector<TVxVariant> ParsedArguments(std::string_view text) {
  TVxProperties arguments;
  ParseDemoArguments(text, arguments);
  return Values(arguments);
}

// The s suffix on the expected strings builds std::string alternatives, so they compare as text
// against what the parser stored.
struct TArgumentCase {
  const char *Text;
  std::vector<TVxVariant> Expected;
};

TEST(DemoLineTest, ArgumentsReadAsTheScriptGrammarSays) {
  // Unquoted words stay text, integers become int and reals double, and true and false read as -1
  // and 0. Text scanned as a number that does not convert keeps its written form, and empty input
  // still yields one empty string.
  const TArgumentCase cases[] = {
      {"Image, 120, 80", {"Image"s, 120, 80}},
      {"\"Zoom In\", 2.5, 3", {"Zoom In"s, 2.5, 3}},
      {"&392", {"&392"s}},
      {"10 20", {10}},  // no comma: the rest is ignored
      // Either quote; the other one and a backslash are plain characters.
      {"'say \"hi\"', \"it's\", \"C:\\\\x\"", {"say \"hi\""s, "it's"s, "C:\\\\x"s}},
      {"\"two\\nlines\"", {"two\nlines"s}},
      {"\"unterminated, 5", {"unterminated, 5"s}},
      {"true, false", {-1, 0}},
      {"trueish, 5", {-1}},  // matched as a prefix; what follows ends the list
      {"+5, -2.5E1, 1E3, .5", {5, -25.0, 1000.0, ".5"s}},
      // Scanned as numbers that do not convert: kept as written.
      {"1-2, 1.2.3, 1e3", {"1-2"s, "1.2.3"s, 1}},  // a small e ends the number
      {"99999999999", {99999999999.0}},
      {"(100, 200", {"(100"s, 200}},
      {" \t7 ,\n 8 \r\n", {7, 8}},
      {"a,", {"a"s, ""s}},
      {"", {""s}},
  };
  // Streaming the input text names the failing case in the test output.
  for (const TArgumentCase &c : cases) EXPECT_EQ(ParsedArguments(c.Text), c.Expected) << c.Text;
}

struct TLineCase {
  std::string_view Line;
  const char *Word;  // null: a comment
  bool HasArguments;
  std::vector<TVxVariant> Expected;
};

TEST(DemoLineTest, LinesSplitIntoAnUpperCaseWordAndItsArguments) {
  // Blank lines and lines opened by ;, *, // or # give no line. A word with nothing after it has a
  // null argument list, not an empty one.
  const TLineCase cases[] = {
      {"", nullptr, false, {}},
      {" \t ", nullptr, false, {}},
      {"; note", nullptr, false, {}},
      {"* note", nullptr, false, {}},
      {"// note", nullptr, false, {}},
      {"#OD", nullptr, false, {}},
      {"Pause", "PAUSE", false, {}},
      {"  zoomIn", "ZOOMIN", false, {}},
      {"Pause\t0.25", "PAUSE", true, {0.25}},
      {"MouseDown Image, 240, 120", "MOUSEDOWN", true, {"Image"s, 240, 120}},
      {"MouseTo(100, 200)", "MOUSETO", true, {"(100"s, 200}},
      {"Message \"Best Fit\"", "MESSAGE", true, {"Best Fit"s}},
      {"Stop\0 5"sv, "STOP", false, {}},  // the line ends at a NUL
  };
  for (const TLineCase &c : cases) {
    const std::optional<TVxDemoLine> line = ParseLine(c.Line);
    if (!c.Word) {
      EXPECT_FALSE(line) << c.Line;
      continue;
    }
    ASSERT_TRUE(line) << c.Line;
    EXPECT_EQ(line->Word, c.Word);
    // ASSERT rather than EXPECT, because the next lines dereference Arguments only when the check
    // passed.
    ASSERT_EQ(line->Arguments != nullptr, c.HasArguments) << c.Line;
    if (line->Arguments) {
      EXPECT_EQ(Values(*line->Arguments), c.Expected) << c.Line;
    }
  }
}

// Each argument is stored once, without looking for an earlier one of its
// number: a line of a hundred thousand arguments reads in one pass.
TEST(DemoLineTest, ALongArgumentListIsStoredWithoutSearching) {
  std::string text = "Pause 1";
  // Builds "Pause 1, 2, ..., 100000": 100000 arguments, so index 99999 holds 100000.
  for (int i = 2; i <= 100000; ++i) text += ", " + std::to_string(i);
  const std::optional<TVxDemoLine> line = ParseLine(text);
  ASSERT_TRUE(line && line->Arguments);
  ASSERT_EQ(line->Arguments->Count(), 100000);
  EXPECT_EQ(line->Arguments->GetVariant(99999), TVxVariant(100000));
  // SearchSteps counts lookups for an earlier argument of the same number; zero means each one was
  // simply appended.
  EXPECT_EQ(line->Arguments->SearchSteps(), 0u);
}

TEST(DemoLineTest, QuotingGivesEveryTextBackOrRefusesIt) {
  // Double quotes are used unless the text holds one, then single quotes; a newline is written as
  // \n. A text with both quotes, a carriage return or a NUL is refused. So is a backslash followed
  // by n, which would read back as a newline.
  const std::pair<std::string, const char *> cases[] = {
      {"face.png", "\"face.png\""},
      {"my \"best\" face.png", "'my \"best\" face.png'"},
      {"it's mine.png", "\"it's mine.png\""},
      {"two\nlines", "\"two\\nlines\""},
      {"back\\slash\\\n", "\"back\\slash\\\\n\""},
      {"tab\there", "\"tab\there\""},
      {"", "\"\""},
      // No quoting or escape gives these back.
      {"both \" and '", nullptr},
      {"C:\\new", nullptr},
      {"carriage\rreturn", nullptr},
      {"nul\0"s, nullptr},
  };
  for (const auto &[text, quoted] : cases) {
    const std::optional<std::string> result = QuoteDemoText(text);
    if (!quoted) {
      EXPECT_FALSE(result) << text;
      continue;
    }
    ASSERT_TRUE(result) << text;
    EXPECT_EQ(*result, quoted);
    // Every accepted quoting must parse back to exactly the original text, as a single argument.
    EXPECT_EQ(ParsedArguments(*result), std::vector<TVxVariant>{text}) << *result;
  }
}

TEST(DemoLineTest, WrittenLinesReadBackAsTheSameWordAndArguments) {
  const std::vector<TVxDemoArgument> arguments = {
      TVxDemoName{"Image"},    120,        -80, 2.0, 0.5, 1e20, -1.5e-7, true, false,
      "my \"best\" face.png"s, "Zoom In"s, ""s};
  const std::optional<std::string> line = FormatDemoLine("ImageOpen", arguments);
  ASSERT_TRUE(line);
  // Names are written bare and reals always show a point or an exponent (2.0, 1E+20). Booleans are
  // written as words and read back as -1 and 0.
  EXPECT_EQ(*line,
            "ImageOpen Image, 120, -80, 2.0, 0.5, 1E+20, -1.5E-07, true, false, "
            "'my \"best\" face.png', \"Zoom In\", \"\"");
  const std::optional<TVxDemoLine> parsed = ParseLine(*line);
  ASSERT_TRUE(parsed && parsed->Arguments);
  EXPECT_EQ(parsed->Word, "IMAGEOPEN");
  EXPECT_EQ(Values(*parsed->Arguments),
            (std::vector<TVxVariant>{"Image"s, 120, -80, 2.0, 0.5, 1e20, -1.5e-7, -1, 0,
                                     "my \"best\" face.png"s, "Zoom In"s, ""s}));
  // With no arguments, the word is written alone with no trailing space.
  EXPECT_EQ(FormatDemoLine("ZoomIn"), "ZoomIn");
}

TEST(DemoLineTest, LinesThatWouldReadBackAsSomethingElseAreNotWritten) {
  const auto refused = [](std::string_view word, std::vector<TVxDemoArgument> arguments) {
    return !FormatDemoLine(word, arguments).has_value();
  };
  // These words are refused: empty ones, ones holding a space, tab or parenthesis, and ones
  // starting like a comment or a # directive.
  for (const char *word : {"", "Zoom In", "Zoom(", "#SET", ";x", "*x", "/x", "Tab\tWord"})
    EXPECT_TRUE(refused(word, {})) << word;
  // These names are refused because they would read back as a number, a quoted string or a boolean
  // (even as a prefix), or because they hold a separator.
  for (const char *name : {"", "10", "-x", "'x", "\"x", "true", "falsehood", "a b", "a,b", "a\nb"})
    EXPECT_TRUE(refused("MouseTo", {TVxDemoName{name}})) << name;
  // Infinity and NaN have no written form that reads back as the same real.
  for (double real : {std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_TRUE(refused("Pause", {real}));
  EXPECT_TRUE(refused("ImageOpen", {"both \" and '.png"s, 10, 10}));
}

TEST(DemoLineTest, ACommandIsRecordedWholeOrNotAtAll) {
  const std::vector<TVxDemoArgument> size = {640, 480};
  // Each command becomes a curved move to its control, an optional Message line with the caption,
  // then the command line itself.
  EXPECT_EQ(DemoCommandLines("ZoomIn", "Zoom In"s, "ZoomIn"),
            (std::vector<std::string>{"MouseCurvedMove ZoomIn", "Message \"Zoom In\"", "ZoomIn"}));
  EXPECT_EQ(DemoCommandLines("Open", std::nullopt, "SetMinViewSize", size),
            (std::vector<std::string>{"MouseCurvedMove Open", "SetMinViewSize 640, 480"}));
  const std::vector<TVxDemoArgument> unquotable = {"a \" b ' c"s};
  // One part that cannot be quoted, whether an argument or the caption, gives no lines at all
  // rather than a partial command.
  EXPECT_TRUE(DemoCommandLines("Open", "Open Image"s, "ImageOpen", unquotable).empty());
  EXPECT_TRUE(DemoCommandLines("Open", "say \" and '"s, "ZoomIn").empty());
}

}  // namespace
