/*
 * These tests cover the crop tool's rectangle across its whole life: drawing it free or at a fixed
 * ratio, reshaping it by handles and size edits, and ending it by clicks, keys or script words.
 * They also check how the rectangle blocks undo and other tools, and how it is painted and what
 * cursor it shows. The fixture opens a portrait and snapshots both the image and the original
 * pixels. A test can then ask whether either changed. The helpers Down, Move, Up, Drag and Click
 * act on the control that Driven hands to the base fixture.
 */
#include "tools/VxCrop2PlusTool.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "ToolFixture.h"
#include "base/VxProperties.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "platform/VirtualKeys.h"
#include "support/FakeRecorder.h"
#include "views/VxGraphicsView.h"

namespace {

using Control = TVxCrop2PlusToolControl;

// A surface's size and bytes, row by row.
struct TSnapshot {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Bytes;
  friend bool operator==(const TSnapshot &, const TSnapshot &) = default;
};

// Copies the rect's rows one after another, each Width × BytesPerPixel bytes starting at the row's
// left pixel, so two snapshots match only when size and every byte match; the rect must lie inside
// the pixels.
TSnapshot Snap(const TVxPixels &pixels, TVxRect rect) {
  TSnapshot s{rect.Width(), rect.Height(), {}};
  for (int32_t y = rect.Top; y < rect.Bottom; ++y) {
    const uint8_t *row = pixels.PixelAddress(rect.Left, y);
    s.Bytes.insert(s.Bytes.end(), row, row + rect.Width() * pixels.BytesPerPixel);
  }
  return s;
}

TSnapshot Snap(const TVxPixels &pixels) { return Snap(pixels, pixels.GetBounds()); }

class CropToolTest : public tooltest::ControlToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Stops SetUp if opening fails, so no test runs against a missing document. The snapshots are
    // taken after opening, so Unchanged compares against the opened state.
    ASSERT_NO_FATAL_FAILURE(OpenPortraitWithNew(Tool));
    Image = Snap(*Document()->ImagePixels());
    Original = Snap(*Document()->OriginalPixels());
  }

  Control *Crop() const { return Tool->CropControl(0); }
  TVxGraphicsToolControl *Driven() const override { return Crop(); }
  // Draws from (100, 100) to (300, 250), free: the rectangle is shown.
  void Draw() {
    // The image is 512 wide, so a free drag from (100, 100) to (300, 250) gives a 200 × 150
    // rectangle inside it.
    Drag({100, 100}, {300, 250});
    ASSERT_EQ(Crop()->State, Control::StateShown);
    ASSERT_EQ(Tool->CropRect, (TVxRect{100, 100, 300, 250}));
  }
  // The button is clicked first so the list change that follows applies under the checked button;
  // Free has no list and passes null.
  void ChooseRatio(QRadioButton *button, QComboBox *list, int index) {
    button->click();
    if (list) list->setCurrentIndex(index);
  }
  // Compares both surfaces, because a crop cuts the original as well as the image.
  bool Unchanged() const {
    return Snap(*Document()->ImagePixels()) == Image &&
           Snap(*Document()->OriginalPixels()) == Original;
  }

  TVxCrop2PlusTool *Tool = nullptr;
  TSnapshot Image, Original;
};

TEST_F(CropToolTest, TheListsAndButtonsSetTheRatio) {
  TVxCrop2PlusFrame &frame = *Tool->CropFrame;
  const struct {
    QRadioButton *Button;
    QComboBox *List;
    int Index;
    TVxCropRatio Ratio;
  } cases[] = {
      {frame.rbScreen, frame.cmbScreen, 5, {8, 5}},  // "16x10 (1280x800 ...)"
      {frame.rbScreen, frame.cmbScreen, 3, {12, 7}},
      {frame.rbFoto, frame.cmbFoto, 0, {1, 1}},  // "1x1 "
      {frame.rbFoto, frame.cmbFoto, 8, {4, 3}},
      {frame.rbFree, nullptr, 0, {0, 0}},
      // The checked button's list counts, not the one changed last.
      {frame.rbScreen, nullptr, 0, {12, 7}},
  };
  // Cases run in order on one frame, so the last case finds the screen list still at index 3 from
  // the second case.
  for (const auto &c : cases) {
    ChooseRatio(c.Button, c.List, c.Index);
    EXPECT_EQ(Tool->Ratio, c.Ratio) << c.Button->objectName().toStdString() << " " << c.Index;
  }
  // Lets pending updates run before the frames' visibility is read.
  Idle();
  EXPECT_TRUE(frame.panelScreen->isVisibleTo(&frame));
  EXPECT_TRUE(frame.gbCurrentResolution->isVisibleTo(&frame));
  EXPECT_FALSE(frame.SizePanel->isVisibleTo(&frame));
  EXPECT_FALSE(frame.panelFoto->isVisibleTo(&frame));
}

TEST_F(CropToolTest, DrawingWithARatioGivesWholeSteps) {
  // Index 8 of the photo list is 4:3.
  ChooseRatio(Tool->CropFrame->rbFoto, Tool->CropFrame->cmbFoto, 8);  // 4x3
  Down({100, 100});
  EXPECT_EQ(Crop()->State, Control::StateDrawing);
  Move({200, 200});
  // The pointer moved 100 each way, yet the result is 132 × 99, which is 33 × 4 by 33 × 3: a whole
  // number of ratio steps.
  EXPECT_EQ(Tool->CropRect, (TVxRect{100, 100, 232, 199}));
  // Beyond the image the rectangle stays where it was last inside.
  Move({600, 480});
  EXPECT_EQ(Tool->CropRect, (TVxRect{100, 100, 232, 199}));
  Up({600, 480});
  EXPECT_EQ(Crop()->State, Control::StateShown);
  EXPECT_EQ(Tool->CropFrame->WidthEdit->value(), 132);
  EXPECT_EQ(Tool->CropFrame->HeightEdit->value(), 99);
  // The status panel shows the same width as the width edit.
  EXPECT_EQ(Editor->WStatusPanel->text(), "132");
}

TEST_F(CropToolTest, HandlesAndMovingStayInsideTheImage) {
  Draw();
  const struct {
    TVxPoint From, To;
    TVxRect Rect;
  } drags[] = {
      {{300, 175}, {350, 190}, {100, 100, 350, 250}},  // right edge
      {{350, 175}, {520, 175}, {100, 100, 350, 250}},  // beyond the image: as it was
      {{350, 175}, {50, 175}, {100, 100, 350, 250}},   // across the left edge: refused
      {{100, 100}, {90, 95}, {90, 95, 350, 250}},      // top-left corner
      {{200, 200}, {-300, 210}, {0, 105, 260, 260}},   // moved against the left border
      {{100, 150}, {100, 900}, {0, 357, 260, 512}},    // and slid along it to the bottom
  };
  // Every grab point lies on the rectangle, so each press must start a drag; each drag is released
  // where it moved.
  for (const auto &d : drags) {
    Down(d.From);
    ASSERT_EQ(Crop()->State, Control::StateDragging) << d.From.X << ", " << d.From.Y;
    Move(d.To);
    Up(d.To);
    EXPECT_EQ(Tool->CropRect, d.Rect) << "to " << d.To.X << ", " << d.To.Y;
    EXPECT_EQ(Crop()->State, Control::StateShown);
  }
  // Reshaping only moves the rectangle; the pixels stay as they were.
  EXPECT_TRUE(Unchanged());
}

TEST_F(CropToolTest, ClicksOutsideCropOrDiscardAndClicksInsideDoNeither) {
  const struct {
    TVxPoint At;
    TVxMouseButton Button;
    bool Cropped, Shown;
  } cases[] = {
      {{450, 400}, TVxMouseButton::Left, true, false},
      {{450, 400}, TVxMouseButton::Right, false, false},
      {{200, 170}, TVxMouseButton::Left, false, true},  // inside: a move by nothing
      {{450, 400}, TVxMouseButton::Middle, false, true},
  };
  // Each case draws a fresh rectangle. A left click outside crops to 200 wide and a right click
  // discards; a left click inside is a move by nothing and a middle click does nothing, so both
  // leave the rectangle shown.
  for (const auto &c : cases) {
    Draw();
    Click(c.At, c.Button);
    EXPECT_EQ(Crop()->State != Control::StateNone, c.Shown) << static_cast<int>(c.Button);
    EXPECT_EQ(Document()->Image.Width(), c.Cropped ? 200 : 512);
    if (c.Cropped) {
      // The image and the original are the rectangle's part of what they were.
      const TSnapshot image = Snap(*Document()->ImagePixels());
      const TSnapshot original = Snap(*Document()->OriginalPixels());
      // Undo must restore both surfaces whole. The cropped snapshots must equal the rectangle's
      // part of them, and redo must bring the crop back byte for byte.
      Editor->Undo();
      EXPECT_TRUE(Unchanged()) << "undo brings the whole image and original back";
      EXPECT_EQ(image, Snap(*Document()->ImagePixels(), {100, 100, 300, 250}));
      EXPECT_EQ(original, Snap(*Document()->OriginalPixels(), {100, 100, 300, 250}));
      Editor->Redo();
      EXPECT_EQ(Snap(*Document()->ImagePixels()), image);
      EXPECT_EQ(Snap(*Document()->OriginalPixels()), original);
      // Undoing again leaves the opened image for the next case.
      Editor->Undo();
    }
    // Escape clears a rectangle still shown, so the next Draw starts from no rectangle.
    if (Crop()->State != Control::StateNone) Crop()->KeyDown(platform::VkEscape, 0);
    EXPECT_TRUE(Unchanged());
  }
}

TEST_F(CropToolTest, EnterPerformsAndEscapeDiscardsAndBothAreRecorded) {
  uitest::TFakeRecorder recorder;
  Tool->SetDemoPlayback(&recorder);
  const struct {
    int Key;
    const char *Word;
    bool Cropped;
  } cases[] = {{platform::VkEscape, "CropCancel", false},
               {platform::VkReturn, "CropPerform", true}};
  for (const auto &c : cases) {
    // Each key records two lines: a curved-move line naming the word, then the word itself.
    recorder.Lines.clear();
    Draw();
    EXPECT_TRUE(Crop()->KeyDown(c.Key, 0));
    EXPECT_EQ(Crop()->State, Control::StateNone);
    EXPECT_EQ(Document()->Image.Width(), c.Cropped ? 200 : 512);
    EXPECT_EQ(recorder.Lines, (QStringList{QStringLiteral("MouseCurvedMove ") + c.Word, c.Word}));
  }
  // A click outside is in the view's lines already; played back, the
  // tool's line would crop a second time.
  Editor->Undo();
  recorder.Lines.clear();
  Draw();
  Click({450, 400}, TVxMouseButton::Left);
  EXPECT_TRUE(recorder.Lines.isEmpty()) << recorder.Lines.join("\n").toStdString();
  Tool->ClearDemoPlayback(&recorder);
}

TEST_F(CropToolTest, ThePerformWordCropsOnlyAShownRectangle) {
  const auto run = [this](const char *word) {
    bool handled = false;
    // Words arrive upper-case; handled reports that the tool knew the word, even when it has
    // nothing to crop.
    Tool->ExecuteDemoCommand(nullptr, QString::fromLatin1(word), handled, false, TVxProperties());
    return handled;
  };
  Draw();
  EXPECT_TRUE(run("CROPCANCEL"));
  EXPECT_EQ(Crop()->State, Control::StateNone);
  // Nothing is shown: no stale rectangle cuts the image.
  EXPECT_TRUE(run("CROPPERFORM"));
  EXPECT_TRUE(Unchanged());
  Draw();
  EXPECT_TRUE(run("CROPPERFORM"));
  EXPECT_EQ(Document()->Image.Width(), 200);
  // One crop leaves exactly one history step.
  EXPECT_EQ(Document()->History().Count(), 1);
  // Again, with the rectangle gone: the same image, no second step.
  EXPECT_TRUE(run("CROPPERFORM"));
  EXPECT_EQ(Document()->Image.Width(), 200);
  EXPECT_EQ(Document()->History().Count(), 1);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("\n").toStdString();
}

TEST_F(CropToolTest, AnEmptyRectangleChangesNothing) {
  // A click, and a drag along one row: nothing to show, nothing locked.
  for (TVxPoint to : {TVxPoint{100, 100}, TVxPoint{300, 100}}) {
    // A click gives zero width and zero height; a drag along row 100 gives zero height. Neither is
    // shown, so other tools stay usable and Return has nothing to act on.
    Drag({100, 100}, to);
    EXPECT_EQ(Crop()->State, Control::StateNone);
    EXPECT_TRUE(Editor->CanUseTool(Other));
    Crop()->KeyDown(platform::VkReturn, 0);
  }
  // A shown rectangle of no width crops nothing and leaves no step.
  Draw();
  // Width is forced to zero behind the tool's back to reach the perform path with an empty shown
  // rectangle.
  Tool->CropRect.Right = Tool->CropRect.Left;
  Crop()->KeyDown(platform::VkReturn, 0);
  EXPECT_EQ(Crop()->State, Control::StateNone);
  EXPECT_TRUE(Unchanged());
  EXPECT_EQ(Document()->History().Count(), 0);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join("\n").toStdString();
}

TEST_F(CropToolTest, SizeEditsResizeTheShownRectangle) {
  Draw();
  const struct {
    QSpinBox *Edit;
    int Value;
    TVxRect Rect;
  } cases[] = {
      {Tool->CropFrame->WidthEdit, 50, {100, 100, 150, 250}},
      {Tool->CropFrame->WidthEdit, 450, {62, 100, 512, 250}},  // ends at the image's side
      {Tool->CropFrame->WidthEdit, 600, {62, 100, 512, 250}},  // wider than the image
      {Tool->CropFrame->HeightEdit, 30, {62, 100, 512, 130}},
  };
  for (const auto &c : cases) {
    c.Edit->setValue(c.Value);
    EXPECT_EQ(Tool->CropRect, c.Rect) << c.Value;
    // A refused value gives way to the rectangle's own.
    EXPECT_EQ(Tool->CropFrame->WidthEdit->value(), Tool->CropRect.Width());
    EXPECT_EQ(Tool->CropFrame->HeightEdit->value(), Tool->CropRect.Height());
  }
  EXPECT_TRUE(Unchanged());
}

TEST_F(CropToolTest, WhileShownUndoRedoAndOtherToolsWait) {
  // Two painted steps with one undone leave both undo and redo available before the crop begins.
  Other->Paint({0, 0, 8, 8}, 1);
  Other->EndEdit();
  Other->Paint({0, 0, 8, 8}, 2);
  Other->EndEdit();
  Editor->Undo();  // one step to undo, one to redo
  Idle();
  ASSERT_TRUE(Editor->UndoMenuItem->isEnabled());
  ASSERT_TRUE(Editor->RedoMenuItem->isEnabled());
  Down({100, 100});
  Move({200, 200});
  // The lock holds as soon as drawing starts, not only once the rectangle is shown.
  EXPECT_FALSE(Editor->CanUseTool(Other));
  Up({200, 200});
  Idle();
  for (QAction *command : {Editor->UndoMenuItem, Editor->UndoAllMenuItem, Editor->RedoMenuItem,
                           Editor->RedoAllMenuItem, Editor->UndoToolButton, Editor->RedoToolButton})
    EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
  EXPECT_FALSE(Editor->CanUseTool(Other));
  const int32_t position = Document()->History().GetPosition();
  // Undo while the rectangle is shown must not move the history position.
  Editor->UndoClick();
  EXPECT_EQ(Document()->History().GetPosition(), position);
  // A right click outside discards the rectangle; after that the history is where it was and undo,
  // redo and other tools return.
  Click({450, 400}, TVxMouseButton::Right);
  Idle();
  EXPECT_EQ(Document()->History().GetPosition(), position);
  EXPECT_TRUE(Editor->UndoMenuItem->isEnabled());
  EXPECT_TRUE(Editor->RedoMenuItem->isEnabled());
  EXPECT_TRUE(Editor->CanUseTool(Other));
}

TEST_F(CropToolTest, ClosingTheDocumentDropsTheRectangleAndTheLock) {
  Draw();
  ASSERT_FALSE(Editor->CanUseTool(Other));
  // Answers no to the save question so the close goes through.
  MessageAnswer = IdNo;
  Document()->Close();
  EXPECT_EQ(Document(), nullptr);
  ASSERT_NE(Open(CopySample("b.png")), nullptr);
  EXPECT_TRUE(Editor->CanUseTool(Other));
  // The lock and the tool's hold on undo end with the document, not with the next one opened.
  EXPECT_FALSE(Tool->HoldsUndo());
}

TEST_F(CropToolTest, OutsideIsDarkenedAndTheCursorNamesTheHandle) {
  MainForm()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm()));
  // At 1:1 each image point maps to one view pixel, so a grabbed pixel can be compared with the
  // same point before drawing.
  View()->SetZoom(1, 1);
  const QImage before = View()->grab().toImage();
  Draw();
  const QImage shown = View()->grab().toImage();
  const auto at = [this](const QImage &image, TVxPoint p) {
    const TVxPoint c = Client(p);
    return image.pixel(c.X, c.Y);
  };
  for (TVxPoint outside : {TVxPoint{50, 50}, TVxPoint{400, 170}, TVxPoint{200, 300}}) {
    const QRgb was = at(before, outside), now = at(shown, outside);
    // Outside pixels lose c·92/256 of each channel, rounded down; for 200 that is 200 − 71 = 129.
    const auto dark = [](int c) { return c - ((c * 92) >> 8); };
    EXPECT_EQ(qRed(now), dark(qRed(was)));
    EXPECT_EQ(qGreen(now), dark(qGreen(was)));
    EXPECT_EQ(qBlue(now), dark(qBlue(was)));
  }
  // Inside the rectangle the view is left as it was.
  EXPECT_EQ(at(shown, {200, 170}), at(before, {200, 170}));
  const struct {
    TVxPoint At;
    int Cursor;
  } cursors[] = {{{100, 100}, CursorSizeNWSE},
                 {{200, 100}, CursorSizeNS},
                 {{300, 100}, CursorSizeNESW},
                 {{300, 175}, CursorSizeWE},
                 {{200, 170}, CursorSizeAll}};
  for (const auto &c : cursors) {
    int cursor = 0;
    EXPECT_TRUE(Crop()->GetCursor(0, Client(c.At), cursor));
    EXPECT_EQ(cursor, c.Cursor) << c.At.X << ", " << c.At.Y;
  }
  int cursor = 0;
  // Outside the rectangle the control offers no cursor.
  EXPECT_FALSE(Crop()->GetCursor(0, Client({450, 400}), cursor));
}

}  // namespace
