/*
 * Builds the text tool's option frame in one column: a font group holding a font list drawn in
 * each font's own face, a size field moved only by its arrows, four checkable style buttons and a
 * colour group, above a memo of several lines. Helper methods turn widgets into plain values and
 * back: the style buttons to and from a four-bit mask, the colour box to and from 0x00RRGGBB with
 * unknown colours appended, and a mode number to its radio button. Writes made on behalf of the
 * tool block signals, so they are not reported as user changes. An event filter turns a
 * double-click on the size label into a signal.
 */
#include "tools/VxTextFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <iterator>

#include "framework/VxText.h"
#include "tools/VxFrameWidgets.h"

namespace {

// The colours the box offers (0x00RRGGBB): the sixteen standard colours and
// four extended ones, each with its name's text.
struct TNamedColour {
  uint32_t Colour;
  // A function rather than a string, so each call reads the text in the current language;
  // LocalizeColours relies on this.
  QString (*Name)();
};
// The order matters: LocalizeColours names box item i after entry i, so these must stay the box's
// first items, in this order.
const TNamedColour BoxColours[] = {
    {0x000000, [] { return Text(5860); }}, {0x800000, [] { return Text(5861); }},
    {0x008000, [] { return Text(5862); }}, {0x808000, [] { return Text(5863); }},
    {0x000080, [] { return Text(5864); }}, {0x800080, [] { return Text(5865); }},
    {0x008080, [] { return Text(5866); }}, {0x808080, [] { return Text(5867); }},
    {0xC0C0C0, [] { return Text(5868); }}, {0xFF0000, [] { return Text(5869); }},
    {0x00FF00, [] { return Text(5870); }}, {0xFFFF00, [] { return Text(5871); }},
    {0x0000FF, [] { return Text(5872); }}, {0xFF00FF, [] { return Text(5873); }},
    {0x00FFFF, [] { return Text(5874); }}, {0xFFFFFF, [] { return Text(5875); }},
    {0xC0DCC0, [] { return Text(5876); }}, {0xA6CAF0, [] { return Text(5877); }},
    {0xFFFBF0, [] { return Text(5878); }}, {0xA0A0A4, [] { return Text(5879); }},
};

// A 16 by 12 swatch framed in black; drawRect to (15, 11) with a one-pixel pen covers the pixmap's
// outermost pixels. QColor::fromRgb ignores the top byte, so the swatch is always opaque.
QPixmap Swatch(uint32_t colour) {
  QPixmap swatch(16, 12);
  swatch.fill(QColor::fromRgb(colour));
  QPainter painter(&swatch);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 15, 11);
  return swatch;
}

// Each font name drawn in its own font at the default size, two pixels below
// the item's top; the item as high as that font's "Wy" and four pixels.
class TFontNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override {
    // The base paints background, selection and focus from a copy with no text, so the name is not
    // drawn twice; the name is then drawn by hand in its own family.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, index);
    const QFont font = FontOf(index, option.font);
    painter->save();
    painter->setFont(font);
    // Selected rows use the highlighted text colour, so the name stays readable on the selection
    // background.
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                          : option.palette.text().color());
    const QFontMetrics metrics(font);
    // The baseline sits at top + 2 + ascent, which puts the tallest glyphs two pixels below the
    // item's top, within the four pixels of padding that sizeHint adds.
    painter->drawText(option.rect.left() + 2, option.rect.top() + 2 + metrics.ascent(),
                      index.data().toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QFontMetrics metrics(FontOf(index, option.font));
    // The width gets the same four pixels; "Wy" spans a capital and a descender, so a row is as
    // tall as its font needs.
    return {metrics.horizontalAdvance(index.data().toString()) + 4,
            metrics.boundingRect(QStringLiteral("Wy")).height() + 4};
  }

 private:
  static QFont FontOf(const QModelIndex &index, const QFont &base) {
    // Only the family changes; size and the other attributes come from the view's font.
    QFont font = base;
    font.setFamily(index.data().toString());
    return font;
  }
};

}  // namespace

int32_t FontSizeStep(int32_t size) {
  // Rounds size / 100 half to even by hand. For 250: step 2, rest 50, even, so 2. For 350: step 3,
  // rest 50, odd, so 4. For 151: rest 51, so 2. For 40: step 0, raised to 1.
  int32_t step = size / 100;
  const int32_t rest = size % 100;
  if (rest > 50 || (rest == 50 && step % 2 != 0)) ++step;
  return step < 1 ? 1 : step;
}

TVxTextFrame::TVxTextFrame(QWidget *parent) : TVxFrame(parent) {
  setObjectName(QStringLiteral("TextFrame"));
  // A fixed width keeps long names and labels from reflowing the tool panel.
  setFixedWidth(FrameWidth);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(4);
  TitleLabel = frameui::TitleLabelIn(this, frameui::TitleBold);
  column->addWidget(TitleLabel);

  FontTntGroupBox = frameui::Named(new QGroupBox(this), "FontTntGroupBox");
  auto *font = new QGridLayout(FontTntGroupBox);
  font->setContentsMargins(4, 4, 4, 4);
  FontNameComboBox = frameui::Named(new QComboBox(FontTntGroupBox), "FontNameComboBox");
  // The delegate is parented to the box, so it is deleted with it.
  FontNameComboBox->setItemDelegate(new TFontNameDelegate(FontNameComboBox));
  FontNameComboBox->setMaxVisibleItems(16);
  // Long font names must not widen the frame.
  FontNameComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  FontNameComboBox->setMinimumContentsLength(12);
  // Filled once, with the families known at construction.
  FontNameComboBox->addItems(QFontDatabase::families());
  font->addWidget(FontNameComboBox, 0, 0, 1, 2);

  SizeTBXLabel = frameui::NamedLabel(FontTntGroupBox, "SizeTBXLabel");
  // The frame watches the label's events so that eventFilter can report a double-click.
  SizeTBXLabel->installEventFilter(this);
  SizeSpinEdit = frameui::Named(new QSpinBox(FontTntGroupBox), "SizeSpinEdit");
  // The size changes by its arrows only, in steps that grow with it.
  if (auto *field = SizeSpinEdit->findChild<QLineEdit *>()) field->setReadOnly(true);
  SizeTBXLabel->setBuddy(SizeSpinEdit);
  auto *size = new QHBoxLayout;
  size->addWidget(SizeTBXLabel);
  size->addWidget(SizeSpinEdit);
  size->addStretch();
  font->addLayout(size, 1, 0);

  FontStylePanel = frameui::Named(new QWidget(FontTntGroupBox), "FontStylePanel");
  auto *styles = new QHBoxLayout(FontStylePanel);
  styles->setContentsMargins(0, 0, 0, 0);
  styles->setSpacing(2);
  // Pointers to the member fields let one loop build the four alike buttons and store each in its
  // field; index i also picks the button's style and its bit (1 << i) in StyleBits.
  QToolButton **buttons[] = {&BoldTBXButton, &ItalicTBXButton, &UnderlineTBXButton,
                             &StrikeoutTBXButton};
  const char *names[] = {"BoldTBXButton", "ItalicTBXButton", "UnderlineTBXButton",
                         "StrikeoutTBXButton"};
  for (int i = 0; i < 4; ++i) {
    auto *button = frameui::Named(new QToolButton(FontStylePanel), names[i]);
    button->setCheckable(true);
    button->setFixedSize(24, 24);
    // Each button shows its own style in its face: bold, italic, underlined or struck out.
    QFont look = button->font();
    look.setBold(i == 0);
    look.setItalic(i == 1);
    look.setUnderline(i == 2);
    look.setStrikeOut(i == 3);
    button->setFont(look);
    styles->addWidget(button);
    *buttons[i] = button;
  }
  font->addWidget(FontStylePanel, 1, 1, Qt::AlignRight);

  FontColorTntRadioGroup = frameui::Named(new QGroupBox(FontTntGroupBox), "FontColorTntRadioGroup");
  auto *modes = new QVBoxLayout(FontColorTntRadioGroup);
  modes->setContentsMargins(4, 4, 4, 4);
  // The group makes the two radios exclusive; their ids match the mode numbers of
  // ColourModeButton.
  auto *modeGroup = new QButtonGroup(FontColorTntRadioGroup);
  SelectedRadioButton =
      frameui::Named(new QRadioButton(FontColorTntRadioGroup), "SelectedRadioButton");
  InvertedRadioButton =
      frameui::Named(new QRadioButton(FontColorTntRadioGroup), "InvertedRadioButton");
  modeGroup->addButton(SelectedRadioButton, 0);
  modeGroup->addButton(InvertedRadioButton, 1);
  SelectedRadioButton->setChecked(true);
  ColorBox = frameui::Named(new QComboBox(FontColorTntRadioGroup), "ColorBox");
  ColorBox->setMaxVisibleItems(20);
  ColorBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  ColorBox->setMinimumContentsLength(10);
  // Items start without text, which LocalizeColours fills in later; the colour is stored as item
  // data, so findData and SelectedColour work by value.
  for (const TNamedColour &entry : BoxColours)
    ColorBox->addItem(Swatch(entry.Colour), QString(), QVariant::fromValue(entry.Colour));
  MaxInverseTBXCheckBox =
      frameui::Named(new QCheckBox(FontColorTntRadioGroup), "MaxInverseTBXCheckBox");
  modes->addWidget(SelectedRadioButton);
  modes->addWidget(ColorBox);
  modes->addWidget(InvertedRadioButton);
  modes->addWidget(MaxInverseTBXCheckBox);
  font->addWidget(FontColorTntRadioGroup, 2, 0, 1, 2);
  column->addWidget(FontTntGroupBox);

  TextTntMemo = frameui::Named(new QPlainTextEdit(this), "TextTntMemo");
  TextTntMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextTntMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextTntMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(TextTntMemo, 1);
}

int32_t TVxTextFrame::StyleBits() const {
  // For example, bold with underline pressed gives 1 | 4 = 5.
  return (BoldTBXButton->isChecked() ? 1 : 0) | (ItalicTBXButton->isChecked() ? 2 : 0) |
         (UnderlineTBXButton->isChecked() ? 4 : 0) | (StrikeoutTBXButton->isChecked() ? 8 : 0);
}

void TVxTextFrame::ShowStyleBits(int32_t bits) {
  QToolButton *const buttons[] = {BoldTBXButton, ItalicTBXButton, UnderlineTBXButton,
                                  StrikeoutTBXButton};
  for (int i = 0; i < 4; ++i) {
    // Each button's signals are blocked, so showing a loaded mask does not emit toggled as if the
    // user had pressed it.
    const QSignalBlocker quiet(buttons[i]);
    buttons[i]->setChecked((bits >> i) & 1);
  }
}

QRadioButton *TVxTextFrame::ColourModeButton(int32_t mode) const {
  // Any mode other than 0 or 1 gives nullptr, which callers must check.
  return mode == 1 ? InvertedRadioButton : (mode == 0 ? SelectedRadioButton : nullptr);
}

void TVxTextFrame::SelectColour(uint32_t colour) {
  // The lookup is by value; a colour the box lacks is appended, labelled with six zero-padded hex
  // digits, for example 0x1234 as "#001234".
  int index = ColorBox->findData(QVariant::fromValue(colour));
  // Blocked, so choosing an item from code emits no index change; the tool listens only to user
  // activation.
  const QSignalBlocker quiet(ColorBox);
  if (index < 0) {
    ColorBox->addItem(Swatch(colour), QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')),
                      QVariant::fromValue(colour));
    index = ColorBox->count() - 1;
  }
  ColorBox->setCurrentIndex(index);
}

uint32_t TVxTextFrame::SelectedColour() const { return ColorBox->currentData().toUInt(); }

void TVxTextFrame::LocalizeColours() {
  // Stops at the shorter of the table and the box, so appended colours keep their hex labels.
  for (int i = 0; i < static_cast<int>(std::size(BoxColours)) && i < ColorBox->count(); ++i)
    ColorBox->setItemText(i, BoxColours[i].Name());
}

bool TVxTextFrame::eventFilter(QObject *watched, QEvent *event) {
  // Every event still reaches the base filter; the double-click is reported, not swallowed.
  if (watched == SizeTBXLabel && event->type() == QEvent::MouseButtonDblClick)
    emit SizeLabelDoubleClicked();
  return TVxFrame::eventFilter(watched, event);
}
