/*
 * Turns a flags integer into a QMessageBox layout, and the clicked button back into an Id answer
 * code. MessageBoxLayout reads the button, icon and default-button bit groups of flags separately.
 * ShowMessageBox builds the box from that layout, renames buttons from buttonTexts when given,
 * runs it modally and maps the result through MessageBoxAnswer.
 */
#include "framework/VxMessageBox.h"

#include <QAbstractButton>

#include "framework/VxApplication.h"

TVxMessageBoxLayout MessageBoxLayout(int flags) {
  using B = QMessageBox;
  TVxMessageBoxLayout layout;
  // An unlisted value of the button bits gives a lone Ok.
  switch (flags & MbButtonsMask) {
    case MbOkCancel:
      layout.Buttons = B::Ok | B::Cancel;
      layout.EscapeButton = B::Cancel;
      break;
    case MbAbortRetryIgnore:
      layout.Buttons = B::Abort | B::Retry | B::Ignore;
      layout.EscapeButton = B::Abort;
      break;
    case MbYesNoCancel:
      layout.Buttons = B::Yes | B::No | B::Cancel;
      layout.EscapeButton = B::Cancel;
      break;
    case MbYesNo:
      layout.Buttons = B::Yes | B::No;
      layout.EscapeButton = B::No;
      break;
    case MbRetryCancel:
      layout.Buttons = B::Retry | B::Cancel;
      layout.EscapeButton = B::Cancel;
      break;
    default:
      layout.Buttons = B::Ok;
      layout.EscapeButton = B::Ok;
      break;
  }
  switch (flags & MbIconMask) {
    case MbIconError:
      layout.Icon = B::Critical;
      break;
    case MbIconQuestion:
      layout.Icon = B::Question;
      break;
    case MbIconWarning:
      layout.Icon = B::Warning;
      break;
    case MbIconInformation:
      layout.Icon = B::Information;
      break;
    default:
      break;
  }
  // The default button is counted in the order the buttons are listed above.
  const int wanted = (flags >> 8) & 0x3;  // MbDefaultButton2 is 1, MbDefaultButton3 is 2
  int position = 0;
  // With MbYesNoCancel and MbDefaultButton2, wanted is 1: Yes takes position 0 and No position 1,
  // so No becomes the default.
  for (B::StandardButton button : {B::Ok, B::Yes, B::No, B::Abort, B::Retry, B::Ignore, B::Cancel})
    if (layout.Buttons.testFlag(button) && position++ == wanted) layout.DefaultButton = button;
  // A wanted position past the last button, such as 2 with MbYesNo, matches nothing. Each layout
  // above holds one of these four buttons, so a default is still found.
  if (layout.DefaultButton == B::NoButton)
    for (B::StandardButton button : {B::Ok, B::Yes, B::Abort, B::Retry})
      if (layout.Buttons.testFlag(button)) {
        layout.DefaultButton = button;
        break;
      }
  return layout;
}

int MessageBoxAnswer(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok:
      return IdOk;
    case QMessageBox::Cancel:
      return IdCancel;
    case QMessageBox::Abort:
      return IdAbort;
    case QMessageBox::Retry:
      return IdRetry;
    case QMessageBox::Ignore:
      return IdIgnore;
    case QMessageBox::Yes:
      return IdYes;
    case QMessageBox::No:
      return IdNo;
    default:
      // NoButton and any button not listed above read as a cancel.
      return IdCancel;
  }
}

int ShowMessageBox(QWidget *parent, const QString &text, const QString &caption, int flags,
                   const QStringList &buttonTexts) {
  const TVxMessageBoxLayout layout = MessageBoxLayout(flags);
  QMessageBox box(layout.Icon, caption, text, layout.Buttons, parent);
  qsizetype named = 0;
  // Texts are used in this order, for present buttons only: MbYesNo with two texts renames Yes,
  // then No. Missing texts leave the standard labels, and extra ones are ignored.
  for (QMessageBox::StandardButton button :
       {QMessageBox::Ok, QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore,
        QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
    if (layout.Buttons.testFlag(button) && named < buttonTexts.size())
      box.button(button)->setText(buttonTexts[named++]);
  box.setDefaultButton(layout.DefaultButton);
  box.setEscapeButton(layout.EscapeButton);
  box.exec();
  auto *clicked = box.clickedButton();
  // A box closed without a click, or one whose clicked button is not a standard one, answers as
  // its escape button.
  const auto button = clicked ? box.standardButton(clicked) : layout.EscapeButton;
  return MessageBoxAnswer(button == QMessageBox::NoButton ? layout.EscapeButton : button);
}
