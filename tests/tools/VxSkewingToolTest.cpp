/*
 * Tests for TVxSkewingTool, a brush that moves pixels with a warp, bloat or pucker effect. Each
 * stroke becomes a history step of its own while the series is pending. OK (a button or a word)
 * turns the series into one step, while Cancel or RollbackSeries takes it back and leaves its
 * steps waiting to be redone. The tests follow the series through undo and redo, including the
 * displacements the steps carry and the snapshot the strokes read from. They also cover refused
 * memory, strokes that move nothing, locking of other tools, wheel sizing, recorded words and
 * settings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "BrushToolFixture.h"
#include "platform/PageAllocator.h"
#include "settings/VxLocalizer.h"
#include "settings/VxStream.h"
#include "support/FakeRecorder.h"
#include "tools/VxSkewingTool.h"

namespace {

using tooltest::PixelsOf;

class SkewingToolTest : public tooltest::BrushToolTest {
 protected:
  void SetUp() override {
    BrushToolTest::SetUp();
    // A brush size of 80 is large enough for the strokes below to change the face; the tool is
    // selected so the strokes reach its control.
    Tool = Add<TVxSkewingTool>();
    Tool->SetBrushSize(80);
    Editor->SelectTool(Tool);
  }
  // Position is where undo stands and Count is every step, so Count() - Position() is the number
  // of steps waiting to be redone.
  int32_t Position() const { return Document()->History().GetPosition(); }
  int32_t Count() const { return Document()->History().Count(); }
  // Three strokes of three kinds over the face.
  void ThreeStrokes() {
    // Three strokes, one for each effect, each adding one step to the series.
    Tool->SetEffect(SkewWarp);
    Stroke(Tool, {{200, 250}, {215, 252}, {230, 255}});
    Tool->SetEffect(SkewBloat);
    Stroke(Tool, {{300, 200}, {330, 200}});
    Tool->SetEffect(SkewPucker);
    Stroke(Tool, {{250, 320}, {250, 350}});
  }

  TVxSkewingTool *Tool = nullptr;
};

TEST_F(SkewingToolTest, OkAndCancelEndTheSeriesAsOneStepOrNone) {
  struct TCase {
    const char *Name;
    std::function<void()> End;
    // Undo steps and redo steps after the end, beyond the ones before.
    int32_t Undo, Redo;
    bool ShowsStrokes;
  };
  // Undo and Redo are measured from each case's starting position. Cancel leaves the three stroke
  // steps to be redone and shows the image as it was; OK leaves one step, nothing to redo, and the
  // warped image.
  const TCase cases[] = {
      {"cancel button", [&] { Tool->SkewingFrame()->CancelButton->click(); }, 0, 3, false},
      {"ok button", [&] { Tool->SkewingFrame()->OkButton->click(); }, 1, 0, true},
      {"cancel word",
       [&] {
         bool handled = false;
         Tool->ExecuteDemoCommand(nullptr, QStringLiteral("SKEWINGCANCEL"), handled, false, {});
       },
       0, 3, false},
      {"ok word",
       [&] {
         bool handled = false;
         Tool->ExecuteDemoCommand(nullptr, QStringLiteral("SKEWINGOK"), handled, false, {});
       },
       1, 0, true},
  };
  // Each case ends back at its starting position: an OK case is undone at its end, and a cancel
  // case never moved forward.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> before = Image();
    const int32_t start = Position();
    ThreeStrokes();
    Idle();
    EXPECT_TRUE(Tool->Pending);
    // While the series is pending, every stroke stands as its own step.
    EXPECT_EQ(Position(), start + 3);
    EXPECT_TRUE(Tool->SkewingFrame()->OkButton->isEnabled());
    const std::vector<uint8_t> warped = Image();
    ASSERT_NE(warped, before);
    c.End();
    Idle();
    EXPECT_FALSE(Tool->Pending);
    EXPECT_FALSE(Tool->SkewingFrame()->OkButton->isEnabled());
    EXPECT_EQ(Position(), start + c.Undo);
    // Count() - Position() counts the steps left for redo.
    EXPECT_EQ(Count() - Position(), c.Redo);
    EXPECT_EQ(Image(), c.ShowsStrokes ? warped : before);
    if (c.ShowsStrokes) {
      // The one step takes the whole series back, and brings it again.
      Editor->UndoClick();
      // One undo of the OK step removes all three strokes at once.
      EXPECT_EQ(Image(), before);
      Editor->RedoClick();
      EXPECT_EQ(Image(), warped);
      Editor->UndoClick();
    }
    EXPECT_EQ(Position(), start);
  }
}

TEST_F(SkewingToolTest, UndoAndRedoWalkThroughTheSeriesAndItsState) {
  // images[0] is the photo before any stroke, and images[i] the photo after stroke i.
  std::vector<std::vector<uint8_t>> images{Image()};
  Tool->SetEffect(SkewBloat);
  for (int32_t x : {150, 250, 350}) {
    Stroke(Tool, {{x, 250}, {x + 20, 260}});
    images.push_back(Image());
  }
  for (int step = 3; step >= 1; --step) {
    Editor->UndoClick();
    EXPECT_EQ(Image(), images[static_cast<size_t>(step - 1)]) << step;
    // The series stays pending until its first stroke is undone.
    EXPECT_EQ(Tool->Pending, step > 1) << step;
  }
  for (int step = 1; step <= 3; ++step) {
    Editor->RedoClick();
    EXPECT_EQ(Image(), images[static_cast<size_t>(step)]) << step;
    // Each redo brings back the next stroke's image, and the series becomes pending again.
    EXPECT_TRUE(Tool->Pending) << step;
  }
  // Redone steps carry their displacements: the next stroke goes on from them
  // exactly as it would have without the round trip.
  Editor->UndoClick();
  // The round trip undoes and then redoes the third stroke.
  Editor->RedoClick();
  Stroke(Tool, {{250, 250}, {270, 270}});
  const std::vector<uint8_t> afterRoundTrip = Image();
  Editor->UndoClick();
  // Undoing the new stroke returns to the image after the third stroke, so the same stroke can be
  // repeated without the round trip and compared.
  EXPECT_EQ(Image(), images[3]);
  Stroke(Tool, {{250, 250}, {270, 270}});
  EXPECT_EQ(Image(), afterRoundTrip);
}

// From another tool a series is undone or redone as a whole, and never takes
// the step before it along.
TEST_F(SkewingToolTest, FromAnotherToolTheSeriesGoesAsAWholeAndAlone) {
  tooltest::TLogTool *other = AddTool("other");
  Editor->SelectTool(other);
  // The step painted here must survive every undo and redo of the series below.
  other->Paint({10, 10, 30, 30}, 0);
  other->EndEdit();
  const std::vector<uint8_t> painted = Image();
  const int32_t start = Position();
  ThreeStrokes();
  const std::vector<uint8_t> warped = Image();
  // Rolling the series back leaves its three steps waiting to be redone.
  Tool->RollbackSeries();
  Idle();
  Editor->SelectTool(other);
  Editor->RedoClick();
  // From the other tool, one redo brings back all three strokes together.
  EXPECT_EQ(Position(), start + 3);
  EXPECT_EQ(Image(), warped);
  Editor->UndoClick();
  EXPECT_EQ(Position(), start);
  // One undo removes the three strokes but keeps the painted step.
  EXPECT_EQ(Image(), painted);
}

// A click that moves nothing while the steps of a cancelled series wait to
// be redone keeps the snapshot they read from, even when the image it would
// take is another (an older step undone meanwhile).
TEST_F(SkewingToolTest, AnEmptyPressKeepsTheSnapshotOfStepsWaitingForRedo) {
  tooltest::TLogTool *other = AddTool("other");
  Editor->SelectTool(other);
  // The painted area lies under the later strokes at (220, 300), so the image the snapshot would
  // be taken from differs depending on whether this step is undone.
  other->Paint({200, 280, 260, 330}, 0);
  other->EndEdit();
  ThreeStrokes();
  Stroke(Tool, {{220, 300}, {240, 310}});
  // The expected image after the fourth stroke, made while every earlier step was in place.
  const std::vector<uint8_t> expected = Image();
  Editor->UndoClick();
  Tool->RollbackSeries();
  // The fourth stroke, the rolled-back series and the painted step are now all undone.
  Editor->UndoClick();  // the painted step too
  Tool->SetEffect(SkewWarp);
  // A warp click at one point moves nothing, so it must not replace the snapshot the waiting steps
  // read from.
  Stroke(Tool, {{100, 100}});
  // The four redos bring back the painted step and the three strokes, and the series is pending
  // again.
  for (int step = 0; step < 4; ++step) Editor->RedoClick();
  EXPECT_TRUE(Tool->Pending);
  Tool->SetEffect(SkewPucker);
  Stroke(Tool, {{220, 300}, {240, 310}});
  // Redrawing the fourth stroke on top must give the same image as before the undos.
  EXPECT_EQ(Image(), expected);
}

// Memory refused for the snapshot at the press, or for the step at the
// release: the user is told, the photo is as before, and the next stroke
// works as if the refused one had never been.
TEST_F(SkewingToolTest, RefusedMemoryLeavesThePhotoAndTheSeriesAsTheyWere) {
  const std::vector<uint8_t> before = Image();
  TVxMaskDrawToolControl *control = ControlOf(Tool);
  // Each case refuses one allocation: for the snapshot at the press, or for the step at the
  // release. Each expects its own localized message id.
  const struct {
    const char *Name;
    bool AtPress;
    int32_t Text;
  } cases[] = {{"snapshot", true, 5850}, {"step", false, 5410}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    control->MouseMove(0, Device({200, 250}));
    // The refusal is armed just before the call that should hit it and reset with 0 after the
    // release, so no later allocation fails.
    if (c.AtPress) platform::FailNextPageAllocations(1);
    control->MouseDown(TVxMouseButton::Left, LeftButtonDown, Device({200, 250}));
    control->MouseMove(LeftButtonDown, Device({215, 255}));
    if (!c.AtPress) platform::FailNextPageAllocations(1);
    control->MouseUp(TVxMouseButton::Left, 0, Device({215, 255}));
    platform::FailNextPageAllocations(0);
    EXPECT_EQ(Messages, QStringList{QString::fromStdU16String(LocalizedString(c.Text))});
    EXPECT_EQ(Image(), before);
    // A refused stroke adds no step and starts no series.
    EXPECT_EQ(Count(), 0);
    EXPECT_FALSE(Tool->Pending);
  }
  Messages.clear();
  Stroke(Tool, {{200, 250}, {215, 255}});
  // After the refusals, a stroke works, and repeating it after an undo gives the same image, so
  // nothing is left over from the refused strokes.
  const std::vector<uint8_t> once = Image();
  Editor->UndoClick();
  EXPECT_EQ(Image(), before);
  Stroke(Tool, {{200, 250}, {215, 255}});
  EXPECT_EQ(Image(), once);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SkewingToolTest, StrokesThatMoveNothingLeaveNoStepAndBeginNoSeries) {
  // A click, a stroke that returns to its own point, and a stroke wholly outside the photo each
  // move no pixel, so they must leave the history, the image and the pending state as they were.
  const struct {
    const char *Name;
    int32_t Effect;
    std::initializer_list<TVxPoint> Points;
  } cases[] = {
      {"warp click", SkewWarp, {{200, 200}}},
      {"warp back and forth in one place", SkewWarp, {{200, 200}, {200, 200}}},
      {"bloat click", SkewBloat, {{200, 200}}},
      {"pucker off the photo", SkewPucker, {{-300, -300}, {-250, -300}}},
  };
  for (const auto &c : cases) {
    Tool->SetEffect(c.Effect);
    const std::vector<uint8_t> before = Image();
    const int32_t count = Count();
    Stroke(Tool, c.Points);
    EXPECT_EQ(Count(), count) << c.Name;
    EXPECT_EQ(Image(), before) << c.Name;
    EXPECT_FALSE(Tool->Pending) << c.Name;
  }
}

TEST_F(SkewingToolTest, ThePendingSeriesLocksOtherToolsUntilItEnds) {
  tooltest::TLogTool *other = AddTool("other");
  Idle();
  EXPECT_TRUE(Editor->CanUseTool(other));
  Stroke(Tool, {{200, 250}, {230, 250}});
  Idle();
  // Checked after Idle(): one stroke starts a pending series, which blocks the other tool.
  EXPECT_FALSE(Editor->CanUseTool(other));
  Tool->RollbackSeries();
  Idle();
  EXPECT_TRUE(Editor->CanUseTool(other));
}

TEST_F(SkewingToolTest, OpeningAnotherPhotoEndsTheSeries) {
  Stroke(Tool, {{200, 250}, {230, 250}});
  ASSERT_TRUE(Tool->Pending);
  // The answer IdNo is given to the save question raised when the photo is replaced.
  MessageAnswer = IdNo;  // the changes are not saved
  ASSERT_NE(Open(CopySample("b.png")), nullptr);
  Idle();
  EXPECT_FALSE(Tool->Pending);
  // Ending the series frees the snapshot.
  EXPECT_EQ(Tool->Snapshot, nullptr);
  // A new series begins on the new photo.
  Editor->SelectTool(Tool);
  // The control is created for the new view before stroking, so the strokes reach it.
  Tool->CreateControl(View());
  Stroke(Tool, {{200, 250}, {230, 250}});
  EXPECT_TRUE(Tool->Pending);
  // The history count of 1 shows the new photo starts with only the new stroke's step.
  EXPECT_EQ(Document()->History().Count(), 1);
}

TEST_F(SkewingToolTest, TheWheelStepGrowsWithTheSize) {
  // Step for one wheel notch by brush size: 10 gives 1, 149 and 150 give 2, and 250 gives 4. At
  // size 510, one notch up reaches 512. At size 1, a notch down keeps the size at 1, so the size
  // does not go below 1.
  const struct {
    int32_t Size;
    int Notches;
    int32_t After;
  } cases[] = {{250, 1, 254}, {250, -1, 246}, {10, 1, 11},   {10, -1, 9},
               {149, 1, 151}, {150, 1, 152},  {510, 1, 512}, {1, -1, 1}};
  for (const auto &c : cases) {
    Tool->SetBrushSize(c.Size);
    ControlOf(Tool)->MouseWheel(0, c.Notches, Device({100, 100}));
    EXPECT_EQ(Tool->Size, c.After) << c.Size << " " << c.Notches;
  }
}

TEST_F(SkewingToolTest, ButtonsRecordTheirWordsAndScriptsPressThem) {
  TVxSkewingFrame *frame = Tool->SkewingFrame();
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Tool->SetDemoPlayback(&recorder);
  // Each click records a move to the control followed by its word. The last profile and effect
  // clicked are Cos4 and Warp.
  frame->Cos12TBXButton->click();
  frame->PuckerTBXRadioButton->click();
  frame->Cos4TBXButton->click();
  frame->WarpTBXRadioButton->click();
  Tool->ClearDemoPlayback(&recorder);
  EXPECT_EQ(recorder.Lines,
            (QStringList{"MouseCurvedMove SkewingCos12BrushType", "SkewingCos12BrushType",
                         "MouseCurvedMove SkewingPucker", "SkewingPucker",
                         "MouseCurvedMove SkewingCos4BrushType", "SkewingCos4BrushType",
                         "MouseCurvedMove SkewingWarp", "SkewingWarp"}));
  EXPECT_EQ(Tool->BrushType, SkewCos4);
  EXPECT_EQ(Tool->Effect, SkewWarp);

  // The rows run in order, so each word changes only its own setting and the other keeps the value
  // from the row before; for example, the profile words leave Bloat in place. The matching control
  // must become checked.
  const struct {
    const char *Word;
    int32_t Type, Effect;
    QAbstractButton *Checked;
  } words[] = {
      {"SKEWINGBLOAT", SkewCos4, SkewBloat, frame->BloatTBXRadioButton},
      {"SKEWINGCOS2BRUSHTYPE", SkewCos2, SkewBloat, frame->Cos2TBXButton},
      {"SKEWINGCOSBRUSHTYPE", SkewCos, SkewBloat, frame->CosTBXButton},
      {"SKEWINGPUCKER", SkewCos, SkewPucker, frame->PuckerTBXRadioButton},
  };
  for (const auto &w : words) {
    bool handled = false;
    Tool->ExecuteDemoCommand(nullptr, QLatin1String(w.Word), handled, false, {});
    EXPECT_TRUE(handled) << w.Word;
    EXPECT_EQ(Tool->BrushType, w.Type) << w.Word;
    EXPECT_EQ(Tool->Effect, w.Effect) << w.Word;
    EXPECT_TRUE(w.Checked->isChecked()) << w.Word;
  }
}

TEST_F(SkewingToolTest, SettingsKeepSizeProfileAndEffect) {
  Tool->SetBrushSize(300);
  Tool->SetBrushType(SkewCos12);
  Tool->SetEffect(SkewPucker);
  TVxMemoryStream stream;
  {
    TVxSDFWriter writer(&stream, false);
    Tool->SaveSettings(writer);
  }
  stream.Seek(0, TVxSeekOrigin::Begin);
  // A separate tool instance loads the settings, so nothing in memory can stand in for the stream.
  auto *loaded = Add<TVxSkewingTool>();
  {
    TVxSDFReader reader(&stream, false);
    loaded->LoadSettings(reader);
  }
  EXPECT_EQ(loaded->Size, 300);
  EXPECT_EQ(loaded->BrushType, SkewCos12);
  EXPECT_EQ(loaded->Effect, SkewPucker);
  // Loading checks the matching profile button and effect radio button.
  EXPECT_TRUE(loaded->SkewingFrame()->Cos12TBXButton->isChecked());
  EXPECT_TRUE(loaded->SkewingFrame()->PuckerTBXRadioButton->isChecked());
  // Items out of range leave the defaults.
  TVxMemoryStream bad;
  {
    TVxSDFWriter writer(&bad, false);
    // A section written by hand with items 1, 2 and 3 set to 9999, 7 and -1. None of these values
    // is accepted, so the fresh tool keeps size 10, SkewCos and SkewWarp.
    writer.BeginSection(1, TVxSkewingTool::SettingsGuid);
    writer.WriteInteger(1, 9999);
    writer.WriteInteger(2, 7);
    writer.WriteInteger(3, -1);
    writer.EndNode();
  }
  bad.Seek(0, TVxSeekOrigin::Begin);
  auto *fresh = Add<TVxSkewingTool>();
  TVxSDFReader reader(&bad, false);
  fresh->LoadSettings(reader);
  EXPECT_EQ(fresh->Size, 10);
  EXPECT_EQ(fresh->BrushType, SkewCos);
  EXPECT_EQ(fresh->Effect, SkewWarp);
}

TEST_F(SkewingToolTest, AStrokeHoldsTheSnapshotAndOnlyTheTilesItTouched) {
  Tool->SetBrushSize(200);
  Stroke(Tool, {{250, 250}, {260, 250}, {270, 255}});
  ASSERT_NE(Tool->Snapshot, nullptr);
  // The limit, 5 * 5 * 64 * 64 * 8 + 4096 = 823,296 bytes, bounds the displacement memory a
  // 200-pixel stroke may hold, so it must not cover the whole photo.
  EXPECT_LE(Tool->Displacement.HeldBytes(), size_t{5 * 5 * 64 * 64 * 8 + 4096});
  // Bloat changes only the disc around the press point.
  Tool->SetEffect(SkewBloat);
  // A size of 40 keeps the bloat disc small. The check below allows a radius of 21 around the
  // press point at (100, 400).
  Tool->SetBrushSize(40);
  const std::vector<uint8_t> before = Image();
  Stroke(Tool, {{100, 400}, {180, 400}});
  const TVxPixels &image = *Document()->ImagePixels();
  const std::vector<uint8_t> after = PixelsOf(image);
  for (int32_t y = 0; y < image.Height; ++y)
    for (int32_t x = 0; x < image.Width; ++x) {
      // The offset assumes 3 bytes per pixel with rows packed without padding, which matches the
      // layout PixelsOf returns.
      const size_t at =
          (static_cast<size_t>(y) * static_cast<size_t>(image.Width) + static_cast<size_t>(x)) * 3;
      // Every pixel more than 21 pixels from the press point must be unchanged, even though the
      // stroke moved on to x = 180.
      if ((x - 100) * (x - 100) + (y - 400) * (y - 400) > 21 * 21) {
        ASSERT_EQ(std::memcmp(&before[at], &after[at], 3), 0) << x << ", " << y;
      }
    }
  // Something inside the disc must have changed, or the check above would pass trivially.
  EXPECT_NE(before, after);
}

}  // namespace
