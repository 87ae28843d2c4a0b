#pragma once
// Lighting: one of four tonal corrections (brightness, contrast, gamma,
// saturation) over the whole image, with a strength for each colour channel.
// Start opens an edit and shows the corrected image; every slider move
// recomputes it on the next idle pass; Apply keeps it as one undo step,
// Cancel drops it. A photo above about a megapixel is reduced (the resize
// tool's draft kernel) while it is adjusted, with the zoom scaled so that it
// keeps its size on screen; Apply computes the result once more at full size.

#include <cstdint>

#include "retouch/VxAdjustment.h"
#include "settings/VxSDF.h"
#include "tools/VxAdjustmentFrame.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxToolOptions.h"
#include "tools/VxToolWords.h"
#include "views/VxGraphicsView.h"

class TVxAdjustmentTool : public TVxToolWords<TVxGraphicsTool, TVxAdjustmentTool> {
  Q_OBJECT
 public:
  static constexpr TVxGUID SettingsGuid =
      TVxGUID::FromLiteral("{6FB556F2-CEDA-4A73-965C-E8E251CD702C}");
  static constexpr int ImageIndex = 97;

  explicit TVxAdjustmentTool(QObject *owner);

  TVxAdjustmentFrame *AdjustmentFrame = nullptr;
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  bool Explanation = true;
  bool All = false;
  int32_t AdjustmentType = TVxAdjustmentFrame::Brightness;
  bool Started = false;
  bool Downscaled = false;
  bool ShowProgress = false;
  TVxZoom SavedZoom;
  int32_t LutKey = 0;
  TVxLut RedLut{}, GreenLut{}, BlueLut{};
  bool MeansStale = true;
  // The strengths change without lines of their own: Apply and Reset reset
  // them, and their own line says so.
  bool HoldRecording = false;
  float MeanBlue = 0, MeanGreen = 0, MeanRed = 0;

  // As the sliders and check boxes would: the control follows, the change
  // is recorded while a demonstration is recorded, and with All the green
  // and blue strengths follow the red one.
  void SetRed(int32_t value);
  void SetGreen(int32_t value);
  void SetBlue(int32_t value);
  void SetExplanation(bool on);
  void SetAll(bool on);
  // 0 brightness, 1 contrast, 2 gamma, 3 saturation; other numbers change
  // nothing.
  void SetAdjustmentType(int32_t type);

  // Opens an adjustment on the current document (reducing a large photo
  // first) and shows the corrected image.
  void StartAdjustment();
  // Keeps the adjustment as one undo step, computed at full size.
  void FinishAdjustment();
  // Drops it: the photo, its size and the zoom are as before Start, with
  // nothing new to undo or redo.
  void CancelAdjustment();
  void ResetStrengths();
  // The correction of AdjustmentType from the backup into the image.
  void ComputeAdjustment();
  // True when the strengths are those of the last computation; otherwise
  // takes them as the last ones and answers false.
  bool UpdateLutKey();
  void ShowExplanation();

  void Localize() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;
  void UpdateControls() override;
  // An open adjustment is the document's only if it is Applied; Apply is
  // what it gets when asked to end (another edit, a save).
  void EndEdit() override;
  void DocumentOpened(TVxGraphicsDocument *document) override;
  void DocumentClosing(TVxGraphicsDocument *document) override;
  void BeforeSave(TVxGraphicsDocument *document) override;
  void AfterUndo(TVxCommandState *state) override;
  void AfterRedo(TVxCommandState *state) override;
  void ImageAreaChanged(TVxGraphicsDocument *document, IVxGraphicsDocumentClient *tool,
                        const TVxRect &rect) override;
  void SetImagePixels(TVxPixels *pixels) override;
  void ActivateTool() override;

  // Red, Green, Blue, Explanation and All.
  static const TVxToolOptions<TVxAdjustmentTool> &Options();
  static const TVxDemoWordTable<TVxAdjustmentTool> &DemoWords();

  // The frame's events, as the user's clicks; each records itself.
  void TypeButtonClick(int type);
  void StartButtonClick();
  void FinishingButtonClick();
  void CancelButtonClick();
  void ResetButtonClick();

 private:
  void ConnectFrame();
  // Captions, labels, what is shown and what is enabled.
  void ShowControls();
  void ClearMemo();
  void ComputeMeans();
  void ApplyTables();
  void Saturate();
  // The channel means no longer describe the backup: another photo, an
  // edit, an undo or redo.
  void BackupChanged() { MeansStale = true; }
  void RecordWord(std::string_view word);
  QString StrengthLabel(const QString &caption, int32_t value) const;
};
