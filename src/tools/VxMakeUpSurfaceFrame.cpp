/*
 * Builds the make-up tool's option panel as one column: labelled size, opacity and hardness
 * sliders, a row with the eyedropper toggle, a colour swatch box and the tint check box, the
 * brightness slider, three exclusive axis buttons, and a 256-pixel palette box. TVxPaintBox only
 * forwards paint, press and move events to callbacks that the tool fills in, so drawing the swatch
 * and palette and picking from them happen in the tool. AddAxisButton puts buttons into
 * TBXAlignmentPanel1's layout and into AxisGroup, so both must exist before it is called, as the
 * constructor orders it.
 */
#include "tools/VxMakeUpSurfaceFrame.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "framework/VxCursors.h"
#include "tools/VxBrushFrame.h"
#include "tools/VxFrameWidgets.h"

namespace {
constexpr int FrameWidth = 451;
constexpr int SpeedButtonSide = 41;
constexpr int SwatchWidth = 80;
constexpr int PaletteSide = 256;
}  // namespace

void TVxPaintBox::paintEvent(QPaintEvent *) {
  // Without a paint callback the box paints nothing and opens no painter.
  if (!OnPaint) return;
  QPainter painter(this);
  OnPaint(painter);
}

void TVxPaintBox::mousePressEvent(QMouseEvent *event) {
  // OnMouseDown gets every button held at the press. OnClick fires only when the pressed button is
  // the left one, so one left press can run both.
  if (OnMouseDown) OnMouseDown(event->position().toPoint(), event->buttons());
  if (OnClick && event->button() == Qt::LeftButton) OnClick();
}

void TVxPaintBox::mouseMoveEvent(QMouseEvent *event) {
  // Passing the held buttons lets the callback tell a drag from a plain move; the palette picks
  // only while the left button is down.
  if (OnMouseMove) OnMouseMove(event->position().toPoint(), event->buttons());
}

TVxMakeUpSurfaceFrame::TVxMakeUpSurfaceFrame(QWidget *parent) : TVxFrame(parent) {
  setFixedWidth(FrameWidth);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(2);
  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold);
  TitleLabel->setText(QStringLiteral("MakeUpSurface"));
  column->addWidget(TitleLabel);
  SizeTrackBar = AddSlider("Size", SizeLabel);
  OpacityTrackBar = AddSlider("Opacity", OpacityLabel);
  HardnessTrackBar = AddSlider("Hardness", HardnessLabel);

  TBXAlignmentPanel = new QWidget(this);
  TBXAlignmentPanel->setObjectName(QStringLiteral("TBXAlignmentPanel"));
  auto *row = new QHBoxLayout(TBXAlignmentPanel);
  row->setContentsMargins(0, 4, 0, 4);
  ColorSelectorTntSpeedButton = new QToolButton(TBXAlignmentPanel);
  ColorSelectorTntSpeedButton->setObjectName(QStringLiteral("ColorSelectorTntSpeedButton"));
  ColorSelectorTntSpeedButton->setFixedSize(SpeedButtonSide, SpeedButtonSide);
  ColorSelectorTntSpeedButton->setCheckable(true);
  ColorSelectorTntSpeedButton->setIcon(QIcon(ScreenCursor(CursorEyedropper).pixmap()));
  ColorTntPaintBox = new TVxPaintBox(TBXAlignmentPanel);
  ColorTntPaintBox->setObjectName(QStringLiteral("ColorTntPaintBox"));
  ColorTntPaintBox->setFixedSize(SwatchWidth, SpeedButtonSide);
  TintTBXCheckBox = new QCheckBox(TBXAlignmentPanel);
  TintTBXCheckBox->setObjectName(QStringLiteral("TintTBXCheckBox"));
  row->addWidget(ColorSelectorTntSpeedButton);
  row->addWidget(ColorTntPaintBox);
  row->addWidget(TintTBXCheckBox, 1);
  column->addWidget(TBXAlignmentPanel);

  BrightnessTrackBar = AddSlider("Brightness", BrightnessTBXLabel);
  BrightnessTBXLabel->setObjectName(QStringLiteral("BrightnessTBXLabel"));

  TBXAlignmentPanel1 = new QWidget(this);
  TBXAlignmentPanel1->setObjectName(QStringLiteral("TBXAlignmentPanel1"));
  auto *axes = new QHBoxLayout(TBXAlignmentPanel1);
  axes->setContentsMargins(0, 4, 0, 4);
  // The group is exclusive, so checking one axis button unchecks the others; each button's id in
  // the group is its tag, which AxisButton looks up.
  AxisGroup = new QButtonGroup(this);
  AxisGroup->setExclusive(true);
  RedTntSpeedButton = AddAxisButton("RedTntSpeedButton", 1);
  GreenTntSpeedButton = AddAxisButton("GreenTntSpeedButton", 2);
  BlueTntSpeedButton = AddAxisButton("BlueTntSpeedButton", 3);
  axes->addStretch(1);
  // Red, axis 1, starts checked until the tool syncs the palette's axis.
  RedTntSpeedButton->setChecked(true);
  column->addWidget(TBXAlignmentPanel1);

  PaletteTntPaintBox = new TVxPaintBox(this);
  PaletteTntPaintBox->setObjectName(QStringLiteral("PaletteTntPaintBox"));
  // The box is 256 by 256, one pixel per value 0..255 on each axis, the range the tool clamps
  // picked points to.
  PaletteTntPaintBox->setFixedSize(PaletteSide, PaletteSide);
  PaletteTntPaintBox->setCursor(ScreenCursor(CursorEyedropper));
  column->addWidget(PaletteTntPaintBox);
  column->addStretch(1);
}

QSlider *TVxMakeUpSurfaceFrame::AddSlider(const char *name, QLabel *&label) {
  return brushui::AddLabelledSlider(this, name, label);
}

QToolButton *TVxMakeUpSurfaceFrame::AddAxisButton(const char *name, int tag) {
  // The button is added to TBXAlignmentPanel1's layout, so that panel and its layout must already
  // exist.
  auto *button = new QToolButton(TBXAlignmentPanel1);
  button->setObjectName(QLatin1String(name));
  button->setCheckable(true);
  button->setMinimumWidth(64);
  AxisGroup->addButton(button, tag);
  TBXAlignmentPanel1->layout()->addWidget(button);
  return button;
}

QToolButton *TVxMakeUpSurfaceFrame::AxisButton(int axis) const {
  // Returns null when no button has that id, for example 0 or 4.
  return qobject_cast<QToolButton *>(AxisGroup->button(axis));
}
