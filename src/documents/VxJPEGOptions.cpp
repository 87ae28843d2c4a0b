/*
 * Runs a modal dialog that picks a JPEG quality from 0 to 100 through three linked controls: an
 * edit box, a preset combo box and a slider, whose value is the result. Each control's change
 * handler updates the other two inside InStep, whose Changing flag makes the signals those updates
 * raise return at once instead of bouncing back. Typed text only moves the other controls once it
 * is a whole number in range, and OK refuses anything else. ExecuteJPEGOptions builds the form,
 * seeds it, runs it through ExecuteDialog with the shared answerer, and copies the quality back
 * only when the dialog is accepted.
 */
#include "documents/VxJPEGOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "framework/VxApplication.h"
#include "framework/VxText.h"

namespace {

// One answerer shared by every form, built on first use; SetAnswerer replaces it and Execute hands
// it to ExecuteDialog.
TVxJPEGOptionsForm::TAnswerer &Answerer() {
  static TVxJPEGOptionsForm::TAnswerer answerer;
  return answerer;
}

// A whole number, however large, clamped to 0 ... 100; none for anything else.
std::optional<int> ClampedNumber(const QString &text) {
  // Only an optional sign followed by digits matches; spaces are not allowed here, so callers trim
  // first.
  static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
  if (!wholeNumber.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok);
  // The pattern already matched, so the conversion can only fail by overflow:
  // "-99999999999999999999" gives 0 and the same digits without the sign give 100.
  if (!ok) return text.startsWith(u'-') ? 0 : 100;  // too many digits for 64 bits
  // "150" gives 100, "-3" gives 0, "+7" gives 7.
  return static_cast<int>(std::clamp<qlonglong>(value, 0, 100));
}

// The edit box's number when it is a whole number 0 ... 100.
std::optional<int> ValidNumber(const QString &text) {
  const QString trimmed = text.trimmed();
  std::optional<int> clamped = ClampedNumber(trimmed);
  if (!clamped) return std::nullopt;
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok);
  // Valid only when clamping changed nothing: "150" clamps to 100, which differs, so it is
  // refused, while "080" and "+5" are accepted as 80 and 5.
  if (!ok || value != *clamped) return std::nullopt;
  return clamped;
}

}  // namespace

TVxJPEGOptionsForm::TVxJPEGOptionsForm(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("JPEGOptionsForm"));
  QualityGroupBox = new QGroupBox(this);
  QualityLabel = new QLabel(QualityGroupBox);
  QualityEdit = new QLineEdit(QualityGroupBox);
  // Room for about six digits in the current font.
  QualityEdit->setFixedWidth(QualityEdit->fontMetrics().horizontalAdvance(u'0') * 6);
  QualityComboBox = new QComboBox(QualityGroupBox);
  // One item per preset, left empty until Localize fills in the names.
  for (int i = 0; i < int(std::size(Presets)); ++i) QualityComboBox->addItem(QString());
  QualityTrackBar = new QSlider(Qt::Horizontal, QualityGroupBox);
  // The same range that ClampedNumber and SetQuality clamp to; ticks and page steps of 5 give 21
  // marks.
  QualityTrackBar->setRange(0, 100);
  QualityTrackBar->setTickInterval(5);
  QualityTrackBar->setTickPosition(QSlider::TicksBelow);
  QualityTrackBar->setPageStep(5);
  SmallFileLabel = new QLabel(QualityGroupBox);
  LargeFileLabel = new QLabel(QualityGroupBox);
  LargeFileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  DisplayCheckbox = new QCheckBox(this);
  DisplayCheckbox->hide();
  OkButton = new QPushButton(this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(this);

  auto *grid = new QGridLayout(QualityGroupBox);
  grid->addWidget(QualityLabel, 0, 0);
  grid->addWidget(QualityEdit, 0, 1);
  grid->addWidget(QualityComboBox, 0, 2);
  grid->addWidget(QualityTrackBar, 1, 0, 1, 3);
  auto *ends = new QHBoxLayout();
  ends->addWidget(SmallFileLabel);
  ends->addStretch();
  ends->addWidget(LargeFileLabel);
  grid->addLayout(ends, 2, 0, 1, 3);
  grid->setColumnStretch(2, 1);

  auto *buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(QualityGroupBox);
  layout->addWidget(DisplayCheckbox);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Each lambda has this as its context, so the connection ends when the form is destroyed.
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
  connect(QualityEdit, &QLineEdit::textChanged, this, [this] { QualityEditChange(); });
  connect(QualityComboBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { QualityComboBoxChange(index); });
  connect(QualityTrackBar, &QSlider::valueChanged, this,
          [this](int position) { QualityTrackBarChange(position); });
  // Runs after the connections; because it works inside InStep the handlers return early, so 80
  // stands until the caller sets another quality.
  SetQuality(80);
}

// A Polish event arrives before the first show, so the texts are ready however the dialog comes to
// be shown.
bool TVxJPEGOptionsForm::event(QEvent *event) {
  // Texts come before the window first shows, whoever created it.
  if (event->type() == QEvent::Polish && !IsInitialized()) Initialize();
  return QDialog::event(event);
}

void TVxJPEGOptionsForm::Localize() {
  setWindowTitle(Text(205));
  QualityLabel->setText(Text(207) + u':');
  DisplayCheckbox->setText(Text(206));
  SmallFileLabel->setText(Text(213));
  LargeFileLabel->setText(Text(214));
  OkButton->setText(Text(1));
  CancelButton->setText(Text(2));
  const QString presetNames[] = {Text(208), Text(209), Text(210), Text(211), Text(212)};
  // Keeps the number of names equal to the number of presets, so every combo item gets a text.
  static_assert(sizeof(presetNames) / sizeof(presetNames[0]) == std::size(Presets));
  for (int i = 0; i < int(std::size(Presets)); ++i) QualityComboBox->setItemText(i, presetNames[i]);
}

// The slider holds the answer; the edit box may hold text that was never accepted.
int TVxJPEGOptionsForm::Quality() const { return QualityTrackBar->value(); }

void TVxJPEGOptionsForm::SetQuality(int quality) {
  // An out-of-range value is clamped rather than refused: 130 shows as 100 in all three controls.
  quality = std::clamp(quality, 0, 100);
  InStep([&] {
    QualityTrackBar->setValue(quality);
    QualityEdit->setText(QString::number(quality));
    QualityComboBox->setCurrentIndex(PresetIndexFor(quality));
  });
}

// Returns the last preset, in array order, whose value is at most quality, or 0 when none is.
int TVxJPEGOptionsForm::PresetIndexFor(int quality) {
  int index = 0;
  for (int i = 0; i < int(std::size(Presets)); ++i)
    if (Presets[i] <= quality) index = i;
  return index;
}

// The setters called by change emit signals that reach the other handlers synchronously; those
// handlers call InStep again and return at once because Changing is still true.
void TVxJPEGOptionsForm::InStep(const std::function<void()> &change) {
  if (Changing) return;
  Changing = true;
  change();
  Changing = false;
}

void TVxJPEGOptionsForm::QualityEditChange() {
  // Empty, non-numeric or out-of-range text such as "" or "150" leaves the other controls where
  // they are, so half-typed text is not overwritten.
  const std::optional<int> quality = ValidNumber(QualityEdit->text());
  if (!quality) return;
  InStep([&] {
    QualityComboBox->setCurrentIndex(PresetIndexFor(*quality));
    QualityTrackBar->setValue(*quality);
  });
}

void TVxJPEGOptionsForm::QualityTrackBarChange(int position) {
  InStep([&] {
    QualityEdit->setText(QString::number(position));
    QualityComboBox->setCurrentIndex(PresetIndexFor(position));
  });
}

void TVxJPEGOptionsForm::QualityComboBoxChange(int index) {
  // The combo reports -1 when it has no current item; only indices of real presets move the other
  // controls.
  if (index < 0 || index >= int(std::size(Presets))) return;
  InStep([&] {
    QualityTrackBar->setValue(Presets[index]);
    QualityEdit->setText(QString::number(Presets[index]));
  });
}

void TVxJPEGOptionsForm::OkButtonClick() {
  const QString text = QualityEdit->text().trimmed();
  // The edit box decides, not the slider, because the text may be invalid while the slider still
  // holds the last good value.
  if (ValidNumber(text)) {
    accept();
    return;
  }
  // With no application object no message is shown, but the text is still reset and the dialog
  // stays open.
  if (TVxApplication *application = Application())
    application->MessageBox(Text(216), windowTitle(), MbOk | MbIconError);
  // Anything that is not a number at all keeps the track bar's quality.
  SetQuality(ClampedNumber(text).value_or(Quality()));
}

void TVxJPEGOptionsForm::SetAnswerer(TAnswerer answerer) { Answerer() = std::move(answerer); }

bool TVxJPEGOptionsForm::Execute() { return ExecuteDialog(*this, Answerer()); }

// On cancel quality is left unchanged; on OK it gets the slider's value, which is always within 0
// ... 100.
bool ExecuteJPEGOptions(int &quality, QWidget *parent) {
  TVxJPEGOptionsForm form(parent);
  form.SetQuality(quality);
  if (!form.Execute()) return false;
  quality = form.Quality();
  return true;
}
