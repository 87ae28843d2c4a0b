#pragma once
// Options of the text tool: the font (name, size, the four style buttons),
// the colour (a chosen one or the inverse of the photo, pushed to the ends
// on request) and the text itself, typed in a memo of several lines.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <cstdint>

#include "framework/VxForms.h"

class TVxTextFrame : public TVxFrame {
  Q_OBJECT
 public:
  // Within the tool panel's 272 pixels, its border and margins.
  static constexpr int FrameWidth = 248;

  explicit TVxTextFrame(QWidget *parent = nullptr);

  QLabel *TitleLabel = nullptr;
  QGroupBox *FontTntGroupBox = nullptr;
  QComboBox *FontNameComboBox = nullptr;
  QSpinBox *SizeSpinEdit = nullptr;
  QLabel *SizeTBXLabel = nullptr;
  // The four style buttons side by side; scripts point at them as one.
  QWidget *FontStylePanel = nullptr;
  QToolButton *BoldTBXButton = nullptr;
  QToolButton *ItalicTBXButton = nullptr;
  QToolButton *UnderlineTBXButton = nullptr;
  QToolButton *StrikeoutTBXButton = nullptr;
  QGroupBox *FontColorTntRadioGroup = nullptr;
  QRadioButton *SelectedRadioButton = nullptr;
  QRadioButton *InvertedRadioButton = nullptr;
  QComboBox *ColorBox = nullptr;
  QCheckBox *MaxInverseTBXCheckBox = nullptr;
  QPlainTextEdit *TextTntMemo = nullptr;

  // The style bits the buttons show pressed: 1 bold, 2 italic, 4 underline,
  // 8 strike-out.
  int32_t StyleBits() const;
  void ShowStyleBits(int32_t bits);
  // The radio button of a colour mode (0 chosen colour, 1 inverse).
  QRadioButton *ColourModeButton(int32_t mode) const;
  // The colour box's item of colour (0x00RRGGBB), one named after its value
  // added when the box has none.
  void SelectColour(uint32_t colour);
  // The colour of the selected item, 0x00RRGGBB.
  uint32_t SelectedColour() const;
  // The colour names of the box in the current language.
  void LocalizeColours();

 signals:
  // The user double-clicked the size label.
  void SizeLabelDoubleClicked();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

// The size field's step for a font size: a hundredth of it rounded to the
// nearest whole number with halves to even, at least 1.
int32_t FontSizeStep(int32_t size);
