#include "tools/VxAdjustmentTool.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <vector>

#include "ToolFixture.h"
#include "base/VxProperties.h"
#include "framework/VxText.h"
#include "imaging/VxBitmap.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "support/TestSupport.h"
#include "tools/VxResizeTool.h"

namespace {

using tooltest::SizedPixels;

// A copy of pixels with the tables applied, as the engines compute them.
std::vector<uint8_t> WithTables(const TVxPixels &pixels, const TVxLut &blue, const TVxLut &green,
                                const TVxLut &red) {
  TVxPixelBuffer result(pixels.Format, pixels.GetBounds());
  ApplyLuts(pixels, result, blue, green, red);
  return SizedPixels(&result);
}

class AdjustmentToolTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // The product has the resize tool, which reduces large photos.
    Resize = CreateGraphicsTool<TVxResizeTool>();
    ASSERT_NE(Resize, nullptr);
    Resize->Initialize();
    Tool = CreateGraphicsTool<TVxAdjustmentTool>();
    ASSERT_NE(Tool, nullptr);
    Tool->Initialize();
    Frame = Tool->AdjustmentFrame;
    ASSERT_NE(Frame, nullptr);
  }
  void OpenAndChoose(const std::filesystem::path &path) {
    ASSERT_NE(Open(path), nullptr);
    Tool->Button->trigger();
    ASSERT_EQ(Editor->CurrentTool(), Tool);
    Idle();
  }
  std::filesystem::path LargeSample() {
    const std::filesystem::path large = Dir / "images" / "large.jpg";
    std::filesystem::create_directories(large.parent_path());
    std::filesystem::copy_file(testsupport::SamplePath("portrait-large.jpg"), large,
                               std::filesystem::copy_options::overwrite_existing);
    return large;
  }
  std::vector<uint8_t> Image() const { return SizedPixels(Document()->ImagePixels()); }

  TVxResizeTool *Resize = nullptr;
  TVxAdjustmentTool *Tool = nullptr;
  TVxAdjustmentFrame *Frame = nullptr;
};

// A first Start without stored settings changes nothing: the strengths
// begin at 0.
TEST_F(AdjustmentToolTest, StrengthsBeginAtZeroSoAFirstStartChangesNothing) {
  OpenAndChoose(CopySample("portrait.png"));
  EXPECT_EQ(Tool->Red, 0);
  EXPECT_EQ(Tool->Green, 0);
  EXPECT_EQ(Tool->Blue, 0);
  EXPECT_EQ(Frame->RedTrackBar->value(), 0);
  const std::vector<uint8_t> before = Image();
  Frame->StartTBXButton->click();
  Idle();
  EXPECT_TRUE(Tool->Started);
  EXPECT_EQ(Image(), before);
  Frame->CancelTBXButton->click();
  EXPECT_EQ(Document()->History().Count(), 0);
}

// Start, slider moves, Apply: one step holding what the engines give; undo
// takes the photo back exactly, and the strengths are 0 again.
TEST_F(AdjustmentToolTest, StartAndApplyLeaveOneStepThatUndoesExactly) {
  OpenAndChoose(CopySample("portrait.png"));
  TVxPixelBuffer opened(PixelFormat24, Document()->ImagePixels()->GetBounds());
  opened.Assign(*Document()->ImagePixels());
  const std::vector<uint8_t> before = SizedPixels(&opened);
  Frame->GammaTBXButton->click();
  Frame->StartTBXButton->click();
  EXPECT_FALSE(Tool->Downscaled);
  Frame->RedTrackBar->setValue(20);
  Frame->BlueTrackBar->setValue(-30);
  Idle();
  const std::vector<uint8_t> wanted =
      WithTables(opened, GammaTable(-30), GammaTable(0), GammaTable(20));
  EXPECT_EQ(Image(), wanted);
  EXPECT_EQ(Document()->History().Count(), 0);
  Frame->FinishingTBXButton->click();
  Idle();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
  EXPECT_FALSE(Tool->Started);
  EXPECT_EQ(Image(), wanted);
  EXPECT_EQ(Document()->History().Count(), 1);
  EXPECT_EQ(Tool->Red, 0);
  EXPECT_EQ(Tool->Blue, 0);
  EXPECT_EQ(Frame->RedTrackBar->value(), 0);
  Editor->UndoClick();
  EXPECT_EQ(Image(), before);
  Editor->RedoClick();
  EXPECT_EQ(Image(), wanted);
}

// A photo above a megapixel is adjusted reduced, with the zoom scaled so it
// keeps its size on screen; Cancel brings the zoom, the size and every pixel
// back and leaves nothing to redo.
TEST_F(AdjustmentToolTest, CancelAfterAReducedStartRestoresZoomSizeAndPixels) {
  OpenAndChoose(LargeSample());
  View()->SetZoom(1, 4);
  const std::vector<uint8_t> before = Image();
  Tool->SetRed(25);
  Frame->StartTBXButton->click();
  Idle();
  EXPECT_TRUE(Tool->Downscaled);
  // 2400 x 2400: reduced by 234 %.
  EXPECT_EQ(Document()->ImagePixels()->Width, 1026);
  EXPECT_EQ(Document()->ImagePixels()->Height, 1026);
  EXPECT_EQ(View()->Zoom(), (TVxZoom{234, 400}));
  EXPECT_FALSE(Frame->ExplanationTntMemo->toPlainText().indexOf(Text(2915)) < 0);
  Frame->CancelTBXButton->click();
  Idle();
  EXPECT_EQ(View()->Zoom(), (TVxZoom{1, 4}));
  EXPECT_EQ(Image(), before);
  EXPECT_EQ(Document()->History().Count(), 0);
  EXPECT_FALSE(Document()->History().CanRedo());
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_EQ(Tool->Red, 25);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Apply after a reduced Start computes the result at full size, as one
// step over the photo as opened; the reduction is neither undoable nor
// redoable.
TEST_F(AdjustmentToolTest, ApplyAfterAReducedStartComputesAtFullSize) {
  OpenAndChoose(LargeSample());
  TVxPixelBuffer opened(PixelFormat24, Document()->ImagePixels()->GetBounds());
  opened.Assign(*Document()->ImagePixels());
  Frame->StartTBXButton->click();
  Tool->SetAll(true);
  Tool->SetRed(10);
  Idle();
  ASSERT_TRUE(Tool->Downscaled);
  Frame->FinishingTBXButton->click();
  Idle();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
  EXPECT_EQ(Image(),
            WithTables(opened, BrightnessTable(10), BrightnessTable(10), BrightnessTable(10)));
  EXPECT_EQ(Document()->History().Count(), 1);
  Editor->UndoClick();
  EXPECT_EQ(Image(), SizedPixels(&opened));
  EXPECT_FALSE(Editor->CanUndo());
}

// A save while a reduced adjustment is open writes the full-size photo the
// user sees: the adjustment is applied first.
TEST_F(AdjustmentToolTest, ASaveWhileOpenAppliesAtFullSizeFirst) {
  OpenAndChoose(LargeSample());
  TVxPixelBuffer opened(PixelFormat24, Document()->ImagePixels()->GetBounds());
  opened.Assign(*Document()->ImagePixels());
  Tool->SetBlue(-20);
  Frame->StartTBXButton->click();
  Idle();
  ASSERT_EQ(Document()->ImagePixels()->Width, 1026);
  Document()->BeforeSave();
  EXPECT_FALSE(Tool->Started);
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_EQ(Image(),
            WithTables(opened, BrightnessTable(-20), BrightnessTable(0), BrightnessTable(0)));
  EXPECT_EQ(Document()->History().Count(), 1);
}

// Closing the photo while an adjustment is open drops the adjustment; the
// tool is idle again and waits for the next photo.
TEST_F(AdjustmentToolTest, ClosingThePhotoWhileOpenDropsTheAdjustment) {
  OpenAndChoose(LargeSample());
  Tool->SetRed(10);
  Frame->StartTBXButton->click();
  Idle();
  MessageAnswer = IdNo;  // do not save the changes
  Editor->CloseClick();
  Idle();
  EXPECT_EQ(Document(), nullptr);
  EXPECT_FALSE(Tool->Started);
  EXPECT_EQ(Tool->EditDocument, nullptr);
  EXPECT_FALSE(Frame->StartTBXButton->isEnabled());
  OpenAndChoose(CopySample("portrait.png"));
  EXPECT_TRUE(Frame->StartTBXButton->isEnabled());
}

// Contrast pivots on the means of the photo being adjusted, also after
// another photo was opened.
TEST_F(AdjustmentToolTest, ContrastPivotsOnTheMeansOfThePhotoNowOpen) {
  OpenAndChoose(CopySample("portrait.png"));
  Frame->ContrastTBXButton->click();
  Tool->SetAll(true);
  Tool->SetRed(-50);
  Frame->StartTBXButton->click();
  Frame->CancelTBXButton->click();
  // Half black, half red 100, green 50, blue 20: the means are blue 10,
  // green 25 and red 50.
  QImage halves(40, 20, QImage::Format_RGB888);
  halves.fill(Qt::black);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) halves.setPixelColor(x, y, QColor(100, 50, 20));
  const std::filesystem::path other = Dir / "images" / "halves.png";
  ASSERT_TRUE(halves.save(QString::fromStdString(other.string())));
  ASSERT_NE(Open(other), nullptr);
  Idle();
  Tool->SetRed(-50);
  Frame->StartTBXButton->click();
  Idle();
  const TVxPixels &image = *Document()->ImagePixels();
  const uint8_t *p = image.PixelAddress(3, 3);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{10, 25, 50}));
  Frame->CancelTBXButton->click();
}

// With All the sliders move together and the label names the kind of
// correction; the values read with their sign.
TEST_F(AdjustmentToolTest, AllTiesTheSlidersAndTheLabelsShowSignedValues) {
  OpenAndChoose(CopySample("portrait.png"));
  const struct {
    bool All;
    int Value;
    QString Red;
    bool GreenShown;
  } cases[] = {
      {false, 10, Text(540) + ": +10", true}, {false, -10, Text(540) + ": -10", true},
      {true, 10, Text(550) + ": +10", false}, {true, -10, Text(550) + ": -10", false},
      {true, 0, Text(550) + ": 0", false},
  };
  for (const auto &c : cases) {
    if (Frame->AllTntCheckBox->isChecked() != c.All) Frame->AllTntCheckBox->click();
    Frame->RedTrackBar->setValue(c.Value);
    Idle();
    EXPECT_EQ(Frame->RedLabel->text(), c.Red);
    EXPECT_EQ(!Frame->GreenTrackBar->isHidden(), c.GreenShown) << c.Value;
    EXPECT_EQ(!Frame->BlueLabel->isHidden(), c.GreenShown) << c.Value;
    if (c.All) {
      EXPECT_EQ(Tool->Green, c.Value);
      EXPECT_EQ(Frame->BlueTrackBar->value(), c.Value);
    }
  }
  Frame->GammaTBXButton->click();
  Idle();
  EXPECT_EQ(Frame->RedLabel->text(), Text(559) + ": 0");
  EXPECT_EQ(Frame->AdjustmentTypeTntGroupBox->title(), Text(559));
}

// While an adjustment is open only its own type button and Apply and Cancel
// are usable, and no other tool can be chosen.
TEST_F(AdjustmentToolTest, WhileOpenOtherTypesAndOtherToolsAreLockedOut) {
  tooltest::TLogTool *other = AddTool("other");
  OpenAndChoose(CopySample("portrait.png"));
  EXPECT_TRUE(Frame->ContrastTBXButton->isEnabled());
  EXPECT_FALSE(Frame->FinishingTBXButton->isEnabled());
  Frame->SaturationTBXButton->click();
  Frame->StartTBXButton->click();
  Idle();
  EXPECT_TRUE(Frame->SaturationTBXButton->isEnabled());
  for (QToolButton *button :
       {Frame->BrightnessTBXButton, Frame->ContrastTBXButton, Frame->GammaTBXButton})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_FALSE(Frame->StartTBXButton->isEnabled());
  EXPECT_TRUE(Frame->FinishingTBXButton->isEnabled());
  EXPECT_TRUE(Frame->CancelTBXButton->isEnabled());
  EXPECT_FALSE(Editor->CanUseTool(other));
  EXPECT_FALSE(other->Button->isEnabled());
  Frame->CancelTBXButton->click();
  Idle();
  EXPECT_TRUE(Editor->CanUseTool(other));
  EXPECT_TRUE(Frame->ContrastTBXButton->isEnabled());
}

// What the frame records, and the words that play it back to the same
// photo.
TEST_F(AdjustmentToolTest, FrameChangesAreRecordedAndWordsPlayThemBack) {
  OpenAndChoose(CopySample("portrait.png"));
  const std::vector<uint8_t> before = Image();
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Tool->SetDemoPlayback(&recorder);
  Frame->SaturationTBXButton->click();
  Frame->StartTBXButton->click();
  Frame->RedTrackBar->setValue(30);
  Frame->AllTntCheckBox->click();
  Idle();
  Frame->FinishingTBXButton->click();
  Tool->ClearDemoPlayback(&recorder);
  EXPECT_EQ(recorder.Lines,
            (QStringList{"MouseCurvedMove AdjustmentSaturation", "AdjustmentSaturation",
                         "MouseCurvedMove AdjustmentStart", "AdjustmentStart",
                         "MouseCurvedMove AdjustmentRed", "AdjustmentRed 30",
                         // All: the others follow, then the check box's line.
                         "MouseCurvedMove AdjustmentGreen", "AdjustmentGreen 30",
                         "MouseCurvedMove AdjustmentBlue", "AdjustmentBlue 30",
                         "MouseCurvedMove AdjustmentAll", "AdjustmentAll 1",
                         // Apply resets the strengths without lines of their own.
                         "MouseCurvedMove AdjustmentFinishing", "AdjustmentFinishing"}))
      << recorder.Lines.join('\n').toStdString();
  const std::vector<uint8_t> recorded = Image();
  EXPECT_NE(recorded, before);
  Editor->UndoClick();
  Tool->SetAll(false);
  Tool->SetAdjustmentType(TVxAdjustmentFrame::Brightness);

  const struct {
    const char *Word;
    int Argument;
  } script[] = {{"ADJUSTMENTSATURATION", -1}, {"ADJUSTMENTSTART", -1}, {"ADJUSTMENTRED", 30},
                {"ADJUSTMENTGREEN", 30},      {"ADJUSTMENTBLUE", 30},  {"ADJUSTMENTALL", 1},
                {"ADJUSTMENTFINISHING", -1}};
  for (const auto &line : script) {
    TVxProperties params;
    if (line.Argument >= 0) params.SetInteger(0, line.Argument);
    bool handled = false;
    Tool->ExecuteDemoCommand(nullptr, QString::fromLatin1(line.Word), handled, false, params);
    EXPECT_TRUE(handled) << line.Word;
    Idle();
  }
  EXPECT_EQ(Image(), recorded);
  EXPECT_EQ(Document()->History().Count(), 1);
}

// The six items of the settings node come back in their order, so that a
// stored All makes the green and blue strengths follow the red one; a type
// that is not one of the four changes nothing.
TEST_F(AdjustmentToolTest, SettingsComeBackInTheirOrder) {
  const struct {
    int32_t Red, Green, Blue;
    bool Explanation, All;
    int32_t Type;
    int32_t WantGreen, WantBlue, WantType;
  } cases[] = {
      {12, -7, 30, false, false, TVxAdjustmentFrame::Gamma, -7, 30, TVxAdjustmentFrame::Gamma},
      {12, -7, 30, true, true, TVxAdjustmentFrame::Saturation, 12, 12,
       TVxAdjustmentFrame::Saturation},
      {-50, 50, 0, true, false, 9, 50, 0, TVxAdjustmentFrame::Brightness},
  };
  for (const auto &c : cases) {
    Tool->All = false;
    Tool->Red = c.Red;
    Tool->Green = c.Green;
    Tool->Blue = c.Blue;
    Tool->Explanation = c.Explanation;
    Tool->All = c.All;
    Tool->AdjustmentType = c.Type;
    TVxMemoryStream stream;
    {
      TVxSDFWriter writer(&stream, false);
      Tool->SaveSettings(writer);
    }
    auto *loaded = CreateGraphicsTool<TVxAdjustmentTool>();
    ASSERT_NE(loaded, nullptr);
    loaded->Initialize();
    stream.Seek(0, TVxSeekOrigin::Begin);
    TVxSDFReader reader(&stream, false);
    loaded->LoadSettings(reader);
    EXPECT_EQ(loaded->Red, c.Red);
    EXPECT_EQ(loaded->Green, c.WantGreen);
    EXPECT_EQ(loaded->Blue, c.WantBlue);
    EXPECT_EQ(loaded->Explanation, c.Explanation);
    EXPECT_EQ(loaded->All, c.All);
    EXPECT_EQ(loaded->AdjustmentType, c.WantType);
    TVxAdjustmentFrame *frame = loaded->AdjustmentFrame;
    EXPECT_EQ(frame->BlueTrackBar->value(), c.WantBlue);
    EXPECT_EQ(frame->AllTntCheckBox->isChecked(), c.All);
    EXPECT_TRUE(frame->TypeButton(c.WantType)->isChecked());
  }
}

}  // namespace
