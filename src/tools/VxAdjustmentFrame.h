#pragma once
// Options of the lighting tool: the kind of correction, a strength slider
// for each colour channel (or one for all), Start, Apply and Cancel, and a
// short explanation of what to do next.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

#include "framework/VxForms.h"

class TVxAdjustmentFrame : public TVxFrame {
  Q_OBJECT
 public:
  // The tags of the type buttons, which are the kinds of correction.
  enum TType : int { Brightness = 0, Contrast = 1, Gamma = 2, Saturation = 3 };

  explicit TVxAdjustmentFrame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QGroupBox *ActionsTntGroupBox = nullptr;
  QToolButton *StartTBXButton = nullptr;
  QToolButton *FinishingTBXButton = nullptr;
  QToolButton *CancelTBXButton = nullptr;
  QGroupBox *SettingsTntGroupBox = nullptr;
  QLabel *RedLabel = nullptr;
  QSlider *RedTrackBar = nullptr;
  QCheckBox *ExplanationTntCheckBox = nullptr;
  QLabel *GreenLabel = nullptr;
  QSlider *GreenTrackBar = nullptr;
  QLabel *BlueLabel = nullptr;
  QSlider *BlueTrackBar = nullptr;
  QCheckBox *AllTntCheckBox = nullptr;
  QGroupBox *AdjustmentTypeTntGroupBox = nullptr;
  QToolButton *ContrastTBXButton = nullptr;
  QToolButton *BrightnessTBXButton = nullptr;
  QToolButton *GammaTBXButton = nullptr;
  QToolButton *SaturationTBXButton = nullptr;
  QToolButton *ResetTBXButton = nullptr;
  QPlainTextEdit *ExplanationTntMemo = nullptr;
  // The four type buttons, one pressed at a time; their ids are the tags.
  QButtonGroup *TypeGroup = nullptr;

  // The type button of a tag; null for any other number.
  QToolButton *TypeButton(int type) const;
  void Localize() override;
};
