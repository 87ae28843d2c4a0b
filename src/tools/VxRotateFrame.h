#pragma once
// Options of the rotate and flip tool: the four operations as buttons, and,
// under "more options", a choice among them with a small live preview of
// what the chosen one does to the image.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

#include "documents/VxImageOperation.h"
#include "framework/VxForms.h"
#include "imaging/VxBitmap.h"
#include "tools/VxMakeUpSurfaceFrame.h"

class TVxRotateFrame : public TVxFrame {
  Q_OBJECT
 public:
  using TKind = TVxImageOperation::TKind;
  static constexpr int ThumbnailSide = 130;

  explicit TVxRotateFrame(QWidget *parent = nullptr);
  ~TVxRotateFrame() override;

  QLabel *TitleLabel = nullptr;
  // The link that shows or hides the preview.
  QToolButton *ShowOptions = nullptr;
  QToolButton *RotateLeftButton = nullptr;
  QToolButton *RotateRightButton = nullptr;
  QToolButton *FlipVerticalButton = nullptr;
  QToolButton *FlipHorizontalButton = nullptr;
  QFrame *PreviewControl = nullptr;
  QRadioButton *FlipVerticalRadioButton = nullptr;
  QRadioButton *FlipHorizontalRadioButton = nullptr;
  QRadioButton *RotateLeftRadioButton = nullptr;
  QRadioButton *RotateRightRadioButton = nullptr;
  // Runs the operation of the checked radio button.
  QPushButton *RotateButton = nullptr;
  QFrame *PreviewPanel = nullptr;
  TVxPaintBox *ThumbnailView = nullptr;

  // The image fitted into ThumbnailView, and that picture transformed by the
  // checked radio button; null while there is nothing to show.
  std::unique_ptr<TVxLTBitmap> Thumbnail;
  std::unique_ptr<TVxLTBitmap> Preview;

  // The side of the square the thumbnail is fitted into.
  int ThumbnailFit() const;
  // The operation of the checked radio button.
  TKind CheckedKind() const;
  QRadioButton *RadioButton(TKind kind) const;
  QToolButton *ActionButton(TKind kind) const;

  // With options the preview shows and the four buttons do not.
  void SetOptionsShown(bool shown);
  bool OptionsShown() const { return FOptionsShown; }
  // Takes thumbnail (null: nothing to show) and makes the preview from it.
  void SetThumbnail(std::unique_ptr<TVxLTBitmap> thumbnail);
  // Preview := the thumbnail transformed by the checked radio button.
  void RefreshPreview();

  void Localize() override;

 private:
  void PaintThumbnail(QPainter &painter);

  bool FOptionsShown = false;
};
