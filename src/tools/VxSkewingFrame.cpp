/*
 * Builds the deformation tool's option panel as one column: a title, a labelled size slider, a row
 * of four checkable picture buttons for the brush profiles, a box of three effect radio buttons,
 * and an Ok/Cancel panel. Each profile button's icon is drawn from the brush that BuildSkewBrush
 * makes for that profile with the warp effect, so the picture follows the brush code. Each button
 * and radio carries its index in a "Tag" property, in the same order that BrushButton and
 * EffectButton look them up, and the tool relies on that order to read clicks and show its
 * choices.
 */
#include "tools/VxSkewingFrame.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

#include "retouch/VxSkewing.h"
#include "tools/VxBrushFrame.h"
#include "tools/VxFrameWidgets.h"

namespace {

constexpr int ButtonWidth = 57;
constexpr int ButtonHeight = 52;
constexpr int PictureWidth = 45;
constexpr int PictureHeight = 40;

// The profile itself, dark where the brush moves most: the user sees how
// far from the centre each profile still pulls.
QPixmap ProfilePicture(int32_t type) {
  TSkewBrush brush;
  // The brush is a square of 38 pixels, centred in the 45 by 40 picture: left = (45 - 38) / 2 = 3,
  // top = (40 - 38) / 2 = 1.
  const int32_t side = PictureHeight - 2;
  BuildSkewBrush(brush, side, type, SkewWarp);
  QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
  picture.fill(Qt::white);
  const int left = (PictureWidth - side) / 2;
  const int top = (PictureHeight - side) / 2;
  for (int32_t j = 0; j < side; ++j)
    for (int32_t i = 0; i < side; ++i) {
      // A P of 1.0 gives grey 55 and a P of 0 leaves white; blue is raised by a third of what is
      // left up to 255, so grey 55 gets blue 55 + 66 = 121.
      const int grey = 255 - static_cast<int>(std::lround(brush.P(i, j) * 200.0));
      picture.setPixel(left + i, top + j, qRgb(grey, grey, grey + (255 - grey) / 3));
    }
  return QPixmap::fromImage(picture);
}

}  // namespace

TVxSkewingFrame::TVxSkewingFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("SkewingFrame"));
  setFixedWidth(FrameWidth);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);

  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleUnderline);
  column->addWidget(TitleLabel);
  SizeTrackBar = brushui::AddLabelledSlider(this, "Size", SizeLabel);

  BrushTntGroupBox = new QGroupBox(this);
  BrushTntGroupBox->setObjectName(QStringLiteral("BrushTntGroupBox"));
  auto *brushes = new QHBoxLayout(BrushTntGroupBox);
  brushes->setContentsMargins(4, 4, 4, 4);
  // A QButtonGroup is exclusive by default, so checking one profile unchecks the others; the group
  // id equals the tag.
  auto *brushGroup = new QButtonGroup(BrushTntGroupBox);
  // Pointers to the fields let the loop fill the named members; this order must match the array in
  // BrushButton.
  QToolButton **buttons[] = {&Cos4TBXButton, &Cos2TBXButton, &CosTBXButton, &Cos12TBXButton};
  const char *buttonNames[] = {"Cos4TBXButton", "Cos2TBXButton", "CosTBXButton", "Cos12TBXButton"};
  for (int tag = 0; tag < 4; ++tag) {
    auto *button = new QToolButton(BrushTntGroupBox);
    button->setObjectName(QLatin1String(buttonNames[tag]));
    // The tool reads this property back to tell which button sent a click.
    button->setProperty("Tag", tag);
    button->setCheckable(true);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    button->setIconSize({PictureWidth, PictureHeight});
    button->setIcon(ProfilePicture(tag));
    brushGroup->addButton(button, tag);
    brushes->addWidget(button);
    *buttons[tag] = button;
  }
  brushes->addStretch();
  column->addWidget(BrushTntGroupBox);

  EffectTntGroupBox = new QGroupBox(this);
  EffectTntGroupBox->setObjectName(QStringLiteral("EffectTntGroupBox"));
  auto *effects = new QVBoxLayout(EffectTntGroupBox);
  effects->setContentsMargins(4, 4, 4, 4);
  // Radio buttons under one parent exclude each other without a group; this order must match
  // EffectButton.
  QRadioButton **radios[] = {&WarpTBXRadioButton, &BloatTBXRadioButton, &PuckerTBXRadioButton};
  const char *radioNames[] = {"WarpTBXRadioButton", "BloatTBXRadioButton", "PuckerTBXRadioButton"};
  for (int tag = 0; tag < 3; ++tag) {
    auto *radio = new QRadioButton(EffectTntGroupBox);
    radio->setObjectName(QLatin1String(radioNames[tag]));
    radio->setProperty("Tag", tag);
    effects->addWidget(radio);
    *radios[tag] = radio;
  }
  // Only a starting state: the tool checks the button of its own effect once it is built.
  WarpTBXRadioButton->setChecked(true);
  column->addWidget(EffectTntGroupBox);

  const frameui::TOkPanel ok = frameui::OkPanelIn(this);
  OkPanel = ok.Panel;
  OkButton = ok.Ok;
  CancelButton = ok.Cancel;
  column->addWidget(OkPanel);
  column->addStretch(1);
}

QToolButton *TVxSkewingFrame::BrushButton(int tag) const {
  QToolButton *const buttons[] = {Cos4TBXButton, Cos2TBXButton, CosTBXButton, Cos12TBXButton};
  // Tags outside 0 to 3 give null, so callers must check before use.
  return tag >= 0 && tag < std::ssize(buttons) ? buttons[tag] : nullptr;
}

QRadioButton *TVxSkewingFrame::EffectButton(int tag) const {
  QRadioButton *const radios[] = {WarpTBXRadioButton, BloatTBXRadioButton, PuckerTBXRadioButton};
  return tag >= 0 && tag < std::ssize(radios) ? radios[tag] : nullptr;
}
