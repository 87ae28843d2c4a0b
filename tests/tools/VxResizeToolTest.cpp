#include "tools/VxResizeTool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "ToolFixture.h"
#include "base/VxProperties.h"
#include "framework/VxText.h"
#include "imaging/VxBitmap.h"
#include "platform/PageAllocator.h"
#include "support/FakeRecorder.h"
#include "support/TestSupport.h"

namespace {

using tooltest::SizedPixels;

// How the fields follow the user, on images of any shape: the other side
// keeps the proportions, and no side leaves what the edits accept.
TEST(ResizeFields, FollowTheUserWithinTheSidesTheEditsAccept) {
  enum TOp { Width, Height, Constrain, Free };
  const struct {
    const char *Case;
    int32_t ImageWidth, ImageHeight;
    TVxResizeFields Start;
    TOp Op;
    int32_t Value;
    TVxResizeFields Expected;
    bool Changed;
  } cases[] = {
      {"width keeps the proportions",
       4000,
       3000,
       {4000, 3000, true},
       Width,
       800,
       {800, 600, true},
       true},
      {"height keeps the proportions",
       4000,
       3000,
       {4000, 3000, true},
       Height,
       1500,
       {2000, 1500, true},
       true},
      {"free width leaves the height",
       4000,
       3000,
       {4000, 3000, false},
       Width,
       800,
       {800, 3000, false},
       true},
      {"constraint on fits into the fields",
       4000,
       3000,
       {1000, 1000, false},
       Constrain,
       1,
       {1000, 750, true},
       true},
      {"constraint on for a tall image",
       3000,
       4000,
       {1000, 1000, false},
       Constrain,
       1,
       {750, 1000, true},
       true},
      {"constraint off keeps the fields",
       4000,
       3000,
       {800, 600, true},
       Free,
       0,
       {800, 600, false},
       true},
      {"the same width changes nothing",
       4000,
       3000,
       {800, 3000, false},
       Width,
       800,
       {800, 3000, false},
       false},
      {"width 0 becomes 1", 512, 512, {512, 512, false}, Width, 0, {1, 512, false}, true},
      {"a negative height becomes 1",
       512,
       512,
       {512, 512, false},
       Height,
       -7,
       {512, 1, false},
       true},
      {"a width past the edit's range",
       512,
       512,
       {512, 512, false},
       Width,
       100000,
       {32767, 512, false},
       true},
      // MulDiv alone would give a height of 0, which no resample can make.
      {"a strip keeps one row", 4000, 3, {4000, 3, true}, Width, 100, {100, 1, true}, true},
      // ... and a height of 60,000 here, past what the edit can show.
      {"a tall strip stops at the edit's range",
       100,
       30000,
       {100, 30000, true},
       Width,
       200,
       {200, 32767, true},
       true},
      {"constraint on for a strip",
       4000,
       1,
       {1000, 1000, false},
       Constrain,
       1,
       {1000, 1, true},
       true},
  };
  for (const auto &c : cases) {
    TVxResizeFields fields = c.Start;
    bool changed = false;
    switch (c.Op) {
      case Width:
        changed = fields.SetWidth(c.Value, c.ImageWidth, c.ImageHeight);
        break;
      case Height:
        changed = fields.SetHeight(c.Value, c.ImageWidth, c.ImageHeight);
        break;
      case Constrain:
      case Free:
        changed = fields.SetConstrain(c.Op == Constrain, c.ImageWidth, c.ImageHeight);
        break;
    }
    EXPECT_EQ(changed, c.Changed) << c.Case;
    EXPECT_EQ(fields.Width, c.Expected.Width) << c.Case;
    EXPECT_EQ(fields.Height, c.Expected.Height) << c.Case;
    EXPECT_EQ(fields.Constrain, c.Expected.Constrain) << c.Case;
  }
}

class ResizeToolTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Tool = CreateGraphicsTool<TVxResizeTool>();
    ASSERT_NE(Tool, nullptr);
    Tool->Initialize();
    Frame = Tool->ResizeFrame;
    ASSERT_NE(Frame, nullptr);
  }
  void TearDown() override {
    platform::FailNextPageAllocations(0);
    SetDraftResampling(false);
    ToolTest::TearDown();
  }
  // Opens the sample portrait (512 x 512) and chooses the tool.
  void OpenAndChoose() {
    ASSERT_NE(Open(CopySample("portrait.png")), nullptr);
    Tool->Button->trigger();
    ASSERT_EQ(Editor->CurrentTool(), Tool);
    Idle();
  }
  // Types text over what edit shows and presses Enter, as a user would.
  static void Type(QSpinBox *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  std::vector<uint8_t> Image() const { return SizedPixels(Document()->ImagePixels()); }
  std::vector<uint8_t> Original() const { return SizedPixels(Document()->OriginalPixels()); }
  bool OkAndCancelEnabled() const {
    EXPECT_EQ(Frame->OkButton->isEnabled(), Frame->CancelButton->isEnabled());
    return Frame->OkButton->isEnabled();
  }

  TVxResizeTool *Tool = nullptr;
  TVxResizeFrame *Frame = nullptr;
};

TEST_F(ResizeToolTest, WithoutADocumentTheImageReadsOneByOneAndTheButtonIsOff) {
  Idle();
  EXPECT_EQ(Tool->ImageWidth(), 1);
  EXPECT_EQ(Tool->ImageHeight(), 1);
  EXPECT_FALSE(Tool->Button->isEnabled());
  EXPECT_FALSE(Frame->WidthEdit->isEnabled());
  EXPECT_EQ(Tool->Perform(), TVxOperationResult::NothingToDo);
}

// Typing into the edits: the other side follows while the proportions are
// kept, Ok and Cancel wake up once the fields differ from the image, and
// Cancel takes the fields back to the image's size.
TEST_F(ResizeToolTest, TheEditsFollowTheUserAndCancelGoesBackToTheImagesSize) {
  OpenAndChoose();
  EXPECT_EQ(Frame->WidthEdit->value(), 512);
  EXPECT_EQ(Frame->HeightEdit->value(), 512);
  EXPECT_TRUE(Frame->ConstrainProportionsCheckBox->isChecked());
  EXPECT_TRUE(Frame->WidthEdit->isEnabled());
  EXPECT_FALSE(OkAndCancelEnabled());

  Type(Frame->WidthEdit, "300");
  Idle();
  EXPECT_EQ(Tool->NewWidth(), 300);
  EXPECT_EQ(Tool->NewHeight(), 300);
  EXPECT_EQ(Frame->HeightEdit->value(), 300);
  EXPECT_TRUE(OkAndCancelEnabled());

  Frame->ConstrainProportionsCheckBox->click();
  EXPECT_FALSE(Tool->ConstrainProportions());
  Type(Frame->HeightEdit, "200");
  EXPECT_EQ(Tool->NewWidth(), 300);
  EXPECT_EQ(Tool->NewHeight(), 200);
  // Back on: the fields take the image's proportions within 300 x 200.
  Frame->ConstrainProportionsCheckBox->click();
  EXPECT_EQ(Tool->NewWidth(), 200);
  EXPECT_EQ(Frame->WidthEdit->value(), 200);

  Type(Frame->WidthEdit, "0");
  EXPECT_EQ(Tool->NewWidth(), 1);
  EXPECT_EQ(Frame->WidthEdit->value(), 1);

  Frame->CancelButton->click();
  Idle();
  EXPECT_EQ(Tool->NewWidth(), 512);
  EXPECT_EQ(Tool->NewHeight(), 512);
  EXPECT_EQ(Frame->WidthEdit->value(), 512);
  EXPECT_FALSE(OkAndCancelEnabled());
  EXPECT_EQ(Document()->History().Count(), 0);
}

// A photo opened while the tool is chosen: the fields offer its size, not
// what was typed for the one before.
TEST_F(ResizeToolTest, OpeningAnotherPhotoOffersItsSize) {
  OpenAndChoose();
  Type(Frame->WidthEdit, "300");
  const std::filesystem::path large = Dir / "images" / "large.jpg";
  std::filesystem::copy_file(testsupport::SamplePath("portrait-large.jpg"), large);
  ASSERT_NE(Open(large), nullptr);
  Idle();
  EXPECT_EQ(Tool->ImageWidth(), 2400);
  EXPECT_EQ(Frame->WidthEdit->value(), 2400);
  EXPECT_EQ(Frame->HeightEdit->value(), 2400);
  EXPECT_FALSE(OkAndCancelEnabled());
}

// Ok resamples the image and the original as one step and offers the new
// size; undo gives both back exactly as they were, redo the resized ones.
TEST_F(ResizeToolTest, OkResizesImageAndOriginalAsOneStepThatUndoesExactly) {
  OpenAndChoose();
  const std::vector<uint8_t> image = Image();
  const std::vector<uint8_t> original = Original();
  Frame->ConstrainProportionsCheckBox->click();
  Type(Frame->WidthEdit, "300");
  Type(Frame->HeightEdit, "200");
  Idle();
  Frame->OkButton->click();
  Idle();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
  ASSERT_EQ(Document()->ImagePixels()->Width, 300);
  EXPECT_EQ(Document()->ImagePixels()->Height, 200);
  EXPECT_EQ(Document()->OriginalPixels()->Width, 300);
  EXPECT_EQ(Document()->OriginalPixels()->Height, 200);
  EXPECT_EQ(SizedPixels(&Document()->Backup), Image());
  EXPECT_EQ(Document()->History().Count(), 1);
  EXPECT_EQ(Frame->WidthEdit->value(), 300);
  EXPECT_EQ(Frame->HeightEdit->value(), 200);
  EXPECT_FALSE(OkAndCancelEnabled());
  const std::vector<uint8_t> resized = Image();
  const std::vector<uint8_t> resizedOriginal = Original();

  Editor->UndoClick();
  Idle();
  EXPECT_EQ(Image(), image);
  EXPECT_EQ(Original(), original);
  EXPECT_EQ(SizedPixels(&Document()->Backup), image);
  // The tool is chosen again after the undo and offers the image's size.
  EXPECT_EQ(Frame->WidthEdit->value(), 512);
  EXPECT_EQ(Frame->HeightEdit->value(), 512);
  Editor->RedoClick();
  EXPECT_EQ(Image(), resized);
  EXPECT_EQ(Original(), resizedOriginal);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A size whose memory is refused: the user is told, and the image, the
// original and the history are as they were; the fields keep what was
// asked.
TEST_F(ResizeToolTest, ASizeThatCannotBeAllocatedIsToldAndChangesNothing) {
  OpenAndChoose();
  const std::vector<uint8_t> image = Image();
  const std::vector<uint8_t> original = Original();
  Tool->SetConstrainProportions(false);
  Tool->SetNewWidth(32767);
  Tool->SetNewHeight(32767);
  platform::FailNextPageAllocations(1000);
  EXPECT_EQ(Tool->Perform(), TVxOperationResult::Refused);
  platform::FailNextPageAllocations(0);
  EXPECT_EQ(Messages, QStringList{Text(5411)});
  EXPECT_EQ(Image(), image);
  EXPECT_EQ(Original(), original);
  EXPECT_EQ(SizedPixels(&Document()->Backup), image);
  EXPECT_EQ(Document()->History().Count(), 0);
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_EQ(Tool->NewWidth(), 32767);
  EXPECT_EQ(Tool->NewHeight(), 32767);
}

// Ok with the fields at the image's size (a script can press it while the
// button is off) leaves the photo and the history alone.
TEST_F(ResizeToolTest, PerformAtTheImagesSizeLeavesNoStep) {
  OpenAndChoose();
  const std::vector<uint8_t> image = Image();
  EXPECT_EQ(Tool->Perform(), TVxOperationResult::NothingToDo);
  EXPECT_EQ(Image(), image);
  EXPECT_EQ(Document()->History().Count(), 0);
}

// The lighting tool's reduction: single source pixels instead of a filter
// (halving takes every second row and column), and Lanczos again after;
// its step redoes the same.
TEST_F(ResizeToolTest, ADraftResizePicksSinglePixelsAndLeavesTheSwitchOff) {
  OpenAndChoose();
  const TVxPixels &opened = *Document()->ImagePixels();
  TVxPixelBuffer source(opened.Format, opened.GetBounds());
  source.Assign(opened);
  Tool->SetNewWidth(256);
  ASSERT_EQ(Tool->NewHeight(), 256);
  EXPECT_EQ(Tool->PerformDraft(), TVxOperationResult::Done);
  EXPECT_FALSE(DraftResampling());
  const TVxPixels *image = Document()->ImagePixels();
  ASSERT_EQ(image->Width, 256);
  int differ = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x)
      differ += std::memcmp(image->PixelAddress(x, y), source.PixelAddress(2 * x, 2 * y), 3) != 0;
  EXPECT_EQ(differ, 0);
  // A redo, with the switch off by then, gives the same pixels again.
  const std::vector<uint8_t> draft = Image();
  Editor->UndoClick();
  Editor->RedoClick();
  EXPECT_EQ(Image(), draft);
}

// What the frame records while a demonstration is recorded, and the words
// that play it back.
TEST_F(ResizeToolTest, FrameChangesAreRecordedAndWordsRunThem) {
  OpenAndChoose();
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Tool->SetDemoPlayback(&recorder);
  Type(Frame->WidthEdit, "40");
  Frame->ConstrainProportionsCheckBox->click();
  Frame->ConstrainProportionsCheckBox->click();
  Idle();
  Frame->CancelButton->click();
  Type(Frame->HeightEdit, "64");
  Idle();
  Frame->OkButton->click();
  EXPECT_EQ(recorder.Lines,
            (QStringList{"ResizeWidth 4", "ResizeWidth 40", "MouseCurvedMove ResizeProportions",
                         "ResizeDisproportional", "MouseCurvedMove ResizeProportions",
                         "ResizeProportional", "MouseCurvedMove ResizeCancel", "ResizeCancel",
                         "ResizeHeight 6", "ResizeHeight 64", "MouseCurvedMove ResizePerform",
                         "ResizePerform"}))
      << recorder.Lines.join('\n').toStdString();
  EXPECT_EQ(Document()->ImagePixels()->Width, 64);
  Tool->ClearDemoPlayback(&recorder);

  const struct {
    const char *Word;
    std::optional<int32_t> Argument;
    int32_t Width, Height;
    bool Constrain;
  } words[] = {
      {"RESIZEWIDTH", 32, 32, 32, true},
      {"RESIZEDISPROPORTIONAL", std::nullopt, 32, 32, false},
      {"RESIZEHEIGHT", std::nullopt, 32, 100, false},  // the word's default
      {"RESIZEPROPORTIONAL", std::nullopt, 32, 32, true},
      {"RESIZEWIDTH", 0, 1, 1, true},
      {"RESIZECANCEL", std::nullopt, 64, 64, true},
      {"RESIZEWIDTH", 16, 16, 16, true},
      {"RESIZEPERFORM", std::nullopt, 16, 16, true},
  };
  for (const auto &w : words) {
    TVxProperties params;
    if (w.Argument) params.SetInteger(0, *w.Argument);
    bool handled = false;
    Tool->ExecuteDemoCommand(nullptr, QString::fromLatin1(w.Word), handled, false, params);
    EXPECT_TRUE(handled) << w.Word;
    EXPECT_EQ(Tool->NewWidth(), w.Width) << w.Word;
    EXPECT_EQ(Tool->NewHeight(), w.Height) << w.Word;
    EXPECT_EQ(Tool->ConstrainProportions(), w.Constrain) << w.Word;
  }
  EXPECT_EQ(Document()->ImagePixels()->Width, 16);
  const struct {
    const char *Word;
    QObject *Control;
  } points[] = {{"ResizeWidth", Frame->WidthEdit},
                {"ResizeHeight", Frame->HeightEdit},
                {"ResizeProportions", Frame->ConstrainProportionsCheckBox},
                {"ResizePerform", Frame->OkButton},
                {"ResizeCancel", Frame->CancelButton},
                {"Resize", Tool->Button}};
  for (const auto &p : points) {
    QObject *listed = nullptr;
    Tool->ListDemoWords([&](const TVxDemoWordInfo &info) {
      if (info.Word == p.Word && info.Control) listed = info.Control;
    });
    EXPECT_EQ(listed, p.Control) << p.Word;
  }
}

}  // namespace
