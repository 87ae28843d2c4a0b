/*
 * Implements the text tool: the user drags a rectangle on the image, and the typed text, rendered
 * once as a grayscale coverage mask, is stretched into that rectangle and blended directly into
 * the document's pixels as a live preview. RenderText builds TextMask from the memo and the font,
 * RenderMask stretches it to the placed control's Bounds, and RenderPreview first copies the last
 * preview area back from the document's Backup, then blends again. A control moves through none,
 * drawing, placed and adjusting; placing locks tool switching, and ResetControl unlocks it.
 * ApplyText makes the shown preview an edit step, while CancelEdit removes it.
 */
#include "tools/VxTextTool.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "platform/VirtualKeys.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"
#include "views/VxViewCanvas.h"

namespace {

using T = TVxTextTool;
using TFrame = TVxTextFrame;
using Control = TVxTextToolControl;

// The fonts the lettering starts in, the first this machine knows. Where a
// name is not installed, fontconfig usually resolves it to its metric twin
// (Times New Roman to Liberation Serif), which then stands in for it.
const char *const DefaultFonts[] = {"Times New Roman", "Veranda", "Arial", "Courier New"};

// The coverage of text larger than this is not built: a memo of very long
// lines at the largest size would ask for gigabytes.
constexpr int64_t MaxTextPixels = int64_t{256} << 20;

// Grows the rectangle by the given amount on every side; a negative amount shrinks it.
TVxRect Inflate(const TVxRect &rect, int32_t by) {
  return {rect.Left - by, rect.Top - by, rect.Right + by, rect.Bottom + by};
}

// Handle codes not listed, including any unknown code, get the NW-SE diagonal cursor.
int CursorOfHandle(int32_t code) {
  switch (code) {
    case TextHandleInside:
      return CursorSizeAll;
    case TextHandleTop:
    case TextHandleBottom:
      return CursorSizeNS;
    case TextHandleRight:
    case TextHandleLeft:
      return CursorSizeWE;
    case TextHandleTopRight:
    case TextHandleBottomLeft:
      return CursorSizeNESW;
    default:
      return CursorSizeNWSE;
  }
}

}  // namespace

// --- TVxTextTool ---------------------------------------------------------------

TVxTextTool::TVxTextTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("TextTool"));
  ToolName = QStringLiteral("Text");
  ControlClass = ControlClassOf<TVxTextToolControl>();
  VisibleInPluginMode = true;
  LocksOtherTools = true;
  TextFrame = CreateToolButtonWithFrame<TVxTextFrame>(Text(2864), -1);
  // The panel is widened only when a frame was actually created.
  if (TVxToolPanelModule *panel = ToolPanel(); panel && Frame) panel->SetPanelWidth(PanelWidth);
  SampleTimer.setInterval(500);
  // Ticks every 500 ms while a sample word is being typed.
  connect(&SampleTimer, &QTimer::timeout, this, [this] { TypeNextLetter(); });
  // The font is chosen before ConnectFrame wires the font box, so this choice does not already
  // trigger RenderText; the final RenderText builds the first mask once.
  SelectDefaultFont();
  ConnectFrame();
  Localize();
  RenderText();
}

TVxTextTool::~TVxTextTool() = default;

void TVxTextTool::ConnectFrame() {
  TVxTextFrame *frame = TextFrame;
  if (!frame) return;
  Options().Bind(*this);
  // Bind moved the field to the tool's size without running its change.
  frame->SizeSpinEdit->setSingleStep(FontSizeStep(FontSize));
  frame->ShowStyleBits(FontStyle);
  // TextColor and the box's 0x00RRGGBB value pass through SwapRedBlue in both directions.
  frame->SelectColour(SwapRedBlue(static_cast<uint32_t>(TextColor)));
  for (QToolButton *button : {frame->BoldTBXButton, frame->ItalicTBXButton,
                              frame->UnderlineTBXButton, frame->StrikeoutTBXButton})
    connect(button, &QToolButton::clicked, this,
            [this, frame] { SetFontStyle(frame->StyleBits()); });
  for (int32_t mode : {0, 1})
    connect(frame->ColourModeButton(mode), &QRadioButton::clicked, this,
            [this, mode] { SetFontColorMode(mode); });
  // activated fires only on a user's choice, never on SelectColour's changes from code.
  connect(frame->ColorBox, &QComboBox::activated, this, [this, frame] {
    SetTextColor(static_cast<int32_t>(SwapRedBlue(frame->SelectedColour())));
  });
  // Edits to the text and a new family rebuild the mask at once; size and style reach RenderText
  // through their option rows.
  connect(frame->TextTntMemo, &QPlainTextEdit::textChanged, this, [this] { RenderText(); });
  connect(frame->FontNameComboBox, &QComboBox::currentIndexChanged, this, [this] { RenderText(); });
  // Double-clicking the size label resizes the main window to 800 by 600 when both an application
  // and a window exist.
  connect(frame, &TVxTextFrame::SizeLabelDoubleClicked, this, [] {
    TVxApplication *application = Application();
    if (QWidget *window = application ? application->MainWindow() : nullptr)
      window->resize(800, 600);
  });
}

// --- setters -------------------------------------------------------------------

void TVxTextTool::SetFontSize(int32_t size) { Options().Set(*this, "FontSize", size); }
// Each setter hands the value to the option table under the word of its row below.
void TVxTextTool::SetFontColorMode(int32_t mode) { Options().Set(*this, "FontColor", mode); }
void TVxTextTool::SetTextColor(int32_t colour) { Options().Set(*this, "Color", colour); }
void TVxTextTool::SetMaxInverse(bool on) { Options().Set(*this, "MaxInverse", on); }
void TVxTextTool::SetFontStyle(int32_t bits) { Options().Set(*this, "FontBI", bits); }

void TVxTextTool::SelectDefaultFont() {
  // Three passes over DefaultFonts: the exact name in any case, then the family the font system
  // resolves each name to, then the application font's family; the last resort is the first entry.
  // With an empty list the index stays -1 and the box shows nothing.
  if (!TextFrame) return;
  QComboBox *box = TextFrame->FontNameComboBox;
  int index = -1;
  for (const char *name : DefaultFonts)
    if ((index = box->findText(QLatin1String(name), Qt::MatchFixedString)) >= 0) break;
  if (index < 0)
    for (const char *name : DefaultFonts)
      if ((index = box->findText(QFontInfo(QFont(QLatin1String(name))).family(),
                                 Qt::MatchFixedString)) >= 0)
        break;
  if (index < 0) index = box->findText(QFontInfo(QGuiApplication::font()).family());
  if (index < 0 && box->count() > 0) index = 0;
  box->setCurrentIndex(index);
}

QFont TVxTextTool::TextFont() const {
  QFont font = QGuiApplication::font();
  if (TextFrame && !TextFrame->FontNameComboBox->currentText().isEmpty())
    font.setFamily(TextFrame->FontNameComboBox->currentText());
  // Points at the 96 pixels per inch the size has always meant on screen.
  font.setPixelSize(std::max(1, (FontSize * 96 + 36) / 72));
  font.setBold(FontStyle & 1);
  font.setItalic(FontStyle & 2);
  font.setUnderline(FontStyle & 4);
  font.setStrikeOut(FontStyle & 8);
  // The mask is single-channel coverage, so colour subpixel rendering has no place in it.
  font.setStyleStrategy(QFont::NoSubpixelAntialias);
  return font;
}

// --- rendering -----------------------------------------------------------------

void TVxTextTool::RenderText() {
  // The mask is emptied first, so any exit below leaves no text.
  TextMask.SetBounds(0, 0, 0, 0);
  if (TextFrame) {
    const QFont font = TextFont();
    const QFontMetrics metrics(font);
    const int32_t lineHeight = metrics.height();
    // The text as typed, every letter of it: no narrowing to a code page.
    const QStringList lines = TextFrame->TextTntMemo->toPlainText().split(QLatin1Char('\n'));
    int32_t width = 0, last = -1;
    // Walking backwards finds the last non-empty line first; trailing empty lines add no height,
    // while empty lines in between add height but no width. "A\n\n" gives last = 0 and a single
    // line's height.
    for (int32_t i = static_cast<int32_t>(lines.size()) - 1; i >= 0; --i) {
      const QString &line = lines[i];
      if (line.isEmpty()) continue;
      if (last < 0) last = i;
      // Italic letters may reach past their advance.
      width = std::max(
          {width, metrics.horizontalAdvance(line), metrics.boundingRect(line).right() + 1});
    }
    // With every line empty, last stays -1 and the height is 0, so no mask is built.
    const int32_t height = (last + 1) * lineHeight;
    // The product is taken in 64 bits, so a wide and tall text cannot overflow before the
    // comparison with the limit.
    if (width > 0 && height > 0 && int64_t{width} * height <= MaxTextPixels) {
      QImage text(width, height, QImage::Format_Grayscale8);
      // A refused allocation gives a null image, which leaves the mask empty.
      if (!text.isNull()) {
        text.fill(0);
        QPainter painter(&text);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int32_t i = 0; i <= last; ++i)
          painter.drawText(0, i * lineHeight + metrics.ascent(), lines[i]);
        painter.end();
        TextMask.SetBounds(0, 0, width, height);
        // Copied row by row because QImage pads each row to four bytes, while TextMask rows are
        // packed at width bytes.
        for (int32_t y = 0; y < height; ++y)
          std::memcpy(TextMask.Data + static_cast<ptrdiff_t>(y) * width, text.constScanLine(y),
                      static_cast<size_t>(width));
      }
    }
  }
  // The stretched mask and the preview follow every rebuild, including an empty one, so deleted
  // text leaves the image.
  RenderMask();
  Refresh();
}

void TVxTextTool::RenderMask() {
  // Only the first control with a rectangle counts; without one, or without text, the stretched
  // mask is emptied.
  const TVxTextToolControl *control = PlacedControl();
  if (!control || !TextMask.Data) {
    StretchedMask.SetBounds(0, 0, 0, 0);
    return;
  }
  // The source stride equals the width because the mask's rows are packed.
  StretchCoverage(TextMask.Data, TextMask.Width, TextMask.Height, TextMask.Width,
                  control->Bounds.Width(), control->Bounds.Height(), StretchedMask);
}

void TVxTextTool::RestoreArea() {
  TVxGraphicsDocument *document = PreviewDocument;
  // Copies the backup over the last preview, clipped to both the image and the backup so no copy
  // reaches past either; nothing happens when no preview is shown.
  if (!PreviewActive || !document || !document->ImagePixels()) return;
  const TVxRect area = IntersectRect(IntersectRect(LastRect, document->ImagePixels()->GetBounds()),
                                     document->Backup.GetBounds());
  if (!area.IsEmpty()) CopyPixelRows(*document->ImagePixels(), document->Backup, area);
}

void TVxTextTool::RenderPreview() {
  // Taken before RestoreArea and the reset below change the state.
  const TVxRect before = PreviewActive ? LastRect : TVxRect{};
  TVxGraphicsDocument *oldDocument = PreviewDocument;
  RestoreArea();
  // Cleared first, so when no document can be drawn on below, no preview is recorded.
  PreviewActive = false;
  TVxTextToolControl *control = PlacedControl();
  TVxGraphicsDocument *document = control && control->View ? control->View->Document() : nullptr;
  TVxRect after;
  if (document && document->ImagePixels()) {
    const TVxRect &r = control->Bounds;
    const TVxTextPaint paint{
        r,         MirrorX, MirrorY, FontColorMode, SwapRedBlue(static_cast<uint32_t>(TextColor)),
        MaxInverse};
    BlendTextMask(*document->ImagePixels(), StretchedMask, paint);
    PreviewDocument = document;
    LastRect = r;
    PreviewActive = true;
    after = r;
  }
  // The image changed under both rectangles: the view repaints them, and the
  // image's version moves on as for every change of its pixels.
  if (oldDocument && oldDocument != document && !before.IsEmpty())
    oldDocument->AddChangedRect(before, false);
  if (document) {
    // In the same document one union covers the old and the new area; after a switch, the old area
    // was already reported to the old document above.
    const TVxRect changed = oldDocument == document ? UnionRect(before, after) : after;
    if (!changed.IsEmpty()) document->AddChangedRect(changed, false);
  }
  // The document is forgotten only when nothing was drawn, so RestoreArea will not touch it again.
  if (!PreviewActive) PreviewDocument = nullptr;
}

void TVxTextTool::ApplyText() {
  TVxTextToolControl *control = PlacedControl();
  if (!control) return;
  // The preview is what the user saw; it is the step.
  RenderPreview();
  const TVxRect rect = control->Bounds;
  // Between BeginEdit and EndEdit the rectangle is reported as changed, so the text already in the
  // pixels becomes the edit.
  BeginEdit(control->View);
  AddChangedRect(rect, false);
  EndEdit();
  // Cleared before the reset, so no later RenderPreview copies the backup over the applied text.
  PreviewActive = false;
  control->ResetControl();
}

void TVxTextTool::TypeSampleWord(const QString &word) {
  // The default font is selected again, so the sample is always typed in it.
  SelectDefaultFont();
  if (!TextFrame) return;
  TextFrame->TextTntMemo->clear();
  SampleWord = word;
  SampleLetters = 0;
  // Held while letters are typed; TypeNextLetter releases it once the whole word shows.
  SampleHold = std::make_unique<TVxDemoPauseScope>();
  SampleTimer.start();
}

void TVxTextTool::TypeNextLetter() {
  ++SampleLetters;
  // The first letters one at a time, then the whole word.
  const bool whole = SampleLetters > 4 || SampleLetters >= SampleWord.size();
  if (TextFrame)
    TextFrame->TextTntMemo->setPlainText(whole ? SampleWord : SampleWord.left(SampleLetters));
  if (whole) {
    SampleTimer.stop();
    SampleHold.reset();
  }
}

// --- controls ----------------------------------------------------------------

TVxTextToolControl *TVxTextTool::TextControl(int index) const {
  // The cast relies on each control of this tool being a text control.
  return static_cast<TVxTextToolControl *>(Control(index));
}

TVxTextToolControl *TVxTextTool::PlacedControl() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (TVxTextToolControl *control = TextControl(i); control->State != Control::StateNone)
      return control;
  return nullptr;
}

void TVxTextTool::ActivateTool() {
  TVxToolWords::ActivateTool();
  if (Frame) Frame->raise();
}

void TVxTextTool::CancelEdit() {
  std::vector<TVxTextToolControl *> placed;
  for (int i = 0; i < ControlCount(); ++i)
    if (TextControl(i)->State != Control::StateNone) placed.push_back(TextControl(i));
  // With no rectangle left the preview goes and the image shows the backup.
  for (TVxTextToolControl *control : placed) control->State = Control::StateNone;
  RenderPreview();
  // Set to drawing so that ResetControl counts them as placed, unlocks tool switching and restores
  // the size status.
  for (TVxTextToolControl *control : placed) {
    control->State = Control::StateDrawing;
    control->ResetControl();
  }
  TVxToolWords::CancelEdit();
}

void TVxTextTool::DocumentClosing(TVxGraphicsDocument *document) {
  // Only a rectangle on the closing document is cancelled, which restores its pixels first.
  if (TVxTextToolControl *control = PlacedControl();
      control && control->View && control->View->Document() == document)
    CancelEdit();
  TVxToolWords::DocumentClosing(document);
}

void TVxTextTool::BeforeSave(TVxGraphicsDocument *document) {
  // A placed preview on the document being saved is applied first, so the saved pixels hold the
  // text as an edit step.
  if (TVxTextToolControl *control = PlacedControl();
      control && control->View && control->View->Document() == document)
    ApplyText();
}

void TVxTextTool::UpdateControls() {
  TVxToolWords::UpdateControls();
  // A box update deferred until the controls are refreshed, when the frame exists.
  if (ColourBoxPending && TextFrame) {
    TextFrame->SelectColour(SwapRedBlue(static_cast<uint32_t>(TextColor)));
    ColourBoxPending = false;
  }
}

void TVxTextTool::Localize() {
  if (Button) {
    Button->setText(Text(2864));
    Button->setToolTip(Text(2864));
  }
  if (TVxTextFrame *frame = TextFrame) {
    frame->TitleLabel->setText(Text(2864));
    frame->FontTntGroupBox->setTitle(Text(151));
    frame->BoldTBXButton->setText(Text(2870));
    frame->BoldTBXButton->setToolTip(Text(2871));
    frame->ItalicTBXButton->setText(Text(2872));
    frame->ItalicTBXButton->setToolTip(Text(2873));
    frame->UnderlineTBXButton->setText(Text(2874));
    frame->UnderlineTBXButton->setToolTip(Text(2875));
    frame->StrikeoutTBXButton->setText(Text(2876));
    frame->StrikeoutTBXButton->setToolTip(Text(2877));
    frame->FontColorTntRadioGroup->setTitle(Text(2012));
    frame->SelectedRadioButton->setText(Text(2880));
    frame->InvertedRadioButton->setText(Text(2881));
    frame->LocalizeColours();
  }
  LocalizeOptions();
}

void TVxTextTool::LoadSettings(TVxSDFReader &reader) {
  LoadOptionNode(reader, SettingsGuid, *this);
}

void TVxTextTool::SaveSettings(TVxSDFWriter &writer) {
  SaveOptionNode(writer, SettingsGuid, *this);
}

const TVxToolOptions<TVxTextTool> &TVxTextTool::Options() {
  static const TVxToolOption<T> rows[] = {
      {.Word = "FontSize",
       .Label = [](const T &) { return Text(154); },
       .Min = 8,
       .Max = 400,
       .Default = 32,
       .Value = &T::FontSize,
       .Changed =
           [](T &tool) {
             // The arrows' step follows the size; for example, 250 steps by 2.
             if (tool.TextFrame)
               tool.TextFrame->SizeSpinEdit->setSingleStep(FontSizeStep(tool.FontSize));
             tool.RenderText();
           },
       .Control = FrameControl<T, TFrame, &TFrame::SizeSpinEdit>,
       .Item = 1},
      {.Word = "FontColor",
       .Min = 0,
       .Max = 1,
       .Default = 0,
       .Value = &T::FontColorMode,
       .Changed =
           [](T &tool) {
             if (tool.TextFrame)
               if (QRadioButton *button = tool.TextFrame->ColourModeButton(tool.FontColorMode)) {
                 // Blocked, so checking the radio from code does not run the click handler again.
                 const QSignalBlocker quiet(button);
                 button->setChecked(true);
               }
             tool.Refresh();
           },
       .Control = FrameControl<T, TFrame, &TFrame::FontColorTntRadioGroup>,
       .Item = 2},
      {.Word = "Color",
       .Min = 0,
       .Max = 0xFFFFFF,
       // A value with bits above the colour's 24 names no colour.
       .OutOfRange = TVxOutOfRange::Ignore,
       .Default = 0,
       .Value = &T::TextColor,
       .Changed =
           [](T &tool) {
             if (tool.TextFrame)
               tool.TextFrame->SelectColour(SwapRedBlue(static_cast<uint32_t>(tool.TextColor)));
             tool.Refresh();
           },
       .Control = FrameControl<T, TFrame, &TFrame::ColorBox>,
       .Item = 3},
      {.Word = "MaxInverse",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2882); },
       .Default = 0,
       .Flag = &T::MaxInverse,
       .Changed = [](T &tool) { tool.Refresh(); },
       .Control = FrameControl<T, TFrame, &TFrame::MaxInverseTBXCheckBox>,
       .Item = 4},
      {.Word = "FontBI",
       .Min = 0,
       .Max = 15,
       .Default = 0,
       .Value = &T::FontStyle,
       .Changed =
           [](T &tool) {
             // The buttons show the mask without reporting clicks; the mask is then rebuilt in the
             // new style.
             if (tool.TextFrame) tool.TextFrame->ShowStyleBits(tool.FontStyle);
             tool.RenderText();
           },
       .Control = FrameControl<T, TFrame, &TFrame::FontStylePanel>,
       .Item = 5},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxTextTool> &TVxTextTool::DemoWords() {
  static const TVxDemoWord<T> words[] = {
      {.Word = "Memo",
       .Control = [](const T &tool) -> QObject * {
         return tool.TextFrame ? tool.TextFrame->TextTntMemo : nullptr;
       }},
      {.Word = "MemoVelora",
       .Run = [](T &tool, const TVxDemoCall &) { tool.TypeSampleWord(QStringLiteral("Velora")); },
       .Control = [](const T &tool) -> QObject * {
         return tool.TextFrame ? tool.TextFrame->TextTntMemo : nullptr;
       }},
  };
  // Joins the option rows' words with the two memo words into one table.
  static const TVxDemoWordTable<T> table = Options().WordTable(words);
  return table;
}

// --- TVxTextToolControl --------------------------------------------------------

TVxTextToolControl::TVxTextToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view)
    : TVxGraphicsToolControl(tool, view) {}

TVxTextToolControl::~TVxTextToolControl() {
  // A view that goes with its rectangle placed must not leave the tools locked.
  if (State != StateNone && Tool)
    if (IVxToolHost *host = ToolHost()) host->UnlockToolSwitching();
}

TVxTextTool *TVxTextToolControl::TextTool() const { return qobject_cast<TVxTextTool *>(Tool); }

TVxRect TVxTextToolControl::WorkingArea() const {
  TVxGraphicsDocument *document = View ? View->Document() : nullptr;
  return document ? document->WorkingArea() : TVxRect{};
}

TVxRect TVxTextToolControl::DeviceBounds() const {
  return View ? View->MapMode().LogicalToDeviceRect(Bounds) : TVxRect{};
}

TVxRect TVxTextToolControl::GetOverlayRect(const TVxMapMode &mapMode) const {
  const TVxRect image = mapMode.LogicalToDeviceRect(WorkingArea());
  // While the rectangle is placed, the overlay reaches HandleReach past the image, so handles on
  // its edge are repainted.
  return State == StatePlaced ? Inflate(image, HandleReach) : image;
}

void TVxTextToolControl::InvalidateRects(const TVxRect &before, const TVxRect &after) {
  if (!View) return;
  const TVxRect area = UnionRect(before, after);
  // One more pixel beyond the handle reach covers the outer edges of the inverted handles.
  if (!area.IsEmpty()) View->InvalidateRect(Inflate(area, HandleReach + 1));
}

void TVxTextToolControl::ResetControl() {
  InvalidateArea();
  const bool wasPlaced = State != StateNone;
  State = StateNone;
  Handle = TextHandleNone;
  if (TVxTextTool *tool = TextTool()) tool->PreviewActive = false;
  // A control that was not placed never locked switching, so it must not unlock.
  if (!wasPlaced) return;
  InvalidateRects(DeviceBounds(), {});
  IVxToolHost *host = ToolHost();
  if (!host) return;
  host->UnlockToolSwitching();
  // The status bar showed the rectangle's size; it describes the image again.
  if (View && View->Document()) host->ShowSizeStatus(WorkingArea().Width(), WorkingArea().Height());
}

void TVxTextToolControl::Activate() {
  TVxGraphicsToolControl::Activate();
  SetVisible(true);
}

void TVxTextToolControl::Deactivate() {
  SetVisible(false);
  TVxGraphicsToolControl::Deactivate();
}

bool TVxTextToolControl::GetCursor(TVxShiftState, const TVxPoint &point, int &cursor) {
  if (!Active) return false;
  if (State == StateNone) {
    cursor = CursorCross;
    return true;
  }
  // While drawing or adjusting, the cursor set at the press stays.
  if (State != StatePlaced) return false;
  const int32_t code = HitTestTextHandles(DeviceBounds(), point);
  // Codes below inside are outside the rectangle and its handles.
  if (code < TextHandleInside) return false;
  cursor = CursorOfHandle(code);
  return true;
}

bool TVxTextToolControl::MouseDown(TVxMouseButton button, TVxShiftState, const TVxPoint &point) {
  TVxTextTool *tool = TextTool();
  if (!Active || !tool || !View) return false;
  // A right press is taken only while placed, so its release can cancel in MouseUp.
  if (button == TVxMouseButton::Right) return State == StatePlaced;
  if (button != TVxMouseButton::Left) return false;
  if (State == StateNone) {
    const TVxRect area = View->MapMode().LogicalToDeviceRect(WorkingArea());
    // A press outside the image starts nothing.
    if (!area.Contains(point.X, point.Y)) return false;
    if (IVxToolHost *host = ToolHost()) host->LockToolSwitching();
    Anchor = View->MapMode().DeviceToLogical(point);
    // A one-pixel rectangle at the press, which the first move spans from the anchor.
    Bounds = {Anchor.X, Anchor.Y, Anchor.X + 1, Anchor.Y + 1};
    tool->MirrorX = tool->MirrorY = false;
    State = StateDrawing;
    tool->RenderMask();
    tool->RenderPreview();
    InvalidateRects(DeviceBounds(), {});
    return true;
  }
  if (State == StatePlaced) {
    const int32_t code = HitTestTextHandles(DeviceBounds(), point);
    if (code < TextHandleInside) return false;
    Handle = code;
    // The rectangle and mirroring at the press, so each move is computed from them plus the whole
    // offset rather than added step by step.
    AtPress = {Bounds, tool->MirrorX, tool->MirrorY};
    Anchor = View->MapMode().DeviceToLogical(point);
    State = StateAdjusting;
    InvalidateArea();
    return true;
  }
  return false;
}

bool TVxTextToolControl::MouseMove(TVxShiftState, const TVxPoint &point) {
  TVxTextTool *tool = TextTool();
  if (!Active || !tool || !View) return false;
  // Moves matter only while drawing, or while adjusting from inside or from a handle.
  if (State != StateDrawing && !(State == StateAdjusting && Handle >= TextHandleInside))
    return false;
  const TVxPoint p = View->MapMode().DeviceToLogical(point);
  // Drawing spans anchor to pointer within the image; adjusting drags the handle by the offset
  // from the press.
  const TVxTextPlacement placement =
      State == StateDrawing
          ? SpanTextRect(Anchor, p, WorkingArea())
          : DragTextRect(AtPress, Handle, p.X - Anchor.X, p.Y - Anchor.Y, WorkingArea());
  const TVxRect before = DeviceBounds();
  // Only a change of size needs a new stretch; a pure move keeps the stretched mask.
  const bool resized =
      placement.Rect.Width() != Bounds.Width() || placement.Rect.Height() != Bounds.Height();
  Bounds = placement.Rect;
  tool->MirrorX = placement.MirrorX;
  tool->MirrorY = placement.MirrorY;
  // A move keeps the stretched text as it is.
  if (resized || State == StateDrawing || Handle != TextHandleInside) tool->RenderMask();
  tool->RenderPreview();
  InvalidateRects(before, DeviceBounds());
  // The status bar shows the rectangle's size while it changes; ResetControl shows the image's
  // size again.
  if (!Bounds.IsEmpty())
    if (IVxToolHost *host = ToolHost()) host->ShowSizeStatus(Bounds.Width(), Bounds.Height());
  return true;
}

bool TVxTextToolControl::MouseUp(TVxMouseButton button, TVxShiftState, const TVxPoint &point) {
  TVxTextTool *tool = TextTool();
  if (!Active || !tool || !View || State == StateNone) return false;
  if (State == StateDrawing || State == StateAdjusting) {
    if (button != TVxMouseButton::Left) return false;
    State = StatePlaced;
    InvalidateArea();
    // A click without a drag places nothing.
    if (Bounds.Width() < 2 && Bounds.Height() < 2) tool->CancelEdit();
    return true;
  }
  if (button == TVxMouseButton::Right) {
    tool->CancelEdit();
    return true;
  }
  // Releasing the left button away from the rectangle and its handles applies the text.
  if (button == TVxMouseButton::Left &&
      HitTestTextHandles(DeviceBounds(), point) == TextHandleNone) {
    tool->ApplyText();
    return true;
  }
  return false;
}

bool TVxTextToolControl::KeyDown(int key, TVxShiftState) {
  TVxTextTool *tool = TextTool();
  if (!Active || !tool || State != StatePlaced) return false;
  // Return applies and Escape cancels, only while a rectangle is placed.
  if (key == platform::VkReturn) {
    tool->ApplyText();
    return true;
  }
  if (key == platform::VkEscape) {
    tool->CancelEdit();
    return true;
  }
  return false;
}

void TVxTextToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  if (State == StateNone) return;
  // The lettering itself is in the image already, drawn when the rectangle
  // or the text changed, so the screen never shows it a paint late.
  const TVxRect d = canvas.MapMode().LogicalToDeviceRect(Bounds);
  // A rectangle empty on screen draws no frame or handles.
  if (d.IsEmpty()) return;
  canvas.DrawFocusRect(d);
  if (State != StatePlaced) return;
  // An inverted square, then its inside inverted back: a one-pixel frame.
  for (int32_t code = TextHandleTop; code <= TextHandleTopLeft; ++code) {
    const TVxPoint h = TextHandlePoint(d, code);
    canvas.InvertRect({h.X - 4, h.Y - 4, h.X + 5, h.Y + 5});
    canvas.InvertRect({h.X - 3, h.Y - 3, h.X + 4, h.Y + 4});
  }
}
