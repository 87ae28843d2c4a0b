/*
 * Tests a graphics document's edits, history and geometry operations using fake tools, a fake view
 * and a test editor. Each test starts with a 40x30 image and a 40x30 original, filled with
 * different values, and a backup copied from the image. Two fake tools write what they are told
 * into one shared log. The tests make tools paint, end edits, undo, redo, crop, resize and rotate,
 * then check which rectangles were committed, what the history holds, what the view repaints,
 * which sizes the editor shows, and whether image, original and backup still agree.
 */
#include <gtest/gtest.h>

#include "DocumentFakes.h"
#include "documents/VxImageOperation.h"

namespace {

using namespace docfakes;

class GraphicsDocumentTest : public uitest::UiTest {
 protected:
  // The base setup runs first, before the editor and tools are built on App. UpdateBackup comes
  // after both fills, so Backup starts equal to the image; later tests compare against that.
  void SetUp() override {
    UiTest::SetUp();
    Editor = new TTestEditor(App.get());
    // Both tools append to the same Log, so notifications from either appear in one ordered
    // sequence, such as "first area ..." followed by "second area ...".
    First = new TFakeTool(App.get(), "first", Log);
    Second = new TFakeTool(App.get(), "second", Log);
    Doc = std::make_unique<TTestDocument>(Editor);
    FillImage(Doc->Image, 40, 30, 1);
    FillImage(Doc->Original, 40, 30, 2);
    Doc->UpdateBackup();
  }

  // GetView creates the view when there is none, unlike GraphicsView, which only returns an
  // existing one. The cast relies on the test document making a TFakeView.
  TFakeView *MakeView() { return static_cast<TFakeView *>(Doc->GetView()); }

  std::vector<std::string> Log;
  TTestEditor *Editor = nullptr;
  TFakeTool *First = nullptr;
  TFakeTool *Second = nullptr;
  std::unique_ptr<TTestDocument> Doc;
};

TEST_F(GraphicsDocumentTest, ASecondToolsEditCommitsTheFirstToolsEdit) {
  First->Paint(*Doc, {2, 2, 6, 6}, 200);
  First->Paint(*Doc, {4, 4, 8, 7}, 201);  // the same edit grows
  // Growing an edit joins the rectangles: {2,2,6,6} joined with {4,4,8,7} gives {2,2,8,7}.
  EXPECT_EQ(Doc->ChangedRect(), (TVxRect{2, 2, 8, 7}));
  // Another tool painting while the first is still editing commits the first tool's edit as
  // exactly one history step, then opens its own edit.
  Second->Paint(*Doc, {10, 10, 12, 12}, 50);
  // The first tool committed its whole rectangle before the second began.
  EXPECT_EQ(First->CommittedRects, std::vector<TVxRect>{(TVxRect{2, 2, 8, 7})});
  EXPECT_EQ(Doc->History().Count(), 1);
  EXPECT_EQ(Doc->EditTool(), Second);
  EXPECT_TRUE(Doc->IsEditing());
  EXPECT_EQ(Doc->ChangedRect(), (TVxRect{10, 10, 12, 12}));

  // A tool that ends its own edit is not asked again; the tool stays recorded.
  Second->EndEdit();
  EXPECT_FALSE(Doc->IsEditing());
  EXPECT_EQ(Doc->EditTool(), Second);
  EXPECT_EQ(Second->CommittedRects.size(), 1u);
  EXPECT_TRUE(Doc->ChangedRect().IsEmpty());
  // Ending the second edit adds a second history step on top of the first tool's.
  EXPECT_EQ(Doc->History().Count(), 2);

  // A reset forgets the tool and commits nothing.
  First->Paint(*Doc, {0, 0, 1, 1}, 9);
  Doc->ResetToolEdit();
  EXPECT_FALSE(Doc->IsEditing());
  EXPECT_EQ(Doc->EditTool(), nullptr);
  // After the reset, another tool's paint no longer makes the first tool commit, so its committed
  // list keeps its single entry.
  Second->Paint(*Doc, {0, 0, 1, 1}, 9);
  EXPECT_EQ(First->CommittedRects.size(), 1u);
}

TEST_F(GraphicsDocumentTest, ChangedAreasRepaintTheViewOnlyWhenThereIsOne) {
  // No view made: nothing to repaint, nothing made on the way.
  Doc->InvalidateImageRect({0, 0, 5, 5});
  First->Paint(*Doc, {0, 0, 5, 5}, 1);
  EXPECT_FALSE(Doc->HasView());
  EXPECT_EQ(Doc->GraphicsView(), nullptr);

  TFakeView *view = MakeView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Doc->GraphicsView(), view);
  // With true the changed rectangle is replaced rather than joined with the earlier {0,0,5,5}. The
  // repaint maps {3,4,5,6} to {6,8,10,12}, shifts it to {16,28,20,32} and grows it to
  // {15,27,21,33}.
  Doc->AddChangedRect({3, 4, 5, 6}, true);
  // Device = 2 x image + (10, 20), grown by one pixel.
  EXPECT_EQ(view->Invalidated, std::vector<TVxRect>{(TVxRect{15, 27, 21, 33})});
  EXPECT_EQ(Doc->ChangedRect(), (TVxRect{3, 4, 5, 6}));
  // With false the rectangle is joined: {1,1,2,2} and {3,4,5,6} give {1,1,5,6}. The true call
  // after it replaces the rectangle again.
  Doc->AddChangedRect({1, 1, 2, 2}, false);
  EXPECT_EQ(Doc->ChangedRect(), (TVxRect{1, 1, 5, 6}));
  Doc->AddChangedRect({7, 7, 8, 8}, true);
  EXPECT_EQ(Doc->ChangedRect(), (TVxRect{7, 7, 8, 8}));

  // A view deleted behind the document's back is no longer used.
  delete view;
  EXPECT_EQ(Doc->GraphicsView(), nullptr);
  // This passes only if the document no longer reaches the deleted view.
  Doc->InvalidateImageRect({0, 0, 5, 5});
}

TEST_F(GraphicsDocumentTest, UndoAndRedoRestoreExactlyTheRectangleAndTellEveryTool) {
  const std::vector<uint8_t> before = PixelsOf(*Doc->ImagePixels());
  // Partly outside the image: only the inside is changed, kept and restored.
  First->Paint(*Doc, {35, 25, 50, 40}, 77);
  // The log is cleared so that it holds only the notices sent while the edit is committed.
  Log.clear();
  First->EndEdit();
  const std::vector<uint8_t> after = PixelsOf(*Doc->ImagePixels());
  ASSERT_NE(before, after);
  EXPECT_EQ(PixelsOf(Doc->Backup), after);
  EXPECT_FALSE(Doc->IsSaved());
  const std::vector<std::string> area{"first area first 35,25,40,30",
                                      "second area first 35,25,40,30"};
  EXPECT_EQ(Log, area);

  // The history step keeps only the clipped area's old pixels, {35,25,40,30}, not the requested
  // rectangle that reaches 50,40.
  auto *state = static_cast<TVxGraphicsCommandState *>(Doc->History().LastDone());
  EXPECT_EQ(state->Before.GetBounds(), (TVxRect{35, 25, 40, 30}));
  TFakeView *view = MakeView();
  Doc->SetSaved(true);
  Log.clear();
  Doc->History().Undo();
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), before);
  EXPECT_EQ(PixelsOf(Doc->Backup), before);
  EXPECT_TRUE(Doc->IsSaved());  // undo leaves the mark alone
  EXPECT_EQ(Log, area);
  // The undone area {35,25,40,30} doubled is {70,50,80,60}. Shifted by (10,20) it is
  // {80,70,90,80}, and grown by one pixel it is {79,69,91,81}.
  EXPECT_EQ(view->Invalidated.back(), (TVxRect{79, 69, 91, 81}));

  Doc->History().Redo();
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), after);
  EXPECT_EQ(PixelsOf(Doc->Backup), after);
  EXPECT_FALSE(Doc->IsSaved());
}

TEST_F(GraphicsDocumentTest, UndoRedoNotificationsCarryTheHistoryStates) {
  First->Paint(*Doc, {0, 0, 2, 2}, 1);
  First->EndEdit();
  First->Paint(*Doc, {0, 0, 2, 2}, 2);
  First->EndEdit();
  TVxCommandState *one = Doc->History().At(0);
  TVxCommandState *two = Doc->History().At(1);
  // The fake tools record the state each notice carries. Expected: the step about to be undone,
  // the step left current after undo, the step about to be redone, then null after redo.
  Doc->NotifyBeforeUndo();
  Doc->History().Undo();
  Doc->NotifyAfterUndo();
  Doc->NotifyBeforeRedo();
  Doc->History().Redo();
  Doc->NotifyAfterRedo();
  EXPECT_EQ(First->States, (std::vector<TVxCommandState *>{two, one, two, nullptr}));
  EXPECT_EQ(Second->States, First->States);

  Log.clear();
  Doc->DocumentOpened();
  Doc->BeforeSave();
  // An edit still open when the document closes is committed after every
  // tool heard of the closing.
  Second->Paint(*Doc, {5, 5, 6, 6}, 3);
  // The edit left open by the second tool becomes the third history step. Its area notices come
  // after both closing notices.
  Doc->PrepareClose();
  EXPECT_EQ(Log,
            (std::vector<std::string>{"first opened", "second opened", "first before save",
                                      "second before save", "first closing", "second closing",
                                      "first area second 5,5,6,6", "second area second 5,5,6,6"}));
  EXPECT_FALSE(Doc->IsEditing());
  EXPECT_EQ(Doc->History().Count(), 3);
}

TEST_F(GraphicsDocumentTest, CropOutsideChangesNothingAndCropInsideCutsBothImages) {
  TFakeView *view = MakeView();
  const std::vector<uint8_t> image = PixelsOf(*Doc->ImagePixels());
  // None of these overlap the image. The first starts at the right edge, the second ends at the
  // origin, the third lies below the image and the last has zero width. Each must fail and leave
  // pixels, view bounds and shown sizes untouched.
  for (const TVxRect &outside : {TVxRect{40, 0, 50, 10}, TVxRect{-10, -10, 0, 0},
                                 TVxRect{5, 30, 9, 31}, TVxRect{5, 5, 5, 9}}) {
    EXPECT_FALSE(Doc->Crop(outside));
    EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), image);
  }
  EXPECT_TRUE(view->DocumentBounds.empty());
  EXPECT_TRUE(Editor->ShownSizes.empty());

  // A fresh image filled as in SetUp supplies the pixels that the cropped area is compared with.
  TVxLTBitmap expected;
  FillImage(expected, 40, 30, 1);
  // The crop is clipped to {30,20,40,30}, a 10x10 area. The image and the original both become
  // 10x10 at the origin.
  ASSERT_TRUE(Doc->Crop({30, 20, 60, 60}));
  EXPECT_EQ(Doc->WorkingArea(), (TVxRect{0, 0, 10, 10}));
  EXPECT_EQ(Doc->Original.BoundsRect(), (TVxRect{0, 0, 10, 10}));
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), PixelsOf(*expected.Pixels(), {30, 20, 40, 30}));
  EXPECT_EQ(PixelsOf(Doc->Backup), PixelsOf(*Doc->ImagePixels()));
  EXPECT_EQ(view->DocumentBounds, std::vector<TVxRect>{(TVxRect{0, 0, 10, 10})});
  EXPECT_EQ(view->ScrollUpdates, 1);
  EXPECT_EQ(Editor->ShownSizes, std::vector<TVxPoint>{(TVxPoint{10, 10})});
}

TEST_F(GraphicsDocumentTest, ResizeKeepsTheOriginalsScaleRelativeToTheImage) {
  struct TCase {
    TVxPoint Image, Original, NewSize;
    bool WithOriginal;
    TVxPoint ExpectedOriginal;
  };
  // The original scales by the image's factor. For example, 40 to 20 halves 50x30 into 25x15, and
  // 40 to 60 turns 10x6 into 15x9. 3x3 scaled by 1/40 and 1/30 is held at 1x1.
  const TCase cases[] = {
      {{40, 30}, {40, 30}, {20, 15}, true, {20, 15}},  // same size: follows exactly
      {{40, 30}, {80, 60}, {20, 15}, true, {40, 30}},  // twice the image stays twice
      {{40, 30}, {50, 30}, {20, 15}, true, {25, 15}},  {{40, 30}, {10, 6}, {60, 45}, true, {15, 9}},
      {{40, 30}, {5, 3}, {20, 15}, true, {2, 2}},       // 2.5 and 1.5: halves to even
      {{40, 30}, {3, 3}, {1, 1}, true, {1, 1}},         // never below 1 x 1
      {{40, 30}, {50, 30}, {20, 15}, false, {50, 30}},  // the original untouched
  };
  for (const TCase &c : cases) {
    FillImage(Doc->Image, c.Image.X, c.Image.Y, 3);
    FillImage(Doc->Original, c.Original.X, c.Original.Y, 4);
    ASSERT_TRUE(Doc->Resize(c.NewSize.X, c.NewSize.Y, c.WithOriginal));
    EXPECT_EQ(Doc->Image.Width(), c.NewSize.X);
    EXPECT_EQ(Doc->Image.Height(), c.NewSize.Y);
    EXPECT_EQ((TVxPoint{Doc->Original.Width(), Doc->Original.Height()}), c.ExpectedOriginal)
        << c.Original.X << "x" << c.Original.Y << " -> " << c.NewSize.X;
    EXPECT_EQ(Doc->Backup.GetBounds(), Doc->WorkingArea());
  }
  const std::vector<uint8_t> kept = docfakes::PixelsOf(*Doc->ImagePixels());
  // A zero width is refused and leaves the pixels as they were.
  EXPECT_FALSE(Doc->Resize(0, 5, true));
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), kept);
}

TEST_F(GraphicsDocumentTest, GeometryOperationsChangeBothImagesAndTheBackup) {
  TVxLTBitmap image, original;
  FillImage(image, 40, 30, 1);
  FillImage(original, 40, 30, 2);
  struct TCase {
    bool (TVxGraphicsDocument::*Document)();
    bool (TVxLTBitmap::*Bitmap)();
  };
  // Each document operation is paired with the same bitmap operation. The local image and original
  // replay the same sequence to give the expected pixels after every step.
  const TCase cases[] = {{&TVxGraphicsDocument::RotateLeft, &TVxLTBitmap::RotateLeft},
                         {&TVxGraphicsDocument::RotateRight, &TVxLTBitmap::RotateRight},
                         {&TVxGraphicsDocument::FlipHorizontal, &TVxLTBitmap::FlipHorizontal},
                         {&TVxGraphicsDocument::FlipVertical, &TVxLTBitmap::FlipVertical}};
  for (const TCase &c : cases) {
    ASSERT_TRUE((Doc.get()->*c.Document)());
    ASSERT_TRUE((image.*c.Bitmap)());
    ASSERT_TRUE((original.*c.Bitmap)());
    EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), PixelsOf(*image.Pixels()));
    EXPECT_EQ(PixelsOf(*Doc->OriginalPixels()), PixelsOf(*original.Pixels()));
    EXPECT_EQ(PixelsOf(Doc->Backup), PixelsOf(*image.Pixels()));
  }
  EXPECT_EQ(Editor->ShownSizes.size(), 4u);
  // The first step rotates the 40x30 image, so the editor shows 30x40. Each of the four steps
  // shows one size.
  EXPECT_EQ(Editor->ShownSizes[0], (TVxPoint{30, 40}));

  // Whole-image buffers round trip, with or without the original.
  TVxPixelBuffer savedImage, savedOriginal;
  ASSERT_TRUE(Doc->SaveToBuffers(savedImage, &savedOriginal));
  ASSERT_TRUE(Doc->Crop({0, 0, 3, 3}));
  // Restoring with a null original brings back only the image, so the original keeps the 3-pixel
  // width left by the crop.
  ASSERT_TRUE(Doc->RestoreFromBuffers(savedImage, nullptr));
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels()), PixelsOf(*image.Pixels()));
  EXPECT_EQ(Doc->Original.Width(), 3);
  ASSERT_TRUE(Doc->RestoreFromBuffers(savedImage, &savedOriginal));
  EXPECT_EQ(PixelsOf(*Doc->OriginalPixels()), PixelsOf(*original.Pixels()));
  EXPECT_EQ(PixelsOf(Doc->Backup), PixelsOf(*image.Pixels()));
}

TEST_F(GraphicsDocumentTest, CanvasSizeKeepsTheTopLeftAndEveryToolGetsTheNewPixels) {
  TVxLTBitmap image;
  FillImage(image, 40, 30, 1);
  // No tool is current yet, and the tool still receives the new pixel buffer.
  ASSERT_TRUE(Doc->SetCanvasSize(50, 20, false));
  EXPECT_EQ(First->GivenPixels, Doc->ImagePixels());
  Editor->CurrentTool = First;
  ASSERT_TRUE(Doc->SetCanvasSize(45, 25, false));
  // Current or not, every tool follows.
  EXPECT_EQ(First->GivenPixels, Doc->ImagePixels());
  EXPECT_EQ(Second->GivenPixels, Doc->ImagePixels());
  EXPECT_EQ(Doc->Original.BoundsRect(), (TVxRect{0, 0, 40, 30}));
  // The 50x20 canvas already cut the height to 20, so only rows 0 to 20 of the first 40 columns
  // keep their old pixels.
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels(), {0, 0, 40, 20}),
            PixelsOf(*image.Pixels(), {0, 0, 40, 20}));
  // Columns 40 to 45 lie beyond the old 40-pixel width in every row, so all 5 x 25 pixels, at 3
  // bytes each, must be zero.
  EXPECT_EQ(PixelsOf(*Doc->ImagePixels(), {40, 0, 45, 25}), std::vector<uint8_t>(5 * 25 * 3, 0));
  EXPECT_EQ(PixelsOf(Doc->Backup), PixelsOf(*Doc->ImagePixels()));
  // With true the original is resized to the new canvas as well, and the editor shows 10x10.
  ASSERT_TRUE(Doc->SetCanvasSize(10, 10, true));
  EXPECT_EQ(Doc->Original.BoundsRect(), (TVxRect{0, 0, 10, 10}));
  EXPECT_EQ(Editor->ShownSizes.back(), (TVxPoint{10, 10}));
}

// A geometry step made by one tool, undone and redone: every tool hears of
// the area and gets the new pixels each time, and the view and the size
// panels follow the new bounds.
TEST_F(GraphicsDocumentTest, GeometryStepsTellEveryToolAndRefreshTheView) {
  TFakeView *view = MakeView();
  Doc->SetSaved(true);
  ASSERT_EQ(PerformImageOperation(Doc->Model(), Second, TVxImageOperation::Resize(20, 10)),
            TVxOperationResult::Done);
  EXPECT_FALSE(Doc->IsSaved());
  struct TMove {
    bool (TVxCommandHistoryList::*Step)();
    TVxRect Bounds;
  };
  // The first entry has no step and checks the state left by the resize itself. The other two undo
  // and redo it, switching between the 20x10 and 40x30 bounds.
  const TMove moves[] = {{nullptr, {0, 0, 20, 10}},
                         {&TVxCommandHistoryList::Undo, {0, 0, 40, 30}},
                         {&TVxCommandHistoryList::Redo, {0, 0, 20, 10}}};
  for (const TMove &move : moves) {
    if (move.Step) {
      Log.clear();
      // Clearing the pointers means the checks below prove that the step itself handed both tools
      // the pixels again.
      First->GivenPixels = Second->GivenPixels = nullptr;
      ASSERT_TRUE((Doc->History().*move.Step)());
    }
    // Each time, the reported area is 0,0,40,30, the larger of the two bounds, and it names the
    // second tool as the one that made the step.
    EXPECT_EQ(Log, (std::vector<std::string>{"first area second 0,0,40,30",
                                             "second area second 0,0,40,30"}));
    EXPECT_EQ(First->GivenPixels, Doc->ImagePixels());
    EXPECT_EQ(Second->GivenPixels, Doc->ImagePixels());
    EXPECT_EQ(Doc->WorkingArea(), move.Bounds);
    EXPECT_EQ(view->DocumentBounds.back(), move.Bounds);
    EXPECT_EQ(Editor->ShownSizes.back(), (TVxPoint{move.Bounds.Right, move.Bounds.Bottom}));
  }
  // The scroll area is updated once each for the resize, the undo and the redo.
  EXPECT_EQ(view->ScrollUpdates, 3);
}

TEST_F(GraphicsDocumentTest, FitBitmapKeepsTheProportions) {
  struct TCase {
    TVxPoint Image;
    int32_t Size;
    TVxPoint Fit;
  };
  // The longer side becomes Size, and the other side follows the same ratio. For example, 30 x
  // 7/40 is 5.25, giving 5. For 100x1, 0.1 still gives a height of 1.
  const TCase cases[] = {{{40, 30}, 20, {20, 15}},
                         {{30, 40}, 20, {15, 20}},
                         {{33, 33}, 10, {10, 10}},
                         {{40, 30}, 7, {7, 5}},  // 5.25
                         {{100, 1}, 10, {10, 1}}};
  for (const TCase &c : cases) {
    FillImage(Doc->Image, c.Image.X, c.Image.Y, 5);
    std::unique_ptr<TVxLTBitmap> fit = Doc->MakeFitBitmap(c.Size);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ((TVxPoint{fit->Width(), fit->Height()}), c.Fit);
    EXPECT_EQ(fit->Format(), PixelFormat24);
  }
  // A zero size gives no bitmap, and so does an unfilled document built without an editor.
  EXPECT_EQ(Doc->MakeFitBitmap(0), nullptr);
  TTestDocument empty(nullptr);
  EXPECT_EQ(empty.MakeFitBitmap(10), nullptr);
}

}  // namespace
