#pragma once
// Blemish removal, the product's default tool. The first click fixes the
// target, the square of brush size around the pointer with the round brush
// marking the pixels to replace; then the target is re-patched live from the
// square under the pointer while it moves, and a magnified preview shows the
// result; the second click keeps the patch as one undo step. With the
// automatic source, one click does both: the tool searches the ring around
// the spot for the source (retouch/VxBlemishSource) and keeps the patch at
// once, and while the pointer moves the preview shows what that click would
// make; Shift+click still fixes the target alone.

#include <memory>

#include "imaging/VxPixelMask.h"
#include "imaging/VxPixels.h"
#include "retouch/VxAreaCorrelator.h"
#include "retouch/VxBlemishSource.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxHandInpaintingFrame.h"
#include "tools/VxToolWords.h"

class TVxHandInpaintingTool : public TVxToolWords<TVxGraphicsTool, TVxHandInpaintingTool> {
  Q_OBJECT
 public:
  static constexpr int32_t MinSize = 10;
  static constexpr int32_t MaxSize = 100;
  static constexpr int32_t DefaultSize = 25;
  static constexpr int32_t ImageIndex = 40;
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{1F8060DC-F14F-4C15-8B0E-28705DE125F2}");
  // The ring the preview searches while the pointer moves: every third
  // origin each way. The click searches them all.
  static constexpr TBlemishSearch HoverSearch{.Step = 3};

  explicit TVxHandInpaintingTool(QObject *owner);
  ~TVxHandInpaintingTool() override;

  TVxHandInpaintingFrame *HandFrame = nullptr;
  uint8_t Reflection = 0;
  int32_t AdjustmentMode = 2;
  bool AutoReflection = true;
  bool LongDefect = true;
  bool JustCommitted = false;
  bool AntiAliasing = true;
  bool ChoosingSource = false;
  bool NeedsPrepare = false;
  bool OptionsVisible = true;
  bool AutoSource = false;
  TVxRect TargetRect;
  TVxRect SourceRect;
  TVxPoint CursorPoint;
  TVxPoint CommitPoint;
  std::unique_ptr<TAreaCorrelator> Correlator;
  int32_t Size = DefaultSize;
  // What scripts set through the brush tools' words; the patch's brush is
  // always opaque and of one profile.
  int32_t Opacity = 255;
  int32_t Hardness = 128;
  TVxPixelMask BrushMask;
  // The picture of TargetImage, N x N at (0, 0).
  TVxPixelBuffer Preview;
  // What the preview patches while the pointer moves with the automatic
  // source: a copy of the backup under the preview, never the image.
  TVxPixelBuffer HoverPixels;

  // The square of brush size whose top-left lies (Size + 1) div 2 above and
  // left of p.
  TVxRect SquareOf(TVxPoint p) const;
  // Side N of the preview for the current size, and its magnification k.
  static int32_t Magnification(int32_t size);
  static int32_t PreviewSideFor(int32_t size);

  void SetBrushSize(int32_t size);
  void SetAdjustmentMode(int32_t mode);
  void SetAntiAliasing(bool on);
  void SetReflection(int32_t reflection);
  void SetAutoReflection(bool on);
  void SetLongDefect(bool on);
  void SetAutoSource(bool on);
  void ApplyPreset(bool showReflections);

  void SelectOrCommit();
  // A click on the image (or Enter): with the automatic source and not
  // byHand, PatchWithFoundSource while no target is fixed; otherwise
  // SelectOrCommit.
  void ClickTarget(bool byHand);
  // Target, source and commit in one: one undo step. When no source
  // qualifies the target stays fixed and the user picks the source.
  void PatchWithFoundSource();
  void Repatch();
  void RefreshPreview(bool live);
  void DrawLoupe();
  void ResizePreview();
  void StepReflection(int delta);
  void CancelPatch();

  void Localize() override;
  void UpdateControls() override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  void AbortInteraction() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;
  void ActivateTool() override;

  // Size, Opacity and Hardness and the AutoReflection, LongDefect,
  // AntiAliasing and AutoSource check boxes; only AutoSource is kept in the
  // settings (item 1).
  static const TVxToolOptions<TVxHandInpaintingTool> &Options();
  static const TVxDemoWordTable<TVxHandInpaintingTool> &DemoWords();

 private:
  void ConnectFrame();
  void RebuildBrushMask();
  // The brush and the preview follow the size.
  void SizeChanged();
  // The target: a new engine over TargetRect, or the live patch from SourceRect.
  void ApplyInRect();
  void PrepareEngine();
  // The brush mask over the engine's target: its defect pixels.
  void MarkDefects(TAreaCorrelator &engine);
  // The preview of the patch a click would make at CursorPoint; origin is
  // the loupe's.
  void DrawFoundPatch(TVxPoint origin);
  void ShowPreview();
  void UpdatePreviewVisibility();
  // The frame's events, as the user's changes; each records itself.
  void AdjustmentTBXCheckBoxChange();
  void arNorthSpeedButtonClick(int tag);
  void CancelTBXButtonClick();
  void RecordOption(const char *control, const char *word, int32_t value);
  TVxGraphicsDocument *CurrentDocument() const;
};

class TVxHandInpaintingToolControl : public TVxGraphicsToolControl {
 public:
  static constexpr uint8_t InitialFlags = ViewObjectBody | ViewObjectOverlay | ViewObjectNoExtent;

  TVxHandInpaintingToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view);

  bool GetCursor(TVxShiftState shift, const TVxPoint &point, int &cursor) override;
  bool MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool MouseMove(TVxShiftState shift, const TVxPoint &point) override;
  bool MouseWheel(TVxShiftState shift, int delta, const TVxPoint &point) override;
  bool KeyDown(int key, TVxShiftState shift) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Deactivate() override;
  void PaintOverlay(TVxViewCanvas &canvas) override;
  TVxRect GetOverlayRect(const TVxMapMode &mapMode) const override;

  // Moves the screen pointer by (dx, dy); replaceable for tests.
  std::function<void(int, int)> MovePointer;

 private:
  TVxHandInpaintingTool *HandTool() const;
  TVxPoint ImagePoint(const TVxPoint &client) const;
  // Moves the brush outline to the square of p.
  void PlaceOutline(TVxPoint p);
  // The wheel and Ctrl+arrows: the reflection while a source is chosen,
  // otherwise the brush size.
  void Step(TVxHandInpaintingTool &tool, int delta);
};
