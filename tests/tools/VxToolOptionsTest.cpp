// Option rows: what one declaration gives a tool. The brush tools' rows are
// checked through those tools' own tests; this fixture tool has the kinds
// the brushes lack: a spin box recorded as a line alone, and a switch with a
// pair of words that records a move to a control of another name.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ToolFixture.h"
#include "framework/VxText.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "tools/VxToolOptions.h"
#include "tools/VxToolWords.h"

namespace {

class TOptionTool : public TVxToolWords<TVxGraphicsTool, TOptionTool> {
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{5D0C4E2A-3B7F-4F4B-9A51-2E8C6D1F0A93}");

  explicit TOptionTool(QObject *owner) : TVxToolWords(owner) {
    ToolName = QStringLiteral("Fit");
    auto *column = new QVBoxLayout(&Panel);
    WidthLabel = new QLabel(&Panel);
    WidthEdit = new QSpinBox(&Panel);
    WidthLabel->setBuddy(WidthEdit);
    ProportionsBox = new QCheckBox(&Panel);
    column->addWidget(WidthLabel);
    column->addWidget(WidthEdit);
    column->addWidget(ProportionsBox);
    Options().Bind(*this);
  }

  int32_t Width = 100;
  bool Proportional = true;
  int32_t WidthChanges = 0;
  QWidget Panel;
  QLabel *WidthLabel = nullptr;
  QSpinBox *WidthEdit = nullptr;
  QCheckBox *ProportionsBox = nullptr;

  static const TVxToolOptions<TOptionTool> &Options() {
    using T = TOptionTool;
    static const TVxToolOption<T> rows[] = {
        {.Word = "Width",
         .Label = [](const T &) { return Text(505); },
         .Min = 1,
         .Max = 32767,
         .Default = 100,
         .Value = &T::Width,
         .Changed = [](T &tool) { ++tool.WidthChanges; },
         .Control = ToolControl<T, &T::WidthEdit>,
         .Recording = TVxOptionRecording::Line,
         .Item = 1},
        {.Word = "Proportional",
         .OffWord = "Disproportional",
         .Target = "Proportions",
         .Kind = TVxOptionKind::Switch,
         .Label = [](const T &) { return Text(2028); },
         .Flag = &T::Proportional,
         .Control = ToolControl<T, &T::ProportionsBox>,
         .Item = 2},
    };
    static const TVxToolOptions<T> options(rows);
    return options;
  }
  static const TVxDemoWordTable<TOptionTool> &DemoWords() {
    static const TVxDemoWordTable<TOptionTool> table = Options().WordTable();
    return table;
  }
};

class ToolOptionsTest : public tooltest::ToolTest {
 protected:
  // A tool the application owns, as every tool is.
  TOptionTool &Make() { return *new TOptionTool(App.get()); }
  // Runs a script line's word with its arguments; false when nobody took it.
  static bool Play(TOptionTool &tool, const char *word, std::initializer_list<int32_t> values) {
    TVxProperties params;
    int32_t index = 0;
    for (int32_t value : values) params.SetInteger(index++, value);
    bool handled = false;
    tool.ExecuteDemoCommand(nullptr, QString::fromLatin1(word), handled, false, params);
    return handled;
  }
};

// The control follows every change, a change by the user sets the value, and
// each change is recorded in the row's form exactly once.
TEST_F(ToolOptionsTest, ControlsFollowTheValueAndEveryChangeIsRecordedInTheRowsForm) {
  TOptionTool &tool = Make();
  EXPECT_EQ(tool.WidthEdit->minimum(), 1);
  EXPECT_EQ(tool.WidthEdit->maximum(), 32767);
  EXPECT_EQ(tool.WidthEdit->value(), 100);
  EXPECT_TRUE(tool.ProportionsBox->isChecked());
  // Messages shown, as a recording starts: an option writes none the same.
  uitest::TFakeRecorder recorder;
  tool.SetDemoPlayback(&recorder);
  tool.WidthEdit->setValue(800);  // as the user types
  EXPECT_TRUE(TOptionTool::Options().Set(tool, "Width", 0));
  EXPECT_FALSE(TOptionTool::Options().Set(tool, "Width", 1));  // unchanged
  tool.ProportionsBox->setChecked(false);
  EXPECT_TRUE(TOptionTool::Options().Set(tool, "Proportional", 1));
  tool.ClearDemoPlayback(&recorder);
  EXPECT_EQ(recorder.Lines, (QStringList{"FitWidth 800", "FitWidth 1",
                                         "MouseCurvedMove FitProportions", "FitDisproportional",
                                         "MouseCurvedMove FitProportions", "FitProportional"}));
  EXPECT_EQ(tool.Width, 1);
  EXPECT_EQ(tool.WidthEdit->value(), 1);
  EXPECT_EQ(tool.WidthChanges, 2);
  EXPECT_TRUE(tool.Proportional);
  EXPECT_TRUE(tool.ProportionsBox->isChecked());
}

TEST_F(ToolOptionsTest, ScriptWordsSetTheOptionWithTheirArgumentOrTheirMeaning) {
  struct TCase {
    const char *Word;
    std::initializer_list<int32_t> Values;
    int32_t Width;
    bool Proportional;
  };
  const TCase cases[] = {
      {"FITWIDTH", {640}, 640, true},         {"FitWidth", {}, 100, true},  // the row's default
      {"FITWIDTH", {99999}, 32767, true},     {"FITWIDTH", {-5}, 1, true},
      {"FITDISPROPORTIONAL", {}, 100, false}, {"FITPROPORTIONAL", {}, 100, true},
      {"FITPROPORTIONAL", {0}, 100, false},   {"FITDISPROPORTIONAL", {1}, 100, true},
  };
  for (const TCase &test : cases) {
    TOptionTool &tool = Make();
    EXPECT_TRUE(Play(tool, test.Word, test.Values)) << test.Word;
    EXPECT_EQ(tool.Width, test.Width) << test.Word;
    EXPECT_EQ(tool.WidthEdit->value(), test.Width) << test.Word;
    EXPECT_EQ(tool.Proportional, test.Proportional) << test.Word;
    EXPECT_EQ(tool.ProportionsBox->isChecked(), test.Proportional) << test.Word;
  }
  // The target names the check box without running anything.
  TOptionTool &tool = Make();
  EXPECT_FALSE(Play(tool, "FITPROPORTIONS", {}));
  std::vector<std::string> words;
  tool.ListDemoWords([&](const TVxDemoWordInfo &word) {
    if (word.Word.startsWith("Fit") && word.Word != "Fit")
      words.push_back(word.Word.toStdString() + (word.Run ? " runs" : ""));
  });
  EXPECT_EQ(words, (std::vector<std::string>{"FitWidth runs", "FitProportional runs",
                                             "FitDisproportional runs", "FitProportions"}));
  TVxProperties params;
  params.SetString(0, "FITPROPORTIONS");
  bool handled = false;
  QPoint point;
  tool.GetDemoCommandPoint(nullptr, params, handled, point);
  EXPECT_TRUE(handled);
}

TEST_F(ToolOptionsTest, LabelsReadTheirTextsAndTheSettingsNodeKeepsTheItems) {
  TOptionTool &saved = Make();
  saved.LocalizeOptions();
  EXPECT_EQ(saved.WidthLabel->text(), Text(505) + ":");
  EXPECT_EQ(saved.ProportionsBox->text(), Text(2028));
  saved.ShowOptionValues();  // only sliders add their value
  EXPECT_EQ(saved.WidthLabel->text(), Text(505) + ":");

  saved.WidthEdit->setValue(1234);
  saved.ProportionsBox->setChecked(false);
  TVxMemoryStream stream;
  {
    TVxSDFWriter writer(&stream, false);
    SaveOptionNode(writer, TOptionTool::SettingsGuid, saved);
  }
  stream.Seek(0, TVxSeekOrigin::Begin);
  TOptionTool &loaded = Make();
  {
    TVxSDFReader reader(&stream, false);
    LoadOptionNode(reader, TOptionTool::SettingsGuid, loaded);
  }
  EXPECT_EQ(loaded.Width, 1234);
  EXPECT_EQ(loaded.WidthEdit->value(), 1234);
  EXPECT_FALSE(loaded.Proportional);
  EXPECT_FALSE(loaded.ProportionsBox->isChecked());

  // A node of another tool changes nothing.
  stream.Seek(0, TVxSeekOrigin::Begin);
  TOptionTool &other = Make();
  TVxSDFReader reader(&stream, false);
  LoadOptionNode(reader, TVxGUID::FromLiteral("{00000000-0000-0000-0000-000000000001}"), other);
  EXPECT_EQ(other.Width, 100);
  EXPECT_TRUE(other.Proportional);
}

}  // namespace
