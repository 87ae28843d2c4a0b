#include "documents/VxImageOperation.h"

#include "documents/VxEditModel.h"

namespace {

bool Run(TVxEditModel &model, const TVxImageOperation &op) {
  using TKind = TVxImageOperation::TKind;
  switch (op.Kind) {
    case TKind::RotateLeft:
      return model.RotateLeft();
    case TKind::RotateRight:
      return model.RotateRight();
    case TKind::FlipHorizontal:
      return model.FlipHorizontal();
    case TKind::FlipVertical:
      return model.FlipVertical();
    case TKind::Resize:
      return model.Resize(op.Width, op.Height, op.WithOriginal);
    case TKind::Crop:
      return model.Crop(op.Rect);
    case TKind::CanvasSize:
      return model.SetCanvasSize(op.Width, op.Height, op.WithOriginal);
  }
  return false;
}

}  // namespace

TVxOperationResult PerformImageOperation(TVxEditModel &model, IVxEditOwner *tool,
                                         const TVxImageOperation &op) {
  // TODO(geometry undo step): keep the step; until then the operation runs alone.
  (void)tool;
  if (!model.ImagePixels()) return TVxOperationResult::NothingToDo;
  return Run(model, op) ? TVxOperationResult::Done : TVxOperationResult::Refused;
}
