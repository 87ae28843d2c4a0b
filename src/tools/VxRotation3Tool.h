#pragma once
// Straightening: the user draws a line along what should be level (or
// upright) and the image turns by the angle that makes it so; further lines
// add to the turn. While the user works, a quick preview of nearest pixels
// is shown on a canvas large enough for the whole turned image, its corners
// white. Finishing renders the turn smoothly, the original along with the
// image, cut to the clean rectangle around the centre when asked, as one
// undo step; Cancel puts the image back as it was.

#include <cstdint>

#include "imaging/VxPixels.h"
#include "settings/VxSDF.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxRotation3Frame.h"
#include "tools/VxToolOptions.h"
#include "tools/VxToolWords.h"

class TVxRotation3ToolControl;

class TVxRotation3Tool : public TVxToolWords<TVxGraphicsTool, TVxRotation3Tool> {
  Q_OBJECT
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{FF89E438-3F5B-4DE3-B4C3-7F198D62F6C5}");
  static constexpr int PanelWidth = 272;
  // Lines shorter than this (image pixels) are taken for slips.
  static constexpr double MinLineLength = 7.0;

  explicit TVxRotation3Tool(QObject *owner);
  ~TVxRotation3Tool() override;

  TVxRotation3Frame *Rotation3Frame = nullptr;
  bool AutoCrop = false;
  // A rendering runs: lines and commands wait.
  bool Busy = false;
  // The pending turn, and the part the last line asked for (radians).
  long double Angle = 0;
  long double AngleStep = 0;
  // The image as it was when the first line was drawn; empty when no turn
  // is pending.
  TVxPixelBuffer SourcePixels;
  int32_t SourceWidth = 0;
  int32_t SourceHeight = 0;
  // The preview canvas, and its clean rectangle (canvas coordinates).
  int32_t NewWidth = 0;
  int32_t NewHeight = 0;
  TVxRect AutoCropRect;

  // A turn is pending: the preview shows, other tools and undo wait.
  bool Previewing() const { return SourcePixels.Bits != nullptr; }
  // Adds AngleStep to the turn for the line from p1 to p2 (image points)
  // and shows the preview; a line shorter than MinLineLength does nothing.
  void RotateByLine(const TVxPoint &p1, const TVxPoint &p2);
  // The pending turn rendered smoothly into the image and the original, as
  // one undo step.
  void Finishing();
  // The image as before the first line; no step.
  void Cancel();
  void SetAutoCrop(bool on);
  TVxRotation3ToolControl *Rotation3Control(int index) const;

  void ActivateTool() override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  // Asked to end its edit (another edit begins, the document closes), the
  // tool drops the preview: a turn is kept only by Finishing.
  void CommitChanges() override;
  bool HoldsUndo() const override { return Previewing(); }
  void UpdateControls() override;
  void Localize() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;

  static const TVxToolOptions<TVxRotation3Tool> &Options();
  static const TVxDemoWordTable<TVxRotation3Tool> &DemoWords();

 private:
  // The preview of Angle from SourcePixels; false when memory was refused.
  bool RenderPreview();
  // The image back to SourcePixels, which are given up; false, with the
  // preview still shown, when memory was refused.
  bool DropPreview();
  void RepaintEditView();
  // Told once per failure: the image stays as it is.
  void TellMemoryRefused();
  void RecordCommand(const char *word);
};

class TVxRotation3ToolControl : public TVxGraphicsToolControl {
 public:
  TVxRotation3ToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view);

  // Client points of the line being drawn.
  TVxPoint LineStart;
  TVxPoint LineEnd;
  bool DragActive = false;

  TVxRotation3Tool *Rotation3Tool() const;
  TVxRect ImageBounds() const;

  void ControlCreated() override;
  bool GetCursor(TVxShiftState shift, const TVxPoint &point, int &cursor) override;
  bool MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool MouseMove(TVxShiftState shift, const TVxPoint &point) override;
  bool MouseUp(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  void PaintOverlay(TVxViewCanvas &canvas) override;
  TVxRect GetOverlayRect(const TVxMapMode &mapMode) const override;

 private:
  bool OverImage(const TVxPoint &point) const;
};
