/*
 * Builds the adjustment panel as a vertical stack: title, a group of four exclusive type buttons,
 * a settings group with a checkbox, a reset button and three sliders from -50 to 50, a group of
 * three action buttons, and an explanation checkbox above a read-only note. The constructor only
 * creates and places the widgets; Localize fills their captions from numbered texts and can be
 * called again after a language change. TypeButton maps a type identifier back to its button
 * through TypeGroup, whose identifiers are assigned in the constructor.
 */
#include "tools/VxAdjustmentFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "tools/VxFrameWidgets.h"

namespace {

using frameui::NamedLabel;

// Indices into the main form's image list for the three action buttons.
constexpr int StartImage = 97;  // the tool's own picture
constexpr int OkImage = 52;
constexpr int CancelImage = 7;

// A given image puts the caption under the icon, otherwise only text is shown. The icon itself is
// set only when a main form exists; without one the button has the text-under-icon style but no
// icon.
QToolButton *ButtonIn(QWidget *parent, const char *name, int image = -1) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setToolButtonStyle(image >= 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
  button->setMinimumHeight(32);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (TMainForm *form = MainForm(); form && image >= 0)
    button->setIcon(form->Images()->Icon(image));
  return button;
}

// Range -50 to 50 with 0 in the middle; a tick every 5 gives 21 marks, and a page step of 1 makes
// a click beside the handle move by one unit.
QSlider *StrengthSlider(QWidget *parent, const char *name) {
  auto *slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QLatin1String(name));
  slider->setRange(-50, 50);
  slider->setPageStep(1);
  slider->setTickInterval(5);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

}  // namespace

TVxAdjustmentFrame::TVxAdjustmentFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("AdjustmentFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold | frameui::TitleUnderline);

  AdjustmentTypeTntGroupBox = new QGroupBox(this);
  AdjustmentTypeTntGroupBox->setObjectName(QStringLiteral("AdjustmentTypeTntGroupBox"));
  // Two rows of two: the panel is narrower than four captions side by side.
  auto *types = new QGridLayout(AdjustmentTypeTntGroupBox);
  BrightnessTBXButton = ButtonIn(AdjustmentTypeTntGroupBox, "BrightnessTBXButton");
  ContrastTBXButton = ButtonIn(AdjustmentTypeTntGroupBox, "ContrastTBXButton");
  GammaTBXButton = ButtonIn(AdjustmentTypeTntGroupBox, "GammaTBXButton");
  SaturationTBXButton = ButtonIn(AdjustmentTypeTntGroupBox, "SaturationTBXButton");
  // Exclusive, so checking one type button unchecks the other; the group is a child of the frame
  // and is freed with it.
  TypeGroup = new QButtonGroup(this);
  TypeGroup->setExclusive(true);
  // Group identifiers run on from Brightness in button order, which TypeButton relies on; row tag
  // / 2 and column tag % 2 place consecutive identifiers two to a row.
  int tag = Brightness;
  for (QToolButton *button :
       {BrightnessTBXButton, ContrastTBXButton, GammaTBXButton, SaturationTBXButton}) {
    button->setCheckable(true);
    types->addWidget(button, tag / 2, tag % 2);
    TypeGroup->addButton(button, tag++);
  }
  // Starts with brightness checked, so the exclusive group does not begin with no type selected.
  BrightnessTBXButton->setChecked(true);

  SettingsTntGroupBox = new QGroupBox(this);
  SettingsTntGroupBox->setObjectName(QStringLiteral("SettingsTntGroupBox"));
  auto *settings = new QGridLayout(SettingsTntGroupBox);
  AllTntCheckBox = new QCheckBox(SettingsTntGroupBox);
  AllTntCheckBox->setObjectName(QStringLiteral("AllTntCheckBox"));
  ResetTBXButton = ButtonIn(SettingsTntGroupBox, "ResetTBXButton");
  // The reset button's caption is a literal digit, so Localize leaves it alone.
  ResetTBXButton->setText(QStringLiteral("0"));
  ResetTBXButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  ResetTBXButton->setMinimumWidth(40);
  RedLabel = NamedLabel(SettingsTntGroupBox, "RedLabel");
  RedTrackBar = StrengthSlider(SettingsTntGroupBox, "RedTrackBar");
  GreenLabel = NamedLabel(SettingsTntGroupBox, "GreenLabel");
  GreenTrackBar = StrengthSlider(SettingsTntGroupBox, "GreenTrackBar");
  BlueLabel = NamedLabel(SettingsTntGroupBox, "BlueLabel");
  BlueTrackBar = StrengthSlider(SettingsTntGroupBox, "BlueTrackBar");
  // Row 0: the checkbox on the left and the fixed-size reset button pushed to the right edge.
  settings->addWidget(AllTntCheckBox, 0, 0);
  settings->addWidget(ResetTBXButton, 0, 1, Qt::AlignRight);
  int row = 1;
  for (auto [label, slider] :
       {std::pair{RedLabel, RedTrackBar}, std::pair{GreenLabel, GreenTrackBar},
        std::pair{BlueLabel, BlueTrackBar}}) {
    // Each label and each slider gets a row of its own across both columns, filling rows 1 to 6.
    settings->addWidget(label, row++, 0, 1, 2);
    settings->addWidget(slider, row++, 0, 1, 2);
  }

  ActionsTntGroupBox = new QGroupBox(this);
  ActionsTntGroupBox->setObjectName(QStringLiteral("ActionsTntGroupBox"));
  auto *actions = new QHBoxLayout(ActionsTntGroupBox);
  StartTBXButton = ButtonIn(ActionsTntGroupBox, "StartTBXButton", StartImage);
  FinishingTBXButton = ButtonIn(ActionsTntGroupBox, "FinishingTBXButton", OkImage);
  CancelTBXButton = ButtonIn(ActionsTntGroupBox, "CancelTBXButton", CancelImage);
  for (QToolButton *button : {StartTBXButton, FinishingTBXButton, CancelTBXButton}) {
    // Taller than the 32 set by ButtonIn, to leave room for the icon above the caption.
    button->setMinimumHeight(52);
    actions->addWidget(button);
  }

  ExplanationTntCheckBox = new QCheckBox(this);
  ExplanationTntCheckBox->setObjectName(QStringLiteral("ExplanationTntCheckBox"));

  ExplanationTntMemo = new QPlainTextEdit(this);
  ExplanationTntMemo->setObjectName(QStringLiteral("ExplanationTntMemo"));
  ExplanationTntMemo->setReadOnly(true);
  ExplanationTntMemo->setFocusPolicy(Qt::NoFocus);
  // A scrollbar that is always shown keeps the note's text width the same whether or not the
  // explanation fits.
  ExplanationTntMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ExplanationTntMemo->setFrameShape(QFrame::NoFrame);
  // The frame's own colour: a note, not a field to type in.
  ExplanationTntMemo->viewport()->setAutoFillBackground(false);

  layout->addWidget(TitleLabel);
  layout->addWidget(AdjustmentTypeTntGroupBox);
  layout->addWidget(SettingsTntGroupBox);
  layout->addWidget(ActionsTntGroupBox);
  layout->addWidget(ExplanationTntCheckBox);
  // Stretch 1 gives the note all the spare height; the widgets above keep their preferred size.
  layout->addWidget(ExplanationTntMemo, 1);
}

QToolButton *TVxAdjustmentFrame::TypeButton(int type) const {
  // Null for an identifier the group does not hold; only those assigned in the constructor exist.
  return qobject_cast<QToolButton *>(TypeGroup->button(type));
}

void TVxAdjustmentFrame::Localize() {
  // The tool writes the title, the labels, the type group's caption and the
  // explanation; the rest is the frame's own.
  SettingsTntGroupBox->setTitle(Text(2924));
  ActionsTntGroupBox->setTitle(Text(2810));
  BrightnessTBXButton->setText(Text(550));
  // Each type button's tooltip repeats its caption.
  BrightnessTBXButton->setToolTip(Text(550));
  ContrastTBXButton->setText(Text(558));
  ContrastTBXButton->setToolTip(Text(558));
  GammaTBXButton->setText(Text(559));
  GammaTBXButton->setToolTip(Text(559));
  SaturationTBXButton->setText(Text(552));
  SaturationTBXButton->setToolTip(Text(552));
  StartTBXButton->setText(Text(75));
  CancelTBXButton->setText(Text(2));
  FinishingTBXButton->setText(Text(2905));
}
