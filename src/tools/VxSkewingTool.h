#pragma once
// Liquify: warp, bloat and pucker under a brush. The strokes of a series
// work on one snapshot of the image through one displacement field, so they
// compose without resampling pixels twice; each stroke is an undo step that
// keeps pixels and displacements, OK turns the series into one plain step
// and Cancel undoes it. While a series is pending no other tool can be chosen.

#include <QPointer>
#include <memory>

#include "documents/VxGraphicsCommandState.h"
#include "retouch/VxDeltaMatrix.h"
#include "retouch/VxSkewing.h"
#include "settings/VxSDF.h"
#include "tools/VxDrawTools.h"
#include "tools/VxSkewingFrame.h"

class TVxSkewingTool : public TVxToolWords<TVxBrushTool, TVxSkewingTool> {
  Q_OBJECT
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{8DB1A068-1671-4110-80E5-4F907A06A1C9}");

  explicit TVxSkewingTool(QObject *owner);

  int32_t BrushType = SkewCos;
  int32_t Effect = SkewWarp;
  TVxPoint DownPoint;
  TVxPoint PrevPoint;
  TVxPoint CurPoint;
  // Bloat and pucker strength already applied in this stroke.
  double PrevStrength = 0.0;
  // The displacements over Snapshot; as of the last step while a journal
  // keeps the stroke's earlier values.
  TDeltaMatrix Displacement;
  TSkewBrush Brush;
  // Pending: a series runs; PrevPending: as of the last step.
  bool PrevPending = false;
  bool Pending = false;
  bool Committing = false;
  TVxRect PrevWarpRect;
  TVxRect WarpRect;
  TVxRect CommitRect;
  // The image as the series began; empty between series.
  std::unique_ptr<TVxPixelBuffer> Snapshot;
  int32_t SeriesStart = 0;
  bool ShowOutline = true;

  TVxSkewingFrame *SkewingFrame() const { return qobject_cast<TVxSkewingFrame *>(Frame); }

  void SetBrushType(int32_t type);
  void SetEffect(int32_t effect);
  // OK: the series becomes one plain step.
  void ApplySeries();
  // Cancel: the series' steps are undone (and stay as redo steps).
  void RollbackSeries();

  // The press of a stroke: the series begins unless one runs, and the brush
  // is built for the size, profile and effect.
  void BeginDrag(TVxPoint imagePoint);
  // Snapshot and field for a series on the current image; false when memory
  // was refused (the user is told).
  bool BeginSeries();

  void PaintStroke(const TVxRect &rect) override;
  void ApplyInRect(const TVxRect &rect) override;
  // The stroke's rectangle is rendered again with the filter before its step.
  void EndStroke() override;
  void CommitChanges() override;

  void Localize() override;
  void UpdateControls() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;
  void LoadOptions(TVxSDFReader &reader) override;
  void SaveOptions(TVxSDFWriter &writer) override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void DocumentClosing(TVxGraphicsDocument *document) override;

  // The click events of the frame: record, and set the value.
  void CosTBXButtonClick(QObject *sender);
  void WarpTBXRadioButtonClick(QObject *sender);
  void OkButtonClick();
  void CancelButtonClick();

  static const TVxDemoWordTable<TVxSkewingTool> &DemoWords();

 private:
  void EndSeries();
  // Shows BrushType and Effect on the frame's buttons.
  void ShowChoices();
  TVxGraphicsDocument *CurrentDocument() const;

  // The snapshot a stroke that began a series replaced, kept until that
  // stroke has left a step: the steps of the series before it, waiting to be
  // redone, still read from it.
  std::unique_ptr<TVxPixelBuffer> PriorSnapshot;
  bool SeriesBegunByStroke = false;
  bool StrokeCommitted = false;
  bool MemoryRefused = false;
  TVxRect DabChanged;
};

class TVxSkewingToolControl : public TVxBrushToolControl {
 public:
  using TVxBrushToolControl::TVxBrushToolControl;

  void PaintOverlay(TVxViewCanvas &canvas) override;
  bool GetCursor(TVxShiftState shift, const TVxPoint &point, int &cursor) override;
  bool MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) override;
  bool MouseMove(TVxShiftState shift, const TVxPoint &point) override;
  bool MouseWheel(TVxShiftState shift, int delta, const TVxPoint &point) override;

  // The size after delta wheel notches: the step grows with the size.
  static int32_t WheelSize(int32_t size, int delta);

 private:
  TVxSkewingTool *SkewingTool() const;
};

// One stroke of a series: the pixels (kept in the history store like every
// image step) and the displacements of the stroke's rectangle, with the
// series' state before and after it.
class TVxSkewingCommandState : public TVxGraphicsCommandState {
 public:
  QPointer<TVxSkewingTool> SkewingTool;
  // The side of the displacements the field does not hold now.
  TDeltaBlock Displacement;
  bool OldPending = false;
  bool NewPending = false;
  TVxRect OldWarpRect;
  TVxRect NewWarpRect;

  bool TryUndo() override;
  bool TryRedo() override;

 private:
  // The series state of one side into the tool, and the repeat of
  // neighbouring steps of the series when another tool is current.
  void Restore(bool pending, const TVxRect &warpRect, bool undoing);
};
