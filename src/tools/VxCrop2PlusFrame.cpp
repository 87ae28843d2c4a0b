/*
 * Builds the crop tool's options frame as one column: title, description, three ratio-kind radio
 * buttons, then a panel for each kind, of which only the checked kind's panels show. Free shows
 * the width and height edits, Foto and Screen show their format lists, and Screen also shows the
 * primary screen's resolution. Clicking a button rearranges the panels and then emits RatioChanged
 * with the ratio read from that kind's current list item, and changing a list's item emits that
 * list's ratio. ShowSize writes the edits without signalling, so the tool can mirror its rectangle
 * into them.
 */
#include "tools/VxCrop2PlusFrame.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <span>

#include "framework/VxText.h"
#include "tools/VxFrameWidgets.h"

namespace {

// The list items are the formats' own names, the same in every language.
const char *const FotoItems[] = {
    "1x1 ",
    "1x2 (15x30)",
    "2x1 (30x15)",
    "1x3 (30x90)",
    "3x1 (90x30)",
    "2x3 (4x6 6x9 10x15 20x30 30x45)",
    "3x2 (6x9 9x6 15x10 30x20 45x30)",
    "3x4 (9x12 15x20 30x40)",
    "4x3 (12x9 20x15 40x30)",
    "4x5 (20x25)",
    "5x4 (25x20)",
    "5x7 (9x13 13x18)",
    "7x5 (13x9 18x13)",
};

const char *const ScreenItems[] = {
    "4x3 (1024x768 1152x864 1280x960)",
    "5x3 (1280x768)",
    "5x4 (1240x1024)",
    "12x7 (1024x600)",
    "16x9 (1366x768 1600x900 1920x1080)",
    "16x10 (1280x800 1440x900 1920x1200)",
};

using frameui::Named;

// The lists are filled before the constructor connects them, so selecting item 0 here reaches no
// setRatio handler.
QComboBox *ListOf(QWidget *parent, const char *name, std::span<const char *const> items) {
  auto *list = Named(new QComboBox(parent), name);
  for (const char *item : items) list->addItem(QString::fromLatin1(item));
  list->setCurrentIndex(0);
  return list;
}

// The range keeps each side between 1 and 65535.
QSpinBox *SizeEdit(QWidget *parent, const char *name) {
  auto *edit = Named(new QSpinBox(parent), name);
  edit->setRange(1, 65535);
  // Typing a width should not move the rectangle at every digit's value.
  edit->setKeyboardTracking(false);
  return edit;
}

}  // namespace

TVxCrop2PlusFrame::TVxCrop2PlusFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("Crop2PlusFrame"));
  setMaximumWidth(FrameWidth);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = Named(new QLabel(this), "TitleLabel");
  DescriptionLabel = Named(new QLabel(this), "DescriptionLabel");
  DescriptionLabel->setWordWrap(true);

  SidesRatioTntGroupBox = Named(new QGroupBox(this), "SidesRatioTntGroupBox");
  auto *ratioLayout = new QVBoxLayout(SidesRatioTntGroupBox);
  rbFree = Named(new QRadioButton(SidesRatioTntGroupBox), "rbFree");
  rbFoto = Named(new QRadioButton(SidesRatioTntGroupBox), "rbFoto");
  rbScreen = Named(new QRadioButton(SidesRatioTntGroupBox), "rbScreen");
  // The button ids equal the TRatioKind values, so idClicked hands the kind straight to setRatio.
  auto *group = new QButtonGroup(this);
  group->addButton(rbFree, RatioFree);
  group->addButton(rbFoto, RatioFoto);
  group->addButton(rbScreen, RatioScreen);
  for (QRadioButton *button : {rbFree, rbFoto, rbScreen}) ratioLayout->addWidget(button);
  rbFree->setChecked(true);

  SizePanel = Named(new QFrame(this), "SizePanel");
  auto *sizeLayout = new QGridLayout(SizePanel);
  sizeLayout->setContentsMargins(0, 0, 0, 0);
  WidthLabel = Named(new QLabel(SizePanel), "WidthLabel");
  HeightLabel = Named(new QLabel(SizePanel), "HeightLabel");
  WidthEdit = SizeEdit(SizePanel, "WidthEdit");
  HeightEdit = SizeEdit(SizePanel, "HeightEdit");
  sizeLayout->addWidget(WidthLabel, 0, 0);
  sizeLayout->addWidget(WidthEdit, 0, 1);
  sizeLayout->addWidget(HeightLabel, 1, 0);
  sizeLayout->addWidget(HeightEdit, 1, 1);
  sizeLayout->setColumnStretch(2, 1);

  panelFoto = Named(new QFrame(this), "panelFoto");
  auto *fotoLayout = new QVBoxLayout(panelFoto);
  fotoLayout->setContentsMargins(0, 0, 0, 0);
  cmbFoto = ListOf(panelFoto, "cmbFoto", FotoItems);
  fotoLayout->addWidget(cmbFoto);

  panelScreen = Named(new QFrame(this), "panelScreen");
  auto *screenLayout = new QVBoxLayout(panelScreen);
  screenLayout->setContentsMargins(0, 0, 0, 0);
  cmbScreen = ListOf(panelScreen, "cmbScreen", ScreenItems);
  screenLayout->addWidget(cmbScreen);

  gbCurrentResolution = Named(new QGroupBox(this), "gbCurrentResolution");
  auto *resolutionLayout = new QVBoxLayout(gbCurrentResolution);
  lblCurrentResolution = Named(new QLabel(gbCurrentResolution), "lblCurrentResolution");
  lblCurrentResolution->setWordWrap(true);
  resolutionLayout->addWidget(lblCurrentResolution);

  for (QWidget *widget :
       {static_cast<QWidget *>(TitleLabel), static_cast<QWidget *>(DescriptionLabel),
        static_cast<QWidget *>(SidesRatioTntGroupBox), static_cast<QWidget *>(SizePanel),
        static_cast<QWidget *>(panelFoto), static_cast<QWidget *>(panelScreen),
        static_cast<QWidget *>(gbCurrentResolution)})
    layout->addWidget(widget);
  layout->addStretch();

  // The panels are rearranged before the ratio is emitted, so the new kind's panels already show
  // when RatioChanged reaches the tool.
  connect(group, &QButtonGroup::idClicked, this, [this](int kind) {
    ArrangePanels();
    setRatio(kind);
  });
  connect(cmbFoto, &QComboBox::currentIndexChanged, this, [this] { setRatio(RatioFoto); });
  connect(cmbScreen, &QComboBox::currentIndexChanged, this, [this] { setRatio(RatioScreen); });
  // The first arrangement follows rbFree being checked, so only SizePanel is visible.
  ArrangePanels();
}

// Foto is tested before Screen; with neither checked, including when no button is checked, the
// kind is Free.
int TVxCrop2PlusFrame::CheckedKind() const {
  if (rbFoto->isChecked()) return RatioFoto;
  if (rbScreen->isChecked()) return RatioScreen;
  return RatioFree;
}

// Free, or any unknown kind, has no list and gets a default TVxCropRatio, and a list item that
// ParseCropRatio cannot read gets the same value. The ratio comes from the list's current text,
// such as "3x2 (6x9 9x6 15x10 30x20 45x30)".
TVxCropRatio TVxCrop2PlusFrame::RatioOf(int kind) const {
  const QComboBox *list = kind == RatioFoto ? cmbFoto : kind == RatioScreen ? cmbScreen : nullptr;
  if (!list) return {};
  return ParseCropRatio(list->currentText().toStdString()).value_or(TVxCropRatio{});
}

void TVxCrop2PlusFrame::setRatio(int kind) { emit RatioChanged(RatioOf(kind)); }

// Screen shows two panels, its list and the resolution box; each other kind shows one.
void TVxCrop2PlusFrame::ArrangePanels() {
  const int kind = CheckedKind();
  SizePanel->setVisible(kind == RatioFree);
  panelFoto->setVisible(kind == RatioFoto);
  panelScreen->setVisible(kind == RatioScreen);
  gbCurrentResolution->setVisible(kind == RatioScreen);
}

// The blockers keep valueChanged from firing, so writing the tool's own size back into the edits
// does not start another resize.
void TVxCrop2PlusFrame::ShowSize(int32_t width, int32_t height) {
  const QSignalBlocker blockWidth(WidthEdit), blockHeight(HeightEdit);
  WidthEdit->setValue(width);
  HeightEdit->setValue(height);
}

void TVxCrop2PlusFrame::Localize() {
  TitleLabel->setText(Text(135));
  DescriptionLabel->setText(Text(2900));
  SidesRatioTntGroupBox->setTitle(Text(2901));
  rbFree->setText(Text(2902));
  rbFoto->setText(Text(2903));
  rbScreen->setText(Text(2904));
  WidthLabel->setText(Text(505) + QLatin1Char(':'));
  HeightLabel->setText(Text(506) + QLatin1Char(':'));
  // Without a primary screen the default QSize stays, whose sides are -1, and the label shows
  // those.
  QSize screen;
  if (const QScreen *primary = QGuiApplication::primaryScreen()) screen = primary->size();
  lblCurrentResolution->setText(Text(2890) + QStringLiteral(": ") +
                                QString::number(screen.width()) + QLatin1Char('x') +
                                QString::number(screen.height()));
}
