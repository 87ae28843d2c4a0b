#include "tools/VxResizeFrame.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/VxText.h"

namespace {

QSpinBox *SideEdit(QWidget *parent, const char *name) {
  auto *edit = new QSpinBox(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setRange(TVxResizeFrame::MinSide, TVxResizeFrame::MaxSide);
  // A side typed below the range (0, say) becomes the smallest one instead
  // of being thrown away.
  edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  edit->setAccelerated(true);
  edit->setMinimumWidth(80);
  return edit;
}

QLabel *NamedLabel(QWidget *parent, const char *name) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

TVxResizeFrame::TVxResizeFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("ResizeFrame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = NamedLabel(this, "TitleLabel");
  QFont title = TitleLabel->font();
  title.setBold(true);
  title.setUnderline(true);
  TitleLabel->setFont(title);

  SizePanel = new QFrame(this);
  SizePanel->setObjectName(QStringLiteral("SizePanel"));
  auto *sizeLayout = new QGridLayout(SizePanel);
  sizeLayout->setContentsMargins(0, 4, 0, 4);
  NewSizeLabel = NamedLabel(SizePanel, "NewSizeLabel");
  WidthLabel = NamedLabel(SizePanel, "WidthLabel");
  WidthEdit = SideEdit(SizePanel, "WidthEdit");
  WidthLabel->setBuddy(WidthEdit);
  HeightLabel = NamedLabel(SizePanel, "HeightLabel");
  HeightEdit = SideEdit(SizePanel, "HeightEdit");
  HeightLabel->setBuddy(HeightEdit);
  sizeLayout->addWidget(NewSizeLabel, 0, 0, 1, 2);
  sizeLayout->addWidget(WidthLabel, 1, 0);
  sizeLayout->addWidget(WidthEdit, 1, 1, Qt::AlignLeft);
  sizeLayout->addWidget(HeightLabel, 2, 0);
  sizeLayout->addWidget(HeightEdit, 2, 1, Qt::AlignLeft);
  sizeLayout->setColumnStretch(1, 1);

  ConstrainProportionsCheckBox = new QCheckBox(this);
  ConstrainProportionsCheckBox->setObjectName(QStringLiteral("ConstrainProportionsCheckBox"));
  ConstrainProportionsCheckBox->setChecked(true);

  OkPanel = new QFrame(this);
  OkPanel->setObjectName(QStringLiteral("OkPanel"));
  auto *okLayout = new QHBoxLayout(OkPanel);
  okLayout->setContentsMargins(0, 4, 0, 0);
  OkButton = new QPushButton(OkPanel);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  CancelButton = new QPushButton(OkPanel);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  okLayout->addWidget(OkButton);
  okLayout->addWidget(CancelButton);
  okLayout->addStretch();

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
