// Whole-image operations as undo steps: every operation undone and redone
// exactly (image, original and backup), with its copies going through the
// history store, raw, compressed or spilled; operations that change nothing
// leave no step; and memory refused anywhere, while an operation runs or
// while its step is undone or redone, changes nothing at all.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/VxCommandHistory.h"
#include "documents/VxEditModel.h"
#include "documents/VxHistoryStore.h"
#include "documents/VxImageOperation.h"
#include "imaging/VxBitmap.h"
#include "platform/PageAllocator.h"
#include "retouch/VxRotation3.h"
#include "support/TestSupport.h"

namespace {

using testsupport::PixelBytes;
using TBytes = std::vector<uint8_t>;
using TKind = TVxImageOperation::TKind;

std::string Str(const TVxRect &r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
         "," + std::to_string(r.Bottom);
}

struct TEventLog : IVxEditModelEvents {
  void ImageAreaChanged(IVxEditOwner *, const TVxRect &rect) override {
    Lines.push_back("area " + Str(rect));
  }
  void ImageRectChanged(const TVxRect &) override {}
  void ImageModified() override { Lines.push_back("modified"); }
  void GeometryChanged() override { Lines.push_back("geometry"); }
  std::vector<std::string> Lines;
};

struct TTool : IVxEditOwner {
  void EndEdit() override {}
};

// Everything an operation may change, to compare before and after.
struct TSnapshot {
  TBytes Image, Original, Backup;
  TVxRect ImageBounds, OriginalBounds, BackupBounds;
  bool operator==(const TSnapshot &) const = default;
};

// One operation of a session; Draft runs it with the draft switch on.
struct TStep {
  const char *Name;
  TVxImageOperation Op;
  bool Draft = false;
};

class ImageOperationTest : public ::testing::Test {
 protected:
  void SetUp() override { Use(uint64_t(256) << 20); }
  void TearDown() override {
    platform::FailNextPageAllocations(0);
    SetDraftResampling(false);
  }

  // A fresh document of 40 x 30 (image and original differ) whose steps
  // keep their copies in a store of budget bytes that spills to Spill.
  void Use(uint64_t budget, int32_t width = 40, int32_t height = 30) {
    Model.reset();
    History = std::make_unique<TVxCommandHistoryList>();
    Model = std::make_unique<TVxEditModel>(*History);
    Store = TVxHistoryStore::Create({budget, Spill.Path()});
    Model->SetHistoryStore(Store);
    testsupport::FillImage(Model->Image, width, height, 1);
    testsupport::FillImage(Model->Original, width, height, 2);
    ASSERT_TRUE(Model->UpdateBackup());
    Model->SetEvents(&Events);
  }

  TSnapshot Snap() const {
    TSnapshot s;
    if (const TVxPixels *image = Model->ImagePixels()) {
      s.Image = PixelBytes(*image);
      s.ImageBounds = image->GetBounds();
    }
    if (const TVxPixels *original = Model->OriginalPixels()) {
      s.Original = PixelBytes(*original);
      s.OriginalBounds = original->GetBounds();
    }
    if (Model->Backup.Bits) s.Backup = PixelBytes(Model->Backup);
    s.BackupBounds = Model->Backup.GetBounds();
    return s;
  }

  TVxOperationResult Perform(const TVxImageOperation &op, bool draft = false) {
    SetDraftResampling(draft);
    const TVxOperationResult result = PerformImageOperation(*Model, &Tool, op);
    SetDraftResampling(false);
    return result;
  }

  static int32_t StoredCopies(const TVxHistoryStore::TUsage &usage) {
    return usage.Raw + usage.Packed + usage.Spilled;
  }

  testsupport::TempDir Spill;
  std::unique_ptr<TVxCommandHistoryList> History;
  std::shared_ptr<TVxHistoryStore> Store;
  std::unique_ptr<TVxEditModel> Model;
  TEventLog Events;
  TTool Tool;
};

// A session over every operation, each building on the one before (so the
// original comes to differ in size from the image, and a resize with the
// draft kernel is redone after the switch went off). Each step is undone
// and redone at once, then the whole session is undone and redone, with
// the copies in memory and then with nearly all of them spilled.
TEST_F(ImageOperationTest, EveryOperationUndoesAndRedoesExactly) {
  const TStep steps[] = {
      {"rotate left", TVxImageOperation::Turn(TKind::RotateLeft)},
      {"flip horizontal", TVxImageOperation::Turn(TKind::FlipHorizontal)},
      {"resize up", TVxImageOperation::Resize(57, 41)},
      {"rotate right", TVxImageOperation::Turn(TKind::RotateRight)},
      {"crop partly outside", TVxImageOperation::Crop({-5, 10, 25, 90})},
      {"flip vertical", TVxImageOperation::Turn(TKind::FlipVertical)},
      {"canvas without original", {TKind::CanvasSize, {}, 33, 50, false}},
      {"straighten with an original of other size", TVxImageOperation::Straighten(0.3L, false)},
      {"resize with an original of other size", TVxImageOperation::Resize(22, 17)},
      {"resize in draft", TVxImageOperation::Resize(13, 11), true},
      {"canvas with original", TVxImageOperation::CanvasSize(20, 9)},
      {"crop", TVxImageOperation::Crop({2, 1, 19, 8})},
      {"straighten and cut", TVxImageOperation::Straighten(-0.1L, true)},
      {"resize without original", {TKind::Resize, {}, 30, 20, false}},
  };
  for (const uint64_t budget : {uint64_t(256) << 20, uint64_t(4096)}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    Use(budget);
    std::vector<TSnapshot> session{Snap()};
    for (const TStep &step : steps) {
      SCOPED_TRACE(step.Name);
      const TSnapshot before = Snap();
      const TVxRect bounds = Model->WorkingArea();
      Events.Lines.clear();
      ASSERT_EQ(Perform(step.Op, step.Draft), TVxOperationResult::Done);
      const TSnapshot after = Snap();
      ASSERT_NE(after, before);
      EXPECT_EQ(after.Backup, after.Image);
      EXPECT_EQ(after.BackupBounds, after.ImageBounds);

      ASSERT_EQ(History->Count(), static_cast<int32_t>(session.size()));
      auto *state = dynamic_cast<TVxCustomGraphicsCommandState *>(History->LastDone());
      ASSERT_NE(state, nullptr);
      EXPECT_EQ(state->Tool, &Tool);
      const TVxRect rect =
          step.Op.Kind == TKind::Crop ? IntersectRect(step.Op.Rect, bounds) : bounds;
      EXPECT_EQ(state->Rect, rect);
      const bool turn = static_cast<uint8_t>(step.Op.Kind) <= 4;
      EXPECT_EQ(dynamic_cast<TVxRotateCommandState *>(state) != nullptr, turn);
      EXPECT_EQ(Events.Lines,
                (std::vector<std::string>{"geometry", "area " + Str(rect), "modified"}));

      Events.Lines.clear();
      ASSERT_TRUE(History->Undo());
      EXPECT_EQ(Snap(), before);
      EXPECT_EQ(Events.Lines, (std::vector<std::string>{"geometry", "area " + Str(rect)}));
      Events.Lines.clear();
      ASSERT_TRUE(History->Redo());
      EXPECT_EQ(Snap(), after);
      EXPECT_EQ(Events.Lines,
                (std::vector<std::string>{"geometry", "modified", "area " + Str(rect)}));
      session.push_back(after);
    }
    Store->WaitUntilSettled();
    if (budget < 65536) {
      EXPECT_GT(Store->Usage().Spilled, 0);
    }
    for (size_t i = session.size() - 1; i > 0; --i) {
      ASSERT_TRUE(History->Undo());
      ASSERT_EQ(Snap(), session[i - 1]) << steps[i - 1].Name;
    }
    for (size_t i = 1; i < session.size(); ++i) {
      ASSERT_TRUE(History->Redo());
      ASSERT_EQ(Snap(), session[i]) << steps[i - 1].Name;
    }
  }
}

// The original turns with the image through the same canvas and crop, so
// it stays over the pixels it shows the history brush and the comparison;
// a redo puts the kept result back instead of rendering again.
TEST_F(ImageOperationTest, StraighteningTurnsTheOriginalAlongAndRedoesWithoutRendering) {
  Use(uint64_t(256) << 20, 61, 43);
  TVxPixelBuffer image, original;
  ASSERT_TRUE(Model->SaveToBuffers(image, &original));
  for (const bool autoCrop : {false, true}) {
    SCOPED_TRACE(autoCrop ? "cut" : "whole canvas");
    const long double angle = 0.15L;
    const TVxRotation3Geometry g = Rotation3Geometry(61, 43, angle);
    const TVxRect window = autoCrop ? FindAutoCropRect(Rotation3OutsideMap(g))
                                    : TVxRect{0, 0, g.NewWidth, g.NewHeight};
    EXPECT_EQ(window.Width() < g.NewWidth, autoCrop);
    TVxPixelBuffer wantImage(PixelFormat24, {0, 0, window.Width(), window.Height()});
    TVxPixelBuffer wantOriginal(PixelFormat24, {0, 0, window.Width(), window.Height()});
    ASSERT_TRUE(RenderRotation3(image, g, RadialFilterHermite, window, wantImage));
    ASSERT_TRUE(RenderRotation3(original, g, RadialFilterHermite, window, wantOriginal));

    int32_t reports = 0, lastDone = 0, lastTotal = 0;
    TVxImageOperation op = TVxImageOperation::Straighten(angle, autoCrop);
    op.Progress = [&](int32_t done, int32_t total) {
      ++reports;
      lastDone = done;
      lastTotal = total;
    };
    ASSERT_EQ(Perform(op), TVxOperationResult::Done);
    EXPECT_EQ(lastDone, 2 * window.Width());
    EXPECT_EQ(lastTotal, 2 * window.Width());
    const TSnapshot after = Snap();
    EXPECT_EQ(after.ImageBounds, (TVxRect{0, 0, window.Width(), window.Height()}));
    EXPECT_EQ(after.Image, PixelBytes(wantImage));
    EXPECT_EQ(after.OriginalBounds, after.ImageBounds);
    EXPECT_EQ(after.Original, PixelBytes(wantOriginal));

    reports = 0;
    ASSERT_TRUE(History->Undo());
    EXPECT_EQ(Model->ImagePixels()->GetBounds(), (TVxRect{0, 0, 61, 43}));
    EXPECT_EQ(PixelBytes(*Model->OriginalPixels()), PixelBytes(original));
    ASSERT_TRUE(History->Redo());
    EXPECT_EQ(Snap(), after);
    EXPECT_EQ(reports, 0);
    ASSERT_TRUE(History->Undo());
  }
}

TEST_F(ImageOperationTest, FourRightTurnsAreTheIdentityAndKeepNoPixels) {
  const TSnapshot start = Snap();
  for (int turn = 0; turn < 4; ++turn) {
    ASSERT_EQ(Perform(TVxImageOperation::Turn(TKind::RotateRight)), TVxOperationResult::Done);
    EXPECT_EQ(Model->Image.Width(), turn % 2 == 0 ? 30 : 40);
  }
  EXPECT_EQ(Snap(), start);
  EXPECT_EQ(History->Count(), 4);
  EXPECT_EQ(StoredCopies(Store->Usage()), 0);
}

// Resize and crop steps keep the image and the original in the store, which
// compresses and spills them like every other step's pixels: a session of
// whole-image steps holds no more memory than the budget.
TEST_F(ImageOperationTest, CopiesGoThroughTheHistoryStoreWithinItsBudget) {
  const uint64_t budget = 256 << 10;
  Use(budget, 300, 200);
  ASSERT_EQ(Perform(TVxImageOperation::Resize(280, 190)), TVxOperationResult::Done);
  Store->WaitUntilSettled();
  TVxHistoryStore::TUsage usage = Store->Usage();
  EXPECT_EQ(StoredCopies(usage), 2);  // the image and the original
  EXPECT_GT(usage.Packed, 0);         // the older is compressed already

  for (int step = 0; step < 6; ++step) {
    const auto op = step % 2 ? TVxImageOperation::Resize(300 - step, 200)
                             : TVxImageOperation::Crop({1, 0, 1000, 1000});
    ASSERT_EQ(Perform(op), TVxOperationResult::Done);
  }
  Store->WaitUntilSettled();
  usage = Store->Usage();
  EXPECT_EQ(StoredCopies(usage), 14);
  EXPECT_GT(usage.Spilled, 0);
  EXPECT_LE(usage.MemoryBytes, budget);
}

// A crop of no width or height, one outside the image, a size below 1 or an
// empty document: nothing changes, nobody is told, and no step is pushed,
// so the step that could be redone stays.
TEST_F(ImageOperationTest, OperationsThatChangeNothingLeaveNoStep) {
  ASSERT_EQ(Perform(TVxImageOperation::Turn(TKind::FlipVertical)), TVxOperationResult::Done);
  ASSERT_TRUE(History->Undo());
  const TSnapshot start = Snap();
  const TVxImageOperation ops[] = {
      TVxImageOperation::Crop({5, 5, 5, 20}),   TVxImageOperation::Crop({5, 5, 20, 5}),
      TVxImageOperation::Crop({40, 0, 60, 30}), TVxImageOperation::Crop({10, 20, 5, 25}),
      TVxImageOperation::Resize(0, 10),         TVxImageOperation::Resize(10, -3),
      TVxImageOperation::CanvasSize(0, 5),      TVxImageOperation::CanvasSize(5, 0),
  };
  for (const TVxImageOperation &op : ops) {
    Events.Lines.clear();
    EXPECT_EQ(Perform(op), TVxOperationResult::NothingToDo) << Str(op.Rect) << " " << op.Width;
    EXPECT_EQ(Snap(), start);
    EXPECT_TRUE(Events.Lines.empty());
    EXPECT_EQ(History->Count(), 1);
    EXPECT_TRUE(History->CanRedo());
  }
  Model->Image.Discard();
  EXPECT_EQ(Perform(TVxImageOperation::Turn(TKind::RotateLeft)), TVxOperationResult::NothingToDo);
  EXPECT_EQ(History->Count(), 1);
}

// Memory refused at each allocation an operation makes in turn (the new
// image, the new original, the backup): the operation is refused and the
// image, the original, the backup and the history, with its redo step, are
// exactly as they were. Then a resize too large to be had at all.
TEST_F(ImageOperationTest, MemoryRefusedAnywhereChangesNothing) {
  const TStep steps[] = {
      {"rotate left", TVxImageOperation::Turn(TKind::RotateLeft)},
      {"rotate right", TVxImageOperation::Turn(TKind::RotateRight)},
      {"resize", TVxImageOperation::Resize(20, 15)},
      {"crop", TVxImageOperation::Crop({3, 3, 30, 20})},
      {"canvas", TVxImageOperation::CanvasSize(50, 60)},
      {"flip", TVxImageOperation::Turn(TKind::FlipHorizontal)},
      {"straighten", TVxImageOperation::Straighten(0.2L, true)},
  };
  ASSERT_EQ(Perform(TVxImageOperation::Turn(TKind::FlipVertical)), TVxOperationResult::Done);
  ASSERT_TRUE(History->Undo());
  const TSnapshot start = Snap();
  for (const TStep &step : steps) {
    for (int after = 0;; ++after) {
      SCOPED_TRACE(std::string(step.Name) + ", allocation " + std::to_string(after + 1));
      Events.Lines.clear();
      platform::FailNextPageAllocations(1, after);
      const TVxOperationResult result = Perform(step.Op);
      const bool reached = platform::PendingPageAllocationFailures() == 0;
      platform::FailNextPageAllocations(0);
      if (!reached) {
        // Every allocation of the operation was had: it ran.
        ASSERT_EQ(result, TVxOperationResult::Done);
        ASSERT_TRUE(History->Undo());
        ASSERT_EQ(Snap(), start);
        break;
      }
      EXPECT_EQ(result, TVxOperationResult::Refused);
      EXPECT_EQ(Snap(), start);
      EXPECT_TRUE(Events.Lines.empty());
      EXPECT_EQ(History->Count(), 1);
      EXPECT_TRUE(History->CanRedo());
    }
  }

  platform::FailNextPageAllocations(1);
  EXPECT_EQ(Perform(TVxImageOperation::Resize(32767, 32767)), TVxOperationResult::Refused);
  platform::FailNextPageAllocations(0);
  EXPECT_EQ(Snap(), start);
  EXPECT_EQ(History->Count(), 1);
  EXPECT_TRUE(History->CanRedo());
}

// An undo or redo that cannot have its memory (to bring a copy back, or for
// the result) fails and changes nothing; the history stays where it was,
// and the next try succeeds. With the copies compressed as well.
TEST_F(ImageOperationTest, AnUndoOrRedoWithoutMemoryChangesNothing) {
  const TStep steps[] = {
      {"resize", TVxImageOperation::Resize(50, 20)},
      {"crop", TVxImageOperation::Crop({3, 3, 30, 20})},
      {"canvas", TVxImageOperation::CanvasSize(45, 25)},
      {"rotate left", TVxImageOperation::Turn(TKind::RotateLeft)},
      {"straighten", TVxImageOperation::Straighten(-0.4L, true)},
  };
  for (const uint64_t budget : {uint64_t(256) << 20, uint64_t(4096)}) {
    for (const TStep &step : steps) {
      SCOPED_TRACE(std::string(step.Name) + ", budget " + std::to_string(budget));
      Use(budget);
      const TSnapshot before = Snap();
      ASSERT_EQ(Perform(step.Op), TVxOperationResult::Done);
      const TSnapshot after = Snap();
      Store->WaitUntilSettled();
      for (const bool undo : {true, false}) {
        const TSnapshot &from = undo ? after : before;
        const TSnapshot &to = undo ? before : after;
        for (int allowed = 0;; ++allowed) {
          platform::FailNextPageAllocations(1, allowed);
          const bool moved = undo ? History->Undo() : History->Redo();
          const bool reached = platform::PendingPageAllocationFailures() == 0;
          platform::FailNextPageAllocations(0);
          if (!reached) {
            ASSERT_TRUE(moved);
            ASSERT_EQ(Snap(), to);
            break;
          }
          ASSERT_FALSE(moved) << (undo ? "undo" : "redo") << " at allocation " << allowed + 1;
          ASSERT_EQ(Snap(), from);
          ASSERT_EQ(History->GetPosition(), undo ? 1 : 0);
        }
      }
    }
  }
}

}  // namespace
