/*
 * The print window for a graphics document lets the user place the image on the sheet by its left,
 * top, scale, width and height, each in a chosen unit, and set two options. It also lets them pick
 * a printer, then print or cancel. FLayout holds the placement: an edited field is passed to
 * FieldChanged, and the other fields are then rewritten from it through Show and ShowAll. The
 * Updating flag keeps those rewrites from being read back as edits. SetDocument supplies the
 * image; until it is called, Print does nothing. Two process-wide hooks, if set, replace the
 * dialog's modal run and the printer dialog.
 */
#include "services/VxGraphicsPrintForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/VxGraphicsDocument.h"
#include "framework/VxApplication.h"
#include "framework/VxText.h"
#include "services/VxPrinter.h"

namespace {

// Built on first use and shared by every print window; SetAnswerer replaces it, and Execute hands
// it to ExecuteDialog.
TVxGraphicsPrintForm::TAnswerer &Answerer() {
  static TVxGraphicsPrintForm::TAnswerer answerer;
  return answerer;
}

// When set, PrinterButtonClick calls this in place of a QPrintDialog, and its result counts as the
// user accepting the choice.
TVxGraphicsPrintForm::TPrinterDialog &PrinterDialog() {
  static TVxGraphicsPrintForm::TPrinterDialog dialog;
  return dialog;
}

// Layout texts are narrow strings; read as Latin-1, each byte becomes exactly one character.
QString Latin(const std::string &text) { return QString::fromLatin1(text); }

}  // namespace

TVxGraphicsPrintForm::TVxGraphicsPrintForm(TVxPrinter &printer, QWidget *parent)
    : QDialog(parent), Printer(printer) {
  setObjectName(QStringLiteral("GraphicsPrintForm"));
  CreateControls();
  // Filled after CreateControls because it copies the widget pointers. The lambdas below keep
  // references to these elements, so Fields must not be resized or reassigned afterwards.
  Fields = {{TVxPrintField::Left, LeftEdit, LeftUnitsComboBox},
            {TVxPrintField::Top, TopEdit, TopUnitsComboBox},
            {TVxPrintField::Scale, ScaleEdit, nullptr},
            {TVxPrintField::Width, WidthEdit, WidthUnitsComboBox},
            {TVxPrintField::Height, HeightEdit, HeightUnitsComboBox}};
  const int unit = DefaultUnitIndex();
  for (const TField &field : Fields) {
    field.Edit->installEventFilter(this);
    connect(field.Edit, &QLineEdit::textChanged, this, [this, &field] { EditChange(field); });
    if (!field.Units) continue;
    // Four blank items whose texts come from Localize; UnitOf casts the item index straight to
    // TVxPrintUnit, so item order must follow that enum.
    for (int i = 0; i < 4; ++i) field.Units->addItem(QString());
    field.Units->setCurrentIndex(unit);
    connect(field.Units, &QComboBox::currentIndexChanged, this, [this, &field] { Show(field); });
  }
  connect(CenterImageCheckBox, &QCheckBox::clicked, this, [this] { OptionClick(); });
  connect(ScaleToFitMediaCheckBox, &QCheckBox::clicked, this, [this] { OptionClick(); });
  connect(PrinterButton, &QPushButton::clicked, this, [this] { PrinterButtonClick(); });
  connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  // Takes the printer's page before any document is set, so the layout already has a sheet to
  // place the image on.
  ReadPage();
}

void TVxGraphicsPrintForm::CreateControls() {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  PositionAndSizeGroupBox = new QGroupBox(this);
  auto *grid = new QGridLayout(PositionAndSizeGroupBox);
  // Builds one grid row: a label in column 0, the edit in column 1 and an optional unit box in
  // column 2. A name of "Left" gives "LeftEdit" and "LeftUnitsComboBox".
  const auto row = [&](int r, const char *name, QLabel *&label, QLineEdit *&edit,
                       QComboBox **units) {
    label = new QLabel(PositionAndSizeGroupBox);
    edit = new QLineEdit(PositionAndSizeGroupBox);
    edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("Edit"));
    label->setBuddy(edit);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
    // A null pointer means the row has no unit box, as for Scale.
    if (!units) return;
    *units = new QComboBox(PositionAndSizeGroupBox);
    (*units)->setObjectName(QString::fromLatin1(name) + QStringLiteral("UnitsComboBox"));
    grid->addWidget(*units, r, 2);
  };
  row(0, "Left", LeftLabel, LeftEdit, &LeftUnitsComboBox);
  row(1, "Top", TopLabel, TopEdit, &TopUnitsComboBox);
  row(2, "Scale", ScaleLabel, ScaleEdit, nullptr);
  row(3, "Width", WidthLabel, WidthEdit, &WidthUnitsComboBox);
  row(4, "Height", HeightLabel, HeightEdit, &HeightUnitsComboBox);
  grid->setColumnStretch(1, 1);
  CenterImageCheckBox = new QCheckBox(this);
  CenterImageCheckBox->setObjectName(QStringLiteral("CenterImageCheckBox"));
  ScaleToFitMediaCheckBox = new QCheckBox(this);
  ScaleToFitMediaCheckBox->setObjectName(QStringLiteral("ScaleToFitMediaCheckBox"));
  PrinterButton = new QPushButton(this);
  PrinterButton->setObjectName(QStringLiteral("PrinterButton"));
  PrintButton = new QPushButton(this);
  PrintButton->setObjectName(QStringLiteral("PrintButton"));
  PrintButton->setDefault(true);
  CancelButton = new QPushButton(this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));

  auto *left = new QVBoxLayout();
  left->addWidget(PositionAndSizeGroupBox);
  left->addWidget(CenterImageCheckBox);
  left->addWidget(ScaleToFitMediaCheckBox);
  left->addStretch();
  auto *buttons = new QVBoxLayout();
  buttons->addWidget(PrintButton);
  buttons->addWidget(CancelButton);
  buttons->addSpacing(12);
  buttons->addWidget(PrinterButton);
  buttons->addStretch();
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  // Together with the fixed-size hint, the window takes its layout's size and cannot be resized by
  // the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setMinimumSize(459, 352);
}

bool TVxGraphicsPrintForm::event(QEvent *event) {
  // Texts come before the window first shows, whoever created it.
  if (event->type() == QEvent::Polish && !IsInitialized()) Initialize();
  return QDialog::event(event);
}

void TVxGraphicsPrintForm::Localize() {
  setWindowTitle(Text(21));
  PositionAndSizeGroupBox->setTitle(u' ' + Text(746) + QStringLiteral(": "));
  LeftLabel->setText(Text(149) + u':');
  TopLabel->setText(Text(148) + u':');
  ScaleLabel->setText(Text(35) + u':');
  WidthLabel->setText(Text(505) + u':');
  HeightLabel->setText(Text(506) + u':');
  CenterImageCheckBox->setText(Text(757));
  ScaleToFitMediaCheckBox->setText(Text(758));
  PrinterButton->setText(Text(524) + QStringLiteral("..."));
  PrintButton->setText(Text(21));
  CancelButton->setText(Text(2));
  const QString units[] = {Text(509), Text(510), Text(759), Text(760)};
  for (const TField &field : Fields) {
    if (!field.Units) continue;
    for (int i = 0; i < 4; ++i) field.Units->setItemText(i, units[i] + u'.');
  }
}

int TVxGraphicsPrintForm::DefaultUnitIndex() {
  // British paper is metric, whatever else the locale measures in miles.
  const TVxPrintUnit unit = QLocale().measurementSystem() == QLocale::ImperialUSSystem
                                ? TVxPrintUnit::Inches
                                : TVxPrintUnit::Centimetres;
  // The result is used as a unit-box index, so it relies on TVxPrintUnit values matching the item
  // order.
  return static_cast<int>(unit);
}

char TVxGraphicsPrintForm::DecimalSeparator() const {
  const QString point = QLocale().decimalPoint();
  // Layout code works on single characters, so a separator that is longer or outside ASCII falls
  // back to '.'.
  return point.size() == 1 && point[0].unicode() < 0x80 ? char(point[0].unicode()) : '.';
}

const TVxGraphicsPrintForm::TField *TVxGraphicsPrintForm::FieldOf(const QObject *edit) const {
  for (const TField &field : Fields)
    if (field.Edit == edit) return &field;
  return nullptr;
}

TVxPrintUnit TVxGraphicsPrintForm::UnitOf(const TField &field) const {
  const int index = field.Units ? field.Units->currentIndex() : 0;
  // Scale has no unit box and uses index 0. The clamp maps -1 (a box with no current item) and any
  // larger index into the four units.
  return static_cast<TVxPrintUnit>(std::clamp(index, 0, 3));
}

void TVxGraphicsPrintForm::Show(const TField &field) {
  // setText fires textChanged, and EditChange ignores it while Updating is set. Restoring the
  // previous value instead of clearing it leaves an enclosing caller's flag intact.
  const bool was = Updating;
  Updating = true;
  field.Edit->setText(Latin(FLayout.FieldText(field.Field, UnitOf(field), DecimalSeparator())));
  Updating = was;
}

void TVxGraphicsPrintForm::ShowAll(const QLineEdit *except) {
  for (const TField &field : Fields)
    if (field.Edit != except) Show(field);
}

void TVxGraphicsPrintForm::ReadPage() { FLayout.SetPage(Printer.Page()); }

void TVxGraphicsPrintForm::SetDocument(TVxGraphicsDocument *document) {
  FDocument = document;
  ReadPage();
  if (document) {
    const auto &properties = document->Properties;
    FLayout.SetImage(document->Image.Width(), document->Image.Height(),
                     properties.HorizontalResolution, properties.VerticalResolution);
  }
  ShowAll();
}

void TVxGraphicsPrintForm::EditChange(const TField &field) {
  if (Updating) return;
  if (!FLayout.FieldChanged(field.Field, field.Edit->text().toStdString(), UnitOf(field),
                            DecimalSeparator()))
    return;
  // The field being typed in is skipped so its text and cursor stay as the user left them; every
  // other field is rewritten from the layout.
  ShowAll(field.Edit);
}

bool TVxGraphicsPrintForm::KeyPress(const TField &field, const QString &typed) {
  // Keys without a character (arrows, Delete, Home) edit as usual.
  if (typed.size() != 1 || typed[0].unicode() < 0x20 || typed[0].unicode() == 0x7F) return false;
  const char16_t c = typed[0].unicode();
  const QLineEdit &edit = *field.Edit;
  const bool selected = edit.hasSelectedText();
  // The range the key replaces is either the selection or an empty range at the cursor.
  const size_t selStart = size_t(selected ? edit.selectionStart() : edit.cursorPosition());
  const size_t selLength = selected ? size_t(edit.selectedText().size()) : 0;
  // FilterKey gives the character to insert, or nothing to reject the key; non-ASCII keys are
  // always rejected.
  const std::optional<char> inserted =
      c < 0x80 ? printtext::FilterKey(field.Field, edit.text().toStdString(), selStart, selLength,
                                      char(c), DecimalSeparator())
               : std::nullopt;
  // If the filter keeps the key unchanged, the line edit handles it normally. A substituted
  // character is inserted over the selection, and a rejected key is swallowed.
  if (inserted && *inserted == char(c)) return false;  // typed as it is
  if (inserted) field.Edit->insert(QString(QChar(*inserted)));
  return true;
}

void TVxGraphicsPrintForm::EditExit(const TField &field) {
  // On leaving a field, its text is rewritten in normal form. Comparing first avoids a needless
  // textChanged and the EditChange it would trigger.
  const QString normal = Latin(
      printtext::Normalise(field.Field, field.Edit->text().toStdString(), DecimalSeparator()));
  if (normal != field.Edit->text()) field.Edit->setText(normal);
}

bool TVxGraphicsPrintForm::eventFilter(QObject *watched, QEvent *event) {
  if (const TField *field = FieldOf(watched)) {
    if (event->type() == QEvent::KeyPress) {
      const auto *key = static_cast<QKeyEvent *>(event);
      // Keys with Ctrl or Alt, such as Ctrl+C, skip the filter and reach the edit unchanged.
      if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
          KeyPress(*field, key->text()))
        return true;
    } else if (event->type() == QEvent::FocusOut) {
      EditExit(*field);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TVxGraphicsPrintForm::OptionClick() {
  if (InOptions) return;
  InOptions = true;
  // The layout settles which options may combine; the check boxes and field enabling then mirror
  // its answer, so Center may be disabled or changed here.
  FLayout.SetOptions(ScaleToFitMediaCheckBox->isChecked(), CenterImageCheckBox->isChecked());
  CenterImageCheckBox->setEnabled(FLayout.CenterEnabled());
  CenterImageCheckBox->setChecked(FLayout.CenterImage());
  LeftEdit->setEnabled(FLayout.PositionEnabled());
  TopEdit->setEnabled(FLayout.PositionEnabled());
  ScaleEdit->setEnabled(FLayout.SizeEnabled());
  WidthEdit->setEnabled(FLayout.SizeEnabled());
  HeightEdit->setEnabled(FLayout.SizeEnabled());
  ShowAll();
  InOptions = false;
}

void TVxGraphicsPrintForm::PrinterButtonClick() {
  bool accepted = false;
  if (PrinterDialog()) {
    accepted = PrinterDialog()(Printer, this);
  } else {
    QPrintDialog dialog(&Printer, this);
    // It only chooses the printer and its paper here: the print window prints.
    if (auto *box = dialog.findChild<QDialogButtonBox *>())
      if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) ok->setText(Text(1));
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return;
  // Another printer or paper: the image is placed on the new sheet.
  ReadPage();
  OptionClick();
}

void TVxGraphicsPrintForm::PrintButtonClick() {
  if (!FDocument) return;
  TVxApplication *application = Application();
  if (!FLayout.FitsPrintablePage()) {
    // Without an application object the answer counts as Yes, and printing goes ahead.
    const int answer =
        application ? application->MessageBox(Text(761), windowTitle(), MbYesNo | MbIconQuestion)
                    : IdYes;
    if (answer != IdYes) {
      // On No, the image is moved onto the page, the fields show the new placement, and the window
      // stays open.
      FLayout.BringOntoPage();
      ShowAll();
      return;
    }
  }
  // A failed print shows an error and keeps the window open; only a successful print closes it as
  // accepted.
  if (!Printer.PrintBitmap(FDocument->Image, FLayout.PrintRect(), FDocument->DisplayName())) {
    if (application) application->MessageBox(Text(5880), windowTitle(), MbOk | MbIconError);
    return;
  }
  accept();
}

void TVxGraphicsPrintForm::SetAnswerer(TAnswerer answerer) { Answerer() = std::move(answerer); }

void TVxGraphicsPrintForm::SetPrinterDialog(TPrinterDialog dialog) {
  PrinterDialog() = std::move(dialog);
}

// Returns ExecuteDialog's result for this window and the current answerer hook.
bool TVxGraphicsPrintForm::Execute() { return ExecuteDialog(*this, Answerer()); }
