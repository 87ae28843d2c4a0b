/*
 * Runs the whole-image operations on a model and builds their undo steps. PerformImageOperation
 * checks the input, runs the operation on the model, and only after it succeeds makes a step and
 * pushes it through Push. Turns and mirrors keep only their code, and undo by running the inverse.
 * Crop, resize, canvas size and straighten move the replaced image and original into the model's
 * history store. Their undo copies those back with CopyTo and AdoptBuffers, and their redo goes
 * through RunAgain.
 */
#include "documents/VxImageOperation.h"

#include <memory>
#include <utility>

#include "documents/VxEditModel.h"
#include "imaging/VxBitmap.h"

namespace {

using TKind = TVxImageOperation::TKind;

// Pushes a step whose operation has run: the tools hear of the area, the
// document is changed. The steps are complete by then (the rotate step
// needs nothing, the others hold the replaced blocks), so the history
// takes them.
TVxOperationResult Push(TVxEditModel &model, std::unique_ptr<TVxCustomGraphicsCommandState> state,
                        IVxEditOwner *tool, const TVxRect &rect) {
  // The step gets its tool, area and model before the history takes ownership of it; after the
  // next line, state is moved-from.
  state->Create(tool, rect, &model);
  model.AddCommandState(std::move(state));
  model.NotifyModified();
  return TVxOperationResult::Done;
}

}  // namespace

TVxOperationResult PerformImageOperation(TVxEditModel &model, IVxEditOwner *tool,
                                         const TVxImageOperation &op) {
  // Without an image there is nothing to change, so no step is made.
  if (!model.ImagePixels()) return TVxOperationResult::NothingToDo;
  // Read before any operation runs, so the rect pushed is the image bounds from before the change.
  const TVxRect bounds = model.WorkingArea();
  switch (op.Kind) {
    case TKind::RotateLeft:
    case TKind::RotateRight:
    case TKind::FlipHorizontal:
    case TKind::FlipVertical: {
      // The kind's value is the rotation code that Run and Inverse use; for example, RotateLeft
      // gives 1.
      const auto code = static_cast<uint8_t>(op.Kind);
      // The operation runs before a step exists, so a refusal leaves the image and the history as
      // they were.
      if (!TVxRotateCommandState::Run(model, code)) return TVxOperationResult::Refused;
      auto state = std::make_unique<TVxRotateCommandState>();
      state->Operation = code;
      return Push(model, std::move(state), tool, bounds);
    }
    case TKind::Resize: {
      if (op.Width < 1 || op.Height < 1) return TVxOperationResult::NothingToDo;
      auto state = std::make_unique<TVxResizeCommandState>();
      state->Width = op.Width;
      state->Height = op.Height;
      state->WithOriginal = op.WithOriginal;
      // The draft switch is read once and stored, so that RunAgain resamples with the same kernel
      // later.
      state->Draft = DraftResampling();
      TVxReplacedImages replaced;
      if (!model.Resize(op.Width, op.Height, op.WithOriginal, state->Draft, &replaced))
        return TVxOperationResult::Refused;
      // Keep returns at once without Model, so Model has to be set first.
      state->Model = &model;
      state->Keep(replaced);
      return Push(model, std::move(state), tool, bounds);
    }
    case TKind::Crop: {
      // Only the part of the requested rectangle inside the image is cut; if none of it lies
      // inside, nothing is done.
      const TVxRect area = IntersectRect(op.Rect, bounds);
      if (area.IsEmpty()) return TVxOperationResult::NothingToDo;
      auto state = std::make_unique<TVxCrop2PlusCommandState>();
      TVxReplacedImages replaced;
      if (!model.Crop(area, &replaced)) return TVxOperationResult::Refused;
      state->Model = &model;
      state->Keep(replaced);
      // The area, not the old bounds, becomes the step's Rect, which RunAgain crops to on redo.
      return Push(model, std::move(state), tool, area);
    }
    case TKind::CanvasSize: {
      if (op.Width < 1 || op.Height < 1) return TVxOperationResult::NothingToDo;
      auto state = std::make_unique<TVxCanvasSizeCommandState>();
      state->Width = op.Width;
      state->Height = op.Height;
      state->WithOriginal = op.WithOriginal;
      TVxReplacedImages replaced;
      if (!model.SetCanvasSize(op.Width, op.Height, op.WithOriginal, &replaced))
        return TVxOperationResult::Refused;
      state->Model = &model;
      state->Keep(replaced);
      return Push(model, std::move(state), tool, bounds);
    }
    case TKind::Straighten: {
      auto state = std::make_unique<TVxStraightenCommandState>();
      TVxReplacedImages replaced, result;
      // result receives the turned image and original, so that redo can put them back instead of
      // rendering again.
      if (!model.Straighten(op.Angle, op.AutoCrop, &replaced, &result, op.Progress))
        return TVxOperationResult::Refused;
      state->Model = &model;
      state->Keep(replaced);
      state->KeepResult(result);
      return Push(model, std::move(state), tool, bounds);
    }
  }
  // Reached only for a Kind value outside the listed enumerators.
  return TVxOperationResult::NothingToDo;
}

// --- TVxRotateCommandState ----------------------------------------------------

uint8_t TVxRotateCommandState::Inverse(uint8_t operation) {
  switch (static_cast<TKind>(operation)) {
    case TKind::RotateLeft:
      return static_cast<uint8_t>(TKind::RotateRight);
    case TKind::RotateRight:
      return static_cast<uint8_t>(TKind::RotateLeft);
    default:
      // A flip applied twice gives the starting image, so the code is returned unchanged.
      return operation;  // a mirror is its own inverse
  }
}

bool TVxRotateCommandState::Run(TVxEditModel &model, uint8_t operation) {
  switch (static_cast<TKind>(operation)) {
    case TKind::RotateLeft:
      return model.RotateLeft();
    case TKind::RotateRight:
      return model.RotateRight();
    case TKind::FlipHorizontal:
      return model.FlipHorizontal();
    case TKind::FlipVertical:
      return model.FlipVertical();
    default:
      return false;
  }
}

bool TVxRotateCommandState::TryUndo() {
  // Undo runs the inverse code: a step with Operation 1 runs 2. The base Undo runs only when the
  // model changed.
  if (!Model || !Run(*Model, Inverse(Operation))) return false;
  TVxCustomGraphicsCommandState::Undo();
  return true;
}

bool TVxRotateCommandState::TryRedo() {
  if (!Model || !Run(*Model, Operation)) return false;
  Model->NotifyModified();
  TVxCustomGraphicsCommandState::Redo();
  return true;
}

// --- TVxImageCopyCommandState -------------------------------------------------

void TVxImageCopyCommandState::Keep(TVxReplacedImages &replaced) {
  if (!Model) return;
  TVxHistoryStore &store = Model->HistoryStore();
  // A handle that already holds a copy is skipped, because the store's Keep wants an empty handle.
  if (replaced.Image.Bits && !ImageCopy) store.Keep(replaced.Image, ImageCopy);
  if (replaced.Original.Bits && !OriginalCopy) store.Keep(replaced.Original, OriginalCopy);
}

bool TVxImageCopyCommandState::TryUndo() {
  if (!Model || !ImageCopy) return false;
  TVxPixelBuffer image, original;
  // Both copies are made before AdoptBuffers, so a failure of either leaves the model untouched.
  // The stored copies remain for later undos.
  if (!ImageCopy.CopyTo(image)) return false;
  if (OriginalCopy && !OriginalCopy.CopyTo(original)) return false;
  // The original is passed only when the step kept one; otherwise null is passed.
  if (!Model->AdoptBuffers(image, OriginalCopy ? &original : nullptr)) return false;
  TVxCustomGraphicsCommandState::Undo();
  return true;
}

bool TVxImageCopyCommandState::TryRedo() {
  if (!Model || !RunAgain()) return false;
  Model->NotifyModified();
  TVxCustomGraphicsCommandState::Redo();
  return true;
}

bool TVxResizeCommandState::RunAgain() {
  // nullptr: a redo keeps no replaced blocks, because the step already holds the ones from the
  // first run.
  return Model->Resize(Width, Height, WithOriginal, Draft, nullptr);
}

bool TVxCrop2PlusCommandState::RunAgain() { return Model->Crop(Rect); }

bool TVxCanvasSizeCommandState::RunAgain() {
  return Model->SetCanvasSize(Width, Height, WithOriginal);
}

void TVxStraightenCommandState::KeepResult(TVxReplacedImages &result) {
  if (!Model) return;
  TVxHistoryStore &store = Model->HistoryStore();
  if (result.Image.Bits && !NewImageCopy) store.Keep(result.Image, NewImageCopy);
  if (result.Original.Bits && !NewOriginalCopy) store.Keep(result.Original, NewOriginalCopy);
}

bool TVxStraightenCommandState::RunAgain() {
  TVxPixelBuffer image, original;
  // Redo adopts the result kept from the first run instead of rendering the turn again.
  if (!NewImageCopy.CopyTo(image)) return false;
  if (NewOriginalCopy && !NewOriginalCopy.CopyTo(original)) return false;
  return Model->AdoptBuffers(image, NewOriginalCopy ? &original : nullptr);
}
