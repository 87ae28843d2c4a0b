#pragma once
// Options of the resize tool: the new width and height in pixels, whether
// they keep the image's proportions, and Ok and Cancel.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "framework/VxForms.h"

class TVxResizeFrame : public TVxFrame {
  Q_OBJECT
 public:
  static constexpr int MinSide = 1;
  static constexpr int MaxSide = 32767;

  explicit TVxResizeFrame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QFrame *SizePanel = nullptr;
  QLabel *NewSizeLabel = nullptr;
  QLabel *WidthLabel = nullptr;
  // The edits carry their own up and down arrows.
  QSpinBox *WidthEdit = nullptr;
  QLabel *HeightLabel = nullptr;
  QSpinBox *HeightEdit = nullptr;
  QCheckBox *ConstrainProportionsCheckBox = nullptr;
  QFrame *OkPanel = nullptr;
  QPushButton *OkButton = nullptr;
  QPushButton *CancelButton = nullptr;

  void Localize() override;
};
