#pragma once
// The options frame the painted retouching tools share: title, brush preview
// and the Expert Mode check box, then the size slider, the tool's own
// sliders, and the opacity and hardness sliders that only experts see. The
// functions below it are the frame plumbing those tools have in common, so
// each tool only says which sliders it has and what they mean.

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include "framework/VxForms.h"
#include "framework/VxText.h"
#include "tools/VxToolOptions.h"

class TVxBrushTool;

class TVxBrushFrame : public TVxFrame {
  Q_OBJECT
 public:
  struct TOptions {
    int Width = 338;
    // Naturalness and Smoothing sliders (skin smoothing and emphasis).
    bool BandSliders = false;
    // A Smoothing slider without Naturalness (the blur brush's disc).
    bool SmoothingSlider = false;
  };

  TVxBrushFrame(QWidget *parent, const TOptions &options);

  // The tool the frame belongs to.
  QPointer<TVxBrushTool> Tool;

  QLabel *TitleLabel = nullptr;
  QWidget *PreviewAlignmentPanel = nullptr;
  QWidget *PreviewPaintBox = nullptr;
  QCheckBox *ExpertModeTBXCheckBox = nullptr;
  QLabel *SizeLabel = nullptr;
  QSlider *SizeTrackBar = nullptr;
  QLabel *NaturalnessLabel = nullptr;
  QSlider *NaturalnessTrackBar = nullptr;
  QLabel *SmoothingLabel = nullptr;
  QSlider *SmoothingTrackBar = nullptr;
  QLabel *OpacityLabel = nullptr;
  QSlider *OpacityTrackBar = nullptr;
  QLabel *HardnessLabel = nullptr;
  QSlider *HardnessTrackBar = nullptr;

  // Shows the opacity and hardness sliders only to experts.
  void ArrangeControls(bool expertMode);

 private:
  QSlider *AddSlider(const char *name, QLabel *&label);
};

// What the tools with an Expert Mode share. The tool's frame must be a
// TVxBrushFrame; a tool without a frame (no tool panel) gets no-ops.
namespace brushui {

// A slider named <name>TrackBar under its label <name>Label, whose buddy it
// is, appended to the frame's column.
QSlider *AddLabelledSlider(QWidget *frame, const char *name, QLabel *&label);

// Binds the frame's size, opacity, hardness sliders and preview to the tool;
// the size slider ticks every 8.
void BindFrame(TVxBrushTool &tool, TVxBrushFrame &frame);
// Experts see opacity and hardness; everyone else paints with full opacity
// and the given hardness, set (and recorded) through the tool's setters.
void ArrangeControls(TVxBrushTool &tool, bool expertMode, int32_t defaultHardness);
// Title and hint, then the option rows' labels.
void Localize(TVxBrushTool &tool, const QString &title);
// The frame of the tool, or null.
TVxBrushFrame *FrameOf(const TVxBrushTool &tool);

// The Expert Mode check box as an option row (item 4 of the settings node)
// of a tool with a bool ExpertMode, ArrangeControls and a TVxBrushFrame.
template <class TTool>
TVxToolOption<TTool> ExpertModeOption() {
  return {.Word = "ExpertMode",
          .Kind = TVxOptionKind::Switch,
          .Label = [](const TTool &) { return Text(2650); },
          .Flag = &TTool::ExpertMode,
          .Changed = [](TTool &tool) { tool.ArrangeControls(); },
          .Control = [](const TTool &tool) -> QWidget * {
            TVxBrushFrame *frame = FrameOf(tool);
            return frame ? frame->ExpertModeTBXCheckBox : nullptr;
          },
          .Item = 4};
}

}  // namespace brushui
