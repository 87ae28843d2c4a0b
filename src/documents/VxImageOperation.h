#pragma once
// The operations that turn, mirror, cut or resample the whole image (and the
// original with it), each as one undo step made by a tool. A tool names the
// operation; the step keeps what it needs to go back (only the operation when
// it is exactly invertible, else copies of the image and the original, kept
// in the document's history store like every other step's pixels).

#include <cstdint>

#include "base/VxTypes.h"

class IVxEditOwner;
class TVxEditModel;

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
  };
  TKind Kind = TKind::RotateRight;
  // Crop: the rectangle to keep (cut to the image).
  TVxRect Rect;
  // Resize and CanvasSize: the new size.
  int32_t Width = 0;
  int32_t Height = 0;
  // Resize and CanvasSize: the original follows the image.
  bool WithOriginal = true;

  static TVxImageOperation Turn(TKind kind) { return {kind, {}, 0, 0, true}; }
  static TVxImageOperation Resize(int32_t width, int32_t height) {
    return {TKind::Resize, {}, width, height, true};
  }
  static TVxImageOperation Crop(const TVxRect &rect) { return {TKind::Crop, rect, 0, 0, true}; }
  static TVxImageOperation CanvasSize(int32_t width, int32_t height) {
    return {TKind::CanvasSize, {}, width, height, true};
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
