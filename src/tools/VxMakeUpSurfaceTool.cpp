/*
 * Make-up painting and teeth whitening on a blur-brush base. A palette holds colour, brightness,
 * axis and tint; each stroke blends the palette colour into the image from the backup pixels
 * through BlendMakeUpInRect, and in normal mode with texture kept it also reads a detail layer
 * shared by all instances and rebuilt lazily from the document's backup. The eyedropper mode turns
 * a stroke into picking the blurred colour under the brush; it leaves no undo step and switches
 * off when the stroke ends. User changes on the frame, the option rows and the demo words are
 * recorded so scripts can replay them. The teeth tool reuses all of it, hides the colour controls
 * and pins the colour to white.
 */
#include "tools/VxMakeUpSurfaceTool.h"

#include <QPainter>
#include <optional>

#include "base/VxProgress.h"
#include "base/VxProperties.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "retouch/VxBrushMasks.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"
#include "views/VxViewCanvas.h"

namespace {
constexpr int PanelWidth = 264;
constexpr int32_t MakeUpMaxSize = 100;
constexpr int32_t TeethOpacity = 32;
constexpr int32_t TeethHardness = 127;
constexpr int CrossArm = 7;
constexpr int VkP = 'P';
// Fills the whole colour swatch box, which the frame makes 80 wide and 41 high.
const TVxRect SwatchEllipse{0, 0, 80, 41};

// Red in the low byte, then green, then blue: how the settings keep colours.
int32_t PackColour(const TVxBGR &colour) {
  // Red 0x10, green 0x20, blue 0x30 packs to 0x302010; LoadSettings unpacks item 4 byte by byte
  // the same way.
  return colour.Red | (colour.Green << 8) | (colour.Blue << 16);
}

}  // namespace

// --- TVxMakeUpSurfaceTool ----------------------------------------------------

TMakeUpDetailLayer &TVxMakeUpSurfaceTool::DetailLayer() {
  // One layer for every make-up and teeth tool instance, built on first call; its Stale flag and
  // bounds decide when RefreshDetailLayer rebuilds it.
  static TMakeUpDetailLayer layer;
  return layer;
}

TVxMakeUpSurfaceTool::TVxMakeUpSurfaceTool(QObject *owner)
    : TVxMakeUpSurfaceTool(owner, {"MakeUpSurface", Text(5800), [](QWidget *parent) {
                                     return new TVxMakeUpSurfaceFrame(parent);
                                   }}) {}

TVxMakeUpSurfaceTool::TVxMakeUpSurfaceTool(QObject *owner, const TKind &kind)
    : TVxToolWords(owner) {
  // kind.MakeFrame is handed to CreateToolButton here, before MakeUpFrame reads Frame for binding
  // and before the panel width is set.
  CreateToolUi(kind);
  MaxSize = MakeUpMaxSize;
  AccumulateStroke = true;
  if (TVxMakeUpSurfaceFrame *frame = MakeUpFrame()) BindMakeUpFrame(*frame);
  ControlClass = ControlClassOf<TVxMakeUpSurfaceToolControl>();
  SyncControls();
  // The panel width is set only when a frame was made and a tool panel exists.
  if (TVxToolPanelModule *panel = ToolPanel(); panel && Frame) panel->SetPanelWidth(PanelWidth);
}

void TVxMakeUpSurfaceTool::CreateToolUi(const TKind &kind) {
  ToolName = QLatin1String(kind.ToolName);
  CreateToolButton(kind.Caption, -1, kind.MakeFrame);
}

QString TVxMakeUpSurfaceTool::Caption() const { return Text(5800); }

TVxMakeUpSurfaceFrame *TVxMakeUpSurfaceTool::MakeUpFrame() const {
  return qobject_cast<TVxMakeUpSurfaceFrame *>(Frame);
}

void TVxMakeUpSurfaceTool::BindMakeUpFrame(TVxMakeUpSurfaceFrame &frame) {
  // The opacity and hardness controls are hidden but still bound below, so values set through
  // scripts or presets keep reaching them.
  for (QWidget *widget :
       {static_cast<QWidget *>(frame.OpacityLabel), static_cast<QWidget *>(frame.OpacityTrackBar),
        static_cast<QWidget *>(frame.HardnessLabel),
        static_cast<QWidget *>(frame.HardnessTrackBar)})
    widget->hide();
  BindSizeTrackBar(frame.SizeTrackBar);
  BindOpacityTrackBar(frame.OpacityTrackBar);
  BindHardnessTrackBar(frame.HardnessTrackBar);
  // Binds the option rows: the brightness slider and the tint check box.
  Options().Bind(*this);
  // A tick every 16 steps of the 0..255 brightness range.
  frame.BrightnessTrackBar->setTickInterval(16);
  connect(frame.ColorSelectorTntSpeedButton, &QToolButton::clicked, this, [this](bool checked) {
    // Clicking only sets the flag; the cursor is refreshed so the eyedropper shows at once, then
    // the click is recorded.
    ColorSelector = checked;
    RefreshPointerCursor();
    RecordWord("ColorSelector", {static_cast<int32_t>(checked)});
  });
  connect(frame.AxisGroup, &QButtonGroup::idClicked, this,
          [this](int axis) { AxisButtonClick(axis); });
  frame.ColorTntPaintBox->OnPaint = [this](QPainter &painter) { PaintSwatch(painter); };
  // A swatch click changes nothing; while recording it only logs a curved pointer move onto the
  // swatch.
  frame.ColorTntPaintBox->OnClick = [this] {
    if (IsRecording()) DemoWords().RecordAt(DemoPlayback, "MouseCurvedMove", ToolName, "Ellipse");
  };
  frame.PaletteTntPaintBox->OnPaint = [this](QPainter &painter) { PaintPalette(painter); };
  // One handler for press and move, so dragging with the left button held keeps picking; points
  // outside the box are clamped in PickPalettePoint.
  const auto pick = [this](QPoint point, Qt::MouseButtons buttons) {
    if (buttons & Qt::LeftButton) PickPalettePoint(point.x(), point.y());
  };
  frame.PaletteTntPaintBox->OnMouseDown = pick;
  frame.PaletteTntPaintBox->OnMouseMove = pick;
}

void TVxMakeUpSurfaceTool::SyncControls() {
  TVxMakeUpSurfaceFrame *frame = MakeUpFrame();
  if (!frame) return;
  // The compare skips needless work; the signal blocker stops setValue from feeding back through
  // the slider's change handler as if the user had moved it.
  if (frame->BrightnessTrackBar->value() != Palette.Brightness) {
    const QSignalBlocker quiet(frame->BrightnessTrackBar);
    frame->BrightnessTrackBar->setValue(Palette.Brightness);
  }
  // An axis with no button leaves the checked button as it was.
  if (QToolButton *button = frame->AxisButton(Palette.Axis)) button->setChecked(true);
  frame->PaletteTntPaintBox->update();
  frame->ColorTntPaintBox->update();
}

void TVxMakeUpSurfaceTool::RecordWord(std::string_view word,
                                      std::initializer_list<TVxDemoArgument> arguments) {
  // Nothing is recorded unless recording is on.
  if (IsRecording()) DemoWords().Record(DemoPlayback, ToolName, word, arguments);
}

void TVxMakeUpSurfaceTool::SetMode(TMakeUpMode mode) {
  // Goes through the option row so the tint check box, Put and the Changed callback follow, as
  // with a user's change.
  Options().Set(*this, "LuminosityMode", mode == TMakeUpMode::Luminosity);
}

void TVxMakeUpSurfaceTool::SetColorSelector(bool on) {
  ColorSelector = on;
  if (TVxMakeUpSurfaceFrame *frame = MakeUpFrame())
    frame->ColorSelectorTntSpeedButton->setChecked(on);
  RefreshPointerCursor();
}

void TVxMakeUpSurfaceTool::ToggleColorSelectorByKey() {
  // The state flips first so the recorded line carries the new value.
  SetColorSelector(!ColorSelector);
  // A key has no control to move to: the line alone.
  if (IsRecording())
    RecordDemoLine(DemoPlayback, (ToolName + QStringLiteral("ColorSelector")).toStdString(),
                   {static_cast<int32_t>(ColorSelector)});
}

void TVxMakeUpSurfaceTool::RefreshPointerCursor() {
  // Every view of this tool re-evaluates its cursor, so the eyedropper appears or goes without the
  // pointer having to move.
  for (int i = 0; i < ControlCount(); ++i)
    if (TVxGraphicsToolControl *control = Control(i); control && control->View)
      control->View->UpdateCursor();
}

void TVxMakeUpSurfaceTool::PickPalettePoint(int32_t x, int32_t y) {
  // Each axis is clamped to 0..255: a drag to (300, -4) picks (255, 0), and that clamped point is
  // what gets recorded.
  Palette.SetPoint({std::clamp(x, 0, 255), std::clamp(y, 0, 255)});
  SyncControls();
  ShowColour();
  RecordWord("Palette", {Palette.PalettePoint.X, Palette.PalettePoint.Y});
}

void TVxMakeUpSurfaceTool::SetBrightness(int32_t brightness) {
  Palette.SetBrightness(brightness);
  SyncControls();
  UpdateControls();
}

void TVxMakeUpSurfaceTool::SetAxis(int32_t axis) {
  Palette.SetAxis(axis);
  SyncControls();
}

void TVxMakeUpSurfaceTool::AxisButtonClick(int axis) {
  SetAxis(axis);
  static constexpr std::string_view names[] = {"Red", "Green", "Blue"};
  // An id outside 1..3 still reaches SetAxis but records no word.
  if (axis >= 1 && axis <= 3) RecordWord(names[axis - 1]);
}

void TVxMakeUpSurfaceTool::PickColour() {
  // Picking needs the backup pixels and a stroke running on a mask control; otherwise the palette
  // is left as is.
  if (!BackupPixels || StrokeControl == nullptr) return;
  auto *control = dynamic_cast<TVxMaskDrawToolControl *>(StrokeControl);
  if (!control) return;
  // The blur is prepared over the brush square first, so the colour read is the blurred one around
  // the brush position, not a single pixel.
  Blur.BeginStroke(BrushRect(control->BrushPosition, Size));
  const TVxBGR c = BlurredColourAt(control->BrushPosition.X, control->BrushPosition.Y);
  Palette.SetColour(c.Red, c.Green, c.Blue);
  SyncControls();
  ShowColour();
}

void TVxMakeUpSurfaceTool::AutoBrightness() {
  if (!BackupPixels || StrokeControl == nullptr) return;
  auto *control = dynamic_cast<TVxMaskDrawToolControl *>(StrokeControl);
  if (!control) return;
  Blur.BeginStroke(BrushRect(control->BrushPosition, Size));
  const TVxBGR c = BlurredColourAt(control->BrushPosition.X, control->BrushPosition.Y);
  // Brightness becomes the largest channel of the blurred colour: (200, 120, 90) gives 200.
  Palette.SetBrightness(std::max({c.Red, c.Green, c.Blue}));
  SyncControls();
}

void TVxMakeUpSurfaceTool::RefreshDetailLayer() {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = host ? host->CurrentGraphicsDocument() : nullptr;
  if (!document) return;
  TMakeUpDetailLayer &layer = DetailLayer();
  // Rebuilt only when marked stale or when the backup's size differs from the layer's; otherwise
  // the cached layer is kept.
  if (!layer.Stale && layer.GetBounds() == document->Backup.GetBounds()) return;
  TVxWaitCursor busy;
  std::optional<TVxProgressRun> run;
  int64_t shown = 0;
  // The progress run starts on the first callback, once the total is known, and each callback
  // steps it up to done: going from 3 done to 7 steps four times.
  layer.PrepareFor(document->Backup, [&](int64_t done, int64_t total) {
    if (!run) run.emplace(host->Progress(), static_cast<int32_t>(total));
    for (; shown < done; ++shown) run->Step();
  });
}

void TVxMakeUpSurfaceTool::PaintPalette(QPainter &painter) const {
  // The cross is drawn on a copy, so Palette.Bitmap itself stays unmarked.
  QImage image = ImageOfPixels(Palette.Bitmap);
  {
    // The cross inverts what is under it, so it shows on every colour.
    QPainter cross(&image);
    cross.setCompositionMode(QPainter::RasterOp_NotDestination);
    cross.setPen(QPen(Qt::black, 3));
    const TVxPoint p = Palette.PalettePoint;
    cross.drawLine(p.X - CrossArm, p.Y, p.X + CrossArm, p.Y);
    cross.drawLine(p.X, p.Y - CrossArm, p.X, p.Y + CrossArm);
  }
  painter.drawImage(0, 0, image);
}

void TVxMakeUpSurfaceTool::PaintSwatch(QPainter &painter) const {
  const TVxBGR c = Palette.Colour;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(c.Red, c.Green, c.Blue));
  painter.drawEllipse(
      QRect(SwatchEllipse.Left, SwatchEllipse.Top, SwatchEllipse.Width(), SwatchEllipse.Height()));
  // Showing the colour on each swatch paint keeps the status bar in step with the swatch.
  ShowColour();
}

void TVxMakeUpSurfaceTool::ShowColour() const {
  if (IVxToolHost *host = ToolHost())
    host->ShowColourStatus(Palette.Colour.Red, Palette.Colour.Green, Palette.Colour.Blue);
}

void TVxMakeUpSurfaceTool::Localize() {
  const QString caption = Caption();
  if (Button) {
    Button->setText(caption);
    Button->setToolTip(caption);
  }
  TVxMakeUpSurfaceFrame *frame = MakeUpFrame();
  if (!frame) return;
  frame->TitleLabel->setText(caption);
  LocalizeOptions();
  frame->RedTntSpeedButton->setText(Text(540));
  frame->GreenTntSpeedButton->setText(Text(541));
  frame->BlueTntSpeedButton->setText(Text(542));
}

void TVxMakeUpSurfaceTool::UpdateControls() {
  TVxCustomBlurBrushTool::UpdateControls();
  TVxMakeUpSurfaceFrame *frame = MakeUpFrame();
  if (!frame) return;
  // A tint takes its brightness from the photo.
  const bool ownBrightness = Mode != TMakeUpMode::Luminosity;
  // The slider is enabled only when the tool is not tinting and the frame's controls are enabled.
  frame->BrightnessTrackBar->setEnabled(ownBrightness && frame->ControlsEnabled());
  frame->BrightnessTBXLabel->setEnabled(ownBrightness && frame->ControlsEnabled());
  ShowOptionValues();
}

void TVxMakeUpSurfaceTool::LoadSettings(TVxSDFReader &reader) {
  TVxCustomBlurBrushTool::LoadSettings(reader);
  // Without the section only the base's settings apply, and SyncControls does not run.
  if (!reader.OpenSection(1, GetSettingsId())) return;
  int32_t value = 0;
  if (reader.ReadInteger(1, value)) SetBrushSize(value);
  // Item 4 is unpacked exactly as PackColour packs it.
  if (reader.ReadInteger(4, value))
    Palette.SetColour(static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
                      static_cast<uint8_t>((value >> 16) & 0xFF));
  reader.CloseNode();
  SyncControls();
}

void TVxMakeUpSurfaceTool::SaveSettings(TVxSDFWriter &writer) {
  TVxCustomBlurBrushTool::SaveSettings(writer);
  writer.BeginSection(1, GetSettingsId());
  writer.WriteInteger(1, Size);
  writer.WriteInteger(4, PackColour(Palette.Colour));
  writer.EndNode();
}

void TVxMakeUpSurfaceTool::CommitChanges() {
  // A picking stroke changes no pixel and leaves no step.
  if (ColorSelector) return;
  TVxCustomBlurBrushTool::CommitChanges();
}

// A newly opened document makes the cached layer stale.
void TVxMakeUpSurfaceTool::DocumentOpened(TVxGraphicsDocument *) { DetailLayer().Invalidate(); }

void TVxMakeUpSurfaceTool::ImageAreaChanged(TVxGraphicsDocument *, IVxGraphicsDocumentClient *tool,
                                            const TVxRect &) {
  // Make-up keeps the texture of the skin as it was before any make-up.
  if (!dynamic_cast<TVxMakeUpSurfaceTool *>(tool)) DetailLayer().Invalidate();
}

bool TVxMakeUpSurfaceTool::BeginStroke(TVxDrawToolControl *control, TVxMouseButton button,
                                       TVxShiftState shift) {
  if (!TVxCustomBlurBrushTool::BeginStroke(control, button, shift)) return false;
  // With the eyedropper on, a press picks only when the brush is inside the backup's bounds and
  // never starts painting.
  if (ColorSelector) {
    auto *mask = dynamic_cast<TVxMaskDrawToolControl *>(control);
    if (mask && BackupPixels &&
        BackupPixels->GetBounds().Contains(mask->BrushPosition.X, mask->BrushPosition.Y))
      PickColour();
    return true;
  }
  // A press straight after the image changed size must not read a layer of
  // another size.
  if (Mode == TMakeUpMode::Normal && PreserveTexture) RefreshDetailLayer();
  return true;
}

void TVxMakeUpSurfaceTool::ApplyInRect(const TVxRect &rect) {
  // Picking strokes, and a missing backup or image, leave the pixels untouched.
  if (ColorSelector || !BackupPixels || !ImagePixels) return;
  // Texture is kept only in normal mode with PreserveTexture on; otherwise the blend gets no
  // detail layer.
  const bool texture = Mode == TMakeUpMode::Normal && PreserveTexture;
  const TMakeUpPaint paint{Mode, Palette.Colour, texture ? &DetailLayer() : nullptr};
  BlendMakeUpInRect(paint, *BackupPixels, CurrentMask(), rect, *ImagePixels);
}

void TVxMakeUpSurfaceTool::EndStroke() {
  // ColorSelector is cleared only after the base's EndStroke, so whatever that runs still sees the
  // stroke as a pick.
  RefreshPointerCursor();
  TVxCustomBlurBrushTool::EndStroke();
  // Picking ends with the stroke.
  SetColorSelector(false);
}

const TVxToolOptions<TVxMakeUpSurfaceTool> &TVxMakeUpSurfaceTool::Options() {
  using T = TVxMakeUpSurfaceTool;
  using TFrame = TVxMakeUpSurfaceFrame;
  static const TVxToolOption<T> rows[] = {
      {.Word = "Brightness",
       .Label = [](const T &) { return Text(550); },
       .Min = 0,
       .Max = 255,
       .Get = [](const T &tool) { return tool.Palette.Brightness; },
       .Put = [](T &tool, int32_t value) { tool.SetBrightness(value); },
       .Control = FrameControl<T, TFrame, &TFrame::BrightnessTrackBar>},
      // A tint takes its brightness from the photo.
      {.Word = "LuminosityMode",
       .OffWord = "NormalMode",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2610); },
       .Get = [](const T &tool) { return tool.Mode == TMakeUpMode::Luminosity ? 1 : 0; },
       .Put =
           [](T &tool, int32_t tint) {
             // Tint mode and the palette's tint flag are set together so they cannot disagree.
             tool.Mode = tint != 0 ? TMakeUpMode::Luminosity : TMakeUpMode::Normal;
             tool.Palette.SetTint(tint != 0);
           },
       .Changed =
           [](T &tool) {
             // Syncing redraws the palette for the new tint; UpdateControls then enables or
             // disables the brightness slider.
             tool.SyncControls();
             tool.UpdateControls();
           },
       .Control = FrameControl<T, TFrame, &TFrame::TintTBXCheckBox>},
  };
  // Built once on first call and shared by every instance.
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxMakeUpSurfaceTool> &TVxMakeUpSurfaceTool::DemoWords() {
  using TTool = TVxMakeUpSurfaceTool;
  using TFrame = TVxMakeUpSurfaceFrame;
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "ColorSelector",
       .Args = TVxDemoArgs::Bool,
       .Run =
           [](TTool &tool, const TVxDemoCall &call) {
             int32_t value = 0;
             // A missing or unreadable parameter leaves the selector as it is.
             if (DemoParamNumber(call.Params, 0, value)) tool.SetColorSelector(value != 0);
           },
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->ColorSelectorTntSpeedButton : nullptr;
       }},
      {.Word = "Color",
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->ColorTntPaintBox : nullptr;
       }},
      {.Word = "Ellipse",
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->ColorTntPaintBox : nullptr;
       }},
      {.Word = "Red",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.AxisButtonClick(1); },
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->RedTntSpeedButton : nullptr;
       }},
      {.Word = "Green",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.AxisButtonClick(2); },
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->GreenTntSpeedButton : nullptr;
       }},
      {.Word = "Blue",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.AxisButtonClick(3); },
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->BlueTntSpeedButton : nullptr;
       }},
      {.Word = "Palette",
       .Args = TVxDemoArgs::Point,
       .Run =
           [](TTool &tool, const TVxDemoCall &call) {
             int32_t x = 0, y = 0;
             // Both coordinates must read, or nothing is picked.
             if (DemoParamNumber(call.Params, 0, x) && DemoParamNumber(call.Params, 1, y))
               tool.PickPalettePoint(x, y);
           },
       .Control = [](const TTool &tool) -> QObject * {
         TFrame *frame = tool.MakeUpFrame();
         return frame ? frame->PaletteTntPaintBox : nullptr;
       }},
  };
  // The table joins the option rows' words with the words above.
  static const TVxDemoWordTable<TTool> table = Options().WordTable(words);
  return table;
}

// --- TVxTeethBleachTool ------------------------------------------------------

TVxTeethBleachTool::TVxTeethBleachTool(QObject *owner)
    : TVxMakeUpSurfaceTool(owner, {"TeethBleach", Text(2615), [](QWidget *parent) {
                                     return new TVxTeethBleachFrame(parent);
                                   }}) {
  // Teeth start soft and light: hardness 127, opacity 32, normal mode, no texture and no
  // eyedropper.
  SetHardness(TeethHardness);
  SetOpacity(TeethOpacity);
  SetMode(TMakeUpMode::Normal);
  PreserveTexture = false;
  SetColorSelector(false);
  if (TVxMakeUpSurfaceFrame *frame = MakeUpFrame()) {
    // The teeth frame shows no colour choice: alignment rows, brightness and palette are hidden.
    for (QWidget *widget : {static_cast<QWidget *>(frame->TBXAlignmentPanel),
                            static_cast<QWidget *>(frame->BrightnessTBXLabel),
                            static_cast<QWidget *>(frame->BrightnessTrackBar),
                            static_cast<QWidget *>(frame->TBXAlignmentPanel1),
                            static_cast<QWidget *>(frame->PaletteTntPaintBox)})
      widget->hide();
  }
  Palette.SetColour(255, 255, 255);
  SyncControls();
}

QString TVxTeethBleachTool::Caption() const { return Text(2615); }

void TVxTeethBleachTool::LoadSettings(TVxSDFReader &reader) {
  // The base may load a saved colour; it is overwritten with white right after.
  TVxMakeUpSurfaceTool::LoadSettings(reader);
  // Whatever a settings file says, teeth are whitened.
  Palette.SetColour(255, 255, 255);
}

void TVxTeethBleachTool::UpdateControls() {
  TVxMakeUpSurfaceTool::UpdateControls();
  // The teeth tool has no eyedropper button, so a selector turned on by key or script goes off on
  // the next control update.
  if (ColorSelector) SetColorSelector(false);
}

// --- TVxMakeUpSurfaceToolControl ---------------------------------------------

TVxMakeUpSurfaceToolControl::TVxMakeUpSurfaceToolControl(TVxGraphicsTool *tool,
                                                         TVxGraphicsView *view)
    : TVxBrushToolControl(tool, view, ViewObjectBody | ViewObjectOverlay | ViewObjectNoExtent) {
  // The wheel may still act while a stroke runs.
  WheelDuringStroke = true;
}

TVxMakeUpSurfaceTool *TVxMakeUpSurfaceToolControl::MakeUpTool() const {
  return qobject_cast<TVxMakeUpSurfaceTool *>(Tool);
}

bool TVxMakeUpSurfaceToolControl::BrushInsideImage() const {
  TVxGraphicsDocument *document = View ? View->Document() : nullptr;
  // False when there is no view or document, or when the brush lies outside the backup's bounds.
  return document && document->Backup.GetBounds().Contains(BrushPosition.X, BrushPosition.Y);
}

bool TVxMakeUpSurfaceToolControl::GetCursor(TVxShiftState shift, const TVxPoint &point,
                                            int &cursor) {
  if (!TVxBrushToolControl::GetCursor(shift, point, cursor)) return false;
  TVxMakeUpSurfaceTool *tool = MakeUpTool();
  if (tool && tool->ColorSelector) cursor = CursorEyedropper;
  return true;
}

bool TVxMakeUpSurfaceToolControl::MouseDown(TVxMouseButton button, TVxShiftState shift,
                                            const TVxPoint &point) {
  TVxMakeUpSurfaceTool *tool = MakeUpTool();
  // A right press, or an eyedropper press outside the image, is swallowed and starts no stroke.
  if (Active && tool &&
      (button == TVxMouseButton::Right || (tool->ColorSelector && !BrushInsideImage())))
    return true;
  return TVxBrushToolControl::MouseDown(button, shift, point);
}

bool TVxMakeUpSurfaceToolControl::MouseMove(TVxShiftState shift, const TVxPoint &point) {
  // The base handles the move first; its result is returned whatever happens below.
  const bool handled = TVxBrushToolControl::MouseMove(shift, point);
  TVxMakeUpSurfaceTool *tool = MakeUpTool();
  if (!tool || !tool->Active) return handled;
  if (StrokeActive) {
    // During a stroke the pointer picks colour in eyedropper mode, or sets brightness from the
    // image in tint mode, and only while it is inside the image.
    if (!BrushInsideImage()) return handled;
    if (tool->ColorSelector)
      tool->PickColour();
    else if (tool->Palette.Tint)
      tool->AutoBrightness();
  } else {
    // Between strokes the pointer keeps the detail layer fresh, so a press rarely waits for a
    // rebuild.
    tool->RefreshDetailLayer();
  }
  return handled;
}

bool TVxMakeUpSurfaceToolControl::KeyDown(int key, TVxShiftState shift) {
  TVxMakeUpSurfaceTool *tool = MakeUpTool();
  // Only Alt alone with P toggles the eyedropper; with Shift or Ctrl as well the key goes to the
  // base.
  if (Active && tool && key == VkP && (shift & (ShiftKey | AltKey | CtrlKey)) == AltKey) {
    tool->ToggleColorSelectorByKey();
    return true;
  }
  return TVxBrushToolControl::KeyDown(key, shift);
}
