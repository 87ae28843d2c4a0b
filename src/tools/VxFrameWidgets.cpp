/*
 * Builds the shared pieces of the tools' option frames: a title label whose font takes bold and
 * underline flags, and a row with the two buttons, each widget named for lookup.
 */
#include "tools/VxFrameWidgets.h"

#include <QFont>
#include <QHBoxLayout>

namespace frameui {

QLabel *TitleLabelIn(QWidget *frame, unsigned font) {
  QLabel *label = NamedLabel(frame, "TitleLabel");
  QFont title = label->font();
  if (font & TitleBold) title.setBold(true);
  if (font & TitleUnderline) title.setUnderline(true);
  label->setFont(title);
  return label;
}

TOkPanel OkPanelIn(QWidget *frame) {
  TOkPanel ok;
  ok.Panel = Named(new QFrame(frame), "OkPanel");
  auto *row = new QHBoxLayout(ok.Panel);
  // Only a 4-pixel top margin separates the row from the controls above.
  row->setContentsMargins(0, 4, 0, 0);
  ok.Ok = Named(new QPushButton(ok.Panel), "OkButton");
  ok.Cancel = Named(new QPushButton(ok.Panel), "CancelButton");
  row->addWidget(ok.Ok);
  row->addWidget(ok.Cancel);
  row->addStretch();
  return ok;
}

}  // namespace frameui
