#pragma once
// Resize: resamples the current image and its original to a new width and
// height in pixels as one undo step. The lighting tool drives it as well,
// with the quick draft kernel, to shrink a large photo while it works.

#include <cstdint>

#include "tools/VxGraphicsTool.h"
#include "tools/VxResizeFrame.h"
#include "tools/VxToolOptions.h"
#include "tools/VxToolWords.h"

// The size the tool offers and how it follows what the user types, apart
// from any window so that the arithmetic can be checked on its own. Sides
// stay within what the edits accept; a side derived from the other one
// keeps the image's proportions as closely as whole pixels allow.
struct TVxResizeFields {
  static constexpr int32_t MinSide = TVxResizeFrame::MinSide;
  static constexpr int32_t MaxSide = TVxResizeFrame::MaxSide;

  int32_t Width = 1;
  int32_t Height = 1;
  bool Constrain = true;

  static int32_t ClampSide(int32_t side);

  // Each returns false when it changed nothing. imageWidth and imageHeight
  // are the current image's size, at least 1.
  bool SetWidth(int32_t width, int32_t imageWidth, int32_t imageHeight);
  bool SetHeight(int32_t height, int32_t imageWidth, int32_t imageHeight);
  bool SetConstrain(bool on, int32_t imageWidth, int32_t imageHeight);

  friend bool operator==(const TVxResizeFields &, const TVxResizeFields &) = default;
};

class TVxResizeTool : public TVxToolWords<TVxGraphicsTool, TVxResizeTool> {
  Q_OBJECT
 public:
  static constexpr int32_t ImageIndex = 23;

  explicit TVxResizeTool(QObject *owner);

  TVxResizeFrame *ResizeFrame = nullptr;

  int32_t NewWidth() const { return Fields.Width; }
  int32_t NewHeight() const { return Fields.Height; }
  bool ConstrainProportions() const { return Fields.Constrain; }
  // The current image's size; 1 when no document is open.
  int32_t ImageWidth() const;
  int32_t ImageHeight() const;

  // As the user's change in the frame would: below 1 becomes 1, above the
  // edits' range their largest value; with the proportions constrained the
  // other side follows. Recorded while a demonstration is recorded.
  void SetNewWidth(int32_t width);
  void SetNewHeight(int32_t height);
  // Switching the constraint on fits the fields into the image's proportions.
  void SetConstrainProportions(bool on);
  // Resamples the image and the original to the fields' size as one undo
  // step, then offers the new size. A size equal to the image's leaves no
  // step. When memory is refused the user is told, the document stays as it
  // was and the fields keep what was asked, so that a smaller size can be
  // tried.
  TVxOperationResult Perform();
  // Perform with the quick draft kernel instead of Lanczos: fast enough for
  // a working copy, too coarse for a result. The draft switch is as it was
  // afterwards, whatever happened; a redo of the step gives the same pixels.
  TVxOperationResult PerformDraft();

  // Back to the image's size.
  void EndInteraction() override;
  // The step is the image operation's own; the edit around it never
  // leaves one of pixels.
  void CommitChanges() override {}
  void Localize() override;
  void UpdateControls() override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void ActivateTool() override;

  // Width, Height and the Proportional / Disproportional pair.
  static const TVxToolOptions<TVxResizeTool> &Options();
  static const TVxDemoWordTable<TVxResizeTool> &DemoWords();

 private:
  void ConnectFrame();
  // The edits and the check box show the fields, without reporting it as
  // the user's change.
  void ShowFields();
  // The frame's buttons, as the user's clicks; each records itself.
  void OkButtonClick();
  void CancelButtonClick();

  TVxResizeFields Fields;
};
