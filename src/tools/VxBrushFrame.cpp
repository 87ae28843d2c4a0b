/*
 * Builds the options frame of the painted brush tools as one column: a title, a row with the
 * square preview and the Expert Mode check box, then labelled slider rows chosen by TOptions. The
 * brushui functions tie a tool to its frame: BindFrame hands the sliders and preview to the tool,
 * ArrangeControls shows or hides the expert sliders, and Localize retitles the button and frame.
 */
#include "tools/VxBrushFrame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "tools/VxDrawTools.h"
#include "tools/VxFrameWidgets.h"

namespace {

constexpr int PreviewSide = 69;

}  // namespace

// The column becomes this widget's layout first, because AddLabelledSlider appends every slider
// row through frame->layout().
TVxBrushFrame::TVxBrushFrame(QWidget *parent, const TOptions &options) : TVxFrame(parent) {
  setFixedWidth(options.Width);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(2);
  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleUnderline);
  column->addWidget(TitleLabel);

  PreviewAlignmentPanel = new QWidget(this);
  PreviewAlignmentPanel->setObjectName(QStringLiteral("PreviewAlignmentPanel"));
  auto *row = new QHBoxLayout(PreviewAlignmentPanel);
  row->setContentsMargins(0, 4, 0, 4);
  PreviewPaintBox = new QWidget(PreviewAlignmentPanel);
  PreviewPaintBox->setObjectName(QStringLiteral("PreviewPaintBox"));
  PreviewPaintBox->setFixedSize(PreviewSide, PreviewSide);
  ExpertModeTBXCheckBox = new QCheckBox(PreviewAlignmentPanel);
  ExpertModeTBXCheckBox->setObjectName(QStringLiteral("ExpertModeTBXCheckBox"));
  row->addWidget(PreviewPaintBox);
  // Stretch factor 1 gives the check box all the width the fixed preview leaves.
  row->addWidget(ExpertModeTBXCheckBox, 1);
  column->addWidget(PreviewAlignmentPanel);

  // Rows stack in call order. A slider the options do not ask for stays null, so Naturalness
  // exists only with BandSliders and Smoothing exists with either flag.
  SizeTrackBar = AddSlider("Size", SizeLabel);
  if (options.BandSliders) NaturalnessTrackBar = AddSlider("Naturalness", NaturalnessLabel);
  if (options.BandSliders || options.SmoothingSlider)
    SmoothingTrackBar = AddSlider("Smoothing", SmoothingLabel);
  OpacityTrackBar = AddSlider("Opacity", OpacityLabel);
  HardnessTrackBar = AddSlider("Hardness", HardnessLabel);
  column->addStretch(1);
}

QSlider *TVxBrushFrame::AddSlider(const char *name, QLabel *&label) {
  return brushui::AddLabelledSlider(this, name, label);
}

// Object names derive from the word, so "Size" makes SizeLabel and SizeTrackBar; the new label is
// handed back through the reference.
QSlider *brushui::AddLabelledSlider(QWidget *frame, const char *name, QLabel *&label) {
  label = new QLabel(frame);
  label->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
  auto *slider = new QSlider(Qt::Horizontal, frame);
  slider->setObjectName(QLatin1String(name) + QStringLiteral("TrackBar"));
  label->setBuddy(slider);
  slider->setTickPosition(QSlider::TicksBelow);
  frame->layout()->addWidget(label);
  frame->layout()->addWidget(slider);
  return slider;
}

void TVxBrushFrame::ArrangeControls(bool expertMode) {
  // The layout keeps the order; only who takes part changes.
  for (QWidget *widget :
       {static_cast<QWidget *>(OpacityLabel), static_cast<QWidget *>(OpacityTrackBar),
        static_cast<QWidget *>(HardnessLabel), static_cast<QWidget *>(HardnessTrackBar)})
    widget->setVisible(expertMode);
}

namespace brushui {

TVxBrushFrame *FrameOf(const TVxBrushTool &tool) {
  return qobject_cast<TVxBrushFrame *>(tool.Frame);
}

// Only size, opacity and hardness are bound here; Naturalness and Smoothing, when made, are left
// to the tool.
void BindFrame(TVxBrushTool &tool, TVxBrushFrame &frame) {
  frame.Tool = &tool;
  tool.BindSizeTrackBar(frame.SizeTrackBar);
  frame.SizeTrackBar->setTickInterval(8);
  tool.BindOpacityTrackBar(frame.OpacityTrackBar);
  tool.BindHardnessTrackBar(frame.HardnessTrackBar);
  tool.BindPreviewBox(frame.PreviewPaintBox);
}

// Outside Expert Mode, opacity goes to 255 and hardness to defaultHardness at every call, even for
// a tool without a frame.
void ArrangeControls(TVxBrushTool &tool, bool expertMode, int32_t defaultHardness) {
  if (TVxBrushFrame *frame = FrameOf(tool)) frame->ArrangeControls(expertMode);
  if (expertMode) return;
  tool.SetOpacity(255);
  tool.SetHardness(defaultHardness);
}

void Localize(TVxBrushTool &tool, const QString &title) {
  if (tool.Button) {
    tool.Button->setText(title);
    tool.Button->setToolTip(title);
  }
  if (TVxBrushFrame *frame = FrameOf(tool)) frame->TitleLabel->setText(title);
  tool.LocalizeOptions();
}

}  // namespace brushui
