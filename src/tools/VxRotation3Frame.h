#pragma once
// Options of the free rotation: the title, Finishing and Cancel for the
// pending turn, and whether finishing cuts to the clean rectangle.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "framework/VxForms.h"

class TVxRotation3Frame : public TVxFrame {
  Q_OBJECT
 public:
  explicit TVxRotation3Frame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QGroupBox *ActionsTntGroupBox = nullptr;
  QPushButton *FinishingTBXButton = nullptr;
  QPushButton *CancelTBXButton = nullptr;
  QCheckBox *AutoCropTBXCheckBox = nullptr;
};
