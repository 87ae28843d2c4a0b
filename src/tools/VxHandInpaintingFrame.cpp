/*
 * Builds the options frame of the blemish removal tool as one vertical stack: a title, a size
 * label and slider, an image panel holding a fixed-size preview label and a Cancel button, an
 * options panel with one check box, an adjustment panel with three check boxes, and a row of eight
 * exclusive reflection buttons followed by a check box. Every widget gets an object name, and each
 * reflection button also carries its index as a "Tag" property. The frame holds no logic of its
 * own: the tool connects to these widgets and keeps them in step with its options, and Localize
 * fills in the texts.
 */
#include "tools/VxHandInpaintingFrame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/VxText.h"
#include "tools/VxFrameWidgets.h"

namespace {

using frameui::Named;

// Named is used for its return value, so it hands back the same widget after setting its object
// name.
QFrame *NamedPanel(QWidget *parent, const char *name) { return Named(new QFrame(parent), name); }

QCheckBox *CheckBox(QWidget *parent, const char *name) {
  return Named(new QCheckBox(parent), name);
}

}  // namespace

// Built once, on the first call. The index of each name is also the button's Tag, its id in the
// button group and its slot in ReflectionButtons, so the three always line up.
const std::array<const char *, 8> &TVxHandInpaintingFrame::ReflectionButtonNames() {
  static const std::array<const char *, 8> names = {
      "arNorthSpeedButton",      "arNorthReflexSpeedButton", "arEastSpeedButton",
      "arEastReflexSpeedButton", "arSouthSpeedButton",       "arSouthReflexSpeedButton",
      "arWestSpeedButton",       "arWestReflexSpeedButton"};
  return names;
}

TVxHandInpaintingFrame::TVxHandInpaintingFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("HandInpaintingFrame"));
  setMaximumWidth(FrameWidth);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold | frameui::TitleUnderline);
  SizeLabel = new QLabel(this);
  SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
  SizeTrackBar = new QSlider(Qt::Horizontal, this);
  SizeTrackBar->setObjectName(QStringLiteral("SizeTrackBar"));
  SizeLabel->setBuddy(SizeTrackBar);
  SizeTrackBar->setTickPosition(QSlider::TicksBelow);

  ImagePanel = NamedPanel(this, "ImagePanel");
  ImagePanel->setFixedHeight(273);
  auto *imageLayout = new QVBoxLayout(ImagePanel);
  imageLayout->setContentsMargins(4, 4, 4, 0);
  TargetImage = new QLabel(ImagePanel);
  TargetImage->setObjectName(QStringLiteral("TargetImage"));
  // The tool hands this label pixmaps already scaled to PreviewSide; with scaled contents on, a
  // pixmap of any other size is stretched to fill the square.
  TargetImage->setFixedSize(PreviewSide, PreviewSide);
  TargetImage->setScaledContents(true);
  // It stays hidden until the tool shows it when a document is opened, and the tool hides it again
  // when the document closes.
  TargetImage->hide();
  CancelTBXButton = new QPushButton(ImagePanel);
  CancelTBXButton->setObjectName(QStringLiteral("CancelTBXButton"));
  imageLayout->addWidget(TargetImage, 0, Qt::AlignLeft | Qt::AlignTop);
  imageLayout->addStretch();
  imageLayout->addWidget(CancelTBXButton, 0, Qt::AlignLeft);

  OptionsPanel = NamedPanel(this, "OptionsPanel");
  auto *optionsLayout = new QVBoxLayout(OptionsPanel);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  LongDefectTBXCheckBox = CheckBox(OptionsPanel, "LongDefectTBXCheckBox");
  optionsLayout->addWidget(LongDefectTBXCheckBox);

  AdjustmentPanel = NamedPanel(this, "AdjustmentPanel");
  auto *adjustmentLayout = new QVBoxLayout(AdjustmentPanel);
  adjustmentLayout->setContentsMargins(0, 0, 0, 0);
  AdjustmentTBXCheckBox = CheckBox(AdjustmentPanel, "AdjustmentTBXCheckBox");
  AntiAliasingTBXCheckBox = CheckBox(AdjustmentPanel, "AntiAliasingTBXCheckBox");
  // It starts checked and this frame never shows it, but the tool can still toggle it with Ctrl+N.
  AntiAliasingTBXCheckBox->setChecked(true);
  AntiAliasingTBXCheckBox->setVisible(false);
  adjustmentLayout->addWidget(AdjustmentTBXCheckBox);
  adjustmentLayout->addWidget(AntiAliasingTBXCheckBox);
  AutoSourceTBXCheckBox = CheckBox(AdjustmentPanel, "AutoSourceTBXCheckBox");
  adjustmentLayout->addWidget(AutoSourceTBXCheckBox);

  AreaReflectionPanel = NamedPanel(this, "AreaReflectionPanel");
  auto *reflectionLayout = new QHBoxLayout(AreaReflectionPanel);
  reflectionLayout->setContentsMargins(0, 0, 0, 0);
  reflectionLayout->setSpacing(0);
  // The group is parented to the frame, which owns it. Because it is exclusive, checking one
  // button unchecks the rest, so the tool only ever needs to call setChecked(true).
  auto *group = new QButtonGroup(this);
  group->setExclusive(true);
  for (size_t tag = 0; tag < ReflectionButtons.size(); ++tag) {
    auto *button = new QToolButton(AreaReflectionPanel);
    button->setObjectName(QLatin1String(ReflectionButtonNames()[tag]));
    // The tool's click handler reads this property back to learn which reflection the user chose.
    button->setProperty("Tag", static_cast<int>(tag));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    group->addButton(button, static_cast<int>(tag));
    reflectionLayout->addWidget(button);
    ReflectionButtons[tag] = button;
  }
  // This checks the same reflection, 0, that the tool's constructor selects.
  ReflectionButtons[0]->setChecked(true);
  reflectionLayout->addSpacing(6);
  AutoReflectionTBXCheckBox = CheckBox(AreaReflectionPanel, "AutoReflectionTBXCheckBox");
  reflectionLayout->addWidget(AutoReflectionTBXCheckBox);
  reflectionLayout->addStretch();

  // The casts give the braced list a single element type to deduce. The sections are added in the
  // order they appear on screen.
  for (QWidget *widget :
       {static_cast<QWidget *>(TitleLabel), static_cast<QWidget *>(SizeLabel),
        static_cast<QWidget *>(SizeTrackBar), static_cast<QWidget *>(ImagePanel),
        static_cast<QWidget *>(OptionsPanel), static_cast<QWidget *>(AdjustmentPanel),
        static_cast<QWidget *>(AreaReflectionPanel)})
    layout->addWidget(widget);
  // The stretch keeps the sections packed at the top when the frame is taller than they need.
  layout->addStretch();
}

// Every widget is dereferenced here, so this must not run before the constructor has finished. The
// reflection buttons take their captions and tool tips from consecutive text ids in Tag order.
void TVxHandInpaintingFrame::Localize() {
  TitleLabel->setText(Text(2450));
  CancelTBXButton->setText(Text(2));
  LongDefectTBXCheckBox->setText(Text(2451));
  AdjustmentTBXCheckBox->setText(Text(2453));
  AntiAliasingTBXCheckBox->setText(Text(5550));
  AutoReflectionTBXCheckBox->setText(Text(562));
  AutoReflectionTBXCheckBox->setToolTip(Text(2457));
  AutoSourceTBXCheckBox->setToolTip(Text(5981));
  // Arrows show where the top of the source ends up; a bar marks the mirrored ones.
  ReflectionButtons[0]->setText(Text(5561));
  ReflectionButtons[1]->setText(Text(5562));
  ReflectionButtons[2]->setText(Text(5563));
  ReflectionButtons[3]->setText(Text(5564));
  ReflectionButtons[4]->setText(Text(5565));
  ReflectionButtons[5]->setText(Text(5566));
  ReflectionButtons[6]->setText(Text(5567));
  ReflectionButtons[7]->setText(Text(5568));
  ReflectionButtons[0]->setToolTip(Text(5551));
  ReflectionButtons[1]->setToolTip(Text(5552));
  ReflectionButtons[2]->setToolTip(Text(5553));
  ReflectionButtons[3]->setToolTip(Text(5554));
  ReflectionButtons[4]->setToolTip(Text(5555));
  ReflectionButtons[5]->setToolTip(Text(5556));
  ReflectionButtons[6]->setToolTip(Text(5557));
  ReflectionButtons[7]->setToolTip(Text(5558));
}
