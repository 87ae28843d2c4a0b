/*
 * Keeps the working image, the original and the backup in step, and turns an open edit into undo
 * steps. An edit gathers a changed rectangle clipped to the image. A commit pushes one step over
 * that rectangle onto the shared history and then copies the committed pixels into the backup; if
 * the step is refused, the image goes back to the backup. Geometry operations build every new
 * bitmap and the backup's block first and only then swap them in through Replace, so refused
 * memory leaves all three images untouched. FImageVersion moves on each notified rectangle, backup
 * update and geometry change.
 */
#include "documents/VxEditModel.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "documents/VxGraphicsCommandState.h"
#include "imaging/VxBitmap.h"
#include "imaging/VxResamplers.h"

namespace {

// Scales a side of the original by the ratio the image side changes by, rounded with RoundHalfEven
// and never below 1: side 300 with the image going from 600 to 200 gives 300 * 200 / 600 = 100.
// With oldSide 0 there is no ratio, so the new side is used as it is.
int32_t ScaledSide(int32_t side, int32_t newSide, int32_t oldSide) {
  if (oldSide <= 0) return std::max(newSide, 1);
  const double scaled = static_cast<double>(side) * newSide / oldSide;
  return static_cast<int32_t>(std::max<int64_t>(RoundHalfEven(scaled), 1));
}

// The resampler's tables come from the heap: memory refused there is
// refused memory like a refused block, not the end of the program.
bool ResampleRefusable(const TVxLTBitmap &from, TVxLTBitmap &onto, bool draft) {
  try {
    return from.ResampleOnto(onto, draft);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

bool SameSurface(const TVxPixels &a, const TVxPixels &b) {
  // Only format and bounds are compared, never the pixels, and a surface without bits never
  // matches.
  return a.Bits && b.Bits && a.Format == b.Format && a.GetBounds() == b.GetBounds();
}

}  // namespace

// --- Edit protocol -----------------------------------------------------------

TVxHistoryStore &TVxEditModel::HistoryStore() {
  if (!FStore) FStore = TVxHistoryStore::Create();
  return *FStore;
}

void TVxEditModel::BeginEdit(IVxEditOwner *owner) {
  // The open edit is closed through its owner first, so that owner commits before the rectangle is
  // emptied for the new owner.
  if (EditActive) EndEdit(true);
  FChangedRect = {};
  FEditOwner = owner;
  EditActive = true;
}

void TVxEditModel::EndEdit(bool askOwner) {
  EditActive = false;
  // The owner commits from the changed rectangle, so it is cleared only after.
  if (askOwner && FEditOwner) FEditOwner->EndEdit();
  FChangedRect = {};
}

void TVxEditModel::ResetEdit() {
  EditActive = false;
  FEditOwner = nullptr;
  FChangedRect = {};
}

void TVxEditModel::AddChangedRect(const TVxRect &rect, bool replace) {
  const TVxRect inside = IntersectRect(rect, WorkingArea());
  // Clipping before the union keeps ChangedRect inside the working area. An empty clip with
  // replace still empties the rectangle, but it sends no notification.
  FChangedRect = replace ? inside : UnionRect(FChangedRect, inside);
  if (!inside.IsEmpty()) NotifyImageRectChanged(inside);
}

bool TVxEditModel::BackupMatchesImage() const {
  const TVxPixels *image = ImagePixels();
  return image && SameSurface(Backup, *image);
}

bool TVxEditModel::CommitChanges(IVxEditOwner *owner) {
  return CommitChanges(owner, [this, owner](const TVxRect &rect) {
    return NewCommandState<TVxGraphicsCommandState>(owner, rect, this);
  });
}

bool TVxEditModel::CommitChanges(IVxEditOwner *owner, const TStateMaker &makeState) {
  // Only the owner of the edit commits it: a tool that still remembers an
  // edit that has been taken over must not commit another tool's changes.
  const TVxRect changed = IntersectRect(FChangedRect, WorkingArea());
  // Both cases return true: no step was lost, so the caller sees no failure.
  if (changed.IsEmpty() || owner != FEditOwner) return true;
  if (!AddCommandState(makeState(changed))) {
    // With no undo step the changes cannot be kept, so the image goes back to the backup and the
    // edit is dropped without asking its owner.
    RestoreFromBackup();
    ResetEdit();
    return false;
  }
  // When the surfaces match, only the committed rows are copied into the backup. Otherwise the
  // bounds have moved since the backup was taken, and UpdateBackup rebuilds it whole.
  if (BackupMatchesImage())
    CopyPixelRows(Backup, *ImagePixels(), changed);
  else
    UpdateBackup();
  return true;
}

void TVxEditModel::RestoreFromBackup() {
  TVxPixels *image = ImagePixels();
  // Without pixels on both sides, or with different formats, nothing is copied. Otherwise only the
  // overlap of the two bounds is restored.
  if (!image || !image->Bits || !Backup.Bits || Backup.Format != image->Format) return;
  const TVxRect overlap = IntersectRect(image->GetBounds(), Backup.GetBounds());
  if (overlap.IsEmpty()) return;
  CopyPixelRows(*image, Backup, overlap);
  NotifyImageRectChanged(overlap);
}

bool TVxEditModel::UpdateBackup() {
  // Whoever changed the image may not have said so: a backup that follows
  // it counts as a change.
  ++FImageVersion;
  const TVxPixels *image = ImagePixels();
  if (!image) {
    Backup.Clear();
    return true;
  }
  if (BackupMatchesImage()) {
    CopyPixelRows(Backup, *image, image->GetBounds());
    return true;
  }
  TVxPixelBuffer copy(image->Format, image->GetBounds());
  // The new block was refused and the old backup stays; this counts as success only for an image
  // with empty bounds.
  if (!copy.Bits) return image->GetBounds().IsEmpty();
  copy.Assign(*image);
  Backup.Swap(copy);
  return true;
}

bool TVxEditModel::AddCommandState(std::unique_ptr<TVxCommandState> state) {
  return FHistory.Push(std::move(state));
}

// --- Geometry ----------------------------------------------------------------

bool TVxEditModel::TakeBackupBlock(const TVxPixels &image, TVxPixelBuffer &block) const {
  block.Clear();
  // An empty block tells Replace that the current backup already fits and can stay.
  if (SameSurface(Backup, image)) return true;
  block.SetFormatAndBounds(image.Format, image.GetBounds());
  return block.Bits != nullptr;
}

bool TVxEditModel::Replace(TVxLTBitmap &image, TVxLTBitmap *original, TVxReplacedImages *replaced,
                           TVxPixelBuffer *backup) {
  const TVxPixels *pixels = image.Pixels();
  if (!pixels) return false;
  TVxPixelBuffer next;
  if (backup) next.Swap(*backup);
  // The block the caller passed in is used when it fits the new image; otherwise the current
  // backup may fit already; only when neither fits is a new block taken.
  if (!(next.Bits ? SameSurface(next, *pixels) : SameSurface(Backup, *pixels)) &&
      !TakeBackupBlock(*pixels, next))
    return false;
  // Nothing below can fail.
  Image.Swap(image);
  if (original) Original.Swap(*original);
  if (next.Bits) Backup.Swap(next);
  // The backup takes the whole new image, so the next edit reads from the new pixels.
  CopyPixelRows(Backup, *ImagePixels(), WorkingArea());
  if (replaced) {
    // After the swaps the caller's bitmaps hold the old blocks; they move to replaced instead of
    // staying there.
    image.ReleaseToBuffer(replaced->Image);
    if (original)
      original->ReleaseToBuffer(replaced->Original);
    else
      replaced->Original.Clear();
  }
  ++FImageVersion;
  if (Events) Events->GeometryChanged();
  return true;
}

bool TVxEditModel::Turn(bool (TVxLTBitmap::*turn)(TVxLTBitmap &) const) {
  TVxLTBitmap image, original;
  // The rotated copies are made before anything is replaced, so a failure on the original leaves
  // the model as it was.
  if (!(Image.*turn)(image)) return false;
  const bool withOriginal = OriginalPixels() != nullptr;
  if (withOriginal && !(Original.*turn)(original)) return false;
  return Replace(image, withOriginal ? &original : nullptr, nullptr);
}

bool TVxEditModel::Flip(bool (TVxLTBitmap::*flip)()) {
  // Flips work in place and cannot fail on 24-bit images; only a backup of
  // other bounds needs a block, which is had first.
  const TVxPixels *image = ImagePixels();
  const TVxPixels *original = OriginalPixels();
  if (!image || image->Format != PixelFormat24) return false;
  if (original && original->Format != PixelFormat24) return false;
  TVxPixelBuffer next;
  // A block is needed only when the backup's bounds or format differ. Its content does not matter,
  // since the rows are copied over it right after the flip.
  if (!BackupMatchesImage()) {
    next.SetFormatAndBounds(image->Format, image->GetBounds());
    if (!next.Bits) return false;
    Backup.Swap(next);
  }
  (Image.*flip)();
  if (original) (Original.*flip)();
  CopyPixelRows(Backup, *image, WorkingArea());
  ++FImageVersion;
  if (Events) Events->GeometryChanged();
  return true;
}

bool TVxEditModel::RotateLeft() { return Turn(&TVxLTBitmap::RotateLeftTo); }

bool TVxEditModel::RotateRight() { return Turn(&TVxLTBitmap::RotateRightTo); }

bool TVxEditModel::FlipHorizontal() { return Flip(&TVxLTBitmap::FlipHorizontal); }

bool TVxEditModel::FlipVertical() { return Flip(&TVxLTBitmap::FlipVertical); }

bool TVxEditModel::Crop(const TVxRect &rect, TVxReplacedImages *replaced) {
  const TVxRect area = IntersectRect(rect, WorkingArea());
  if (area.IsEmpty()) return false;
  TVxLTBitmap image, original;
  if (!Image.CropTo(area, image)) return false;
  // An original of other bounds (after a canvas change that left it alone)
  // keeps its pixels when the rectangle misses them.
  const bool withOriginal =
      OriginalPixels() && !IntersectRect(area, Original.BoundsRect()).IsEmpty();
  if (withOriginal && !Original.CropTo(area, original)) return false;
  return Replace(image, withOriginal ? &original : nullptr, replaced);
}

bool TVxEditModel::Resize(int32_t width, int32_t height, bool withOriginal) {
  return Resize(width, height, withOriginal, DraftResampling(), nullptr);
}

bool TVxEditModel::Resize(int32_t width, int32_t height, bool withOriginal, bool draft,
                          TVxReplacedImages *replaced) {
  if (width < 1 || height < 1 || !ImagePixels()) return false;
  withOriginal = withOriginal && OriginalPixels();
  // Every block first, in a fixed order: a size that cannot be had is
  // refused at once, before any resampling.
  TVxLTBitmap image, original;
  if (!image.SetSize(width, height, PixelFormat24)) return false;
  if (withOriginal) {
    const int32_t oldWidth = Image.Width(), oldHeight = Image.Height();
    const bool sameSize = Original.Width() == oldWidth && Original.Height() == oldHeight;
    // An original of the image's size gets the requested size exactly; any other is scaled by the
    // same ratio. For example, an original 400 wide with the image going from 800 to 400 gives
    // 200.
    const int32_t w = sameSize ? width : ScaledSide(Original.Width(), width, oldWidth);
    const int32_t h = sameSize ? height : ScaledSide(Original.Height(), height, oldHeight);
    if (!original.SetSize(w, h, PixelFormat24)) return false;
  }
  TVxPixelBuffer backup;
  // The backup's block is taken before the slow resampling, so Replace cannot fail on it.
  if (!TakeBackupBlock(*image.Pixels(), backup)) return false;
  bool originalOk = true;
  std::thread second;
  if (withOriginal) {
    const auto resampleOriginal = [&] {
      originalOk = ResampleRefusable(Original, original, draft);
    };
    // The original on a second processor while this one does the image: the
    // two take as long as one where a processor is free.
    try {
      second = std::thread(resampleOriginal);
    } catch (const std::system_error &) {
      // Without a thread the original is resampled here, before the image.
      resampleOriginal();
    }
  }
  const bool imageOk = ResampleRefusable(Image, image, draft);
  // The join must come first: the other thread writes original and originalOk.
  if (second.joinable()) second.join();
  if (!imageOk || !originalOk) return false;
  return Replace(image, withOriginal ? &original : nullptr, replaced, &backup);
}

bool TVxEditModel::SetCanvasSize(int32_t width, int32_t height, bool withOriginal,
                                 TVxReplacedImages *replaced) {
  if (width < 1 || height < 1) return false;
  TVxLTBitmap image, original;
  if (!Image.CanvasSizeTo(width, height, image)) return false;
  if (withOriginal && !Original.CanvasSizeTo(width, height, original)) return false;
  return Replace(image, withOriginal ? &original : nullptr, replaced);
}

bool TVxEditModel::RestoreFromBuffers(const TVxPixels &image, const TVxPixels *original) {
  TVxLTBitmap nextImage, nextOriginal;
  if (!nextImage.AssignFromBuffer(image)) return false;
  if (original && !nextOriginal.AssignFromBuffer(*original)) return false;
  return Replace(nextImage, original ? &nextOriginal : nullptr, nullptr);
}

bool TVxEditModel::AdoptBuffers(TVxPixelBuffer &image, TVxPixelBuffer *original) {
  if (!image.Bits || (original && !original->Bits)) return false;
  TVxLTBitmap nextImage, nextOriginal;
  nextImage.AdoptBuffer(image);
  if (original) nextOriginal.AdoptBuffer(*original);
  if (Replace(nextImage, original ? &nextOriginal : nullptr, nullptr)) return true;
  // Refused: the blocks go back to their buffers, as promised.
  nextImage.ReleaseToBuffer(image);
  if (original) nextOriginal.ReleaseToBuffer(*original);
  return false;
}

bool TVxEditModel::SaveToBuffers(TVxPixelBuffer &image, TVxPixelBuffer *original) const {
  bool ok = Image.CopyToBuffer(image);
  // Both copies are tried even when the first fails; the result is true only if every requested
  // copy succeeded.
  if (original) ok &= Original.CopyToBuffer(*original);
  return ok;
}

std::unique_ptr<TVxLTBitmap> TVxEditModel::MakeFitBitmap(int32_t size) const {
  const TVxPixels *image = ImagePixels();
  if (!image || size < 1 || image->Format != PixelFormat24) return nullptr;
  const int32_t width = Image.Width();
  const int32_t height = Image.Height();
  int32_t fitWidth = size;
  int32_t fitHeight = size;
  // The longer side gets size and the other side is scaled by MulDiv, never below 1: 800x600 fit
  // to 100 gives 100x75.
  if (width >= height)
    fitHeight = std::max(MulDiv(height, size, width), 1);
  else
    fitWidth = std::max(MulDiv(width, size, height), 1);
  auto bitmap = std::make_unique<TVxLTBitmap>();
  if (!bitmap->SetSize(fitWidth, fitHeight, PixelFormat24)) return nullptr;
  const TVxRect bounds = bitmap->BoundsRect();
  Resample(*bitmap->Pixels(), bounds, bounds, TLanczosResampler(), Image.BoundsRect(), *image);
  return bitmap;
}

// --- Events ------------------------------------------------------------------

void TVxEditModel::NotifyImageAreaChanged(IVxEditOwner *owner, const TVxRect &rect) {
  if (Events) Events->ImageAreaChanged(owner, rect);
}

void TVxEditModel::NotifyImageRectChanged(const TVxRect &rect) {
  // Each notified rectangle gives a new version, so the history store does not take its earlier
  // compressed copy as current.
  ++FImageVersion;
  if (Events) Events->ImageRectChanged(rect);
}

void TVxEditModel::NotifyModified() {
  if (Events) Events->ImageModified();
}
