#pragma once
// A tool's options as rows. Each option a tool offers the user (a slider, a
// spin box, a check box) is declared once, as a row: its script word(s), the
// text of its label, its range, where it lies in the tool, what else changes
// with it, and its item in the tool's settings node. The table of rows then
// gives everything that used to be written by hand for each option:
//
//   - Set: the setter, with range handling, the tool's own consequences, the
//     control following the value, and the recording of the change;
//   - Bind: the control's range and value, and its changes by the user
//     running Set;
//   - WordTable: the script words, in the tool's TVxDemoWordTable;
//   - Load / Save: the items of the tool's settings node;
//   - Localize / ShowValues: the labels (the QLabel whose buddy the control
//     is) and the check boxes' captions.
//
// Rows are aggregates with designated initializers, so their fields are
// written in the order declared below; every callback is a plain function,
// usually a captureless lambda. The table and its rows live in static
// storage, in the tool's Options():
//
//   const TVxToolOptions<TVxMyTool> &TVxMyTool::Options() {
//     using T = TVxMyTool;
//     static const TVxToolOption<T> rows[] = {
//         {.Word = "Width", .Label = [](const T &) { return Text(505); }, .Min = 1,
//          .Max = 32767, .Value = &T::NewWidth, .Changed = [](T &t) { t.WidthChanged(); },
//          .Control = FrameControl<T, TVxMyFrame, &TVxMyFrame::WidthEdit>, .Item = 1},
//         {.Word = "Proportional", .OffWord = "Disproportional", .Target = "Proportions",
//          .Kind = TVxOptionKind::Switch, .Label = [](const T &) { return Text(2028); },
//          .Flag = &T::ConstrainProportions,
//          .Control = FrameControl<T, TVxMyFrame, &TVxMyFrame::ProportionsCheckBox>},
//     };
//     static const TVxToolOptions<T> options(rows);
//     return options;
//   }
//   const TVxDemoWordTable<T> &T::DemoWords() {
//     static const TVxDemoWordTable<T> table = Options().WordTable(/* own words */);
//     return table;
//   }

#include <QAbstractButton>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/VxProperties.h"
#include "demo/VxDemoWords.h"
#include "settings/VxSDF.h"

enum class TVxOptionKind : uint8_t {
  Integer,  // a number in a range; one word with the number
  Switch,   // on or off; one word with 0 or 1, or a pair of words without argument
};

// What a recording of the user's change writes.
enum class TVxOptionRecording : uint8_t {
  Command,  // the move to the control (or to Target), the message, the word's line
  Line,     // the word's line alone
};

// What a value outside the range does.
enum class TVxOutOfRange : uint8_t {
  Clamp,   // it becomes the nearest end
  Ignore,  // nothing changes
};

template <class TTool>
struct TVxToolOption {
  // After the tool's ToolName, as scripts write it. A switch with OffWord has
  // a pair of words: Word turns it on, OffWord off; each takes an optional
  // 0 or 1 instead.
  const char *Word = "";
  const char *OffWord = nullptr;
  // A word of the tool naming the control that a recording moves to, when it
  // is not Word itself; the table declares it as a word of its own.
  const char *Target = nullptr;
  TVxOptionKind Kind = TVxOptionKind::Integer;
  // The label's text (or the check box's caption); write the number as a
  // literal, Text(N), so the language files can be checked against it.
  QString (*Label)(const TTool &tool) = nullptr;
  // The range of an integer; Range instead when it depends on the tool.
  int32_t Min = 0;
  int32_t Max = 0;
  void (*Range)(const TTool &tool, int32_t &min, int32_t &max) = nullptr;
  TVxOutOfRange OutOfRange = TVxOutOfRange::Clamp;
  // What a script word without argument sets; without it such a line does
  // nothing.
  std::optional<int32_t> Default = std::nullopt;
  // Where the value lies: an integer field, a bool field, or Get and Put
  // (Put may also do what must happen before the value changes).
  int32_t TTool::*Value = nullptr;
  bool TTool::*Flag = nullptr;
  int32_t (*Get)(const TTool &tool) = nullptr;
  void (*Put)(TTool &tool, int32_t value) = nullptr;
  // The tool's own consequences, after the value changed.
  void (*Changed)(TTool &tool) = nullptr;
  // False when the change is not to be recorded now (it follows another
  // option whose line says it already).
  bool (*Recorded)(const TTool &tool) = nullptr;
  // The slider, spin box or check box; null while the tool has none.
  QWidget *(*Control)(const TTool &tool) = nullptr;
  TVxOptionRecording Recording = TVxOptionRecording::Command;
  // The item in the tool's settings node; 0 when the option is not kept.
  int32_t Item = 0;
};

// A control that is a field of the tool (a pointer or a QPointer).
template <class TTool, auto Field>
QWidget *ToolControl(const TTool &tool) {
  return tool.*Field;
}

// A control that is a field of the tool's options frame, when it has one.
template <class TTool, class TFrame, auto Field>
QWidget *FrameControl(const TTool &tool) {
  const auto *frame = qobject_cast<const TFrame *>(tool.Frame);
  return frame ? frame->*Field : nullptr;
}

template <class TTool>
class TVxToolOptions {
 public:
  using TRow = TVxToolOption<TTool>;

  explicit TVxToolOptions(std::span<const TRow> rows) : Rows(rows) {}

  std::span<const TRow> Entries() const { return Rows; }

  // The row of word (its Word, letter case aside); null when there is none.
  const TRow *Find(std::string_view word) const {
    const QLatin1String wanted(word.data(), static_cast<qsizetype>(word.size()));
    for (const TRow &row : Rows)
      if (wanted.compare(QLatin1String(row.Word), Qt::CaseInsensitive) == 0) return &row;
    return nullptr;
  }

  static int32_t Value(const TTool &tool, const TRow &row) {
    if (row.Value) return tool.*row.Value;
    if (row.Flag) return tool.*row.Flag ? 1 : 0;
    return row.Get ? row.Get(tool) : 0;
  }
  int32_t Value(const TTool &tool, std::string_view word) const {
    const TRow *row = Find(word);
    return row ? Value(tool, *row) : 0;
  }

  static void Range(const TTool &tool, const TRow &row, int32_t &min, int32_t &max) {
    if (row.Kind == TVxOptionKind::Switch) {
      min = 0;
      max = 1;
    } else if (row.Range) {
      row.Range(tool, min, max);
    } else {
      min = row.Min;
      max = row.Max;
    }
  }

  // Sets the option as a change by the user would: the range applied, the
  // value stored, the tool's consequences, the control moved (without
  // running its change again) and, while a demonstration is recorded, the
  // change recorded. False when nothing changed.
  static bool Set(TTool &tool, const TRow &row, int32_t value) {
    if (row.Kind == TVxOptionKind::Switch) {
      value = value != 0 ? 1 : 0;
    } else {
      int32_t min = 0, max = 0;
      Range(tool, row, min, max);
      if (value < min || value > max) {
        if (row.OutOfRange == TVxOutOfRange::Ignore) return false;
        value = std::clamp(value, min, max);
      }
    }
    if (value == Value(tool, row)) return false;
    if (row.Put)
      row.Put(tool, value);
    else if (row.Value)
      tool.*row.Value = value;
    else if (row.Flag)
      tool.*row.Flag = value != 0;
    if (row.Changed) row.Changed(tool);
    ShowValue(tool, row);
    if (!row.Recorded || row.Recorded(tool)) Record(tool, row, value);
    return true;
  }
  // Set by word; false also when the table has no such word.
  bool Set(TTool &tool, std::string_view word, int32_t value) const {
    const TRow *row = Find(word);
    return row && Set(tool, *row, value);
  }

  // Binds the control of every row that has one now: its range and value
  // become the option's, and its changes set the option. Once per control.
  void Bind(TTool &tool) const {
    for (const TRow &row : Rows) Bind(tool, row);
  }
  static void Bind(TTool &tool, const TRow &row) {
    QWidget *control = row.Control ? row.Control(tool) : nullptr;
    if (!control) return;
    int32_t min = 0, max = 0;
    Range(tool, row, min, max);
    const QSignalBlocker quiet(control);
    const auto set = [&tool, &row](int value) { Set(tool, row, value); };
    if (auto *slider = qobject_cast<QSlider *>(control)) {
      slider->setRange(min, max);
      QObject::connect(slider, &QSlider::valueChanged, &tool, set);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
      spin->setRange(min, max);
      QObject::connect(spin, &QSpinBox::valueChanged, &tool, set);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
      button->setCheckable(true);
      QObject::connect(button, &QAbstractButton::toggled, &tool,
                       [set](bool checked) { set(checked ? 1 : 0); });
    }
    ShowValue(tool, row);
  }
  void Bind(TTool &tool, std::string_view word) const {
    if (const TRow *row = Find(word)) Bind(tool, *row);
  }

  // The control shows the value, without running its change.
  static void ShowValue(const TTool &tool, const TRow &row) {
    QWidget *control = row.Control ? row.Control(tool) : nullptr;
    if (!control) return;
    const int32_t value = Value(tool, row);
    const QSignalBlocker quiet(control);
    if (auto *slider = qobject_cast<QSlider *>(control)) {
      if (slider->value() != value) slider->setValue(value);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
      if (spin->value() != value) spin->setValue(value);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
      if (button->isChecked() != (value != 0)) button->setChecked(value != 0);
    }
  }

  // Labels read their text and ":", check boxes their caption.
  void Localize(const TTool &tool) const {
    for (const TRow &row : Rows) {
      QWidget *control = row.Control ? row.Control(tool) : nullptr;
      if (!control || !row.Label) continue;
      const QString text = row.Label(tool);
      if (QLabel *label = LabelOf(control)) label->setText(text + QStringLiteral(":"));
      if (auto *button = qobject_cast<QAbstractButton *>(control);
          button && row.Kind == TVxOptionKind::Switch)
        button->setText(text);
    }
  }

  // The label of every slider reads its text, ": " and the value.
  void ShowValues(const TTool &tool) const {
    for (const TRow &row : Rows) {
      QWidget *control = row.Control ? row.Control(tool) : nullptr;
      if (!row.Label || !qobject_cast<QSlider *>(control)) continue;
      QLabel *label = LabelOf(control);
      if (!label) continue;
      const QString caption =
          row.Label(tool) + QStringLiteral(": ") + QString::number(Value(tool, row));
      if (label->text() != caption) label->setText(caption);
    }
  }

  // Every item present in the open settings node is set, in the order of
  // the rows; a value out of range is handled as Set handles it.
  void Load(TTool &tool, TVxSDFReader &reader) const {
    for (const TRow &row : Rows) {
      int32_t value = 0;
      if (row.Item != 0 && reader.ReadInteger(row.Item, value)) Set(tool, row, value);
    }
  }
  void Save(const TTool &tool, TVxSDFWriter &writer) const {
    for (const TRow &row : Rows)
      if (row.Item != 0) writer.WriteInteger(row.Item, Value(tool, row));
  }

  // A word table of the given words followed by the words of the rows.
  TVxDemoWordTable<TTool> WordTable(std::span<const TVxDemoWord<TTool>> words = {}) const {
    std::vector<TVxDemoWord<TTool>> all(words.begin(), words.end());
    const auto has = [&all](const char *word) {
      return std::any_of(all.begin(), all.end(), [word](const TVxDemoWord<TTool> &entry) {
        return std::string_view(entry.Word) == word;
      });
    };
    for (const TRow &row : Rows) {
      const TRow *source = &row;
      const auto control = [source](const TTool &tool) -> QObject * {
        return source->Control ? source->Control(tool) : nullptr;
      };
      const TVxDemoArgs args =
          row.Kind == TVxOptionKind::Integer ? TVxDemoArgs::Integer : TVxDemoArgs::Bool;
      all.push_back({.Word = row.Word,
                     .Args = args,
                     .Run = [source](TTool &tool,
                                     const TVxDemoCall &call) { Run(tool, *source, call, true); },
                     .Control = control});
      if (row.OffWord)
        all.push_back(
            {.Word = row.OffWord,
             .Args = args,
             .Run = [source](TTool &tool,
                             const TVxDemoCall &call) { Run(tool, *source, call, false); },
             .Control = control});
      if (row.Target && !has(row.Target)) all.push_back({.Word = row.Target, .Control = control});
    }
    return TVxDemoWordTable<TTool>(std::move(all));
  }

 private:
  // The label a control belongs to: the one whose buddy it is.
  static QLabel *LabelOf(QWidget *control) {
    QWidget *parent = control ? control->parentWidget() : nullptr;
    if (!parent) return nullptr;
    for (QLabel *label : parent->findChildren<QLabel *>())
      if (label->buddy() == control) return label;
    return nullptr;
  }

  // A script's line: the word's argument, else the pair word's meaning, else
  // the default.
  static void Run(TTool &tool, const TRow &row, const TVxDemoCall &call, bool onWord) {
    if (row.Kind == TVxOptionKind::Switch) {
      bool on = onWord;
      if (DemoParamBool(call.Params, 0, on) || row.OffWord)
        Set(tool, row, on ? 1 : 0);
      else if (row.Default)
        Set(tool, row, *row.Default);
      return;
    }
    int32_t value = 0;
    if (DemoParamNumber(call.Params, 0, value))
      Set(tool, row, value);
    else if (row.Default)
      Set(tool, row, *row.Default);
  }

  static void Record(const TTool &tool, const TRow &row, int32_t value) {
    IVxDemoRecorder *recorder = tool.DemoPlayback;
    std::vector<TVxDemoArgument> arguments;
    const char *word = row.Word;
    if (row.OffWord)
      word = value != 0 ? row.Word : row.OffWord;
    else
      arguments.emplace_back(value);
    const QString full = tool.ToolName + QLatin1String(word);
    if (row.Recording == TVxOptionRecording::Line) {
      RecordDemoLine(recorder, full.toStdString(), arguments);
      return;
    }
    const QString target = row.Target ? tool.ToolName + QLatin1String(row.Target) : full;
    // An option explains nothing of its own: no balloon, whatever the
    // recording shows.
    RecordDemoCommand(recorder, target, target, TVxDemoMessage::Never, full, arguments);
  }

  std::span<const TRow> Rows;
};

// The tool's settings node keyed by id, with the items of the option rows of
// every class of the tool (TVxGraphicsTool::LoadOptions); more reads what
// the node holds besides. A missing node changes nothing.
template <class TTool>
void LoadOptionNode(TVxSDFReader &reader, const TVxGUID &id, TTool &tool,
                    const std::function<void(TVxSDFReader &)> &more = {}) {
  if (!reader.OpenSection(1, id)) return;
  tool.LoadOptions(reader);
  if (more) more(reader);
  reader.CloseNode();
}
template <class TTool>
void SaveOptionNode(TVxSDFWriter &writer, const TVxGUID &id, TTool &tool,
                    const std::function<void(TVxSDFWriter &)> &more = {}) {
  writer.BeginSection(1, id);
  tool.SaveOptions(writer);
  if (more) more(writer);
  writer.EndNode();
}
