/*
 * Tests for TVxRotation3Tool, which turns an image by the angle of a line the user draws across
 * it. The Line helper drives the tool's control with press, move and release events at device
 * points mapped from image points. Each accepted line adds to Tool->Angle and redraws the preview
 * in the document from the image as it was, a copy of which the fixture keeps in Source. Turned
 * builds the expected pixels with the same engine calls (Rotation3Geometry, Rotation3OutsideMap,
 * FindAutoCropRect, RenderRotation3), so results are compared byte for byte. Finishing renders
 * with the Hermite filter as one history step, while Cancel and other ways of ending the edit
 * bring back the snapshots taken in SetUp.
 */
#include "tools/VxRotation3Tool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <vector>

#include "ToolFixture.h"
#include "base/VxProperties.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "retouch/VxRotation3.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "support/TestSupport.h"
#include "views/VxGraphicsView.h"

namespace {

using testsupport::PixelBytes;

// Bounds together with the raw bytes, so a change in size shows up even when the bytes happen to
// match.
struct TSnapshot {
  TVxRect Bounds;
  std::vector<uint8_t> Bytes;
  friend bool operator==(const TSnapshot &, const TSnapshot &) = default;
};

TSnapshot Snap(const TVxPixels &pixels) { return {pixels.GetBounds(), PixelBytes(pixels)}; }

class Rotation3ToolTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Tool = CreateGraphicsTool<TVxRotation3Tool>();
    Tool->Initialize();
    Other = AddTool("Brush");
    // Opening the portrait with the tool must leave the tool's control active; the asserts stop
    // the test otherwise.
    ASSERT_NO_FATAL_FAILURE(OpenPortraitWith(Tool));
    ASSERT_NE(Control(), nullptr);
    ASSERT_TRUE(Control()->Active);
    // Snapshots of the image and the original before any line, used by Unchanged() and by the undo
    // checks.
    Image = Snap(*Document()->ImagePixels());
    Original = Snap(*Document()->OriginalPixels());
    // Source is a separate 24-bit copy of the image because the preview overwrites the document's
    // own image.
    Source.SetFormatAndBounds(PixelFormat24, Document()->ImagePixels()->GetBounds());
    Source.Assign(*Document()->ImagePixels());
  }

  TVxRotation3ToolControl *Control() const { return Tool->Rotation3Control(0); }
  // Image points are mapped to device points through the view's map mode, so the helpers do not
  // depend on the current zoom.
  TVxPoint Client(TVxPoint image) const { return View()->MapMode().LogicalToDevice(image); }
  // A line drawn with button from one image point to another.
  void Line(TVxPoint from, TVxPoint to, TVxMouseButton button = TVxMouseButton::Left) {
    // The move and release carry the left-button state flags whatever button is passed, so only
    // the button argument differs between cases.
    Control()->MouseDown(button, LeftButtonDown, Client(from));
    Control()->MouseMove(LeftButtonDown, Client(to));
    Control()->MouseUp(button, 0, Client(to));
  }
  bool Unchanged() const {
    return Snap(*Document()->ImagePixels()) == Image &&
           Snap(*Document()->OriginalPixels()) == Original;
  }
  // What the engine makes of source turned by angle with filter, cut to
  // the clean rectangle when crop.
  static TSnapshot Turned(const TVxPixels &source, long double angle, int32_t filter, bool crop) {
    // With crop, the output window is the rectangle FindAutoCropRect finds in the outside map.
    // Without it, the window is the whole rotated canvas starting at (0, 0).
    const TVxRotation3Geometry g = Rotation3Geometry(source.Width, source.Height, angle);
    const TVxRect window =
        crop ? FindAutoCropRect(Rotation3OutsideMap(g)) : TVxRect{0, 0, g.NewWidth, g.NewHeight};
    TVxPixelBuffer out(PixelFormat24, {0, 0, window.Width(), window.Height()});
    // EXPECT_TRUE can be used in a static helper; a render failure is reported without stopping
    // the test.
    EXPECT_TRUE(RenderRotation3(source, g, filter, window, out));
    return Snap(out);
  }
  bool Run(const char *word, const TVxProperties &params = TVxProperties()) {
    bool handled = false;
    // Unlike the rotate fixture, this helper does not upper-case the word, so callers pass it
    // already in upper case.
    Tool->ExecuteDemoCommand(nullptr, QString::fromLatin1(word), handled, false, params);
    return handled;
  }

  TVxRotation3Tool *Tool = nullptr;
  tooltest::TLogTool *Other = nullptr;
  TSnapshot Image, Original;
  TVxPixelBuffer Source;
};

// Each line turns the preview further, from the image as it was: the
// canvas holds the whole turned image, nearest pixels, white corners; the
// original waits for Finishing.
TEST_F(Rotation3ToolTest, LinesTurnThePreviewAndAddUp) {
  // The line runs 100 pixels across and 10 down, giving an angle of atan(10 / 100) = atan(0.1).
  Line({0, 0}, {100, 10});
  ASSERT_TRUE(Tool->Previewing());
  EXPECT_NEAR(double(Tool->Angle), std::atan(0.1), 1e-15);
  // The preview uses filter 0 over the whole canvas.
  EXPECT_EQ(Snap(*Document()->ImagePixels()), Turned(Source, Tool->Angle, 0, false));
  EXPECT_EQ(Snap(*Document()->OriginalPixels()), Original);
  // Nearly upright, 80 degrees: the remainder to upright.
  Line({300, 100}, {317, 198});
  // The line runs 17 across and 98 down, so it is closer to upright than level. Its remaining
  // angle to upright, atan(17 / 98), is subtracted from the running total rather than measured
  // from level.
  EXPECT_NEAR(double(Tool->Angle), std::atan(0.1) - std::atan(17.0 / 98), 1e-15);
  EXPECT_EQ(Snap(*Document()->ImagePixels()), Turned(Source, Tool->Angle, 0, false));
  // While previewing, the other tool cannot be used and this tool holds the undo.
  EXPECT_FALSE(Editor->CanUseTool(Other));
  EXPECT_TRUE(Tool->HoldsUndo());
  Idle();
  // The Finishing and Cancel buttons are checked after Idle().
  EXPECT_TRUE(Tool->Rotation3Frame->FinishingTBXButton->isEnabled());
  EXPECT_TRUE(Tool->Rotation3Frame->CancelTBXButton->isEnabled());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("\n").toStdString();
}

TEST_F(Rotation3ToolTest, SlipsLevelLinesAndLinesFromOffTheImageAreIgnored) {
  // Each case must leave no preview, no drag, no angle and an unchanged document. The first case
  // moves 5 across and 4 down, about 6.4 pixels, under the 7-pixel limit. The "started off the
  // image" case presses at x = 520, beyond the 512-pixel-wide image.
  const struct {
    const char *Name;
    TVxPoint From, To;
    TVxMouseButton Button;
    bool Busy;
  } cases[] = {
      {"shorter than 7 pixels", {100, 100}, {105, 104}, TVxMouseButton::Left, false},
      {"level", {100, 100}, {300, 100}, TVxMouseButton::Left, false},
      {"upright", {100, 100}, {100, 300}, TVxMouseButton::Left, false},
      {"started off the image", {520, 100}, {300, 130}, TVxMouseButton::Left, false},
      {"right button", {100, 100}, {300, 130}, TVxMouseButton::Right, false},
      {"while busy", {100, 100}, {300, 130}, TVxMouseButton::Left, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Busy is cleared after each line so the next case starts idle.
    Tool->Busy = c.Busy;
    Line(c.From, c.To, c.Button);
    Tool->Busy = false;
    EXPECT_FALSE(Tool->Previewing());
    EXPECT_FALSE(Control()->DragActive);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(Tool->Angle, 0);
    EXPECT_TRUE(Editor->CanUseTool(Other));
  }
  // Busy: the wait cursor, and no command runs.
  Line({0, 0}, {100, 10});
  // The preview from the line above exists while Busy is set.
  Tool->Busy = true;
  int cursor = 0;
  EXPECT_TRUE(Control()->GetCursor(0, Client({50, 50}), cursor));
  // While busy, the cursor over the image is the hourglass.
  EXPECT_EQ(cursor, CursorHourGlass);
  const TSnapshot preview = Snap(*Document()->ImagePixels());
  EXPECT_TRUE(Run("ROTATION3FINISHING"));
  EXPECT_TRUE(Run("ROTATION3CANCEL"));
  EXPECT_EQ(Snap(*Document()->ImagePixels()), preview);
  // While busy, both words report handled but change neither the preview nor the history.
  EXPECT_EQ(Document()->History().Count(), 0);
  Tool->Busy = false;
  EXPECT_TRUE(Control()->GetCursor(0, Client({50, 50}), cursor));
  // Once Busy is cleared, the cursor goes back to the cross.
  EXPECT_EQ(cursor, CursorCross);
}

TEST_F(Rotation3ToolTest, CancelAfterSeveralLinesRestoresTheImageExactly) {
  Line({0, 0}, {100, 10});
  Line({10, 300}, {200, 250});
  Line({300, 100}, {310, 400});
  // After three lines the canvas is no longer 512 wide, so the restore checked below really has to
  // undo a size change.
  ASSERT_NE(Document()->Image.Width(), 512);
  Tool->Rotation3Frame->CancelTBXButton->click();
  EXPECT_FALSE(Tool->Previewing());
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(Document()->Backup.GetBounds(), Image.Bounds);
  // Cancel also puts the backup back to the unturned image, both its bounds and its bytes.
  EXPECT_EQ(PixelBytes(Document()->Backup), Image.Bytes);
  EXPECT_EQ(Tool->Angle, 0);
  EXPECT_EQ(Document()->History().Count(), 0);
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_TRUE(Editor->CanUseTool(Other));
  EXPECT_FALSE(Tool->HoldsUndo());
}

// Finishing renders smoothly from the image as it was, the original along,
// as one step; undo brings back the unturned image, original and size,
// redo the turned ones without rendering again.
TEST_F(Rotation3ToolTest, FinishingIsOneStepThatUndoesAndRedoesExactly) {
  // Each pass ends with an undo, so the second pass starts from the unturned image with an empty
  // redo position; that is why the history position can be asserted to be 1 both times.
  for (const bool crop : {false, true}) {
    SCOPED_TRACE(crop ? "auto crop" : "whole canvas");
    Tool->Rotation3Frame->AutoCropTBXCheckBox->setChecked(crop);
    // Toggling the checkbox sets the tool's AutoCrop flag directly.
    EXPECT_EQ(Tool->AutoCrop, crop);
    Line({0, 0}, {100, 10});
    Line({10, 300}, {200, 250});
    const long double angle = Tool->Angle;
    Tool->Rotation3Frame->FinishingTBXButton->click();
    EXPECT_FALSE(Tool->Previewing());
    EXPECT_EQ(Tool->Angle, 0);
    // Finishing resets both the angle and the auto-crop rectangle.
    EXPECT_TRUE(Tool->AutoCropRect.IsEmpty());
    ASSERT_EQ(Document()->History().GetPosition(), 1);
    const TSnapshot image = Snap(*Document()->ImagePixels());
    const TSnapshot original = Snap(*Document()->OriginalPixels());
    // The result is rendered from Source, the image as it was, using the sum of both lines' angles
    // and the Hermite filter, not from the filter-0 preview.
    EXPECT_EQ(image, Turned(Source, angle, RadialFilterHermite, crop));
    // The original ends with the same bounds as the image.
    EXPECT_EQ(original.Bounds, image.Bounds);
    EXPECT_FALSE(Document()->IsEditing());
    EXPECT_TRUE(Editor->CanUseTool(Other));

    Editor->Undo();
    EXPECT_TRUE(Unchanged());
    Editor->Redo();
    // Redo brings back exactly the stored result, bytes and bounds.
    EXPECT_EQ(Snap(*Document()->ImagePixels()), image);
    EXPECT_EQ(Snap(*Document()->OriginalPixels()), original);
    Editor->Undo();
    EXPECT_TRUE(Unchanged());
    // The original took the same turn as the image.
    TVxPixelBuffer unturnedOriginal;
    // While the step is undone, the unturned original is copied so its own expected rotation can
    // be computed once redo has run.
    unturnedOriginal.SetFormatAndBounds(PixelFormat24, {0, 0, 512, 512});
    unturnedOriginal.Assign(*Document()->OriginalPixels());
    Editor->Redo();
    EXPECT_EQ(original, Turned(unturnedOriginal, angle, RadialFilterHermite, crop));
    Editor->Undo();
  }
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("\n").toStdString();
}

TEST_F(Rotation3ToolTest, ScriptWordsAndRecordedLines) {
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Tool->SetDemoPlayback(&recorder);
  // A click switches auto crop on, and it is recorded with the argument 1.
  Tool->Rotation3Frame->AutoCropTBXCheckBox->click();
  EXPECT_TRUE(Tool->AutoCrop);
  Line({0, 0}, {100, 10});
  Tool->Rotation3Frame->CancelTBXButton->click();
  Line({0, 0}, {100, 10});
  Tool->Rotation3Frame->FinishingTBXButton->click();
  EXPECT_EQ(recorder.Lines,
            (QStringList{"MouseCurvedMove Rotation3AutoCrop", "Rotation3AutoCrop 1",
                         "MouseCurvedMove Rotation3Cancel", "Rotation3Cancel",
                         "MouseCurvedMove Rotation3Finishing", "Rotation3Finishing"}));
  Tool->ClearDemoPlayback(&recorder);
  // Undoing the finished step gives the played-back part of the test the same starting image as
  // Source.
  Editor->Undo();

  // Played back: the same switch and commands.
  TVxProperties off;
  // Integer parameter 0 switches auto crop off, and the checkbox follows.
  off.SetInteger(0, 0);
  EXPECT_TRUE(Run("ROTATION3AUTOCROP", off));
  EXPECT_FALSE(Tool->AutoCrop);
  EXPECT_FALSE(Tool->Rotation3Frame->AutoCropTBXCheckBox->isChecked());
  Line({0, 0}, {100, 10});
  EXPECT_TRUE(Run("ROTATION3CANCEL"));
  EXPECT_TRUE(Unchanged());
  Line({0, 0}, {100, 10});
  const long double angle = Tool->Angle;
  EXPECT_TRUE(Run("ROTATION3FINISHING"));
  // Auto crop is now off, so the expected result covers the whole canvas.
  EXPECT_EQ(Snap(*Document()->ImagePixels()), Turned(Source, angle, RadialFilterHermite, false));
  // Only the finishing counts as a step; the cancelled preview added none.
  EXPECT_EQ(Document()->History().Count(), 1);
}

TEST_F(Rotation3ToolTest, AutoCropIsKeptInTheSettings) {
  for (const bool on : {true, false}) {
    Tool->SetAutoCrop(on);
    TVxMemoryStream stream;
    {
      // The writer's scope ends before the stream is rewound and read back.
      TVxSDFWriter writer(&stream, false);
      Tool->SaveSettings(writer);
    }
    // The flag is flipped after saving, so a correct load must bring the saved value back.
    Tool->SetAutoCrop(!on);
    stream.Seek(0, TVxSeekOrigin::Begin);
    TVxSDFReader reader(&stream, false);
    Tool->LoadSettings(reader);
    EXPECT_EQ(Tool->AutoCrop, on);
    // Loading updates the checkbox as well as the flag.
    EXPECT_EQ(Tool->Rotation3Frame->AutoCropTBXCheckBox->isChecked(), on);
  }
}

TEST_F(Rotation3ToolTest, ClosingTheDocumentDropsThePreview) {
  Line({0, 0}, {100, 10});
  ASSERT_FALSE(Editor->CanUseTool(Other));
  // The answer IdNo is given to any question raised while the changed document closes.
  MessageAnswer = IdNo;
  Document()->Close();
  EXPECT_EQ(Document(), nullptr);
  EXPECT_FALSE(Tool->Previewing());
  ASSERT_NE(Open(CopySample("b.png")), nullptr);
  EXPECT_TRUE(Editor->CanUseTool(Other));
  // After the close, the tool no longer holds the undo, and the other tool is usable on a new
  // document.
  EXPECT_FALSE(Tool->HoldsUndo());
}

// Another edit beginning on the document ends this one: the preview goes,
// nothing is kept.
TEST_F(Rotation3ToolTest, AnotherEditDropsThePreview) {
  Line({0, 0}, {100, 10});
  // Ending the edit from outside the frame drops the preview without adding a history step.
  Tool->EndEdit();
  EXPECT_FALSE(Tool->Previewing());
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(Document()->History().Count(), 0);
}

}  // namespace
