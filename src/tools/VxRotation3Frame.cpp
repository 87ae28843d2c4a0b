/*
 * Lays out the free-rotation options frame vertically: a word-wrapped bold title, a group box
 * holding Finishing and Cancel side by side and pushed left by a stretch, and the auto-crop check
 * box. A final stretch keeps everything at the top. The texts are set elsewhere through Localize.
 */
#include "tools/VxRotation3Frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "tools/VxFrameWidgets.h"

TVxRotation3Frame::TVxRotation3Frame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("Rotation3Frame"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold);
  TitleLabel->setWordWrap(true);

  ActionsTntGroupBox = new QGroupBox(this);
  ActionsTntGroupBox->setObjectName(QStringLiteral("ActionsTntGroupBox"));
  auto *actions = new QHBoxLayout(ActionsTntGroupBox);
  FinishingTBXButton = new QPushButton(ActionsTntGroupBox);
  FinishingTBXButton->setObjectName(QStringLiteral("FinishingTBXButton"));
  CancelTBXButton = new QPushButton(ActionsTntGroupBox);
  CancelTBXButton->setObjectName(QStringLiteral("CancelTBXButton"));
  actions->addWidget(FinishingTBXButton);
  actions->addWidget(CancelTBXButton);
  actions->addStretch();

  AutoCropTBXCheckBox = new QCheckBox(this);
  AutoCropTBXCheckBox->setObjectName(QStringLiteral("AutoCropTBXCheckBox"));

  layout->addWidget(TitleLabel);
  layout->addWidget(ActionsTntGroupBox);
  layout->addWidget(AutoCropTBXCheckBox);
  layout->addStretch();
}
