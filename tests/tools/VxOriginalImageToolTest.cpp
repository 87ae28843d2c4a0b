/*
 * Tests holding O or the original-image button to show the original, the space bar switching to
 * the hand (scroll) tool, and plus and minus zooming. The fixture creates and initializes the
 * original-image tool, adds a logging brush, opens the sample a.png, makes the brush current, and
 * shows a 700 x 500 main window, waiting until it is exposed so view grabs and device mapping use
 * its real size. ScrollTool searches the application's components; Key sends presses and releases
 * to the view.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include "ToolFixture.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "support/FakeRecorder.h"
#include "tools/VxOriginalImageTool.h"
#include "tools/VxScrollTool.h"
#include "views/VxGraphicsView.h"

namespace {

// Returns the first component that is a TVxScrollTool, or nullptr if there is none.
TVxScrollTool *ScrollTool() {
  for (int i = 0; i < Application()->ComponentCount(); ++i)
    if (auto *tool = qobject_cast<TVxScrollTool *>(Application()->Component(i))) return tool;
  return nullptr;
}

class CompareAndHandTest : public tooltest::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    Original = CreateGraphicsTool<TVxOriginalImageTool>();
    Original->Initialize();
    Brush = AddTool("Brush");
    ASSERT_NE(Open(CopySample("a.png")), nullptr);
    Editor->SelectTool(Brush);
    MainForm()->resize(700, 500);
    MainForm()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm()));
  }
  void Key(Qt::Key key, bool down) {
    if (down)
      QTest::keyPress(View(), key);
    else
      QTest::keyRelease(View(), key);
  }
  TVxOriginalImageTool *Original = nullptr;
  tooltest::TLogTool *Brush = nullptr;
};

TEST_F(CompareAndHandTest, HoldingOShowsTheOriginalAndReleasingItRestoresTheTool) {
  // A retouched pixel, so that original and image differ.
  Brush->Paint({0, 0, 50, 50}, 0);
  Brush->EndEdit();
  Key(Qt::Key_O, true);
  EXPECT_EQ(Editor->CurrentTool(), Original);
  EXPECT_FALSE(View()->DocumentView()->IsVisible());
  // Auto-repeat while shown changes nothing.
  Key(Qt::Key_O, true);
  // The repeated press keeps SavedTool at the brush, so the release returns to it and not to the
  // original-image tool.
  EXPECT_EQ(Original->SavedTool, Brush);
  EXPECT_EQ(Editor->CurrentTool(), Original);
  const QImage shown = View()->grab().toImage();
  Key(Qt::Key_O, false);
  EXPECT_EQ(Editor->CurrentTool(), Brush);
  EXPECT_TRUE(View()->DocumentView()->IsVisible());
  const QImage retouched = View()->grab().toImage();
  // The top-left image pixel lies where the image starts in the view.
  const TVxPoint corner = View()->MapMode().LogicalToDevice({2, 2});
  EXPECT_EQ(qGray(retouched.pixel(corner.X, corner.Y)), 0);
  EXPECT_NE(qGray(shown.pixel(corner.X, corner.Y)), 0);
}

TEST_F(CompareAndHandTest, HoldingTheButtonShowsTheOriginal) {
  // Idle lets the button's enabled state update before it is checked.
  Idle();
  ASSERT_TRUE(Original->OriginalImageToolButton->isEnabled());
  // A recording gets the press and its explanation, messages on or off.
  uitest::TFakeRecorder recorder;
  recorder.Messages = false;
  Original->SetDemoPlayback(&recorder);
  emit Original->OriginalImageToolButton->pressed();
  EXPECT_EQ(Editor->CurrentTool(), Original);
  // The single pressed signal records the whole click: pointer move, down, the "Original Image"
  // message, up and the "Corrected Image" message, all before released is emitted.
  EXPECT_EQ(recorder.Lines,
            (QStringList{"MouseCurvedMove OriginalImage", "MouseDown", "Message \"Original Image\"",
                         "MouseUp", "Message \"Corrected Image\""}));
  Original->ClearDemoPlayback(&recorder);
  Idle();
  EXPECT_TRUE(Original->OriginalImageToolButton->isChecked());
  emit Original->OriginalImageToolButton->released();
  EXPECT_EQ(Editor->CurrentTool(), Brush);
  EXPECT_TRUE(Brush->Active);
}

TEST_F(CompareAndHandTest, SpaceBarSelectsTheHandWhichScrollsWithinTheContent) {
  TVxScrollTool *hand = ScrollTool();
  ASSERT_NE(hand, nullptr);
  // Actual size followed by two zoom-ins makes the image larger than the window, so there is room
  // to scroll.
  Editor->ActualSizeClick();
  Editor->ZoomInClick();
  Editor->ZoomInClick();  // 2:1, larger than the window
  Key(Qt::Key_Space, true);
  ASSERT_EQ(Editor->CurrentTool(), hand);
  const QPoint centre = View()->rect().center();
  int cursor = 0;
  ASSERT_TRUE(hand->Control(0)->GetCursor(0, {centre.x(), centre.y()}, cursor));
  EXPECT_EQ(cursor, CursorHand);

  const TVxPoint start = View()->MapMode().LogicalToDevice({0, 0});
  auto *control = hand->Control(0);
  // A drag from (100,100) to (130,120) moves the image origin by the same 30 and 20 device pixels.
  control->MouseDown(TVxMouseButton::Left, 0, {100, 100});
  control->MouseMove(0, {130, 120});
  const TVxPoint moved = View()->MapMode().LogicalToDevice({0, 0});
  EXPECT_EQ(moved.X - start.X, 30);
  EXPECT_EQ(moved.Y - start.Y, 20);
  // Far past the edge: the content stops at the window's edge.
  control->MouseMove(0, {5000, 5000});
  EXPECT_EQ(View()->MapMode().LogicalToDevice({0, 0}).X, 0);
  EXPECT_EQ(View()->MapMode().LogicalToDevice({0, 0}).Y, 0);
  control->MouseUp(TVxMouseButton::Left, 0, {5000, 5000});

  Key(Qt::Key_Space, false);
  EXPECT_EQ(Editor->CurrentTool(), Brush);
}

// Through the view as a desktop delivers it: some X servers repeat a held
// space bar as releases and presses the toolkit does not mark as repeats.
TEST_F(CompareAndHandTest, EveryMoveOfADragWithTheSpaceBarHeldPans) {
  QCoreApplication::processEvents();  // the window's own first fit comes before ours
  Editor->ActualSizeClick();
  Editor->ZoomInClick();
  Editor->ZoomInClick();  // 2:1, larger than the window
  QWidget *view = View();
  // The device position of the image's top-left pixel.
  auto origin = [&] { return View()->MapMode().LogicalToDevice({0, 0}); };
  // Each case pairs a space-bar pattern with an order of releasing the space bar and the mouse
  // button.
  const struct {
    const char *Name;
    bool RepeatBetweenMoves;
    bool ReleaseBeforeButton;
  } cases[] = {
      {"held", false, false},
      {"repeated", true, false},
      {"bar released first", true, true},
  };
  for (const auto &c : cases) {
    const QPoint from(300, 200);
    QTest::mouseMove(view, from);
    QTest::keyPress(view, Qt::Key_Space);
    ASSERT_EQ(Editor->CurrentTool(), ScrollTool()) << c.Name;
    const TVxPoint start = origin();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // A 100-pixel drag in four moves.
    for (int i = 1; i <= 4; ++i) {
      // A release and press of the space bar between moves must neither end the drag nor lose a
      // step of it.
      if (c.RepeatBetweenMoves) {
        QTest::keyRelease(view, Qt::Key_Space);
        QTest::keyPress(view, Qt::Key_Space);
      }
      QTest::mouseMove(view, from - QPoint(25 * i, 10 * i));
      EXPECT_EQ(origin().X - start.X, -25 * i) << c.Name << ", move " << i;
      EXPECT_EQ(origin().Y - start.Y, -10 * i) << c.Name << ", move " << i;
    }
    // With the bar released first, the drag continues to -110 and the brush returns only after the
    // button is released.
    if (c.ReleaseBeforeButton) {
      // The drag goes on to the button's release; then the tool returns.
      QTest::keyRelease(view, Qt::Key_Space);
      QTest::mouseMove(view, from - QPoint(110, 40));
      EXPECT_EQ(origin().X - start.X, -110) << c.Name;
      QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from - QPoint(110, 40));
    } else {
      QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from - QPoint(100, 40));
      // While space is still held, releasing the button keeps the hand current.
      EXPECT_EQ(Editor->CurrentTool(), ScrollTool()) << c.Name;
      QTest::keyRelease(view, Qt::Key_Space);
    }
    EXPECT_EQ(Editor->CurrentTool(), Brush) << c.Name;
    Editor->ActualSizeClick();
    Editor->ZoomInClick();
    Editor->ZoomInClick();  // centred again for the next case
  }
}

TEST_F(CompareAndHandTest, DraggingAnImageThatFitsTheWindowDoesNotMoveIt) {
  // Best fit followed by one zoom-out makes the whole image fit inside the window, so a drag of 80
  // by 60 leaves the origin where it was.
  Editor->BestFitClick();
  Editor->ZoomOutClick();
  Key(Qt::Key_Space, true);
  auto *control = ScrollTool()->Control(0);
  const TVxPoint start = View()->MapMode().LogicalToDevice({0, 0});
  control->MouseDown(TVxMouseButton::Left, 0, {100, 100});
  control->MouseMove(0, {180, 160});
  EXPECT_EQ(View()->MapMode().LogicalToDevice({0, 0}), start);
  Key(Qt::Key_Space, false);
}

TEST_F(CompareAndHandTest, PlusAndMinusZoomWhateverToolIsCurrent) {
  Editor->ActualSizeClick();
  Key(Qt::Key_Plus, true);
  // From 1:1, plus steps to 3:2; two minus presses step to 1:1 and then 3:4. The brush stays the
  // current tool throughout.
  EXPECT_EQ(View()->Zoom(), (TVxZoom{3, 2}));
  Key(Qt::Key_Minus, true);
  Key(Qt::Key_Minus, true);
  EXPECT_EQ(View()->Zoom(), (TVxZoom{3, 4}));
  EXPECT_EQ(Editor->CurrentTool(), Brush);
}

}  // namespace
