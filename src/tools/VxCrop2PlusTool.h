#pragma once
// Cropping: the user draws a rectangle on the image, free or locked to a side
// ratio, edits it with eight handles, moves it by its inside, and cuts the
// image and the original down to it with a click outside it or Enter (a
// right click outside or Escape drops it). Outside the rectangle the image is
// shown darker. While a rectangle is shown no other tool can be chosen and
// Undo and Redo wait.

#include <QPoint>

#include "retouch/VxCropGeometry.h"
#include "settings/VxSDF.h"
#include "tools/VxCrop2PlusFrame.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxToolWords.h"

class TVxCrop2PlusToolControl;

class TVxCrop2PlusTool : public TVxToolWords<TVxGraphicsTool, TVxCrop2PlusTool> {
  Q_OBJECT
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{FA533C1A-B74B-486B-BB5E-7AEA47608D79}");

  explicit TVxCrop2PlusTool(QObject *owner);
  ~TVxCrop2PlusTool() override;

  TVxCrop2PlusFrame *CropFrame = nullptr;
  // Shared by the controls of every view: the rectangle (image coordinates)
  // and the side ratio it is locked to.
  TVxRect CropRect;
  TVxCropRatio Ratio;

  // Crops to the shown rectangle and drops it. Without a shown rectangle
  // nothing happens: what CropRect still holds then belongs to no picture
  // the user sees.
  void Perform();
  // One crop of the current image as one undo step.
  void CropTo(const TVxRect &rect);
  void SetRatio(TVxCropRatio ratio);
  // The control whose rectangle is shown; null when none is.
  TVxCrop2PlusToolControl *ShownControl() const;
  TVxCrop2PlusToolControl *CropControl(int index) const;
  // The rectangle's size in the status bar and the size edits.
  void ShowRectSize();

  void ActivateTool() override;
  void CancelEdit() override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  // The crop's step is pushed by the operation itself.
  void CommitChanges() override {}
  bool HoldsUndo() const override;
  void UpdateControls() override;
  void Localize() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;

  static const TVxDemoWordTable<TVxCrop2PlusTool> &DemoWords();

 private:
  // A size edit changed: the width (horizontal) or the height to v.
  void SizeEditChange(bool horizontal, int v);
};

class TVxCrop2PlusToolControl : public TVxGraphicsToolControl {
 public:
  enum : uint8_t {
    StateNone = 0,
    StateDrawing = 1,
    StateShown = 2,
    StateDragging = 3,
  };
  // The handles stick out of the rectangle's device rectangle by this much.
  static constexpr int32_t HandleReach = 5;

  TVxCrop2PlusToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view);
  ~TVxCrop2PlusToolControl() override;

  uint8_t State = StateNone;
  // CropRect when a drag began.
  TVxRect StartRect;
  // The image point of the last press.
  TVxPoint Anchor;
  int32_t DragHandle = CropHandleNone;

  TVxCrop2PlusTool *CropTool() const;
  // Drops the rectangle: State 0, tools may be switched again.
  void ResetControl();
  // record: write the command's lines into a recording; a mouse click
  // outside the rectangle has been written by the view already.
  void CancelCrop(bool record);
  void PerformCrop(bool record);
  TVxRect ImageBounds() const;
  // CropRect in the view's client pixels.
  TVxRect DeviceCropRect() const;

  void Activate() override;
  void Deactivate() override;
  bool GetCursor(TVxShiftState shift, const TVxPoint &point, int &cursor) override;
  bool MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool MouseMove(TVxShiftState shift, const TVxPoint &point) override;
  bool MouseUp(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool KeyDown(int key, TVxShiftState shift) override;
  void PaintOverlay(TVxViewCanvas &canvas) override;
  TVxRect GetOverlayRect(const TVxMapMode &mapMode) const override;

 private:
  // Repaints where the rectangle was and where it is now.
  void InvalidateRects(const TVxRect &before, const TVxRect &after);
  void RecordCommand(const char *word);
};
