#pragma once
// The operations that turn, mirror, cut or resample the whole image (and the
// original with it), each as one undo step made by a tool. A tool names the
// operation; the step keeps what it needs to go back (only the operation when
// it is exactly invertible, else copies of the image and the original, kept
// in the document's history store like every other step's pixels).

#include <cstdint>
#include <functional>

#include "base/VxTypes.h"
#include "documents/VxGraphicsCommandState.h"
#include "documents/VxHistoryStore.h"

struct TVxImageOperation {
  // The first four are the rotation codes scripts and the rotate step use.
  enum class TKind : uint8_t {
    RotateLeft = 1,
    RotateRight = 2,
    FlipHorizontal = 3,
    FlipVertical = 4,
    Resize,
    Crop,
    CanvasSize,
    Straighten,
  };
  TKind Kind = TKind::RotateRight;
  // Crop: the rectangle to keep (cut to the image).
  TVxRect Rect;
  // Resize and CanvasSize: the new size.
  int32_t Width = 0;
  int32_t Height = 0;
  // Resize and CanvasSize: the original follows the image.
  bool WithOriginal = true;
  // Straighten: the turn in radians, and whether to cut to the clean
  // rectangle around the centre.
  long double Angle = 0;
  bool AutoCrop = false;
  // Straighten: the columns rendered of the columns to render, as they go.
  std::function<void(int32_t, int32_t)> Progress{};

  static TVxImageOperation Turn(TKind kind) { return {kind, {}, 0, 0, true}; }
  static TVxImageOperation Resize(int32_t width, int32_t height) {
    return {TKind::Resize, {}, width, height, true};
  }
  static TVxImageOperation Crop(const TVxRect &rect) { return {TKind::Crop, rect, 0, 0, true}; }
  static TVxImageOperation CanvasSize(int32_t width, int32_t height) {
    return {TKind::CanvasSize, {}, width, height, true};
  }
  static TVxImageOperation Straighten(long double angle, bool autoCrop) {
    TVxImageOperation op{TKind::Straighten, {}, 0, 0, true};
    op.Angle = angle;
    op.AutoCrop = autoCrop;
    return op;
  }
};

enum class TVxOperationResult : uint8_t {
  Done,
  // op changes nothing (an empty crop, a size below 1, no image).
  NothingToDo,
  // Memory for the result or for the undo step was refused.
  Refused,
};

// Runs op on model and pushes its undo step, made by tool, onto the model's
// history. Unless Done, the image, the original, the backup and the history
// are as they were.
TVxOperationResult PerformImageOperation(TVxEditModel &model, IVxEditOwner *tool,
                                         const TVxImageOperation &op);

// A turn or a mirror. Each is exactly invertible, so the step keeps only
// which one ran: undo runs the inverse, redo the operation again. Rect is
// the image bounds before the operation.
class TVxRotateCommandState : public TVxCustomGraphicsCommandState {
 public:
  // A rotation code of TVxImageOperation (1 to 4).
  uint8_t Operation = 2;
  // The code that takes Operation back.
  static uint8_t Inverse(uint8_t operation);
  // Runs the operation of a code on model; false, with nothing changed,
  // when memory was refused or the code is unknown.
  static bool Run(TVxEditModel &model, uint8_t operation);

  void Undo() override { TryUndo(); }
  void Redo() override { TryRedo(); }
  bool TryUndo() override;
  bool TryRedo() override;
};

// A step whose operation loses pixels (crop, resize, canvas size). It keeps
// the image and the original as they were before, in the model's history
// store like every other step's pixels; undo puts them back exactly, redo
// runs the operation again, which gives the same pixels again.
class TVxImageCopyCommandState : public TVxCustomGraphicsCommandState {
 public:
  // Takes the replaced blocks over into the model's store (no copy).
  void Keep(TVxReplacedImages &replaced);
  bool IsComplete() const override { return static_cast<bool>(ImageCopy); }
  void Undo() override { TryUndo(); }
  void Redo() override { TryRedo(); }
  // False, with nothing changed, when a copy cannot be brought back or
  // memory for the result is refused.
  bool TryUndo() override;
  bool TryRedo() override;

  TVxStoredPixels ImageCopy;
  // Empty when the operation left the original alone.
  TVxStoredPixels OriginalCopy;

 protected:
  // The operation once more, on Model.
  virtual bool RunAgain() = 0;
};

// Rect: the image bounds before the resize.
class TVxResizeCommandState : public TVxImageCopyCommandState {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  bool WithOriginal = true;
  // The kernel of the first run, so that a redo gives the same pixels
  // whatever the draft switch says by then.
  bool Draft = false;

 protected:
  bool RunAgain() override;
};

// Rect: the part of the crop rectangle inside the image.
class TVxCrop2PlusCommandState : public TVxImageCopyCommandState {
 protected:
  bool RunAgain() override;
};

// Rect: the image bounds before the turn. Rendering again would cost a
// second wait, so the step keeps the turned image and original as well,
// like the ones before, in the history store; redo puts them back.
class TVxStraightenCommandState : public TVxImageCopyCommandState {
 public:
  void KeepResult(TVxReplacedImages &result);
  bool IsComplete() const override { return ImageCopy && NewImageCopy; }

  TVxStoredPixels NewImageCopy;
  TVxStoredPixels NewOriginalCopy;

 protected:
  bool RunAgain() override;
};

// Rect: the image bounds before the change.
class TVxCanvasSizeCommandState : public TVxImageCopyCommandState {
 public:
  int32_t Width = 0;
  int32_t Height = 0;
  bool WithOriginal = true;

 protected:
  bool RunAgain() override;
};
