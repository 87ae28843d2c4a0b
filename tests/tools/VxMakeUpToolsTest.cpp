/*
 * Tests the teeth-bleach and make-up surface tools on a brush-tool fixture. They cover how strokes
 * change flat grey photos, which widgets the teeth frame shows, when the detail layer shared by
 * all make-up tools goes stale, the eyedropper mode, picking on the palette plane, tint, demo
 * recording and playback, and saved settings. OpenGrey writes a flat image under Dir and opens it
 * at 1:1. At reads back the document's current image pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "BrushToolFixture.h"
#include "demo/VxDemoLine.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "tools/VxHandInpaintingTool.h"
#include "tools/VxMakeUpSurfaceTool.h"

namespace {

using tooltest::PixelAt;

// Character code of the P key, passed to KeyDown together with AltKey.
constexpr int VkP = 'P';

class MakeUpToolTest : public tooltest::BrushToolTest {
 protected:
  // Opens a width x height photo of one grey, at 1:1.
  void OpenGrey(int width, int height, int grey) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(grey, grey, grey));
    // The file name carries only the width, so two opens of the same width write over the same
    // file.
    const auto path = Dir / "images" / ("grey" + std::to_string(width) + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    // Any question asked while the photo opens is answered with no.
    MessageAnswer = IdNo;
    ASSERT_NE(Open(path), nullptr);
    View()->SetZoom(1, 1);
  }
  // Reads the edited image rather than the backup or the original, so it shows what strokes and
  // picks left behind.
  TVxBGR At(int32_t x, int32_t y) const { return PixelAt(*Document()->ImagePixels(), x, y); }
};

TEST_F(MakeUpToolTest, TeethWhiteningMovesAGreyALittleTowardsWhiteWithEveryStroke) {
  OpenGrey(64, 64, 100);
  auto *teeth = Add<TVxTeethBleachTool>();
  teeth->SetBrushSize(21);
  // Each stroke adds about 32/255 of the distance still left to 255: (255-100)*32/255 ≈ 19 gives
  // 119, (255-119)*32/255 ≈ 17 gives 136, and (255-136)*32/255 ≈ 15 gives 151.
  const TVxBGR expected[] = {{119, 119, 119}, {136, 136, 136}, {151, 151, 151}};
  for (const TVxBGR &colour : expected) {
    // Dabs of one stroke overlap without compounding.
    Stroke(teeth, {{32, 32}, {33, 32}, {32, 32}});
    EXPECT_EQ(At(32, 32), colour);
  }
  // A brush of size 21 centred on (32,32) never reaches (2,2).
  EXPECT_EQ(At(2, 2), (TVxBGR{100, 100, 100}));  // outside the brush
  // Undo removes only the last stroke, so the centre drops back to the second stroke's value.
  Editor->UndoClick();
  EXPECT_EQ(At(32, 32), (TVxBGR{136, 136, 136}));
}

TEST_F(MakeUpToolTest, TheTeethFrameShowsTheTitleAndTheSizeSliderOnly) {
  auto *teeth = Add<TVxTeethBleachTool>();
  TVxMakeUpSurfaceFrame *frame = teeth->MakeUpFrame();
  ASSERT_NE(frame, nullptr);
  // MakeUpFrame returns the base frame type, but for the teeth tool it must be the teeth subclass.
  EXPECT_NE(qobject_cast<TVxTeethBleachFrame *>(frame), nullptr);
  teeth->Localize();
  EXPECT_EQ(frame->TitleLabel->text(), Text(2615));
  EXPECT_FALSE(frame->TitleLabel->isHidden());
  EXPECT_FALSE(frame->SizeLabel->isHidden());
  EXPECT_FALSE(frame->SizeTrackBar->isHidden());
  // The static_casts give the braced list a single element type, QWidget*. A failure prints the
  // widget's object name.
  for (QWidget *hidden :
       {static_cast<QWidget *>(frame->OpacityTrackBar),
        static_cast<QWidget *>(frame->HardnessTrackBar), frame->TBXAlignmentPanel,
        static_cast<QWidget *>(frame->BrightnessTrackBar),
        static_cast<QWidget *>(frame->BrightnessTBXLabel), frame->TBXAlignmentPanel1,
        static_cast<QWidget *>(frame->PaletteTntPaintBox)})
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  // The teeth tool's fixed defaults: opacity 32, hardness 127, no texture preservation and a white
  // palette colour.
  EXPECT_EQ(teeth->Opacity, 32);
  EXPECT_EQ(teeth->Hardness, 127);
  EXPECT_FALSE(teeth->PreserveTexture);
  EXPECT_EQ(teeth->Palette.Colour, (TVxBGR{255, 255, 255}));
}

// Make-up keeps the texture of the skin as it was before make-up: only other
// tools' changes make the shared layer stale.
TEST_F(MakeUpToolTest, OnlyChangesByOtherToolsMakeTheDetailLayerStale) {
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  auto *teeth = Add<TVxTeethBleachTool>();
  auto *blemish = Add<TVxHandInpaintingTool>();
  // DetailLayer is reached through the class, so every make-up tool instance below works on this
  // one layer.
  TMakeUpDetailLayer &layer = TVxMakeUpSurfaceTool::DetailLayer();
  Editor->SelectTool(makeUp);
  // A move alone builds the layer, sized like the document's backup.
  ControlOf(makeUp)->MouseMove(0, Device({100, 100}));
  ASSERT_FALSE(layer.Stale);
  EXPECT_EQ(layer.GetBounds(), Document()->Backup.GetBounds());

  // A teeth stroke followed by a make-up stroke still leaves the layer fresh.
  Stroke(teeth, {{200, 200}, {210, 200}});
  Stroke(makeUp, {{300, 300}});
  EXPECT_FALSE(layer.Stale);

  Editor->SelectTool(blemish);
  auto *control = blemish->Control(0);
  ASSERT_NE(control, nullptr);
  // Each point gets a move and then a press, with no release. The test expects the inpainting tool
  // to leave no edit open, and the layer to be stale afterwards.
  for (TVxPoint p : {TVxPoint{250, 300}, TVxPoint{290, 330}}) {
    control->MouseMove(0, Device(p));
    control->MouseDown(TVxMouseButton::Left, LeftButtonDown, Device(p));
  }
  ASSERT_FALSE(Document()->IsEditing());
  EXPECT_TRUE(layer.Stale);
}

// A press right after a photo of another size was opened, with no move in
// between, must paint with a layer of the new size.
TEST_F(MakeUpToolTest, AStrokeBeforeAnyMoveComputesTheLayerForTheNewPhotoFirst) {
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  Editor->SelectTool(makeUp);
  ControlOf(makeUp)->MouseMove(0, Device({100, 100}));
  // The new photo is 40 x 30, unlike the sample the layer was built for. The tool is selected
  // again after the open.
  OpenGrey(40, 30, 100);
  Editor->SelectTool(makeUp);
  makeUp->SetBrushSize(9);
  makeUp->Palette.SetColour(200, 100, 50);
  TVxMaskDrawToolControl *control = ControlOf(makeUp);
  // The brush is placed directly rather than through MouseMove, so no move reaches the control
  // before the press.
  control->BrushPosition = {20, 15};
  control->FollowBrush();
  control->MouseDown(TVxMouseButton::Left, LeftButtonDown, Device({20, 15}));
  control->MouseUp(TVxMouseButton::Left, 0, Device({20, 15}));
  EXPECT_EQ(TVxMakeUpSurfaceTool::DetailLayer().GetBounds(), Document()->Backup.GetBounds());
  // A flat photo has no texture: the centre takes the colour itself.
  EXPECT_EQ(At(20, 15), (TVxBGR{50, 100, 200}));
}

TEST_F(MakeUpToolTest, AnEyedropperStrokePicksTheColourLeavesNoStepAndEnds) {
  OpenGrey(64, 64, 90);
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  Editor->SelectTool(makeUp);
  // The eyedropper must add no history step, so the count is taken first.
  const int32_t steps = Document()->History().Count();
  makeUp->SetColorSelector(true);
  int cursor = 0;
  // GetCursor returns true when it sets a cursor; -1 is expected once the eyedropper has turned
  // itself off.
  ASSERT_TRUE(ControlOf(makeUp)->GetCursor(0, Device({10, 10}), cursor));
  EXPECT_EQ(cursor, CursorEyedropper);
  Stroke(makeUp, {{30, 30}, {31, 30}});
  // A pick on grey 90 sets the colour, the brightness and its slider to 90, and leaves the image
  // unchanged.
  EXPECT_EQ(makeUp->Palette.Colour, (TVxBGR{90, 90, 90}));
  EXPECT_EQ(makeUp->Palette.Brightness, 90);
  EXPECT_EQ(makeUp->MakeUpFrame()->BrightnessTrackBar->value(), 90);
  EXPECT_EQ(At(30, 30), (TVxBGR{90, 90, 90}));
  EXPECT_EQ(Document()->History().Count(), steps);
  EXPECT_FALSE(makeUp->ColorSelector);
  EXPECT_FALSE(makeUp->MakeUpFrame()->ColorSelectorTntSpeedButton->isChecked());
  ASSERT_TRUE(ControlOf(makeUp)->GetCursor(0, Device({10, 10}), cursor));
  EXPECT_EQ(cursor, -1);

  // Alt+P turns it on again; a press beside the photo picks nothing.
  EXPECT_TRUE(ControlOf(makeUp)->KeyDown(VkP, AltKey));
  ASSERT_TRUE(makeUp->ColorSelector);
  const TVxBGR before = makeUp->Palette.Colour;
  // A press off the photo picks nothing, and the eyedropper stays on for the next press.
  Stroke(makeUp, {{-30, -30}});
  EXPECT_EQ(makeUp->Palette.Colour, before);
  EXPECT_TRUE(makeUp->ColorSelector);
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_EQ(Document()->History().Count(), steps);
  // Alt+Ctrl+P does not toggle the eyedropper.
  ControlOf(makeUp)->KeyDown(VkP, AltKey | CtrlKey);  // not ours
  EXPECT_TRUE(makeUp->ColorSelector);
}

TEST_F(MakeUpToolTest, ThePaletteBoxAxisButtonsAndTintDriveThePalette) {
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  Editor->SelectTool(makeUp);
  TVxMakeUpSurfaceFrame *frame = makeUp->MakeUpFrame();
  ASSERT_NE(frame, nullptr);
  // Brightness is set to 255 first, so the fixed axis below takes 255.
  frame->BrightnessTrackBar->setValue(255);
  QTest::mouseClick(frame->GreenTntSpeedButton, Qt::LeftButton);
  EXPECT_EQ(makeUp->Palette.Axis, 2);
  QTest::mousePress(frame->PaletteTntPaintBox, Qt::LeftButton, {}, QPoint(64, 128));
  EXPECT_EQ(makeUp->Palette.PalettePoint, (TVxPoint{64, 128}));
  // Axis 2: red from the row, green fixed, blue from the column.
  EXPECT_EQ(makeUp->Palette.Colour, (TVxBGR{64, 255, 128}));
  EXPECT_EQ(Editor->RStatusPanel->text(), QStringLiteral("128"));
  EXPECT_EQ(Editor->GStatusPanel->text(), QStringLiteral("255"));
  EXPECT_EQ(Editor->BStatusPanel->text(), QStringLiteral("64"));
  // Picks beyond the plane stay on its edge.
  makeUp->PickPalettePoint(300, -5);
  EXPECT_EQ(makeUp->Palette.PalettePoint, (TVxPoint{255, 0}));

  // A colour found on another axis presses that axis's button.
  makeUp->Palette.SetColour(0, 0, 0);
  EXPECT_EQ(makeUp->Palette.PalettePoint, (TVxPoint{0, 0}));
  // Checking tint switches the mode to Luminosity, and after UpdateControls the brightness slider
  // is disabled. Going back to Normal mode unchecks tint.
  frame->TintTBXCheckBox->setChecked(true);
  EXPECT_EQ(makeUp->Mode, TMakeUpMode::Luminosity);
  EXPECT_TRUE(makeUp->Palette.Tint);
  makeUp->UpdateControls();
  EXPECT_FALSE(frame->BrightnessTrackBar->isEnabled());
  makeUp->SetMode(TMakeUpMode::Normal);
  EXPECT_FALSE(frame->TintTBXCheckBox->isChecked());
}

// What the user does with the brightness slider and the tint check box is
// recorded as lines that, played on another make-up tool, do the same.
TEST_F(MakeUpToolTest, TintAndBrightnessRecordLinesThatPlayBackToTheSameState) {
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  TVxMakeUpSurfaceFrame *frame = makeUp->MakeUpFrame();
  ASSERT_NE(frame, nullptr);
  uitest::TFakeRecorder recorder;
  // Leaves out message lines, so only the pointer and command lines are recorded.
  recorder.Messages = false;
  makeUp->SetDemoPlayback(&recorder);
  frame->BrightnessTrackBar->setValue(200);
  frame->TintTBXCheckBox->setChecked(true);
  makeUp->ClearDemoPlayback(&recorder);
  EXPECT_EQ(makeUp->Palette.Brightness, 200);
  EXPECT_EQ(makeUp->Mode, TMakeUpMode::Luminosity);
  EXPECT_EQ(
      recorder.Lines,
      (QStringList{"MouseCurvedMove MakeUpSurfaceBrightness", "MakeUpSurfaceBrightness 200",
                   "MouseCurvedMove MakeUpSurfaceLuminosityMode", "MakeUpSurfaceLuminosityMode"}));

  auto *other = Add<TVxMakeUpSurfaceTool>();
  const TVxProperties none;
  // Steps by two, skipping each MouseCurvedMove line and replaying only its command line. A line
  // without arguments gets the empty property set.
  for (int i = 0; i < recorder.Lines.size(); i += 2) {
    const std::optional<TVxDemoLine> line = ParseLine(recorder.Lines[i + 1].toStdString());
    ASSERT_TRUE(line.has_value());
    bool handled = false;
    other->ExecuteDemoCommand(nullptr, QString::fromStdString(line->Word), handled, false,
                              line->Arguments ? *line->Arguments : none);
    EXPECT_TRUE(handled) << line->Word;
  }
  EXPECT_EQ(other->Palette.Brightness, 200);
  EXPECT_EQ(other->MakeUpFrame()->BrightnessTrackBar->value(), 200);
  EXPECT_EQ(other->Mode, TMakeUpMode::Luminosity);
  EXPECT_TRUE(other->Palette.Tint);
  EXPECT_TRUE(other->MakeUpFrame()->TintTBXCheckBox->isChecked());
  // Playback reaches the widgets too, not just the fields: the slider value, the check box and the
  // disabled slider all follow.
  EXPECT_FALSE(other->MakeUpFrame()->BrightnessTrackBar->isEnabled());
}

TEST_F(MakeUpToolTest, TheColourSurvivesTheSettingsAndTeethStayWhite) {
  auto *makeUp = Add<TVxMakeUpSurfaceTool>();
  auto *teeth = Add<TVxTeethBleachTool>();
  makeUp->Palette.SetColour(0, 128, 255);
  makeUp->SetBrushSize(40);
  teeth->SetBrushSize(17);
  TVxMemoryStream stream;
  {
    TVxSDFWriter writer(&stream, false);
    makeUp->SaveSettings(writer);
    teeth->SaveSettings(writer);
  }
  auto *otherMakeUp = Add<TVxMakeUpSurfaceTool>();
  auto *otherTeeth = Add<TVxTeethBleachTool>();
  stream.Seek(0, TVxSeekOrigin::Begin);
  TVxSDFReader reader(&stream, false);
  // Loads in the same order the settings were saved, make-up first, from one stream.
  otherMakeUp->LoadSettings(reader);
  otherTeeth->LoadSettings(reader);
  EXPECT_EQ(otherMakeUp->Size, 40);
  EXPECT_EQ(otherMakeUp->Palette.Colour, (TVxBGR{255, 128, 0}));
  // As green held brightness 255 on axis 2 above, blue 255 brings back axis 3, its button pressed
  // and the slider at 255.
  EXPECT_EQ(otherMakeUp->Palette.Axis, 3);
  EXPECT_TRUE(otherMakeUp->MakeUpFrame()->BlueTntSpeedButton->isChecked());
  EXPECT_EQ(otherMakeUp->MakeUpFrame()->BrightnessTrackBar->value(), 255);
  EXPECT_EQ(otherTeeth->Size, 17);
  // The teeth colour stays white even though it was saved right after the make-up tool's colour.
  EXPECT_EQ(otherTeeth->Palette.Colour, (TVxBGR{255, 255, 255}));
}

}  // namespace
