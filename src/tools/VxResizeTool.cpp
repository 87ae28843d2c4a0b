#include "tools/VxResizeTool.h"

#include <QSignalBlocker>
#include <algorithm>

#include "base/VxProperties.h"
#include "demo/VxDemoRecorder.h"
#include "framework/VxText.h"
#include "imaging/VxBitmap.h"
#include "imaging/VxColour.h"
#include "tools/VxToolHost.h"

// --- TVxResizeFields ---------------------------------------------------------

int32_t TVxResizeFields::ClampSide(int32_t side) { return std::clamp(side, MinSide, MaxSide); }

bool TVxResizeFields::SetWidth(int32_t width, int32_t imageWidth, int32_t imageHeight) {
  width = ClampSide(width);
  if (width == Width) return false;
  Width = width;
  // A very wide or tall image would otherwise give a side of 0, which no
  // resample can make, or one past what the edit can show.
  if (Constrain) Height = ClampSide(MulDiv(imageHeight, Width, std::max(imageWidth, 1)));
  return true;
}

bool TVxResizeFields::SetHeight(int32_t height, int32_t imageWidth, int32_t imageHeight) {
  height = ClampSide(height);
  if (height == Height) return false;
  Height = height;
  if (Constrain) Width = ClampSide(MulDiv(imageWidth, Height, std::max(imageHeight, 1)));
  return true;
}

bool TVxResizeFields::SetConstrain(bool on, int32_t imageWidth, int32_t imageHeight) {
  if (on == Constrain) return false;
  Constrain = on;
  if (!on) return true;
  const TVxFit fit = FitProportional(imageWidth, imageHeight, Width, Height);
  if (fit.Ok) {
    Width = ClampSide(fit.Width);
    Height = ClampSide(fit.Height);
  }
  return true;
}

// --- TVxResizeTool -----------------------------------------------------------

TVxResizeTool::TVxResizeTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("ResizeTool"));
  CreateToolButton(Text(108), ImageIndex,
                   [](QWidget *parent) { return new TVxResizeFrame(parent); });
  ResizeFrame = qobject_cast<TVxResizeFrame *>(Frame);
  ToolName = QStringLiteral("Resize");
  ConnectFrame();
  ShowFields();
  Localize();
}

void TVxResizeTool::ConnectFrame() {
  if (!ResizeFrame) return;
  connect(ResizeFrame->WidthEdit, &QSpinBox::valueChanged, this,
          [this](int value) { WidthEditChange(value); });
  connect(ResizeFrame->HeightEdit, &QSpinBox::valueChanged, this,
          [this](int value) { HeightEditChange(value); });
  connect(ResizeFrame->ConstrainProportionsCheckBox, &QCheckBox::toggled, this,
          [this](bool checked) { ConstrainProportionsCheckBoxChange(checked); });
  connect(ResizeFrame->OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(ResizeFrame->CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

int32_t TVxResizeTool::ImageWidth() const {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = host ? host->CurrentGraphicsDocument() : nullptr;
  return document ? std::max(document->Image.Width(), 1) : 1;
}

int32_t TVxResizeTool::ImageHeight() const {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = host ? host->CurrentGraphicsDocument() : nullptr;
  return document ? std::max(document->Image.Height(), 1) : 1;
}

void TVxResizeTool::ShowFields() {
  if (!ResizeFrame) return;
  const QSignalBlocker width(ResizeFrame->WidthEdit);
  const QSignalBlocker height(ResizeFrame->HeightEdit);
  const QSignalBlocker box(ResizeFrame->ConstrainProportionsCheckBox);
  ResizeFrame->WidthEdit->setValue(Fields.Width);
  ResizeFrame->HeightEdit->setValue(Fields.Height);
  ResizeFrame->ConstrainProportionsCheckBox->setChecked(Fields.Constrain);
}

void TVxResizeTool::SetFields(const TVxResizeFields &fields) {
  Fields = fields;
  ShowFields();
}

void TVxResizeTool::SetNewWidth(int32_t width) {
  TVxResizeFields next = Fields;
  if (next.SetWidth(width, ImageWidth(), ImageHeight())) SetFields(next);
}

void TVxResizeTool::SetNewHeight(int32_t height) {
  TVxResizeFields next = Fields;
  if (next.SetHeight(height, ImageWidth(), ImageHeight())) SetFields(next);
}

void TVxResizeTool::SetConstrainProportions(bool on) {
  TVxResizeFields next = Fields;
  if (next.SetConstrain(on, ImageWidth(), ImageHeight())) SetFields(next);
}

TVxOperationResult TVxResizeTool::Perform() {
  IVxToolHost *host = ToolHost();
  if (!host || !host->CurrentGraphicsDocument()) return TVxOperationResult::NothingToDo;
  // Resampling to the same size would still blur the photo a little and
  // leave a step that changes nothing the user asked for.
  if (Fields.Width == ImageWidth() && Fields.Height == ImageHeight())
    return TVxOperationResult::NothingToDo;
  const TVxOperationResult result =
      PerformImageOperation(TVxImageOperation::Resize(Fields.Width, Fields.Height));
  if (result == TVxOperationResult::Done) EndInteraction();
  return result;
}

TVxOperationResult TVxResizeTool::PerformDraft() {
  // The switch is process-wide: whatever ends the resize, it must not stay
  // on for the next one.
  struct TDraftKernel {
    const bool Was = DraftResampling();
    TDraftKernel() { SetDraftResampling(true); }
    ~TDraftKernel() { SetDraftResampling(Was); }
    TDraftKernel(const TDraftKernel &) = delete;
    TDraftKernel &operator=(const TDraftKernel &) = delete;
  } draft;
  return Perform();
}

void TVxResizeTool::EndInteraction() {
  SetNewWidth(ImageWidth());
  SetNewHeight(ImageHeight());
}

// --- frame events ------------------------------------------------------------

// The edit also reports a value it already had (Enter on unchanged text):
// that is no change of the user's and records nothing.
void TVxResizeTool::WidthEditChange(int value) {
  if (value == Fields.Width) return;
  SetNewWidth(value);
  if (IsRecording()) RecordDemoLine(DemoPlayback, (ToolName + "Width").toStdString(), {value});
}

void TVxResizeTool::HeightEditChange(int value) {
  if (value == Fields.Height) return;
  SetNewHeight(value);
  if (IsRecording()) RecordDemoLine(DemoPlayback, (ToolName + "Height").toStdString(), {value});
}

void TVxResizeTool::ConstrainProportionsCheckBoxChange(bool checked) {
  SetConstrainProportions(checked);
  if (IsRecording())
    RecordDemoCommand(DemoPlayback, ToolName + "Proportions", ToolName + "Proportions",
                      TVxDemoMessage::WhenShown,
                      ToolName + (checked ? "Proportional" : "Disproportional"), {});
}

void TVxResizeTool::OkButtonClick() {
  Perform();
  DemoWords().Record(DemoPlayback, ToolName, "Perform");
}

void TVxResizeTool::CancelButtonClick() {
  EndInteraction();
  DemoWords().Record(DemoPlayback, ToolName, "Cancel");
}

// --- module protocol ---------------------------------------------------------

void TVxResizeTool::Localize() {
  if (!Button) return;
  Button->setText(Text(108));
  Button->setToolTip(Text(108));
}

void TVxResizeTool::UpdateControls() {
  TVxGraphicsTool::UpdateControls();
  if (!ResizeFrame) return;
  const bool asked = Fields.Width != ImageWidth() || Fields.Height != ImageHeight();
  const bool enabled = ResizeFrame->ControlsEnabled() && asked;
  ResizeFrame->OkButton->setEnabled(enabled);
  ResizeFrame->CancelButton->setEnabled(enabled);
}

void TVxResizeTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxGraphicsTool::DocumentOpened(document);
  EndInteraction();
  ShowFields();
}

void TVxResizeTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  EndInteraction();
  if (Frame) Frame->raise();
  ShowFields();
}

// --- demonstration words -----------------------------------------------------

namespace {

using TTool = TVxResizeTool;

template <auto Field>
QObject *FrameControl(const TTool &tool) {
  return tool.ResizeFrame ? tool.ResizeFrame->*Field : nullptr;
}

int32_t DemoSide(const TVxProperties &params) {
  int32_t number = 100;
  return DemoParamNumber(params, 0, number) ? number : 100;
}

// A script's true or false (or a number), or fallback when it gives none.
bool DemoFlag(const TVxProperties &params, bool fallback) {
  int32_t number = 0;
  if (DemoParamNumber(params, 0, number)) return number != 0;
  const QString text = DemoParamText(params, 0);
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return fallback;
}

}  // namespace

const TVxDemoWordTable<TVxResizeTool> &TVxResizeTool::DemoWords() {
  using F = TVxResizeFrame;
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Width",
       .Args = TVxDemoArgs::Integer,
       .Run = [](TTool &t, const TVxDemoCall &c) { t.SetNewWidth(DemoSide(c.Params)); },
       .Control = FrameControl<&F::WidthEdit>},
      {.Word = "Height",
       .Args = TVxDemoArgs::Integer,
       .Run = [](TTool &t, const TVxDemoCall &c) { t.SetNewHeight(DemoSide(c.Params)); },
       .Control = FrameControl<&F::HeightEdit>},
      {.Word = "Proportions", .Control = FrameControl<&F::ConstrainProportionsCheckBox>},
      {.Word = "Perform",
       .Run = [](TTool &t, const TVxDemoCall &) { t.Perform(); },
       .Control = FrameControl<&F::OkButton>},
      {.Word = "Cancel",
       .Run = [](TTool &t, const TVxDemoCall &) { t.EndInteraction(); },
       .Control = FrameControl<&F::CancelButton>},
      {.Word = "Proportional",
       .Args = TVxDemoArgs::Bool,
       .Run = [](TTool &t,
                 const TVxDemoCall &c) { t.SetConstrainProportions(DemoFlag(c.Params, true)); }},
      {.Word = "Disproportional",
       .Args = TVxDemoArgs::Bool,
       .Run = [](TTool &t,
                 const TVxDemoCall &c) { t.SetConstrainProportions(DemoFlag(c.Params, false)); }},
  };
  static const TVxDemoWordTable<TTool> table(words);
  return table;
}
