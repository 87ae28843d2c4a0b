/*
 * Tests for TVxRotateTool that check each way of asking for a quarter turn or flip against a
 * pixel-by-pixel reference. PictureOf copies a surface into a zero-based TPicture, and Transformed
 * works out what each TKind should make of such a picture. The fixture opens a 400 x 300 document
 * whose image and original carry different patterns, so an operation applied to the wrong one, or
 * to only one, shows up as a mismatch. Tests snapshot the pictures, act through a toolbar item,
 * frame button or script word, and then compare the document, its backup, its history count and
 * the frame's thumbnail and preview with the expected result.
 */
#include <gtest/gtest.h>

#include <QToolBar>
#include <functional>

#include "ToolFixture.h"
#include "framework/VxText.h"
#include "plugin/ExchangeFile.h"
#include "support/FakeRecorder.h"
#include "support/TestSupport.h"
#include "tools/VxRotateTool.h"

namespace {

using tooltest::TLogTool;
using TKind = TVxImageOperation::TKind;
namespace fs = std::filesystem;

// The colours of a surface, to compare with what an operation should make of it.
struct TPicture {
  // Width and Height are in pixels, and Colours holds Width * Height entries in row-major order.
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint32_t> Colours;

  uint32_t At(int32_t x, int32_t y) const {
    // Row-major index y * Width + x. The products are taken in size_t so a large surface cannot
    // overflow int32_t.
    return Colours[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
  // The defaulted comparison includes the dimensions, so a 300 x 400 result never equals a 400 x
  // 300 one even when the colour sequences happen to match.
  bool operator==(const TPicture &) const = default;
};

TPicture PictureOf(const TVxPixels *pixels) {
  TPicture picture;
  // A null surface yields an empty 0 x 0 picture, which compares equal only to another empty
  // picture.
  if (!pixels) return picture;
  picture.Width = pixels->Width;
  picture.Height = pixels->Height;
  for (int32_t y = 0; y < pixels->Height; ++y)
    for (int32_t x = 0; x < pixels->Width; ++x)
      picture.Colours.push_back(testsupport::ColourAt(*pixels, pixels->Left + x, pixels->Top + y));
  return picture;
}

// What kind makes of p, written out pixel by pixel.
TPicture Transformed(const TPicture &p, TKind kind) {
  // Quarter turns swap the dimensions; for example, 400 x 300 becomes 300 x 400. Flips keep them.
  const bool turns = kind == TKind::RotateLeft || kind == TKind::RotateRight;
  TPicture result{turns ? p.Height : p.Width, turns ? p.Width : p.Height, {}};
  for (int32_t y = 0; y < result.Height; ++y)
    for (int32_t x = 0; x < result.Width; ++x) {
      switch (kind) {
        case TKind::RotateRight:  // clockwise: the left column becomes the top row
          // Destination (x, y) reads source (y, Height - 1 - x). For a 400 x 300 source,
          // destination (0, 0) reads (0, 299), the bottom-left pixel, and destination (299, 0)
          // reads (0, 0).
          result.Colours.push_back(p.At(y, p.Height - 1 - x));
          break;
        case TKind::RotateLeft:
          // Destination (x, y) reads source (Width - 1 - y, x). For a 400 x 300 source,
          // destination (0, 0) reads (399, 0), the top-right pixel.
          result.Colours.push_back(p.At(p.Width - 1 - y, x));
          break;
        case TKind::FlipHorizontal:
          // Each row is mirrored: destination x reads source Width - 1 - x.
          result.Colours.push_back(p.At(p.Width - 1 - x, y));
          break;
        // FlipVertical, and every kind not named above, reverses the order of the rows.
        default:
          result.Colours.push_back(p.At(x, p.Height - 1 - y));
          break;
      }
    }
  return result;
}

class RotateToolTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Tool = CreateGraphicsTool<TVxRotateTool>();
    // An ASSERT in SetUp ends the test here, before Initialize can be called on a null tool.
    ASSERT_NE(Tool, nullptr);
    Tool->Initialize();
  }

  // A 400 x 300 photograph whose image and original differ, each a pattern
  // that tells every pixel's place.
  void OpenLandscape() {
    ASSERT_NE(Open(CopySample("landscape.png")), nullptr);
    // Cropping to 400 x 300 fixes the 4:3 shape that the thumbnail checks rely on, written there
    // as fit and fit * 3 / 4.
    ASSERT_TRUE(Document()->Crop({0, 0, 400, 300}));
    // Seeds 1 and 2 give the image and the original different patterns, so the two can be told
    // apart after an operation.
    testsupport::FillPattern(*Document()->ImagePixels(), 1);
    testsupport::FillPattern(*Document()->OriginalPixels(), 2);
    // The backup is brought up to date with the freshly filled image, because later checks expect
    // the backup to equal the image after every operation.
    ASSERT_TRUE(Document()->UpdateBackup());
  }

  TPicture Image() const { return PictureOf(Document()->ImagePixels()); }
  TPicture Original() const { return PictureOf(Document()->OriginalPixels()); }

  bool RunWord(const char *word, const TVxProperties &params = {}) {
    bool handled = false;
    // The word is upper-cased before dispatch. The function returns only the handled flag, not
    // whether anything changed.
    Tool->ExecuteDemoCommand(nullptr, QString::fromLatin1(word).toUpper(), handled, false, params);
    return handled;
  }

  TVxRotateTool *Tool = nullptr;
};

// Every way to ask for an operation (toolbar item, frame button, script
// word, the checked option) runs that operation, on the image and the
// original alike.
TEST_F(RotateToolTest, EveryButtonItemAndWordRunsItsOperationOnImageAndOriginal) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  TVxRotateFrame *frame = Tool->RotateFrame;
  ASSERT_NE(frame, nullptr);
  // The cases run one after another on the same document, so each one starts from the result of
  // the case before it. The last three combine checking an option with the perform button or the
  // matching words.
  const struct {
    const char *Way;
    std::function<void()> Ask;
    TKind Kind;
  } cases[] = {
      {"rotate right item", [&] { Tool->RotateRightItem->trigger(); }, TKind::RotateRight},
      {"rotate left item", [&] { Tool->RotateLeftItem->trigger(); }, TKind::RotateLeft},
      {"flip vertical item", [&] { Tool->FlipVerticalItem->trigger(); }, TKind::FlipVertical},
      {"flip horizontal item", [&] { Tool->FlipHorizontalItem->trigger(); }, TKind::FlipHorizontal},
      {"rotate right button", [&] { frame->RotateRightButton->click(); }, TKind::RotateRight},
      {"rotate left button", [&] { frame->RotateLeftButton->click(); }, TKind::RotateLeft},
      {"flip vertical button", [&] { frame->FlipVerticalButton->click(); }, TKind::FlipVertical},
      {"flip horizontal button", [&] { frame->FlipHorizontalButton->click(); },
       TKind::FlipHorizontal},
      {"RotationRight", [&] { EXPECT_TRUE(RunWord("RotationRight")); }, TKind::RotateRight},
      {"RotationLeft", [&] { EXPECT_TRUE(RunWord("RotationLeft")); }, TKind::RotateLeft},
      {"RotationVertical", [&] { EXPECT_TRUE(RunWord("RotationVertical")); }, TKind::FlipVertical},
      {"RotationHorizontal", [&] { EXPECT_TRUE(RunWord("RotationHorizontal")); },
       TKind::FlipHorizontal},
      {"left option, rotate button",
       [&] {
         frame->RotateLeftRadioButton->click();
         frame->RotateButton->click();
       },
       TKind::RotateLeft},
      {"RotationVerticalOption, RotationPerform",
       [&] {
         EXPECT_TRUE(RunWord("RotationVerticalOption"));
         EXPECT_TRUE(RunWord("RotationPerform"));
       },
       TKind::FlipVertical},
      {"RotationRightOption, RotationPerform",
       [&] {
         EXPECT_TRUE(RunWord("RotationRightOption"));
         EXPECT_TRUE(RunWord("RotationPerform"));
       },
       TKind::RotateRight},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Way);
    // The snapshots are retaken for every case because the document keeps what the earlier cases
    // did.
    const TPicture image = Image(), original = Original();
    c.Ask();
    // LastOperation stores the kind as a uint8_t, hence the cast for the comparison.
    EXPECT_EQ(Tool->LastOperation, static_cast<uint8_t>(c.Kind));
    EXPECT_EQ(Image(), Transformed(image, c.Kind));
    EXPECT_EQ(Original(), Transformed(original, c.Kind));
    // After each operation the backup must hold the transformed image, not the one from before.
    EXPECT_EQ(PictureOf(&Document()->Backup), Image());
    // Every operation must leave no edit open on the document.
    EXPECT_FALSE(Document()->IsEditing());
  }
  EXPECT_TRUE(Messages.isEmpty());
}

// Each operation is one step; undo gives back the image and the original
// bit for bit, and redo the operation's result.
TEST_F(RotateToolTest, UndoAfterEachOperationGivesBackImageAndOriginalExactly) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  for (TKind kind :
       {TKind::RotateRight, TKind::RotateLeft, TKind::FlipHorizontal, TKind::FlipVertical}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const TPicture image = Image(), original = Original();
    // The history count is read before the operation so the check below expects exactly one new
    // step.
    const int32_t steps = Document()->History().Count();
    ASSERT_EQ(Tool->Perform(kind), TVxOperationResult::Done);
    EXPECT_EQ(Document()->History().Count(), steps + 1);
    Editor->UndoClick();
    EXPECT_EQ(Image(), image);
    EXPECT_EQ(Original(), original);
    // Undo restores the backup along with the image and the original.
    EXPECT_EQ(PictureOf(&Document()->Backup), image);
    Editor->RedoClick();
    EXPECT_EQ(Image(), Transformed(image, kind));
    EXPECT_EQ(Original(), Transformed(original, kind));
    // After redo, the backup again matches the transformed image.
    EXPECT_EQ(PictureOf(&Document()->Backup), Image());
  }
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(RotateToolTest, FourRightTurnsAreTheIdentity) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  const TPicture image = Image(), original = Original();
  // Each trigger is a separate quarter turn. After four of them the 400 x 300 picture has passed
  // through 300 x 400 and back to its first layout.
  for (int turn = 0; turn < 4; ++turn) Tool->RotateRightItem->trigger();
  EXPECT_EQ(Image(), image);
  EXPECT_EQ(Original(), original);
  // The count of 4 assumes that opening and filling the landscape left no step in the history.
  EXPECT_EQ(Document()->History().Count(), 4);
}

// The thumbnail follows an undo too, not only the tool's own operations.
TEST_F(RotateToolTest, TheThumbnailFollowsUndoAndRedo) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  TVxRotateFrame *frame = Tool->RotateFrame;
  Editor->SelectTool(Tool);
  Tool->SetShowOptions(true);
  // The fit is read while the document is still a landscape. The thumbnail's longer side equals
  // the fit, so a landscape is fit wide and fit * 3 / 4 tall, and a portrait is fit tall.
  const int fit = frame->ThumbnailFit();
  Tool->RotateRightItem->trigger();
  ASSERT_NE(frame->Thumbnail, nullptr);
  EXPECT_EQ(frame->Thumbnail->Height(), fit);
  Editor->UndoClick();
  ASSERT_NE(frame->Thumbnail, nullptr);
  EXPECT_EQ(frame->Thumbnail->Width(), fit);
  // Integer division: a fit of 160, for example, gives a height of 120, matching 400:300.
  EXPECT_EQ(frame->Thumbnail->Height(), fit * 3 / 4);
  Editor->RedoClick();
  EXPECT_EQ(frame->Thumbnail->Height(), fit);
}

TEST_F(RotateToolTest, WithoutADocumentTheOperationsDoNothing) {
  // With no document, the direct call reports NothingToDo. The words still report handled and
  // raise no message.
  EXPECT_EQ(Tool->RotateRight(), TVxOperationResult::NothingToDo);
  EXPECT_TRUE(RunWord("RotationLeft"));
  EXPECT_TRUE(RunWord("RotationPerform"));
  EXPECT_TRUE(Messages.isEmpty());
}

// A landscape handed over by a host must go back as a landscape: a rotate
// button, and its word, turn it by half in two steps, and a flip stays one
// flip.
TEST_F(RotateToolTest, InPluginModeARotationTurnsByHalfAndKeepsTheSize) {
  TVxPixelBuffer host;
  // The host's buffer is 24-bit and 400 x 300, the same landscape shape the document must keep.
  host.SetFormatAndBounds(PixelFormat24, {0, 0, 400, 300});
  testsupport::FillPattern(host);
  const fs::path exchange = Dir / "exchange.pspf";
  // Opening the exchange file rather than a sample is what puts the editor into plug-in mode, as
  // the next assert requires.
  ASSERT_TRUE(WriteExchangeFile(exchange.string(), host));
  ASSERT_NE(Open(exchange), nullptr);
  ASSERT_TRUE(Editor->IsPluginMode());
  const struct {
    const char *Way;
    std::function<void()> Ask;
    // Captureless lambdas convert to this plain function pointer, which maps the picture before a
    // case to the picture expected after it.
    TPicture (*Expected)(const TPicture &);
  } cases[] = {
      {"rotate right item", [&] { Tool->RotateRightItem->trigger(); },
       [](const TPicture &p) {
         // A rotate item is expected to give two right quarter turns, that is a half turn, which
         // is why the size checks below still find 400 x 300.
         return Transformed(Transformed(p, TKind::RotateRight), TKind::RotateRight);
       }},
      {"rotate left item", [&] { Tool->RotateLeftItem->trigger(); },
       [](const TPicture &p) {
         return Transformed(Transformed(p, TKind::RotateLeft), TKind::RotateLeft);
       }},
      {"RotationLeft", [&] { RunWord("RotationLeft"); },
       [](const TPicture &p) {
         return Transformed(Transformed(p, TKind::RotateLeft), TKind::RotateLeft);
       }},
      {"flip vertical item", [&] { Tool->FlipVerticalItem->trigger(); },
       [](const TPicture &p) { return Transformed(p, TKind::FlipVertical); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Way);
    const TPicture before = Image();
    c.Ask();
    // The size is checked after every case, including the flip.
    EXPECT_EQ(Document()->Image.Width(), 400);
    EXPECT_EQ(Document()->Image.Height(), 300);
    EXPECT_EQ(Image(), c.Expected(before));
  }
  // Each turn of a half turn is a step of its own.
  EXPECT_EQ(Document()->History().Count(), 7);
  for (int step = 0; step < 7; ++step) Editor->UndoClick();
  // Undoing every step must give back the host's pixels exactly.
  EXPECT_EQ(Image(), PictureOf(&host));
}

// The preview is the thumbnail as the checked option would leave it; it
// changes nothing in the document, and the thumbnail follows the image.
TEST_F(RotateToolTest, ThePreviewFollowsTheCheckedOptionWithoutChangingTheDocument) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  TVxRotateFrame *frame = Tool->RotateFrame;
  Editor->SelectTool(Tool);
  // The thumbnail is built only once the options are shown, so it is still null at this point.
  EXPECT_EQ(frame->Thumbnail, nullptr) << "no thumbnail while the options are hidden";
  Tool->SetShowOptions(true);
  ASSERT_NE(frame->Thumbnail, nullptr);
  EXPECT_EQ(frame->Thumbnail->Width(), frame->ThumbnailFit());
  EXPECT_EQ(frame->Thumbnail->Height(), frame->ThumbnailFit() * 3 / 4);
  // The thumbnail taken now is the reference that every preview below is compared with.
  const TPicture thumbnail = PictureOf(frame->Thumbnail->Pixels());
  const TPicture image = Image();
  const int32_t steps = Document()->History().Count();
  // Each option is paired with its kind and with the caption the perform button should show; the
  // captions use the same text ids as the toolbar tooltips checked in the last test. The list ends
  // on RotateRight, so the perform click afterwards turns the image right.
  const struct {
    QRadioButton *Option;
    TKind Kind;
    QString Caption;
  } options[] = {{frame->FlipHorizontalRadioButton, TKind::FlipHorizontal, Text(2110)},
                 {frame->RotateLeftRadioButton, TKind::RotateLeft, Text(2026)},
                 {frame->FlipVerticalRadioButton, TKind::FlipVertical, Text(2109)},
                 {frame->RotateRightRadioButton, TKind::RotateRight, Text(2025)}};
  for (const auto &option : options) {
    SCOPED_TRACE(option.Caption.toStdString());
    option.Option->click();
    ASSERT_NE(frame->Preview, nullptr);
    // The preview must equal the unchanged thumbnail transformed by the checked option, not a
    // preview of an earlier option.
    EXPECT_EQ(PictureOf(frame->Preview->Pixels()), Transformed(thumbnail, option.Kind));
    EXPECT_EQ(frame->RotateButton->text(), option.Caption);
  }
  EXPECT_EQ(Image(), image);
  // Checking options previews only: neither the image nor the history count changes.
  EXPECT_EQ(Document()->History().Count(), steps);

  // After a turn the thumbnail shows the portrait the landscape became.
  frame->RotateButton->click();
  // The button performs the option checked last, RotateRight, so the thumbnail turns from 4:3 to
  // 3:4.
  EXPECT_EQ(Image(), Transformed(image, TKind::RotateRight));
  EXPECT_EQ(frame->Thumbnail->Width(), frame->ThumbnailFit() * 3 / 4);
  EXPECT_EQ(frame->Thumbnail->Height(), frame->ThumbnailFit());
  // Closing the photograph takes its thumbnail away.
  Document()->SetSaved(true);
  // The document was marked saved just before, so closing it raises no save question. Closing must
  // then clear both the thumbnail and the preview.
  Editor->CloseClick();
  EXPECT_EQ(frame->Thumbnail, nullptr);
  EXPECT_EQ(frame->Preview, nullptr);
}

// The link swaps the four buttons for the preview; its words show or hide
// the options, each with its own default.
TEST_F(RotateToolTest, TheOptionsLinkAndItsWordsSwapTheButtonsForThePreview) {
  TVxRotateFrame *frame = Tool->RotateFrame;
  // By default the options are hidden: the preview control is hidden and the four direct buttons
  // are shown.
  EXPECT_FALSE(Tool->ShowOptions);
  EXPECT_TRUE(frame->PreviewControl->isHidden());
  EXPECT_FALSE(frame->RotateRightButton->isHidden());
  EXPECT_EQ(frame->ShowOptions->text(), Text(2019));
  frame->ShowOptions->click();
  EXPECT_TRUE(Tool->ShowOptions);
  EXPECT_FALSE(frame->PreviewControl->isHidden());
  for (QToolButton *button : {frame->RotateRightButton, frame->RotateLeftButton,
                              frame->FlipHorizontalButton, frame->FlipVerticalButton})
    EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
  // The link's caption switches between two text ids as the options are shown and hidden.
  EXPECT_EQ(frame->ShowOptions->text(), Text(2020));

  // A script's argument: none, a number, or the word true.
  constexpr int None = -1, True = -2;
  // An argument overrides the word's own default. For example, RotationShowOptions with 0 hides
  // the options and RotationHideOptions with 1 shows them, while with no argument each word does
  // what its name says. Every row sets the state explicitly, so the order of the rows does not
  // hide a failure.
  const struct {
    const char *Word;
    int Argument;
    bool Shown;
  } words[] = {{"RotationHideOptions", None, false}, {"RotationShowOptions", None, true},
               {"RotationShowOptions", 0, false},    {"RotationHideOptions", 1, true},
               {"RotationHideOptions", 0, false},    {"RotationShowOptions", True, true}};
  for (const auto &w : words) {
    SCOPED_TRACE(std::string(w.Word) + " " + std::to_string(w.Argument));
    TVxProperties params;
    if (w.Argument == True) params.SetString(0, "true");
    if (w.Argument >= 0) params.SetInteger(0, w.Argument);
    EXPECT_TRUE(RunWord(w.Word, params));
    EXPECT_EQ(Tool->ShowOptions, w.Shown);
    EXPECT_EQ(frame->PreviewControl->isHidden(), !w.Shown);
    // The left-rotate button stands for the four direct buttons, which are hidden exactly when the
    // options are shown.
    EXPECT_EQ(frame->RotateLeftButton->isHidden(), w.Shown);
  }
}

// What the user does is recorded as the words that do it again.
TEST_F(RotateToolTest, ButtonsOptionsAndTheLinkRecordTheWordsThatReplayThem) {
  ASSERT_NO_FATAL_FAILURE(OpenLandscape());
  TVxRotateFrame *frame = Tool->RotateFrame;
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  // While the fake recorder is attached, each user action is expected to record two lines: a
  // MouseCurvedMove to the control's target name, then the word that replays the action.
  Tool->SetDemoPlayback(&recorder);
  // The options link records the target RotationOptions both times, but the word depends on the
  // state: the first click records RotationShowOptions and the second RotationHideOptions.
  const struct {
    std::function<void()> Do;
    const char *Target;
    const char *Word;
  } cases[] = {
      {[&] { frame->RotateRightButton->click(); }, "RotationRight", "RotationRight"},
      {[&] { frame->FlipVerticalButton->click(); }, "RotationVertical", "RotationVertical"},
      {[&] { Tool->RotateLeftItem->trigger(); }, "RotationLeft", "RotationLeft"},
      {[&] { Tool->FlipHorizontalItem->trigger(); }, "RotationHorizontal", "RotationHorizontal"},
      {[&] { frame->ShowOptions->click(); }, "RotationOptions", "RotationShowOptions"},
      {[&] { frame->FlipHorizontalRadioButton->click(); }, "RotationHorizontalOption",
       "RotationHorizontalOption"},
      {[&] { frame->RotateButton->click(); }, "RotationPerform", "RotationPerform"},
      {[&] { frame->ShowOptions->click(); }, "RotationOptions", "RotationHideOptions"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Word);
    // The recorded lines are cleared for each case, so every comparison covers only that case's
    // action.
    recorder.Lines.clear();
    c.Do();
    EXPECT_EQ(recorder.Lines, (QStringList{QStringLiteral("MouseCurvedMove ") + c.Target, c.Word}));
  }
  // The recorder is detached before it goes out of scope at the end of the test.
  Tool->ClearDemoPlayback(&recorder);
}

TEST_F(RotateToolTest, TheToolbarItemsAreEnabledExactlyWhenTheToolIsUsable) {
  // A second tool is needed so that switching can be locked, and a locking edit begun, by a tool
  // other than the one under test.
  TLogTool *other = AddTool("Other");
  const auto items = {Tool->RotateRightItem, Tool->RotateLeftItem, Tool->FlipVerticalItem,
                      Tool->FlipHorizontalItem};
  const auto expectItems = [&](bool enabled) {
    Idle();
    EXPECT_EQ(Editor->CanUseTool(Tool), enabled);
    // The enabled state of every item is checked after Idle() and must agree with CanUseTool.
    for (QAction *item : items) EXPECT_EQ(item->isEnabled(), enabled) << item->text().toStdString();
  };
  {
    SCOPED_TRACE("no document");
    expectItems(false);
  }
  ASSERT_NE(Open(CopySample("a.png")), nullptr);
  {
    SCOPED_TRACE("a document");
    expectItems(true);
  }
  Editor->SelectTool(other);
  // With switching locked while the other tool is selected, the rotate items must be disabled.
  Editor->LockToolSwitching();
  {
    SCOPED_TRACE("switching locked by another tool");
    expectItems(false);
  }
  Editor->UnlockToolSwitching();
  other->LocksOtherTools = true;
  // Because LocksOtherTools is set, this paint begins an edit that blocks the rotate tool until
  // EndEdit is called.
  other->Paint({0, 0, 4, 4}, 1);
  {
    SCOPED_TRACE("another tool's locking edit");
    expectItems(false);
  }
  other->EndEdit();
  {
    SCOPED_TRACE("the edit ended");
    expectItems(true);
  }
}

TEST_F(RotateToolTest, TheItemsGoOnTheEditorsToolbarAndTheButtonStaysHidden) {
  const QList<QAction *> items = Editor->StandardToolbar->actions();
  ASSERT_GE(items.size(), 4);
  // The four items must be the last four actions on the standard toolbar, in this order.
  EXPECT_EQ(items.mid(items.size() - 4),
            (QList<QAction *>{Tool->RotateRightItem, Tool->RotateLeftItem, Tool->FlipVerticalItem,
                              Tool->FlipHorizontalItem}));
  EXPECT_EQ(Tool->RotateRightItem->toolTip(), Text(2025));
  EXPECT_EQ(Tool->RotateLeftItem->toolTip(), Text(2026));
  EXPECT_EQ(Tool->FlipVerticalItem->toolTip(), Text(2109));
  EXPECT_EQ(Tool->FlipHorizontalItem->toolTip(), Text(2110));
  // The tool's own button is never visible.
  EXPECT_FALSE(Tool->Button->isVisible());
  // Opening a document in plug-in mode hides tools like this one; the
  // button must not come back when they are shown again.
  Tool->SetToolVisible(true);
  EXPECT_FALSE(Tool->Button->isVisible());
}

}  // namespace
