/*
 * Builds and runs the options frame of the rotate and flip tool. The constructor stacks a title, a
 * preview area (four radio buttons, a fixed-size paint box and RotateButton), four action tool
 * buttons and the ShowOptions link, then starts with the preview hidden. SetOptionsShown swaps the
 * preview area for the four action buttons. SetThumbnail stores a fitted bitmap and calls
 * RefreshPreview. RefreshPreview applies the checked radio button's operation to a clone and
 * repaints the paint box, whose OnPaint draws that clone through PaintThumbnail.
 */
#include "tools/VxRotateFrame.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "views/VxViewCanvas.h"

namespace {

// The toolbar pictures of the four operations, which the buttons share.
constexpr int RotateRightImage = 16;
constexpr int RotateLeftImage = 17;
constexpr int FlipVerticalImage = 18;
constexpr int FlipHorizontalImage = 19;

// Makes a flat text-beside-icon tool button that stretches across the frame's width. The icon is
// set only when a main form exists, so without one the button shows just its text.
QToolButton *ActionButtonIn(QWidget *parent, const char *name, int image) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (TMainForm *form = MainForm()) button->setIcon(form->Images()->Icon(image));
  return button;
}

QRadioButton *RadioButtonIn(QWidget *parent, const char *name) {
  auto *button = new QRadioButton(parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

}  // namespace

TVxRotateFrame::TVxRotateFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("RotateFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);

  TitleLabel = new QLabel(this);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));

  PreviewControl = new QFrame(this);
  PreviewControl->setObjectName(QStringLiteral("PreviewControl"));
  auto *previewLayout = new QVBoxLayout(PreviewControl);
  previewLayout->setContentsMargins(0, 4, 0, 4);
  // All four radio buttons have PreviewControl as their parent, which makes them one
  // auto-exclusive group in Qt, so checking one unchecks the others.
  FlipVerticalRadioButton = RadioButtonIn(PreviewControl, "FlipVerticalRadioButton");
  FlipHorizontalRadioButton = RadioButtonIn(PreviewControl, "FlipHorizontalRadioButton");
  RotateLeftRadioButton = RadioButtonIn(PreviewControl, "RotateLeftRadioButton");
  RotateRightRadioButton = RadioButtonIn(PreviewControl, "RotateRightRadioButton");
  // Matches CheckedKind's fallback, so the initial preview and RotateButton text agree with a
  // fresh frame.
  RotateRightRadioButton->setChecked(true);
  // In the order of the buttons they stand for.
  for (QRadioButton *radio : {RotateRightRadioButton, RotateLeftRadioButton,
                              FlipHorizontalRadioButton, FlipVerticalRadioButton})
    previewLayout->addWidget(radio);
  PreviewPanel = new QFrame(PreviewControl);
  PreviewPanel->setObjectName(QStringLiteral("PreviewPanel"));
  auto *panelLayout = new QVBoxLayout(PreviewPanel);
  panelLayout->setContentsMargins(0, 4, 0, 4);
  ThumbnailView = new TVxPaintBox(PreviewPanel);
  ThumbnailView->setObjectName(QStringLiteral("ThumbnailView"));
  // The paint box keeps a fixed square of ThumbnailSide pixels, and ThumbnailFit derives the
  // thumbnail size from it.
  ThumbnailView->setFixedSize(ThumbnailSide, ThumbnailSide);
  ThumbnailView->OnPaint = [this](QPainter &painter) { PaintThumbnail(painter); };
  panelLayout->addWidget(ThumbnailView, 0, Qt::AlignLeft);
  previewLayout->addWidget(PreviewPanel);
  RotateButton = new QPushButton(PreviewControl);
  RotateButton->setObjectName(QStringLiteral("RotateButton"));
  previewLayout->addWidget(RotateButton, 0, Qt::AlignLeft);

  RotateRightButton = ActionButtonIn(this, "RotateRightButton", RotateRightImage);
  RotateLeftButton = ActionButtonIn(this, "RotateLeftButton", RotateLeftImage);
  FlipHorizontalButton = ActionButtonIn(this, "FlipHorizontalButton", FlipHorizontalImage);
  FlipVerticalButton = ActionButtonIn(this, "FlipVerticalButton", FlipVerticalImage);

  ShowOptions = new QToolButton(this);
  ShowOptions->setObjectName(QStringLiteral("ShowOptions"));
  ShowOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ShowOptions->setAutoRaise(true);
  ShowOptions->setCursor(Qt::PointingHandCursor);

  layout->addWidget(TitleLabel);
  for (QWidget *widget :
       {static_cast<QWidget *>(PreviewControl), static_cast<QWidget *>(RotateRightButton),
        static_cast<QWidget *>(RotateLeftButton), static_cast<QWidget *>(FlipHorizontalButton),
        static_cast<QWidget *>(FlipVerticalButton), static_cast<QWidget *>(ShowOptions)})
    layout->addWidget(widget);
  layout->addStretch();
  // The frame starts with the four action buttons and without the preview, and this call also sets
  // the ShowOptions icon and text.
  SetOptionsShown(false);
}

TVxRotateFrame::~TVxRotateFrame() = default;

int TVxRotateFrame::ThumbnailFit() const {
  // Two pixels come off for the one-pixel border PaintThumbnail draws on each side; for the 130 by
  // 130 box the thumbnail is fitted into 128.
  return std::min(ThumbnailView->width(), ThumbnailView->height()) - 2;
}

TVxRotateFrame::TKind TVxRotateFrame::CheckedKind() const {
  if (RotateLeftRadioButton->isChecked()) return TKind::RotateLeft;
  if (FlipHorizontalRadioButton->isChecked()) return TKind::FlipHorizontal;
  if (FlipVerticalRadioButton->isChecked()) return TKind::FlipVertical;
  // When no radio button is checked this falls back to RotateRight, the same as the default branch
  // of RefreshPreview.
  return TKind::RotateRight;
}

QRadioButton *TVxRotateFrame::RadioButton(TKind kind) const {
  switch (kind) {
    case TKind::RotateLeft:
      return RotateLeftRadioButton;
    case TKind::RotateRight:
      return RotateRightRadioButton;
    case TKind::FlipHorizontal:
      return FlipHorizontalRadioButton;
    case TKind::FlipVertical:
      return FlipVerticalRadioButton;
    default:
      return nullptr;
  }
}

QToolButton *TVxRotateFrame::ActionButton(TKind kind) const {
  switch (kind) {
    case TKind::RotateLeft:
      return RotateLeftButton;
    case TKind::RotateRight:
      return RotateRightButton;
    case TKind::FlipHorizontal:
      return FlipHorizontalButton;
    case TKind::FlipVertical:
      return FlipVerticalButton;
    default:
      return nullptr;
  }
}

void TVxRotateFrame::SetOptionsShown(bool shown) {
  FOptionsShown = shown;
  // The preview area and the four action buttons are never visible at the same time.
  PreviewControl->setVisible(shown);
  for (QToolButton *button :
       {RotateRightButton, RotateLeftButton, FlipHorizontalButton, FlipVerticalButton})
    button->setVisible(!shown);
  ShowOptions->setIcon(style()->standardIcon(shown ? QStyle::SP_TitleBarShadeButton
                                                   : QStyle::SP_TitleBarUnshadeButton));
  ShowOptions->setText(shown ? Text(2020) : Text(2019));
}

void TVxRotateFrame::SetThumbnail(std::unique_ptr<TVxLTBitmap> thumbnail) {
  Thumbnail = std::move(thumbnail);
  RefreshPreview();
}

void TVxRotateFrame::RefreshPreview() {
  // The preview always starts as a fresh clone of the thumbnail, so switching options never stacks
  // one operation on top of another.
  Preview = Thumbnail ? Thumbnail->Clone() : nullptr;
  if (Preview) {
    bool done = false;
    switch (CheckedKind()) {
      case TKind::RotateLeft:
        done = Preview->RotateLeft();
        break;
      case TKind::FlipHorizontal:
        done = Preview->FlipHorizontal();
        break;
      case TKind::FlipVertical:
        done = Preview->FlipVertical();
        break;
      default:
        done = Preview->RotateRight();
        break;
    }
    // A preview that does not show the choice is worse than none.
    if (!done) Preview.reset();
  }
  // The repaint runs on every path, so a cleared or failed preview also clears what the box
  // showed.
  ThumbnailView->update();
}

void TVxRotateFrame::PaintThumbnail(QPainter &painter) {
  painter.setPen(palette().color(QPalette::Mid));
  painter.setBrush(palette().base());
  // Shrinking the rect by one pixel on the right and bottom keeps the outline inside the box; for
  // a width of 130 the border covers columns 0 to 129.
  painter.drawRect(ThumbnailView->rect().adjusted(0, 0, -1, -1));
  if (!Preview || !Preview->Pixels()) return;
  const QImage picture = ImageOfPixels(*Preview->Pixels());
  // Centres the picture in the box. With a 130 by 130 box and a 128 by 96 rotated picture it is
  // drawn at x = (130 − 128) / 2 = 1 and y = (130 − 96) / 2 = 17.
  painter.drawImage((ThumbnailView->width() - picture.width()) / 2,
                    (ThumbnailView->height() - picture.height()) / 2, picture);
}

void TVxRotateFrame::Localize() {
  TitleLabel->setText(Text(2024));
  RotateRightButton->setText(Text(2025));
  RotateRightRadioButton->setText(Text(2025));
  RotateLeftButton->setText(Text(2026));
  RotateLeftRadioButton->setText(Text(2026));
  FlipHorizontalButton->setText(Text(2110));
  FlipHorizontalRadioButton->setText(Text(2110));
  FlipVerticalButton->setText(Text(2109));
  FlipVerticalRadioButton->setText(Text(2109));
  ShowOptions->setText(FOptionsShown ? Text(2020) : Text(2019));
  // RotateButton takes the checked radio button's freshly localised text, so its label always
  // names the operation it runs.
  if (QRadioButton *checked = RadioButton(CheckedKind())) RotateButton->setText(checked->text());
}
