/*
 * Helpers behind the word tables: they read script arguments by position as text, number or on/off
 * value, check that a word's arguments fit, find the screen centre of a widget or of an action's
 * button, match script words against prefix plus word, and turn recorded steps into script lines.
 * Recording goes from RecordDemoLine or RecordDemoCommand through the line formatters to
 * RecordLines, which writes the lines in order or, when there are none, reports an error to the
 * recorder instead.
 */
#include "demo/VxDemoWords.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <cmath>
#include <variant>

#include "base/VxProperties.h"
#include "base/VxTypes.h"
#include "demo/VxDemoRecorder.h"
#include "framework/VxText.h"

namespace {

bool IsNumber(const TVxProperties &params, int32_t index) {
  const TVxVariant value = params.GetVariant(index);
  // Only int32_t and double count; a string of digits is not a number here.
  return std::holds_alternative<int32_t>(value) || std::holds_alternative<double>(value);
}

void RecordLines(IVxDemoRecorder *recorder, const std::vector<std::string> &lines) {
  // A step that cannot be written would replay as something else.
  if (lines.empty()) return recorder->ReportError(Text(5420));
  // The lines of one command are written in order, so a replay moves, shows the message and then
  // runs the command.
  for (const std::string &line : lines) recorder->RecordLine(QString::fromStdString(line));
}

}  // namespace

QString DemoParamText(const TVxProperties &params, int32_t index) {
  const TVxVariant value = params.GetVariant(index);
  if (const auto *text = std::get_if<std::string>(&value)) return QString::fromStdString(*text);
  if (const auto *number = std::get_if<int32_t>(&value)) return QString::number(*number);
  if (const auto *real = std::get_if<double>(&value)) return QString::number(*real);
  // Any other kind of value, such as an absent argument, gives an empty text.
  return {};
}

bool DemoParamNumber(const TVxProperties &params, int32_t index, int32_t &number) {
  const TVxVariant value = params.GetVariant(index);
  if (const auto *integer = std::get_if<int32_t>(&value)) {
    number = *integer;
    return true;
  }
  // NaN and infinities are rejected before the conversion.
  if (const auto *real = std::get_if<double>(&value); real && std::isfinite(*real)) {
    number = static_cast<int32_t>(RoundHalfEven(*real));
    return true;
  }
  return false;
}

bool DemoParamBool(const TVxProperties &params, int32_t index, bool &value) {
  int32_t number = 0;
  if (DemoParamNumber(params, index, number)) {
    // Any non-zero number is on, so 2 gives true.
    value = number != 0;
    return true;
  }
  const QString text = DemoParamText(params, index);
  // "TRUE" and "False" are accepted; other text such as "yes" returns false and leaves value
  // untouched.
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    value = true;
  else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    value = false;
  else
    return false;
  return true;
}

bool DemoArgsFit(TVxDemoArgs args, const TVxProperties &params) {
  // Only Point needs numbers at positions 0 and 1; every other kind fits even with no arguments.
  return args != TVxDemoArgs::Point || (IsNumber(params, 0) && IsNumber(params, 1));
}

namespace {

// The widget that shows action: a toolbar's button for it, or a button of
// its own (the tool panel lays its tools out in rows of such buttons and
// keeps the toolbar hidden). One on screen wins over a hidden one.
const QWidget *ActionWidget(const QAction *action) {
  const QWidget *hidden = nullptr;
  for (const QObject *owner : action->associatedObjects()) {
    const QWidget *widget = nullptr;
    if (const auto *toolbar = qobject_cast<const QToolBar *>(owner))
      widget = toolbar->widgetForAction(const_cast<QAction *>(action));
    else if (const auto *button = qobject_cast<const QToolButton *>(owner);
             button && button->defaultAction() == action)
      widget = button;
    if (widget && widget->isVisible()) return widget;
    // Only the first hidden widget is kept as the fallback.
    if (!hidden) hidden = widget;
  }
  return hidden;
}

}  // namespace

bool DemoControlPoint(const QObject *control, QPoint &screen) {
  const QWidget *widget = qobject_cast<const QWidget *>(control);
  // An action is replaced by its widget; an object that is neither a widget nor an action gives
  // false.
  if (const auto *action = qobject_cast<const QAction *>(control)) widget = ActionWidget(action);
  if (!widget) return false;
  // The centre is mapped to global screen coordinates; a hidden widget still yields a point.
  screen = widget->mapToGlobal(widget->rect().center());
  return true;
}

bool IsDemoWord(const QString &scriptWord, const QString &prefix, std::string_view word) {
  const auto size = static_cast<qsizetype>(word.size());
  // Lengths must add up exactly: prefix "Brush" with word "Size" matches "BRUSHSIZE" but not
  // "BRUSHSIZES", and an empty word matches the prefix alone.
  return scriptWord.size() == prefix.size() + size &&
         scriptWord.startsWith(prefix, Qt::CaseInsensitive) &&
         QStringView(scriptWord)
                 .sliced(prefix.size())
                 .compare(QLatin1String(word.data(), size), Qt::CaseInsensitive) == 0;
}

void RecordDemoLine(IVxDemoRecorder *recorder, std::string_view word,
                    std::span<const TVxDemoArgument> arguments) {
  // Without a recording nothing is formatted and no error is reported.
  if (!recorder || !recorder->IsRecording()) return;
  const std::optional<std::string> line = FormatDemoLine(word, arguments);
  RecordLines(recorder, line ? std::vector{*line} : std::vector<std::string>{});
}

void RecordDemoCommand(IVxDemoRecorder *recorder, const QString &target, const QString &message,
                       TVxDemoMessage when, const QString &word,
                       std::span<const TVxDemoArgument> arguments) {
  if (!recorder || !recorder->IsRecording()) return;
  std::optional<std::string> said;
  if (when == TVxDemoMessage::Always ||
      (when == TVxDemoMessage::WhenShown && recorder->ShowMessages()))
    said = message.toStdString();
  RecordLines(recorder,
              DemoCommandLines(target.toStdString(), said, word.toStdString(), arguments));
}
