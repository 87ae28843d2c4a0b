#pragma once
// Options of the crop tool: the side ratio (free, a print format or a screen
// format), the size of the free rectangle, and the screen's resolution beside
// the screen formats.

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include "framework/VxForms.h"
#include "retouch/VxCropGeometry.h"

class TVxCrop2PlusFrame : public TVxFrame {
  Q_OBJECT
 public:
  static constexpr int FrameWidth = 260;
  // Which list the ratio comes from; the radio buttons' order.
  enum TRatioKind : int { RatioFree = 0, RatioFoto = 1, RatioScreen = 2 };

  explicit TVxCrop2PlusFrame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QFrame *SizePanel = nullptr;
  QLabel *WidthLabel = nullptr;
  QLabel *HeightLabel = nullptr;
  QSpinBox *WidthEdit = nullptr;
  QSpinBox *HeightEdit = nullptr;
  QLabel *DescriptionLabel = nullptr;
  QFrame *panelFoto = nullptr;
  QComboBox *cmbFoto = nullptr;
  QFrame *panelScreen = nullptr;
  QComboBox *cmbScreen = nullptr;
  QGroupBox *SidesRatioTntGroupBox = nullptr;
  QRadioButton *rbFree = nullptr;
  QRadioButton *rbFoto = nullptr;
  QRadioButton *rbScreen = nullptr;
  QGroupBox *gbCurrentResolution = nullptr;
  QLabel *lblCurrentResolution = nullptr;

  // The ratio the checked button and its list name; free when the list's
  // item names none.
  TVxCropRatio RatioOf(int kind) const;
  int CheckedKind() const;
  // Shows the panels of the checked button only.
  void ArrangePanels();
  // Sets the size edits without running their change handlers.
  void ShowSize(int32_t width, int32_t height);

  void Localize() override;

 signals:
  // setRatio: the checked button or a list changed the ratio.
  void RatioChanged(TVxCropRatio ratio);

 private:
  void setRatio(int kind);
};
