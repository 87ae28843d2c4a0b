/*
 * Ties the four 90-degree rotate and flip operations to toolbar actions, to the options frame and
 * to demonstration words. Each toolbar item, frame button and word goes through Press, which calls
 * Perform. Perform runs one image operation and, when it is done, rebuilds the frame's thumbnail.
 * The thumbnail is rebuilt only while the tool is active and the preview shows. The frame's radio
 * buttons pick the operation RotateButton runs. The ShowOptions switch lives in the option table,
 * whose Changed handler brings the frame up to date.
 */
#include "tools/VxRotateTool.h"

#include <QToolBar>

#include "demo/VxDemoRecorder.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "tools/VxToolHost.h"

namespace {

// Press uses this to double only the two rotations in plug-in mode; a flip is never doubled.
bool IsRotation(TVxImageOperation::TKind kind) {
  return kind == TVxImageOperation::TKind::RotateLeft ||
         kind == TVxImageOperation::TKind::RotateRight;
}

}  // namespace

TVxRotateTool::TVxRotateTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("RotateTool"));
  ToolName = QStringLiteral("Rotation");
  RotateFrame = CreateToolButtonWithFrame<TVxRotateFrame>(Text(2024), -1);
  // The operations are on the editor's toolbar; selecting the tool itself
  // is left to demonstrations, which show its frame.
  if (Button) Button->setVisible(false);
  // The toolbar items must exist before Localize runs, because Localize writes their texts and
  // skips any item left null.
  AddToolbarItems();
  ConnectFrame();
  Localize();
}

void TVxRotateTool::AddToolbarItems() {
  TMainForm *form = MainForm();
  IVxToolHost *editor = ToolHost();
  QToolBar *toolbar = editor ? editor->ToolButtonBar() : nullptr;
  // Without a main form or an editor toolbar no items are made, and every item pointer stays null.
  if (!form || !toolbar) return;
  const auto add = [&](const QString &hint, int image, TKind kind, const char *word,
                       const char *name, QAction *&item) {
    // Each toolbar item presses its operation and then records its demonstration word. The image
    // numbers 16 to 19 are the same values the frame uses for its own buttons.
    form->AddToolbarItem<QAction>(
        toolbar, nullptr, hint, image,
        [this, kind, word] {
          Press(kind);
          RecordWord(word);
        },
        item);
    item->setObjectName(QLatin1String(name));
    item->setToolTip(hint);
  };
  add(Text(2025), 16, TKind::RotateRight, "Right", "RotateRightItem", RotateRightItem);
  add(Text(2026), 17, TKind::RotateLeft, "Left", "RotateLeftItem", RotateLeftItem);
  add(Text(2109), 18, TKind::FlipVertical, "Vertical", "FlipVerticalItem", FlipVerticalItem);
  add(Text(2110), 19, TKind::FlipHorizontal, "Horizontal", "FlipHorizontalItem",
      FlipHorizontalItem);
}

void TVxRotateTool::ConnectFrame() {
  if (!RotateFrame) return;
  const struct {
    TKind Kind;
    const char *Word;
  } actions[] = {{TKind::RotateRight, "Right"},
                 {TKind::RotateLeft, "Left"},
                 {TKind::FlipHorizontal, "Horizontal"},
                 {TKind::FlipVertical, "Vertical"}};
  // The frame's action buttons carry the same words as the toolbar items, so a recording does not
  // depend on which control was clicked.
  for (const auto &action : actions) {
    connect(RotateFrame->ActionButton(action.Kind), &QToolButton::clicked, this,
            [this, kind = action.Kind, word = action.Word] {
              Press(kind);
              RecordWord(word);
            });
    // toggled fires for the button being unchecked as well as for the one being checked; acting
    // only on checked handles each change of option once.
    connect(RotateFrame->RadioButton(action.Kind), &QRadioButton::toggled, this,
            [this, kind = action.Kind](bool checked) {
              if (checked) OptionChecked(kind);
            });
  }
  connect(RotateFrame->RotateButton, &QPushButton::clicked, this, [this] {
    PerformChecked();
    RecordWord("Perform");
  });
  // The click goes through SetShowOptions, and so through the option table, instead of calling the
  // frame directly.
  connect(RotateFrame->ShowOptions, &QToolButton::clicked, this,
          [this] { SetShowOptions(!ShowOptions); });
}

QAction *TVxRotateTool::ToolbarItem(TKind kind) const {
  switch (kind) {
    case TKind::RotateRight:
      return RotateRightItem;
    case TKind::RotateLeft:
      return RotateLeftItem;
    case TKind::FlipVertical:
      return FlipVerticalItem;
    case TKind::FlipHorizontal:
      return FlipHorizontalItem;
    default:
      return nullptr;
  }
}

// --- operations --------------------------------------------------------------

TVxOperationResult TVxRotateTool::Perform(TKind kind) {
  // The kind is stored as its one-byte code before the operation runs, whatever its result.
  LastOperation = static_cast<uint8_t>(kind);
  const TVxOperationResult result = PerformImageOperation(TVxImageOperation::Turn(kind));
  // The thumbnail follows the image only after a successful operation; a refused or failed one
  // leaves the preview as it was.
  if (result == TVxOperationResult::Done) RebuildThumbnail();
  return result;
}

TVxOperationResult TVxRotateTool::RotateLeft() { return Perform(TKind::RotateLeft); }

TVxOperationResult TVxRotateTool::RotateRight() { return Perform(TKind::RotateRight); }

TVxOperationResult TVxRotateTool::FlipHorizontal() { return Perform(TKind::FlipHorizontal); }

TVxOperationResult TVxRotateTool::FlipVertical() { return Perform(TKind::FlipVertical); }

void TVxRotateTool::Press(TKind kind) {
  // The second turn in plug-in mode happens only if the first one was Done, and its own result is
  // ignored.
  if (Perform(kind) != TVxOperationResult::Done) return;
  IVxToolHost *editor = ToolHost();
  if (IsRotation(kind) && editor && editor->IsPluginMode()) Perform(kind);
}

void TVxRotateTool::PerformChecked() {
  if (!RotateFrame) return;
  Press(RotateFrame->CheckedKind());
  // The preview is rebuilt even when Press did nothing, so it still matches the current thumbnail
  // and the checked option.
  RotateFrame->RefreshPreview();
}

void TVxRotateTool::SetOption(TKind kind) {
  if (RotateFrame)
    if (QRadioButton *radio = RotateFrame->RadioButton(kind)) radio->setChecked(true);
}

void TVxRotateTool::OptionChecked(TKind kind) {
  QRadioButton *radio = RotateFrame->RadioButton(kind);
  // Copies the radio button's text into RotateButton, the same rule the frame's Localize keeps.
  RotateFrame->RotateButton->setText(radio->text());
  RotateFrame->RefreshPreview();
  switch (kind) {
    case TKind::RotateLeft:
      RecordWord("LeftOption");
      break;
    case TKind::RotateRight:
      RecordWord("RightOption");
      break;
    case TKind::FlipHorizontal:
      RecordWord("HorizontalOption");
      break;
    default:
      RecordWord("VerticalOption");
      break;
  }
}

// The change is made through the option table, whose Changed handler calls ShowOptionsChanged.
void TVxRotateTool::SetShowOptions(bool show) { Options().Set(*this, "ShowOptions", show ? 1 : 0); }

void TVxRotateTool::ShowOptionsChanged() {
  if (!RotateFrame) return;
  RotateFrame->SetOptionsShown(ShowOptions);
  // Hiding the preview keeps the current thumbnail; it is rebuilt only when the preview shows
  // again.
  if (ShowOptions) RebuildThumbnail();
}

void TVxRotateTool::RecordWord(const char *word) {
  // Words are recorded only while a demonstration is being recorded.
  if (IsRecording()) DemoWords().Record(DemoPlayback, ToolName, word);
}

void TVxRotateTool::RebuildThumbnail(TVxGraphicsDocument *document) {
  if (!RotateFrame) return;
  if (!document)
    if (IVxToolHost *editor = ToolHost()) document = editor->CurrentGraphicsDocument();
  // With no document at all the thumbnail is cleared even while the preview is hidden, so a stale
  // picture can never reappear later.
  if (!document) {
    RotateFrame->SetThumbnail(nullptr);
    return;
  }
  // A fitted copy of a large photograph costs a resampling of all of it:
  // only for a preview someone can see.
  if (!Active || RotateFrame->PreviewControl->isHidden()) return;
  // MakeFitBitmap is asked for a picture fitted into ThumbnailFit, 128 for the default box, and
  // SetThumbnail rebuilds the preview from it.
  RotateFrame->SetThumbnail(document->MakeFitBitmap(RotateFrame->ThumbnailFit()));
}

// --- module protocol ---------------------------------------------------------

void TVxRotateTool::Localize() {
  if (Button) {
    Button->setText(Text(2024));
    Button->setToolTip(Text(2024));
  }
  const struct {
    QAction *Item;
    QString Hint;
  } items[] = {{RotateRightItem, Text(2025)},
               {RotateLeftItem, Text(2026)},
               {FlipVerticalItem, Text(2109)},
               {FlipHorizontalItem, Text(2110)}};
  for (const auto &item : items) {
    // Items are null when AddToolbarItems found no main form or no toolbar.
    if (!item.Item) continue;
    item.Item->setText(item.Hint);
    item.Item->setToolTip(item.Hint);
  }
}

void TVxRotateTool::UpdateControls() {
  TVxGraphicsTool::UpdateControls();
  IVxToolHost *editor = ToolHost();
  // All four toolbar items are enabled or disabled together, according to whether the editor
  // allows the tool.
  const bool enabled = editor && editor->CanUseTool(this);
  for (QAction *item : {RotateRightItem, RotateLeftItem, FlipVerticalItem, FlipHorizontalItem})
    if (item) item->setEnabled(enabled);
}

void TVxRotateTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  // Activation can make the preview visible again, so the thumbnail is rebuilt after the base
  // class has activated the tool.
  RebuildThumbnail();
}

void TVxRotateTool::DocumentOpened(TVxGraphicsDocument *document) {
  // The opened document is passed in directly rather than looked up as the editor's current one.
  RebuildThumbnail(document);
  TVxGraphicsTool::DocumentOpened(document);
}

void TVxRotateTool::DocumentClosing(TVxGraphicsDocument *document) {
  TVxGraphicsTool::DocumentClosing(document);
  // The thumbnail shows the photograph that is going away.
  IVxToolHost *editor = ToolHost();
  if (RotateFrame && editor && editor->CurrentGraphicsDocument() == document)
    RotateFrame->SetThumbnail(nullptr);
}

void TVxRotateTool::SetToolVisible(bool visible) {
  Visible = visible;
  // Only hiding is applied to the frame here; the frame is never shown from this method, and the
  // base class is not called.
  if (Frame && !visible) Frame->hide();
}

// --- demonstration words -----------------------------------------------------

namespace {

using TTool = TVxRotateTool;
using TKind = TVxImageOperation::TKind;

template <auto Field>
QObject *FramePart(const TTool &tool) {
  // Reads the member named by the pointer-to-member template argument from the frame, or gives
  // null when the tool has no frame.
  return tool.RotateFrame ? tool.RotateFrame->*Field : nullptr;
}

template <TKind Kind>
QObject *RadioControl(const TTool &tool) {
  return tool.RotateFrame ? tool.RotateFrame->RadioButton(Kind) : nullptr;
}

// The frame's button while the frame shows it, else the toolbar's, which is
// where the product's users find the operation.
template <TKind Kind>
QObject *ActionControl(const TTool &tool) {
  QToolButton *button = tool.RotateFrame ? tool.RotateFrame->ActionButton(Kind) : nullptr;
  if (button && button->isVisible()) return button;
  return tool.ToolbarItem(Kind);
}

template <TKind Kind>
void PressWord(TTool &tool, const TVxDemoCall &) {
  tool.Press(Kind);
}

template <TKind Kind>
void OptionWord(TTool &tool, const TVxDemoCall &) {
  tool.SetOption(Kind);
}

}  // namespace

const TVxDemoWordTable<TVxRotateTool> &TVxRotateTool::DemoWords() {
  using F = TVxRotateFrame;
  // Words with Run can be replayed, while View and Options name only a control. The table is built
  // once and combined with the option words by WordTable.
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "View", .Control = FramePart<&F::ThumbnailView>},
      {.Word = "RightOption",
       .Run = OptionWord<TKind::RotateRight>,
       .Control = RadioControl<TKind::RotateRight>},
      {.Word = "LeftOption",
       .Run = OptionWord<TKind::RotateLeft>,
       .Control = RadioControl<TKind::RotateLeft>},
      {.Word = "HorizontalOption",
       .Run = OptionWord<TKind::FlipHorizontal>,
       .Control = RadioControl<TKind::FlipHorizontal>},
      {.Word = "VerticalOption",
       .Run = OptionWord<TKind::FlipVertical>,
       .Control = RadioControl<TKind::FlipVertical>},
      {.Word = "Right",
       .Run = PressWord<TKind::RotateRight>,
       .Control = ActionControl<TKind::RotateRight>},
      {.Word = "Left",
       .Run = PressWord<TKind::RotateLeft>,
       .Control = ActionControl<TKind::RotateLeft>},
      {.Word = "Horizontal",
       .Run = PressWord<TKind::FlipHorizontal>,
       .Control = ActionControl<TKind::FlipHorizontal>},
      {.Word = "Vertical",
       .Run = PressWord<TKind::FlipVertical>,
       .Control = ActionControl<TKind::FlipVertical>},
      {.Word = "Perform",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.PerformChecked(); },
       .Control = FramePart<&F::RotateButton>},
      {.Word = "Options", .Control = FramePart<&F::ShowOptions>},
  };
  // The combined table is a function-local static, so it is built on first use and shared by every
  // call.
  static const TVxDemoWordTable<TTool> table = Options().WordTable(words);
  return table;
}

const TVxToolOptions<TVxRotateTool> &TVxRotateTool::Options() {
  // The link swaps the four buttons for the preview; a new session starts
  // with the buttons, so the choice is not kept.
  static const TVxToolOption<TTool> rows[] = {
      {.Word = "ShowOptions",
       .OffWord = "HideOptions",
       .Target = "Options",
       .Kind = TVxOptionKind::Switch,
       .Flag = &TTool::ShowOptions,
       .Changed = [](TTool &tool) { tool.ShowOptionsChanged(); }},
  };
  static const TVxToolOptions<TTool> options(rows);
  return options;
}
