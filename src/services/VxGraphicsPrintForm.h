#pragma once
// The print window: where the image goes on the sheet and how large, in
// the unit the user chooses beside each field, or fitted to the sheet. The
// numbers themselves are the layout's (imaging/VxPrintLayout); the window
// passes the fields' texts and keys to it and shows what it holds.

#include <QDialog>
#include <functional>

#include "framework/VxForms.h"
#include "imaging/VxPrintLayout.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVxGraphicsDocument;
class TVxPrinter;

class TVxGraphicsPrintForm : public QDialog, public TVxFormModule {
  Q_OBJECT
 public:
  // The printer outlives the window.
  TVxGraphicsPrintForm(TVxPrinter &printer, QWidget *parent = nullptr);

  // The image printed; its natural size becomes the printed size, centred.
  void SetDocument(TVxGraphicsDocument *document);
  TVxGraphicsDocument *Document() const { return FDocument; }
  const TVxPrintLayout &Layout() const { return FLayout; }

  // Shows the window modally; true when it printed.
  bool Execute();
  // Replaces the modal run, e.g. so that tests work the window: the
  // answerer gets the ready window and may type, tick and press buttons.
  using TAnswerer = std::function<void(TVxGraphicsPrintForm &form)>;
  static void SetAnswerer(TAnswerer answerer);
  // Replaces the printer setup dialog; returns whether it was accepted.
  using TPrinterDialog = std::function<bool(TVxPrinter &printer, QWidget *parent)>;
  static void SetPrinterDialog(TPrinterDialog dialog);

  // The unit list's index for the user's measurement system: inches where
  // the locale measures in US units, else centimetres.
  static int DefaultUnitIndex();

  void Localize() override;

  QGroupBox *PositionAndSizeGroupBox = nullptr;
  QLineEdit *LeftEdit = nullptr;
  QLineEdit *TopEdit = nullptr;
  QLineEdit *ScaleEdit = nullptr;
  QLineEdit *WidthEdit = nullptr;
  QLineEdit *HeightEdit = nullptr;
  QLabel *LeftLabel = nullptr;
  QLabel *TopLabel = nullptr;
  QLabel *ScaleLabel = nullptr;
  QLabel *WidthLabel = nullptr;
  QLabel *HeightLabel = nullptr;
  QComboBox *LeftUnitsComboBox = nullptr;
  QComboBox *TopUnitsComboBox = nullptr;
  QComboBox *WidthUnitsComboBox = nullptr;
  QComboBox *HeightUnitsComboBox = nullptr;
  QCheckBox *CenterImageCheckBox = nullptr;
  QCheckBox *ScaleToFitMediaCheckBox = nullptr;
  QPushButton *PrinterButton = nullptr;
  QPushButton *PrintButton = nullptr;
  QPushButton *CancelButton = nullptr;

 protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  struct TField {
    TVxPrintField Field;
    QLineEdit *Edit;
    QComboBox *Units;  // none for the scale
  };
  void CreateControls();
  const TField *FieldOf(const QObject *edit) const;
  TVxPrintUnit UnitOf(const TField &field) const;
  char DecimalSeparator() const;
  void Show(const TField &field);
  // Every field but `except` (which the user is typing into).
  void ShowAll(const QLineEdit *except = nullptr);
  void EditChange(const TField &field);
  bool KeyPress(const TField &field, const QString &typed);
  void EditExit(const TField &field);
  void OptionClick();
  void PrinterButtonClick();
  void PrintButtonClick();
  void ReadPage();

  TVxPrinter &Printer;
  TVxGraphicsDocument *FDocument = nullptr;
  TVxPrintLayout FLayout;
  std::vector<TField> Fields;
  // Set while the window writes its own fields, so that their change
  // handlers do nothing.
  bool Updating = false;
  bool InOptions = false;
};
