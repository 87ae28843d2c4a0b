#pragma once
// Options of the deformation tool: the size slider, the four brush profiles
// as picture buttons, the three effects, and Ok and Cancel for the series of
// strokes.

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>

#include "framework/VxForms.h"

class TVxSkewingFrame : public TVxFrame {
  Q_OBJECT
 public:
  static constexpr int FrameWidth = 264;

  explicit TVxSkewingFrame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QLabel *SizeLabel = nullptr;
  QSlider *SizeTrackBar = nullptr;
  QGroupBox *BrushTntGroupBox = nullptr;
  QToolButton *Cos4TBXButton = nullptr;
  QToolButton *Cos2TBXButton = nullptr;
  QToolButton *CosTBXButton = nullptr;
  QToolButton *Cos12TBXButton = nullptr;
  QGroupBox *EffectTntGroupBox = nullptr;
  QRadioButton *WarpTBXRadioButton = nullptr;
  QRadioButton *BloatTBXRadioButton = nullptr;
  QRadioButton *PuckerTBXRadioButton = nullptr;
  QFrame *OkPanel = nullptr;
  QPushButton *OkButton = nullptr;
  QPushButton *CancelButton = nullptr;

  // The brush button of a profile (Tag 0 to 3), the effect's radio button
  // (Tag 0 to 2); null for other tags.
  QToolButton *BrushButton(int tag) const;
  QRadioButton *EffectButton(int tag) const;
};
