/*
 * Builds the smudge brush tool on the shared brush frame, with the smoothing slider hidden and
 * expert mode as its one option. BeginStroke lets the blur brush base take its backup, then primes
 * the blur over that backup's bounds. ApplyInRect reads the primed blur for each dab rectangle and
 * blends the image towards it. Settings go through the base class first, then the option node
 * under the tool's GUID.
 */
#include "tools/VxSmudgeTool.h"

#include <variant>

#include "base/VxProperties.h"
#include "framework/VxText.h"
#include "retouch/VxBrushBlends.h"

TVxSmudgeTool::TVxSmudgeTool(QObject *owner) : TVxToolWords(owner) {
  MaxSize = 64;
  AccumulateStroke = true;
  CreateToolButton(Text(2651), -1, [](QWidget *parent) { return new TVxSmudgeFrame(parent); });
  if (TVxSmudgeFrame *frame = SmudgeFrame()) {
    brushui::BindFrame(*this, *frame);
    BindSmoothingTrackBar(frame->SmoothingTrackBar);
    // The disc follows the size; its own slider is not offered.
    frame->SmoothingLabel->hide();
    frame->SmoothingTrackBar->hide();
    Options().Bind(*this);
  }
  ToolName = QStringLiteral("Smudge");
  SetExpertMode(false);
  ArrangeControls();
}

TVxSmudgeFrame *TVxSmudgeTool::SmudgeFrame() const { return qobject_cast<TVxSmudgeFrame *>(Frame); }

void TVxSmudgeTool::SetExpertMode(bool on) { Options().Set(*this, "ExpertMode", on); }

void TVxSmudgeTool::ArrangeControls() {
  brushui::ArrangeControls(*this, ExpertMode, NonExpertHardness);
}

bool TVxSmudgeTool::BeginStroke(TVxDrawToolControl *control, TVxMouseButton button,
                                TVxShiftState shift) {
  if (!TVxCustomBlurBrushTool::BeginStroke(control, button, shift)) return false;
  // The blur is primed only after the base accepted the stroke, and only when a backup exists;
  // ApplyInRect reads the blur it prepares.
  if (BackupPixels) Blur.BeginStroke(BackupPixels->GetBounds());
  return true;
}

void TVxSmudgeTool::ApplyInRect(const TVxRect &rect) {
  // Without a backup or an image there is nothing to blend, so the dab is dropped.
  if (!BackupPixels || !ImagePixels) return;
  BlendTowardsBlurInRect(Blur, *BackupPixels, CurrentMask(), rect, *ImagePixels);
}

void TVxSmudgeTool::Localize() { brushui::Localize(*this, Text(2651)); }

void TVxSmudgeTool::UpdateControls() {
  TVxCustomBlurBrushTool::UpdateControls();
  ShowOptionValues();
}

void TVxSmudgeTool::LoadSettings(TVxSDFReader &reader) {
  TVxCustomBlurBrushTool::LoadSettings(reader);
  LoadOptionNode(reader, SettingsGuid, *this);
}

void TVxSmudgeTool::SaveSettings(TVxSDFWriter &writer) {
  TVxCustomBlurBrushTool::SaveSettings(writer);
  SaveOptionNode(writer, SettingsGuid, *this);
}

const TVxToolOptions<TVxSmudgeTool> &TVxSmudgeTool::Options() {
  // Built on the first call only; DemoWords derives its table from the same options, so the option
  // and its script word come from one row.
  static const TVxToolOption<TVxSmudgeTool> rows[] = {
      brushui::ExpertModeOption<TVxSmudgeTool>(),
  };
  static const TVxToolOptions<TVxSmudgeTool> options(rows);
  return options;
}

const TVxDemoWordTable<TVxSmudgeTool> &TVxSmudgeTool::DemoWords() {
  static const TVxDemoWordTable<TVxSmudgeTool> table = Options().WordTable();
  return table;
}
