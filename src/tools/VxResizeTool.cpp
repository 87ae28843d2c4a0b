/*
 * Keeps the resize tool's requested size in TVxResizeFields, whose setters clamp each side and,
 * with the proportions constrained, derive the other side from the image's size. Frame edits and
 * demonstration words both reach the fields through the option rows: each row's Put calls a setter
 * and its Changed calls ShowFields to write the fields back to the frame. Perform resamples
 * through the document's image operation, and once that is done EndInteraction resets the fields
 * to the new image size. The same reset follows opening a document, activating the tool and
 * Cancel.
 */
#include "tools/VxResizeTool.h"

#include <QSignalBlocker>
#include <algorithm>

#include "demo/VxDemoRecorder.h"
#include "framework/VxText.h"
#include "imaging/VxBitmap.h"
#include "imaging/VxColour.h"
#include "tools/VxToolHost.h"

// --- TVxResizeFields ---------------------------------------------------------

int32_t TVxResizeFields::ClampSide(int32_t side) { return std::clamp(side, MinSide, MaxSide); }

// The side is clamped first, so 0 and 1 are the same request and the second one returns false.
// With Constrain on for a 4000 by 3000 image, a width of 800 gives a height of 3000 * 800 / 4000 =
// 600.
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
  // Switching off keeps both sides as they are.
  if (!on) return true;
  // When the fit is not Ok, the sides stay as typed, but the constraint is still on and true is
  // returned.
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
  ResizeFrame = CreateToolButtonWithFrame<TVxResizeFrame>(Text(108), ImageIndex);
  ToolName = QStringLiteral("Resize");
  ConnectFrame();
  // No document is read yet, so the edits show the fields' 1 by 1 until EndInteraction takes an
  // image's size.
  ShowFields();
  Localize();
}

void TVxResizeTool::ConnectFrame() {
  if (!ResizeFrame) return;
  Options().Bind(*this);
  connect(ResizeFrame->OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(ResizeFrame->CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

// With no host or no document the result is 1, and so is an empty image's, so callers can divide
// by it.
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
  // The three blockers are released in reverse order when the function returns, after all three
  // controls show the fields.
  const QSignalBlocker width(ResizeFrame->WidthEdit);
  const QSignalBlocker height(ResizeFrame->HeightEdit);
  const QSignalBlocker box(ResizeFrame->ConstrainProportionsCheckBox);
  ResizeFrame->WidthEdit->setValue(Fields.Width);
  ResizeFrame->HeightEdit->setValue(Fields.Height);
  ResizeFrame->ConstrainProportionsCheckBox->setChecked(Fields.Constrain);
}

// Each setter names its option row by word, and the Proportional switch takes 1 or 0.
void TVxResizeTool::SetNewWidth(int32_t width) { Options().Set(*this, "Width", width); }

void TVxResizeTool::SetNewHeight(int32_t height) { Options().Set(*this, "Height", height); }

void TVxResizeTool::SetConstrainProportions(bool on) {
  Options().Set(*this, "Proportional", on ? 1 : 0);
}

TVxOperationResult TVxResizeTool::Perform() {
  IVxToolHost *host = ToolHost();
  // Without this check, the fallback size of 1 by 1 would be compared and the operation run with
  // no document.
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
    // A default member initializer runs before the constructor body, so Was holds the switch's
    // state from before it is turned on. The destructor restores it on return or on an exception.
    const bool Was = DraftResampling();
    TDraftKernel() { SetDraftResampling(true); }
    ~TDraftKernel() { SetDraftResampling(Was); }
    TDraftKernel(const TDraftKernel &) = delete;
    TDraftKernel &operator=(const TDraftKernel &) = delete;
  } draft;
  return Perform();
}

// The tool re-reads the image's size: no change of the user's, so nothing
// is recorded.
void TVxResizeTool::EndInteraction() {
  // Width is set first, then height. With Constrain on, the height already follows from the width
  // and the second call returns false. With it off, the second call is what restores the height.
  Fields.SetWidth(ImageWidth(), ImageWidth(), ImageHeight());
  Fields.SetHeight(ImageHeight(), ImageWidth(), ImageHeight());
  ShowFields();
}

// --- frame events ------------------------------------------------------------

void TVxResizeTool::OkButtonClick() {
  // The word is recorded whatever Perform returned.
  Perform();
  DemoWords().Record(DemoPlayback, ToolName, "Perform");
}

void TVxResizeTool::CancelButtonClick() {
  EndInteraction();
  DemoWords().Record(DemoPlayback, ToolName, "Cancel");
}

// --- module protocol ---------------------------------------------------------

void TVxResizeTool::Localize() {
  if (Button) {
    Button->setText(Text(108));
    Button->setToolTip(Text(108));
  }
  LocalizeOptions();
}

void TVxResizeTool::UpdateControls() {
  TVxGraphicsTool::UpdateControls();
  if (!ResizeFrame) return;
  // With no document the image counts as 1 by 1, so fields of 1 by 1 leave both buttons disabled.
  const bool asked = Fields.Width != ImageWidth() || Fields.Height != ImageHeight();
  const bool enabled = ResizeFrame->ControlsEnabled() && asked;
  ResizeFrame->OkButton->setEnabled(enabled);
  ResizeFrame->CancelButton->setEnabled(enabled);
}

void TVxResizeTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxGraphicsTool::DocumentOpened(document);
  EndInteraction();
}

void TVxResizeTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  EndInteraction();
  if (Frame) Frame->raise();
}

// --- options and demonstration words ----------------------------------------

const TVxToolOptions<TVxResizeTool> &TVxResizeTool::Options() {
  using T = TVxResizeTool;
  using F = TVxResizeFrame;
  // The rows and the options are function-local statics, built once on the first call and shared
  // by every instance of the tool.
  static const TVxToolOption<T> rows[] = {
      {.Word = "Width",
       .Label = [](const T &) { return Text(505); },
       .Min = TVxResizeFields::MinSide,
       .Max = TVxResizeFields::MaxSide,
       .Default = 100,
       .Get = [](const T &tool) { return tool.Fields.Width; },
       .Put = [](T &tool,
                 int32_t n) { tool.Fields.SetWidth(n, tool.ImageWidth(), tool.ImageHeight()); },
       // The height may have followed.
       .Changed = [](T &tool) { tool.ShowFields(); },
       .Control = FrameControl<T, F, &F::WidthEdit>,
       .Recording = TVxOptionRecording::Line},
      {.Word = "Height",
       .Label = [](const T &) { return Text(506); },
       .Min = TVxResizeFields::MinSide,
       .Max = TVxResizeFields::MaxSide,
       .Default = 100,
       .Get = [](const T &tool) { return tool.Fields.Height; },
       .Put = [](T &tool,
                 int32_t n) { tool.Fields.SetHeight(n, tool.ImageWidth(), tool.ImageHeight()); },
       .Changed = [](T &tool) { tool.ShowFields(); },
       .Control = FrameControl<T, F, &F::HeightEdit>,
       .Recording = TVxOptionRecording::Line},
      {.Word = "Proportional",
       .OffWord = "Disproportional",
       .Target = "Proportions",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2028); },
       .Get = [](const T &tool) { return tool.Fields.Constrain ? 1 : 0; },
       .Put =
           [](T &tool, int32_t on) {
             // The switch's value arrives as 0 or 1, and any nonzero value turns the constraint
             // on.
             tool.Fields.SetConstrain(on != 0, tool.ImageWidth(), tool.ImageHeight());
           },
       .Changed = [](T &tool) { tool.ShowFields(); },
       .Control = FrameControl<T, F, &F::ConstrainProportionsCheckBox>},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

namespace {

using TTool = TVxResizeTool;

// Reads a frame member through its pointer for a demonstration word's control, or gives null while
// the tool has no frame.
template <auto Field>
QObject *FrameButton(const TTool &tool) {
  return tool.ResizeFrame ? tool.ResizeFrame->*Field : nullptr;
}

}  // namespace

const TVxDemoWordTable<TVxResizeTool> &TVxResizeTool::DemoWords() {
  using F = TVxResizeFrame;
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Perform",
       .Run = [](TTool &t, const TVxDemoCall &) { t.Perform(); },
       .Control = FrameButton<&F::OkButton>},
      {.Word = "Cancel",
       .Run = [](TTool &t, const TVxDemoCall &) { t.EndInteraction(); },
       .Control = FrameButton<&F::CancelButton>},
  };
  // Built once from the option rows' own words plus these two. Each run calls Perform or
  // EndInteraction rather than the click handlers, so replaying a word does not record it again.
  static const TVxDemoWordTable<TTool> table = Options().WordTable(words);
  return table;
}
