/*
 * The history brush, built on the brush tool, with a single option row (Expert Mode) from which
 * its demonstration words are also built. The constructor sets up the frame, binds the brush and
 * option controls to it, then applies non-expert mode and arranges the controls. Painting blends
 * the image towards the pixels kept as they were opened. Settings are the brush's followed by this
 * tool's option node.
 */
#include "tools/VxUndoBrushTool.h"

#include <variant>

#include "base/VxProperties.h"
#include "framework/VxText.h"
#include "retouch/VxBrushBlends.h"

TVxUndoBrushTool::TVxUndoBrushTool(QObject *owner) : TVxToolWords(owner) {
  MaxSize = 64;
  AccumulateStroke = true;
  CreateToolButton(Text(2002), -1, [](QWidget *parent) { return new TVxUndoBrushFrame(parent); });
  // The controls are bound only when the created frame really is an undo brush frame; otherwise
  // the cast yields null and binding is skipped.
  if (TVxUndoBrushFrame *frame = UndoBrushFrame()) {
    brushui::BindFrame(*this, *frame);
    Options().Bind(*this);
  }
  ToolName = QStringLiteral("UndoBrush");
  SetExpertMode(false);
  ArrangeControls();
}

TVxUndoBrushFrame *TVxUndoBrushTool::UndoBrushFrame() const {
  return qobject_cast<TVxUndoBrushFrame *>(Frame);
}

void TVxUndoBrushTool::SetExpertMode(bool on) { Options().Set(*this, "ExpertMode", on); }

void TVxUndoBrushTool::ArrangeControls() {
  brushui::ArrangeControls(*this, ExpertMode, NonExpertHardness);
}

void TVxUndoBrushTool::ApplyInRect(const TVxRect &rect) {
  // With any of the three pixel buffers absent the stroke leaves the image untouched.
  if (!BackupPixels || !ImagePixels || !OriginalPixels) return;
  BlendTowardsPixelsInRect(*BackupPixels, *OriginalPixels, CurrentMask(), rect, *ImagePixels);
}

void TVxUndoBrushTool::Localize() { brushui::Localize(*this, Text(2002)); }

void TVxUndoBrushTool::UpdateControls() {
  TVxBrushTool::UpdateControls();
  // Runs after the base update, so the option controls show the current values last.
  ShowOptionValues();
}

void TVxUndoBrushTool::LoadSettings(TVxSDFReader &reader) {
  TVxBrushTool::LoadSettings(reader);
  // Read in the same order SaveSettings writes: the base's settings first, then this tool's node.
  LoadOptionNode(reader, SettingsGuid, *this);
}

void TVxUndoBrushTool::SaveSettings(TVxSDFWriter &writer) {
  TVxBrushTool::SaveSettings(writer);
  SaveOptionNode(writer, SettingsGuid, *this);
}

const TVxToolOptions<TVxUndoBrushTool> &TVxUndoBrushTool::Options() {
  static const TVxToolOption<TVxUndoBrushTool> rows[] = {
      brushui::ExpertModeOption<TVxUndoBrushTool>(),
  };
  static const TVxToolOptions<TVxUndoBrushTool> options(rows);
  return options;
}

const TVxDemoWordTable<TVxUndoBrushTool> &TVxUndoBrushTool::DemoWords() {
  // Built once, on the first call, from the option rows, so the script words and the options stay
  // in step.
  static const TVxDemoWordTable<TVxUndoBrushTool> table = Options().WordTable();
  return table;
}
