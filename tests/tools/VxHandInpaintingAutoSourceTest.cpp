// The blemish tool's automatic source: one click finds the source and keeps
// the patch; hovering previews it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HandInpaintingFixture.h"
#include "base/VxProperties.h"
#include "platform/VirtualKeys.h"
#include "settings/VxSDF.h"
#include "support/FakeRecorder.h"
#include "tools/VxHandInpaintingTool.h"
#include "views/VxGraphicsView.h"

namespace {

// Fixture for the automatic source: a darkened disc at Spot gives the search a blemish, and
// FullSearchAt builds the expected result outside the tool for comparison with what a click keeps.
class HandInpaintingAutoSourceTest : public tooltest::HandInpaintingToolTest {
 protected:
  void SetUp() override {
    HandInpaintingToolTest::SetUp();
    // Size 14 is also the side of the SourceRect the first test expects.
    Tool->SetBrushSize(14);
    // A dark spot on the left cheek, as the photo holds it.
    TVxPixels *image = Document()->ImagePixels();
    // Pixels within distance 4 of Spot (dx²+dy² ≤ 16) get their first three channels divided by 3:
    // (196,120) is darkened, (195,123) with 9+9=18 is not, and a value of 180 becomes 60.
    for (int32_t y = Spot.Y - 4; y <= Spot.Y + 4; ++y)
      for (int32_t x = Spot.X - 4; x <= Spot.X + 4; ++x)
        if ((x - Spot.X) * (x - Spot.X) + (y - Spot.Y) * (y - Spot.Y) <= 16)
          for (int c = 0; c < 3; ++c) image->PixelAddress(x, y)[c] /= 3;
    // The pixels were changed in place, so Backup must be refreshed; FullSearchAt reads only
    // Backup.
    ASSERT_TRUE(Document()->UpdateBackup());
  }

  // The full search over the photo as it is now, for the square the tool
  // would take at p.
  TBlemishSource FullSearchAt(TVxPoint p) {
    TVxPixelBuffer image(PixelFormat24, Document()->Backup.GetBounds());
    image.Assign(Document()->Backup);
    // The image copy and Backup go to the correlator together, with the square the tool would take
    // at p.
    TAreaCorrelator engine(Tool->SquareOf(p), image, Document()->Backup, 2);
    // Each target pixel's defect value comes from the brush mask at the same offset within the
    // square.
    for (int32_t x = engine.Target.Left; x < engine.Target.Right; ++x)
      for (int32_t y = engine.Target.Top; y < engine.Target.Bottom; ++y)
        engine.SetDefect(x, y,
                         *Tool->BrushMask.ByteAt(x - engine.Target.Left, y - engine.Target.Top));
    engine.BuildAreas();
    engine.DropLongDefect(0.2);
    engine.ComputeBlendWeights();
    return FindBlemishSource(engine);
  }

  const TVxPoint Spot{192, 120};
};

TEST_F(HandInpaintingAutoSourceTest, OneClickKeepsThePatchFromTheFullSearchAsOneUndoStep) {
  Tool->SetAutoSource(true);
  const std::vector<uint8_t> before = Pixels();
  const int32_t steps = Document()->History().Count();
  // Taken before the click, while Backup still holds the unpatched photo.
  const TBlemishSource expected = FullSearchAt(Spot);
  ASSERT_TRUE(expected.Found);
  Click(Spot);
  EXPECT_FALSE(Tool->ChoosingSource);
  EXPECT_FALSE(Document()->IsEditing());
  EXPECT_EQ(Document()->History().Count(), steps + 1);
  EXPECT_EQ(Tool->SourceRect, Bounds(expected.Origin.X, expected.Origin.Y, 14, 14));
  EXPECT_EQ(Tool->Reflection, expected.Reflection);
  const std::vector<uint8_t> patched = Pixels();
  const TVxPixels *image = Document()->ImagePixels();
  int32_t darkBefore = 0, darkAfter = 0;
  // Pixels outside TargetRect must match byte for byte; inside, channel 2 is summed over the 5x5
  // core of the spot. Rows are packed at 3 bytes per pixel, so at width 10, (2,1) sits at (10+2)*3
  // = 36.
  for (int32_t y = 0; y < image->Height; ++y)
    for (int32_t x = 0; x < image->Width; ++x) {
      const size_t at = (static_cast<size_t>(y) * image->Width + x) * 3;
      if (!Tool->TargetRect.Contains(x, y)) {
        ASSERT_EQ(std::memcmp(&patched[at], &before[at], 3), 0) << x << "," << y;
      } else if (std::abs(x - Spot.X) <= 2 && std::abs(y - Spot.Y) <= 2) {
        darkBefore += before[at + 2];
        darkAfter += patched[at + 2];
      }
    }
  // The spot holds a third of its channel 2, so skin copied back over it should more than double
  // the sum.
  EXPECT_GT(darkAfter, darkBefore * 2);  // the spot is gone, skin is back
  Editor->Undo();
  EXPECT_EQ(Pixels(), before);
  Editor->Redo();
  EXPECT_EQ(Pixels(), patched);
}

// Both cases only fix the target: auto source with Shift held, and auto source off with no
// modifier.
TEST_F(HandInpaintingAutoSourceTest, ShiftClickOrTheOptionOffFixesTheTargetOnly) {
  const struct {
    bool AutoSource;
    TVxShiftState Shift;
  } cases[] = {{true, ShiftKey}, {false, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.AutoSource);
    Tool->SetAutoSource(c.AutoSource);
    const std::vector<uint8_t> before = Pixels();
    Click(Spot, c.Shift);
    EXPECT_TRUE(Tool->ChoosingSource);
    EXPECT_EQ(Pixels(), before);
    // Escape ends the pick, so the next case starts from the selecting phase.
    EXPECT_TRUE(Control()->KeyDown(platform::VkEscape, 0));
    EXPECT_FALSE(Tool->ChoosingSource);
  }
}

TEST_F(HandInpaintingAutoSourceTest, HoveringPreviewsThePatchAndLeavesTheImageAlone) {
  const TVxPoint away{Spot.X + 40, Spot.Y + 30};
  Move(away);
  Move(Spot);
  // Taken while auto source is off, as the plain loupe for comparison.
  const std::vector<uint8_t> loupe = PreviewBytes();
  Tool->SetAutoSource(true);  // shows the patch at once
  const std::vector<uint8_t> preview = PreviewBytes();
  EXPECT_NE(preview, loupe);
  // Outside the brush square the preview is the plain loupe.
  const TVxPixelBuffer &p = Tool->Preview;
  // The preview is centred on Spot; at a width of 40, origin.X = 192 - 20 = 172.
  const TVxPoint origin{Spot.X - p.Width / 2, Spot.Y - p.Height / 2};
  const TVxRect square = Tool->SquareOf(Spot);
  for (int32_t j = 0; j < p.Height; ++j)
    for (int32_t i = 0; i < p.Width; ++i)
      if (!square.Contains(origin.X + i, origin.Y + j)) {
        // Preview rows are addressed through Stride, not Width * 3.
        const size_t at = static_cast<size_t>(j) * p.Stride + static_cast<size_t>(i) * 3;
        ASSERT_EQ(std::memcmp(&preview[at], &loupe[at], 3), 0) << i << "," << j;
      }
  EXPECT_FALSE(Document()->IsEditing());
  const std::vector<uint8_t> before = Pixels();
  // Moving away and back must rebuild the same preview without opening an edit.
  Move(away);
  Move(Spot);
  EXPECT_EQ(PreviewBytes(), preview);
  EXPECT_EQ(Pixels(), before);
}

TEST_F(HandInpaintingAutoSourceTest, TheOptionIsAWordARecordedChangeAndASetting) {
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Tool->SetDemoPlayback(&recorder);
  Tool->HandFrame->AutoSourceTBXCheckBox->click();
  EXPECT_TRUE(Tool->AutoSource);
  EXPECT_EQ(recorder.Lines, (QStringList{"MouseCurvedMove HandInpaintingAutoSource",
                                         "HandInpaintingAutoSource 1"}));
  Tool->ClearDemoPlayback(&recorder);
  // Both values are run as words; each sets the field and the check box.
  for (const int32_t value : {0, 1}) {
    TVxProperties params;
    params.SetInteger(0, value);
    bool handled = false;
    Tool->ExecuteDemoCommand(nullptr, QStringLiteral("HANDINPAINTINGAUTOSOURCE"), handled, false,
                             params);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Tool->AutoSource, value != 0);
    EXPECT_EQ(Tool->HandFrame->AutoSourceTBXCheckBox->isChecked(), value != 0);
  }
  for (const bool on : {true, false}) {
    Tool->SetAutoSource(on);
    TVxMemoryStream stream;
    {
      // The writer's scope ends before the stream is rewound and read.
      TVxSDFWriter writer(&stream, false);
      Tool->SaveSettings(writer);
    }
    auto *loaded = CreateGraphicsTool<TVxHandInpaintingTool>();
    loaded->Initialize();
    // The opposite value is set first, so a match after loading shows it came from the stream.
    loaded->SetAutoSource(!on);
    stream.Seek(0, TVxSeekOrigin::Begin);
    TVxSDFReader reader(&stream, false);
    loaded->LoadSettings(reader);
    EXPECT_EQ(loaded->AutoSource, on);
    EXPECT_EQ(loaded->HandFrame->AutoSourceTBXCheckBox->isChecked(), on);
  }
}

}  // namespace
