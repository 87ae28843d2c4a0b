/*
 * Builds the resize tool's panel from top to bottom: a title, a grid with the new-size heading
 * over the width and height spin boxes, the proportions check box, and the Ok and Cancel panel,
 * with a stretch taking the space below. The spin boxes use the same MinSide and MaxSide as the
 * tool's fields, so a value the edits hold is never clamped again by the fields.
 */
#include "tools/VxResizeFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/VxText.h"
#include "tools/VxFrameWidgets.h"

namespace {

using frameui::NamedLabel;

QSpinBox *SideEdit(QWidget *parent, const char *name) {
  auto *edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(TVxResizeFrame::MinSide, TVxResizeFrame::MaxSide);
  // A side typed below the range (0, say) becomes the smallest one instead
  // of being thrown away.
  edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  // Holding an arrow down makes the steps grow the longer it is held.
  edit->setAccelerated(true);
  edit->setMinimumWidth(80);
  return edit;
}

}  // namespace

TVxResizeFrame::TVxResizeFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("ResizeFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold | frameui::TitleUnderline);

  SizePanel = new QFrame(this);
  SizePanel->setObjectName(QStringLiteral("SizePanel"));
  auto *sizeLayout = new QGridLayout(SizePanel);
  sizeLayout->setContentsMargins(0, 4, 0, 4);
  NewSizeLabel = NamedLabel(SizePanel, "NewSizeLabel");
  WidthLabel = NamedLabel(SizePanel, "WidthLabel");
  WidthEdit = SideEdit(SizePanel, "WidthEdit");
  // The label's mnemonic moves focus into the edit.
  WidthLabel->setBuddy(WidthEdit);
  HeightLabel = NamedLabel(SizePanel, "HeightLabel");
  HeightEdit = SideEdit(SizePanel, "HeightEdit");
  HeightLabel->setBuddy(HeightEdit);
  // The heading spans both columns, and column 1 takes the spare width, while AlignLeft keeps each
  // edit at its own width instead of stretching it.
  sizeLayout->addWidget(NewSizeLabel, 0, 0, 1, 2);
  sizeLayout->addWidget(WidthLabel, 1, 0);
  sizeLayout->addWidget(WidthEdit, 1, 1, Qt::AlignLeft);
  sizeLayout->addWidget(HeightLabel, 2, 0);
  sizeLayout->addWidget(HeightEdit, 2, 1, Qt::AlignLeft);
  sizeLayout->setColumnStretch(1, 1);

  ConstrainProportionsCheckBox = new QCheckBox(this);
  ConstrainProportionsCheckBox->setObjectName(QStringLiteral("ConstrainProportionsCheckBox"));
  // Checked to match the fields' default, where Constrain is true.
  ConstrainProportionsCheckBox->setChecked(true);

  const frameui::TOkPanel ok = frameui::OkPanelIn(this);
  OkPanel = ok.Panel;
  OkButton = ok.Ok;
  CancelButton = ok.Cancel;

  layout->addWidget(TitleLabel);
  layout->addWidget(SizePanel);
  layout->addWidget(ConstrainProportionsCheckBox);
  layout->addWidget(OkPanel);
  layout->addStretch();
}

void TVxResizeFrame::Localize() {
  TitleLabel->setText(Text(108));
  // The labels of the edits and the check box's caption come with the
  // tool's option rows.
  NewSizeLabel->setText(Text(2027) + QStringLiteral(":"));
  OkButton->setText(Text(1));
  CancelButton->setText(Text(2));
}
