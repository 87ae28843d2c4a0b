/*
 * Straightens an image by lines the user draws on it. Each line's angle step is added to Angle.
 * The first line copies the image into SourcePixels, and every preview is rendered from that copy
 * at the summed angle into the edit document. Finishing gives the copy back and runs the summed
 * angle as one Straighten image operation, optionally auto-cropped. Cancel gives the copy back and
 * ends the edit. Busy, set by TBusyScope, makes every entry point refuse work while a render runs.
 * The control class handles the mouse drag and draws the line and the crop overlay.
 */
#include "tools/VxRotation3Tool.h"

#include <QCoreApplication>
#include <cmath>

#include "base/VxProgress.h"
#include "demo/VxDemoClient.h"
#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "retouch/VxDarken.h"
#include "retouch/VxRotation3.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"
#include "views/VxViewCanvas.h"

namespace {

// Columns reported done (possibly repeated, possibly several at once) as
// single steps of the meter.
class TColumnSteps {
 public:
  explicit TColumnSteps(TVxProgressRun &run) : Run(run) {}
  void To(int32_t done) {
    // Steps the meter once per column not yet counted, and ignores values at or below the count.
    // To(3), then To(3), then To(5) give 3, 0 and 2 steps.
    for (; Stepped < done; ++Stepped) Run.Step();
  }

 private:
  TVxProgressRun &Run;
  int32_t Stepped = 0;
};

IVxProgress &ProgressOf(IVxToolHost *host) {
  // Without a host, progress goes to a shared object that shows nothing, so callers never need a
  // null check.
  static TVxNoProgress none;
  return host ? host->Progress() : none;
}

// Busy for the rendering's span, however it ends; pending events (a click
// already queued) run while Busy, and are refused.
class TBusyScope {
 public:
  explicit TBusyScope(TVxRotation3Tool &tool) : Tool(tool) {
    Tool.Busy = true;
    if (Tool.Frame) Tool.Frame->SetControlsEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // The destructor runs on every return path of the scope, including the early returns after
  // BeginEdit in RotateByLine.
  ~TBusyScope() {
    Tool.Busy = false;
    Tool.UpdateControls();
  }
  TBusyScope(const TBusyScope &) = delete;
  TBusyScope &operator=(const TBusyScope &) = delete;

 private:
  TVxRotation3Tool &Tool;
};

}  // namespace

// --- TVxRotation3Tool ---------------------------------------------------------

TVxRotation3Tool::TVxRotation3Tool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("Rotation3Tool"));
  ToolName = QStringLiteral("Rotation3");
  ControlClass = ControlClassOf<TVxRotation3ToolControl>();
  VisibleInPluginMode = false;
  LocksOtherTools = true;
  Rotation3Frame = CreateToolButtonWithFrame<TVxRotation3Frame>(Text(2822), -1);
  if (Rotation3Frame) {
    // The option table is bound only when the frame exists, because its AutoCrop control lives in
    // the frame.
    Options().Bind(*this);
    connect(Rotation3Frame->FinishingTBXButton, &QPushButton::clicked, this, [this] {
      RecordCommand("Finishing");
      Finishing();
    });
    connect(Rotation3Frame->CancelTBXButton, &QPushButton::clicked, this, [this] {
      RecordCommand("Cancel");
      Cancel();
    });
  }
  if (TVxToolPanelModule *panel = ToolPanel()) panel->SetPanelWidth(PanelWidth);
  Localize();
}

TVxRotation3Tool::~TVxRotation3Tool() = default;

TVxRotation3ToolControl *TVxRotation3Tool::Rotation3Control(int index) const {
  return static_cast<TVxRotation3ToolControl *>(Control(index));
}

void TVxRotation3Tool::RotateByLine(const TVxPoint &p1, const TVxPoint &p2) {
  if (Busy) return;
  // Lines shorter than MinLineLength in image coordinates are ignored, so a click without a drag
  // never turns the image.
  if (std::hypot(double(p2.X - p1.X), double(p2.Y - p1.Y)) < MinLineLength) return;
  IVxToolHost *host = ToolHost();
  TVxGraphicsView *view = host ? host->CurrentView() : nullptr;
  if (!view || !view->Document()) return;
  TBusyScope busy(*this);
  TVxDemoPauseScope hold;
  // Only the first line of an edit copies the image. Later lines reuse SourcePixels and its size,
  // so each preview is rendered once from the untouched image at the total angle instead of
  // turning an already turned picture again. If the copy cannot be allocated, the edit is
  // cancelled before anything changes.
  if (!Previewing() || !EditDocument) {
    BeginEdit(view);
    if (!EditDocument || !ImagePixels) return;
    SourcePixels.SetFormatAndBounds(ImagePixels->Format, ImagePixels->GetBounds());
    if (!SourcePixels.Bits) {
      CancelEdit();
      TellMemoryRefused();
      return;
    }
    SourcePixels.Assign(*ImagePixels);
    SourceWidth = SourcePixels.Width;
    SourceHeight = SourcePixels.Height;
  }
  const long double before = Angle;
  // The step accumulates. Two lines of 2 and 1.5 degrees render one preview at 3.5 degrees from
  // the source.
  Angle += AngleStep;
  if (!RenderPreview()) {
    // The preview of the turn before still shows, or the image itself.
    Angle = before;
    TellMemoryRefused();
  }
  if (view) view->UpdateCursor();
}

bool TVxRotation3Tool::RenderPreview() {
  // The canvas size comes from the source size and the total angle, not from the current preview's
  // size.
  const TVxRotation3Geometry g = Rotation3Geometry(SourceWidth, SourceHeight, Angle);
  if (!EditDocument || !EditDocument->SetCanvasSize(g.NewWidth, g.NewHeight, false)) return false;
  // The pixel pointer is read again after the resize instead of reusing the one held before it.
  ImagePixels = EditDocument->ImagePixels();
  NewWidth = g.NewWidth;
  NewHeight = g.NewHeight;
  {
    // The meter runs one step per column of the new width, fed by the renderer's count of columns
    // done.
    TVxProgressRun run(ProgressOf(ToolHost()), NewWidth);
    TColumnSteps steps(run);
    RenderRotation3(SourcePixels, g, RadialFilterNearest, {0, 0, NewWidth, NewHeight}, *ImagePixels,
                    [&](int32_t done) { steps.To(done); });
  }
  try {
    // Failing to allocate the outside map costs only the crop rectangle. An empty rectangle makes
    // PaintOverlay skip the shade and the frame.
    AutoCropRect = FindAutoCropRect(Rotation3OutsideMap(g));
  } catch (const std::bad_alloc &) {
    // Only the overlay goes without it.
    AutoCropRect = {};
  }
  // The whole new canvas is marked changed, because its size and all its pixels differ from
  // before.
  EditDocument->AddChangedRect({0, 0, NewWidth, NewHeight}, true);
  RepaintEditView();
  return true;
}

bool TVxRotation3Tool::DropPreview() {
  if (!Previewing()) return true;
  // The source copy is handed back to the document model. If that is refused, nothing is cleared
  // and false reports the failure.
  if (EditDocument && !EditDocument->Model().AdoptBuffers(SourcePixels, nullptr)) return false;
  SourcePixels.Clear();
  NewWidth = NewHeight = 0;
  return true;
}

void TVxRotation3Tool::Cancel() {
  if (Busy) return;
  Angle = 0;
  AutoCropRect = {};
  if (!DropPreview()) {
    TellMemoryRefused();
    return;
  }
  RepaintEditView();
  // The preview is given back before the edit ends, so the document is left holding the original
  // pixels.
  CancelEdit();
  UpdateControls();
}

void TVxRotation3Tool::Finishing() {
  if (Busy || !Previewing()) return;
  // The angle is saved so that a refused DropPreview can restore it, leaving the preview and the
  // angle matching.
  const long double angle = Angle;
  TVxWaitCursor wait;
  {
    TBusyScope busy(*this);
    TVxDemoPauseScope hold;
    Angle = 0;
    AutoCropRect = {};
    // The turn starts from the image as it was, so that the original can
    // take the same turn: the preview goes first.
    if (!DropPreview()) {
      Angle = angle;
      TellMemoryRefused();
      return;
    }
    CancelEdit();
    // The operation works on the restored image and takes the total angle and the current AutoCrop
    // choice.
    TVxImageOperation op = TVxImageOperation::Straighten(angle, AutoCrop);
    int32_t total = 0;
    std::unique_ptr<TVxProgressRun> run;
    std::unique_ptr<TColumnSteps> steps;
    op.Progress = [&](int32_t done, int32_t all) {
      // A new meter is started whenever the reported total changes. The column stepper is
      // destroyed first because it holds a reference to the old meter. With totals 500 and then
      // 300, the second report starts a fresh 300-step meter counting from zero.
      if (!run || all != total) {
        steps.reset();
        run = std::make_unique<TVxProgressRun>(ProgressOf(ToolHost()), all);
        steps = std::make_unique<TColumnSteps>(*run);
        total = all;
      }
      steps->To(done);
    };
    PerformImageOperation(op);
  }
  UpdateControls();
}

// Going through the option table runs the row's Changed handler, which repaints the crop overlay.
void TVxRotation3Tool::SetAutoCrop(bool on) { Options().Set(*this, "AutoCrop", on ? 1 : 0); }

void TVxRotation3Tool::RepaintEditView() {
  if (EditView) EditView->update();
  for (int i = 0; i < ControlCount(); ++i) Rotation3Control(i)->InvalidateArea();
}

void TVxRotation3Tool::TellMemoryRefused() {
  if (TVxApplication *application = Application()) application->MessageBox(Text(5830), MbIconError);
}

void TVxRotation3Tool::CommitChanges() {
  Angle = 0;
  AutoCropRect = {};
  // The edit is left open here; only the preview and the angle are discarded.
  if (!DropPreview()) TellMemoryRefused();
}

void TVxRotation3Tool::ActivateTool() {
  TVxToolWords::ActivateTool();
  if (Frame) Frame->raise();
}

void TVxRotation3Tool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxToolWords::DocumentOpened(document);
  Angle = 0;
  AutoCropRect = {};
}

void TVxRotation3Tool::DocumentClosing(TVxGraphicsDocument *document) {
  // Only a closing document that holds a live preview is cancelled, before the base class sees it
  // close.
  if (document && EditDocument == document && Previewing()) Cancel();
  TVxToolWords::DocumentClosing(document);
}

void TVxRotation3Tool::UpdateControls() {
  TVxToolWords::UpdateControls();
  if (!Rotation3Frame) return;
  const bool enabled = Rotation3Frame->ControlsEnabled() && !Busy;
  // Finishing and Cancel are usable only while a preview exists, no render is running and the
  // frame's controls are enabled.
  Rotation3Frame->FinishingTBXButton->setEnabled(enabled && Previewing());
  Rotation3Frame->CancelTBXButton->setEnabled(enabled && Previewing());
}

void TVxRotation3Tool::Localize() {
  if (Button) {
    Button->setText(Text(2822));
    Button->setToolTip(Text(2822));
  }
  if (Rotation3Frame) {
    Rotation3Frame->TitleLabel->setText(Text(2822));
    Rotation3Frame->ActionsTntGroupBox->setTitle(Text(2810));
    Rotation3Frame->FinishingTBXButton->setText(Text(2905));
    Rotation3Frame->CancelTBXButton->setText(Text(2));
  }
  LocalizeOptions();
}

void TVxRotation3Tool::LoadSettings(TVxSDFReader &reader) {
  LoadOptionNode(reader, SettingsGuid, *this, [this](TVxSDFReader &node) {
    bool on = false;
    // A setting that cannot be read keeps the current AutoCrop value.
    if (node.ReadBoolean(1, on)) SetAutoCrop(on);
  });
}

void TVxRotation3Tool::SaveSettings(TVxSDFWriter &writer) {
  SaveOptionNode(writer, SettingsGuid, *this,
                 [this](TVxSDFWriter &node) { node.WriteBoolean(1, AutoCrop); });
}

void TVxRotation3Tool::RecordCommand(const char *word) {
  DemoWords().Record(DemoPlayback, ToolName, word);
}

const TVxToolOptions<TVxRotation3Tool> &TVxRotation3Tool::Options() {
  using T = TVxRotation3Tool;
  using F = TVxRotation3Frame;
  // The row's Changed handler only repaints, so the overlay appears or disappears without
  // rendering again.
  static const TVxToolOption<T> rows[] = {
      // "Rotation3AutoCrop 1"; kept as a boolean of its own in the settings.
      {.Word = "AutoCrop",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2906); },
       .Flag = &T::AutoCrop,
       .Changed = [](T &tool) { tool.RepaintEditView(); },
       .Control = FrameControl<T, F, &F::AutoCropTBXCheckBox>},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

namespace {

using TTool = TVxRotation3Tool;

template <auto Field>
QObject *FrameButton(const TTool &tool) {
  return tool.Rotation3Frame ? tool.Rotation3Frame->*Field : nullptr;
}

}  // namespace

const TVxDemoWordTable<TVxRotation3Tool> &TVxRotation3Tool::DemoWords() {
  using F = TVxRotation3Frame;
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Finishing",
       .Run = [](TTool &t, const TVxDemoCall &) { t.Finishing(); },
       .Control = FrameButton<&F::FinishingTBXButton>},
      {.Word = "Cancel",
       .Run = [](TTool &t, const TVxDemoCall &) { t.Cancel(); },
       .Control = FrameButton<&F::CancelTBXButton>},
  };
  static const TVxDemoWordTable<TTool> table = Options().WordTable(words);
  return table;
}

// --- TVxRotation3ToolControl --------------------------------------------------

TVxRotation3ToolControl::TVxRotation3ToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view)
    : TVxGraphicsToolControl(tool, view) {}

TVxRotation3Tool *TVxRotation3ToolControl::Rotation3Tool() const {
  return qobject_cast<TVxRotation3Tool *>(Tool);
}

TVxRect TVxRotation3ToolControl::ImageBounds() const {
  TVxGraphicsDocument *document = View ? View->Document() : nullptr;
  return document ? document->WorkingArea() : TVxRect{};
}

bool TVxRotation3ToolControl::OverImage(const TVxPoint &point) const {
  if (!View) return false;
  const TVxPoint p = View->MapMode().DeviceToLogical(point);
  return ImageBounds().Contains(p.X, p.Y);
}

void TVxRotation3ToolControl::ControlCreated() {
  SetVisible(true);
  DragActive = false;
}

TVxRect TVxRotation3ToolControl::GetOverlayRect(const TVxMapMode &mapMode) const {
  return mapMode.LogicalToDeviceRect(ImageBounds());
}

bool TVxRotation3ToolControl::GetCursor(TVxShiftState, const TVxPoint &point, int &cursor) {
  if (!Active) return false;
  TVxRotation3Tool *tool = Rotation3Tool();
  if (tool && tool->Busy)
    cursor = CursorHourGlass;
  else
    cursor = OverImage(point) ? CursorCross : CursorDefault;
  return true;
}

bool TVxRotation3ToolControl::MouseDown(TVxMouseButton button, TVxShiftState,
                                        const TVxPoint &point) {
  TVxRotation3Tool *tool = Rotation3Tool();
  // A drag starts only with the left button over the image, while no render runs and this tool is
  // the host's current tool.
  if (!Active || !tool || button != TVxMouseButton::Left || tool->Busy || !OverImage(point))
    return false;
  IVxToolHost *host = ToolHost();
  if (!host || host->CurrentTool() != tool) return false;
  LineStart = LineEnd = point;
  DragActive = true;
  InvalidateArea();
  return true;
}

bool TVxRotation3ToolControl::MouseMove(TVxShiftState, const TVxPoint &point) {
  if (!Active || !DragActive) return false;
  LineEnd = point;
  InvalidateArea();
  return true;
}

bool TVxRotation3ToolControl::MouseUp(TVxMouseButton button, TVxShiftState, const TVxPoint &) {
  // The drag flag is cleared before any check, so every mouse-up ends the drag whatever else is
  // refused.
  const bool wasDragging = DragActive;
  DragActive = false;
  TVxRotation3Tool *tool = Rotation3Tool();
  if (!Active || !tool || button != TVxMouseButton::Left || !wasDragging || !View) return false;
  InvalidateArea();
  // The line's end points are device points. The step is computed from them, and RotateByLine
  // receives them mapped to image coordinates.
  if (const auto step = LineAngleStep(LineStart, LineEnd)) {
    tool->AngleStep = *step;
    tool->RotateByLine(View->MapMode().DeviceToLogical(LineStart),
                       View->MapMode().DeviceToLogical(LineEnd));
  }
  return true;
}

void TVxRotation3ToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  TVxRotation3Tool *tool = Rotation3Tool();
  if (!tool) return;
  // The shade and the dotted frame show only while auto-crop is on and a crop rectangle was found.
  if (tool->AutoCrop && !tool->AutoCropRect.IsEmpty()) {
    const TVxMapMode &mapMode = canvas.MapMode();
    const TVxRect image = mapMode.LogicalToDeviceRect(ImageBounds());
    const TVxRect d = mapMode.LogicalToDeviceRect(tool->AutoCropRect);
    canvas.DarkenAround(image, d, CropShadeAmount);
    canvas.DrawFocusRect(d);
  }
  // The drag line is drawn from the stored device points in XOR with white.
  if (DragActive) canvas.DrawLine(LineStart, LineEnd, TVxRasterOp::Xor, 1, 0xFFFFFF);
}
