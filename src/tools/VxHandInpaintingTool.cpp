/*
 * Implements the blemish removal tool and its input object in each view, in two phases. The first
 * click fixes a target square under the pointer, opens an edit and builds a TAreaCorrelator over
 * it, marking the pixels the brush disc covers as defects. While the source is being chosen, each
 * pointer move patches the target again from the square under the pointer, and a second click
 * commits the edit as one undo step; Esc, Ctrl+Z or Cancel revert it instead. With AutoSource on,
 * a single click searches for a source itself and commits at once, and falls back to manual choice
 * when none is found. A magnified preview buffer, shown in the frame, follows the pointer, and an
 * option table ties the options to the frame's widgets, to scripts and to saved settings.
 */
#include "tools/VxHandInpaintingTool.h"

#include <QButtonGroup>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <cmath>

#include "demo/VxDemoRecorder.h"
#include "documents/VxEditor.h"
#include "framework/VxText.h"
#include "platform/VirtualKeys.h"
#include "retouch/VxBrushMasks.h"
#include "retouch/VxLoupe.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"

namespace {

// Every TAreaCorrelator built in this file receives this value, both the edit's engine and the
// hover engine, so the preview and the real patch agree.
constexpr int32_t NeighbourhoodRadius2 = 2;
// Passed to DropLongDefect, but only while LongDefect is on.
constexpr double LongDefectFraction = 0.2;
constexpr int32_t CorrectionOrder = 2;
constexpr int32_t PanelWidth = 264;

// Reads the first script parameter as an integer. The result is 0 unless DemoParamNumber writes a
// value into it.
int32_t DemoInteger(const TVxProperties &params) {
  int32_t number = 0;
  DemoParamNumber(params, 0, number);
  return number;
}

}  // namespace

// --- TVxHandInpaintingTool ---------------------------------------------------

TVxHandInpaintingTool::TVxHandInpaintingTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("HandInpaintingTool"));
  ToolName = QStringLiteral("HandInpainting");
  ControlClass = ControlClassOf<TVxHandInpaintingToolControl>();
  // HandFrame stays null when there is no tool panel, and every use of the frame below checks for
  // that.
  HandFrame = CreateToolButtonWithFrame<TVxHandInpaintingFrame>(Text(2450), ImageIndex);
  // The mask has to exist before anything calls MarkDefects.
  RebuildBrushMask();
  ConnectFrame();
  // These setters push their values into the frame's controls as well, so they must run after
  // ConnectFrame.
  SetLongDefect(true);
  SetReflection(0);
  SetAdjustmentMode(2);
  SetAutoReflection(true);
  SetAntiAliasing(true);
  JustCommitted = false;
  if (TVxToolPanelModule *panel = ToolPanel()) panel->SetPanelWidth(PanelWidth);
  // A two-click patch keeps its edit open between clicks, so no other tool may touch the image
  // meanwhile.
  LocksOtherTools = true;
  Localize();
}

TVxHandInpaintingTool::~TVxHandInpaintingTool() = default;

// Without a frame it does nothing, and the tool then works with no widgets at all.
void TVxHandInpaintingTool::ConnectFrame() {
  if (!HandFrame) return;
  Options().Bind(*this);
  // This puts a tick at every tenth of MaxSize.
  HandFrame->SizeTrackBar->setTickInterval(MaxSize / 10);
  connect(HandFrame->AdjustmentTBXCheckBox, &QCheckBox::toggled, this,
          [this] { AdjustmentTBXCheckBoxChange(); });
  // Each lambda captures its own button and reads that button's Tag at click time, so all eight
  // buttons share one handler.
  for (QToolButton *button : HandFrame->ReflectionButtons)
    connect(button, &QToolButton::clicked, this,
            [this, button] { arNorthSpeedButtonClick(button->property("Tag").toInt()); });
  connect(HandFrame->CancelTBXButton, &QPushButton::clicked, this,
          [this] { CancelTBXButtonClick(); });
}

// The result is null when there is no tool host or no current document; every entry point into a
// phase checks it first.
TVxGraphicsDocument *TVxHandInpaintingTool::CurrentDocument() const {
  IVxToolHost *editor = ToolHost();
  return editor ? editor->CurrentGraphicsDocument() : nullptr;
}

// The pointer sits at offset half inside the square. For example, Size 9 gives half 5 and a square
// from p.X−5 up to p.X+4 (exclusive), which puts the pointer one pixel right of and below the
// centre. Size 10 gives half 5 and a square from p.X−5 to p.X+5, with the pointer exactly centred.
TVxRect TVxHandInpaintingTool::SquareOf(TVxPoint p) const {
  const int32_t half = (Size + 1) / 2;
  return Bounds(p.X - half, p.Y - half, Size, Size);
}

// The factor is the truncated value of 240 / size / 1.1, clamped to the range 1 through 6. For
// example, size 40 gives 5.45, which becomes 5; size 30 gives 7.27, which clamps to 6; size 200
// gives 1. A size of zero or below counts as 1.
int32_t TVxHandInpaintingTool::Magnification(int32_t size) {
  const int32_t k = static_cast<int32_t>(240.0 / std::max(size, 1) / 1.1);
  return std::clamp(k, 1, 6);
}

// The preview shows this many image pixels per side. Size 40 gives 240 / 5 = 48, which leaves a
// 4-pixel margin around the target; size 30 gives 40.
int32_t TVxHandInpaintingTool::PreviewSideFor(int32_t size) {
  return TVxHandInpaintingFrame::PreviewSide / Magnification(size);
}

// It is rebuilt on every size change because MarkDefects reads the mask pixel for pixel over a
// target of the current size.
void TVxHandInpaintingTool::RebuildBrushMask() {
  // Practically every pixel of the disc is replaced: 255 × (1 − q^10).
  PowerProfile(BrushMask, Size, 255, 160);
}

// --- options -----------------------------------------------------------------

void TVxHandInpaintingTool::SetBrushSize(int32_t size) { Options().Set(*this, "Size", size); }

void TVxHandInpaintingTool::SizeChanged() {
  RebuildBrushMask();
  // While a source is being chosen, the target square and the engine are already fixed, so only
  // the mask follows the new size.
  if (ChoosingSource) return;
  const int32_t before = Preview.Width;
  ResizePreview();
  // The loupe is redrawn only when the preview really changed size and can be seen.
  if (Preview.Width != before && HandFrame && HandFrame->TargetImage->isVisible()) DrawLoupe();
}

void TVxHandInpaintingTool::SetAdjustmentMode(int32_t mode) {
  // The check box first: its change event knows only 0 and 2 and must not
  // overwrite a script's mode 1.
  if (HandFrame) HandFrame->AdjustmentTBXCheckBox->setChecked(mode == 2);
  AdjustmentMode = mode;
}

void TVxHandInpaintingTool::SetAntiAliasing(bool on) { Options().Set(*this, "AntiAliasing", on); }

// Values outside 0 through 7 are ignored. setChecked does not emit clicked, so this neither
// reaches the click handler nor records anything.
void TVxHandInpaintingTool::SetReflection(int32_t reflection) {
  if (reflection < 0 || reflection > 7) return;
  Reflection = static_cast<uint8_t>(reflection);
  if (HandFrame) HandFrame->ReflectionButtons[static_cast<size_t>(reflection)]->setChecked(true);
}

void TVxHandInpaintingTool::SetAutoReflection(bool on) {
  Options().Set(*this, "AutoReflection", on);
}

void TVxHandInpaintingTool::SetLongDefect(bool on) { Options().Set(*this, "LongDefect", on); }

void TVxHandInpaintingTool::SetAutoSource(bool on) { Options().Set(*this, "AutoSource", on); }

// Resets the options to fixed values and hides the options panel; UpdateControls reads
// OptionsVisible. Hiding the reflection panel also turns Ctrl+R into a no-op.
void TVxHandInpaintingTool::ApplyPreset(bool showReflections) {
  OptionsVisible = false;
  SetAdjustmentMode(2);
  SetReflection(0);
  SetAutoReflection(true);
  if (HandFrame) HandFrame->AreaReflectionPanel->setVisible(showReflections);
  SetLongDefect(true);
  SetAntiAliasing(true);
  SetToolVisible(true);
}

// --- the two phases ----------------------------------------------------------

void TVxHandInpaintingTool::SelectOrCommit() {
  if (!CurrentDocument()) return;
  if (!ChoosingSource) {
    TargetRect = SquareOf(CursorPoint);
    ResizePreview();
    Repatch();
    if (!Correlator) return;  // no edit could be opened
  } else {
    if (EditDocument) EndEdit();
    JustCommitted = true;
    CommitPoint = CursorPoint;
  }
  ChoosingSource = !ChoosingSource;
  UpdatePreviewVisibility();
}

// Shift (byHand) forces the manual two-click path even while AutoSource is on. While a source is
// being chosen, any click commits.
void TVxHandInpaintingTool::ClickTarget(bool byHand) {
  if (AutoSource && !byHand && !ChoosingSource)
    PatchWithFoundSource();
  else
    SelectOrCommit();
}

// Opens an edit over the target just as the first manual click does, then searches for a source
// and, when one is found, patches and commits in the same call, so a single click leaves a single
// undo step.
void TVxHandInpaintingTool::PatchWithFoundSource() {
  if (!CurrentDocument() || ChoosingSource) return;
  TargetRect = SquareOf(CursorPoint);
  ResizePreview();
  Repatch();  // the engine over the target, in a new edit
  if (!Correlator || !EditDocument) return;
  PrepareEngine();
  const TBlemishSource source = FindBlemishSource(*Correlator);
  if (!source.Found) {
    // Nothing around is clean enough to copy: the user picks the source.
    ChoosingSource = true;
    UpdatePreviewVisibility();
    return;
  }
  SourceRect = Bounds(source.Origin.X, source.Origin.Y, Size, Size);
  // The reflection the search chose also checks its button, so the frame shows it.
  SetReflection(source.Reflection);
  // A live refresh writes the patch into the edit's image and repaints the preview from the
  // result.
  RefreshPreview(true);
  AddChangedRect(IntersectRect(TargetRect, BackupPixels->GetBounds()), false);
  EndEdit();
  JustCommitted = true;
  CommitPoint = CursorPoint;
  UpdatePreviewVisibility();
}

// Re-patches from the square under the pointer. It opens the edit only on the first call; every
// later call reuses it until a commit or a cancel.
void TVxHandInpaintingTool::Repatch() {
  IVxToolHost *editor = ToolHost();
  TVxGraphicsView *view = editor ? editor->CurrentView() : nullptr;
  if (!view || !view->Document()) return;
  // The second phase needs the engine that the first click built.
  if (ChoosingSource && !Correlator) return;
  SourceRect = SquareOf(CursorPoint);
  if (!EditDocument) BeginEdit(view);
  // The edit could not supply its pixels, so nothing is patched and no rectangle is added.
  if (!ImagePixels || !BackupPixels) return;
  ApplyInRect();
  // Only target pixels change, so the changed rectangle is the target, clipped to the image.
  AddChangedRect(IntersectRect(TargetRect, BackupPixels->GetBounds()), false);
}

// First phase: a fresh engine over the target, reading the working image and the backup. Its
// preparation is deferred, and the preview shows the unpatched target. Second phase: the engine
// patches the target from SourceRect, first taking the engine's best reflection when
// AutoReflection is on.
void TVxHandInpaintingTool::ApplyInRect() {
  if (!ChoosingSource) {
    Correlator = std::make_unique<TAreaCorrelator>(TargetRect, *ImagePixels, *BackupPixels,
                                                   NeighbourhoodRadius2);
    MarkDefects(*Correlator);
    NeedsPrepare = true;
    RefreshPreview(false);
    return;
  }
  if (!Correlator) return;
  PrepareEngine();
  if (AutoReflection) SetReflection(Correlator->BestReflection(SourceRect));
  RefreshPreview(true);
}

// Shifts the brush mask to the target's corner so that ByteAt takes image coordinates. Each pixel
// under nonzero coverage becomes a defect, and a pixel the mask does not cover (a null ByteAt) is
// left clean. The mask is put back at 0,0 afterwards.
void TVxHandInpaintingTool::MarkDefects(TAreaCorrelator &engine) {
  BrushMask.Left = engine.Target.Left;
  BrushMask.Top = engine.Target.Top;
  for (int32_t x = engine.Target.Left; x < engine.Target.Right; ++x) {
    for (int32_t y = engine.Target.Top; y < engine.Target.Bottom; ++y) {
      const uint8_t *coverage = BrushMask.ByteAt(x, y);
      engine.SetDefect(x, y, coverage && *coverage != 0);
    }
  }
  BrushMask.Left = BrushMask.Top = 0;
}

// Preparation is lazy. NeedsPrepare is set by a new engine and by a changed LongDefect or
// AntiAliasing. The order matters: the areas are built before the long defect is dropped from
// them, and both happen before the blend weights are computed.
void TVxHandInpaintingTool::PrepareEngine() {
  if (!Correlator || !NeedsPrepare) return;
  Correlator->BuildAreas();
  if (LongDefect) Correlator->DropLongDefect(LongDefectFraction);
  if (AntiAliasing) Correlator->ComputeBlendWeights();
  NeedsPrepare = false;
}

void TVxHandInpaintingTool::RefreshPreview(bool live) {
  if (!Correlator || !ImagePixels) return;
  PrepareEngine();
  const int32_t side = TargetRect.Width();
  // This centres the target in the preview. For example, size 40 with a 48-pixel preview gives
  // offset 4, so the preview starts 4 pixels above and left of the target.
  const int32_t offset = (Preview.Width - side) / 2;
  const TVxPoint origin{TargetRect.Left - offset, TargetRect.Top - offset};
  if (live) {
    Correlator->Patch({SourceRect.Left, SourceRect.Top}, Reflection, AntiAliasing, AdjustmentMode,
                      CorrectionOrder);
    PaintLoupe(*ImagePixels, origin, Preview, {offset, offset, offset + side, offset + side});
  } else {
    // From the target itself: the Interior as the backup holds it.
    Correlator->Patch({TargetRect.Left, TargetRect.Top}, 0, false, 0, CorrectionOrder);
    PaintLoupe(*ImagePixels, origin, Preview, {0, 0, Preview.Width, Preview.Height});
  }
  ShowPreview();
}

// Paints the loupe centred on the pointer from the document's unpatched backup. For example, a
// 48-pixel preview with the pointer at (100,100) starts at (76,76). With AutoSource on, it adds
// the patch that a click would make.
void TVxHandInpaintingTool::DrawLoupe() {
  TVxGraphicsDocument *document = CurrentDocument();
  if (!document) return;
  const int32_t side = Preview.Width;
  const TVxPoint origin{CursorPoint.X - side / 2, CursorPoint.Y - side / 2};
  PaintLoupe(document->Backup, origin, Preview, {0, 0, side, Preview.Height});
  if (AutoSource) DrawFoundPatch(origin);
  ShowPreview();
}

// Patches a copy of the visible part of the backup, so neither the image nor any open edit changes
// while the pointer hovers.
void TVxHandInpaintingTool::DrawFoundPatch(TVxPoint origin) {
  TVxGraphicsDocument *document = CurrentDocument();
  if (!document || !document->Backup.Bits) return;
  const TVxPixels &backup = document->Backup;
  const TVxRect seen =
      IntersectRect(Bounds(origin.X, origin.Y, Preview.Width, Preview.Height), backup.GetBounds());
  // The preview lies wholly outside the image.
  if (seen.IsEmpty()) return;
  HoverPixels.SetFormatAndBounds(PixelFormat24, seen);
  if (!HoverPixels.Bits) return;  // no memory for it: the plain loupe stays
  HoverPixels.Assign(backup);
  // The preview square holds the target square, so every pixel the patch
  // reads from the working image or writes lies in the copy.
  TAreaCorrelator engine(SquareOf(CursorPoint), HoverPixels, backup, NeighbourhoodRadius2);
  MarkDefects(engine);
  engine.BuildAreas();
  if (LongDefect) engine.DropLongDefect(LongDefectFraction);
  if (AntiAliasing) engine.ComputeBlendWeights();
  const TBlemishSource source = FindBlemishSource(engine, HoverSearch);
  // No source was found, so the plain loupe painted before stays in place.
  if (!source.Found) return;
  engine.Patch(source.Origin, source.Reflection, AntiAliasing, AdjustmentMode, CorrectionOrder);
  PaintLoupe(HoverPixels, origin, Preview, {0, 0, Preview.Width, Preview.Height});
}

// Reallocates only when the side changes or no buffer exists, so calling it on every click costs
// nothing when the size is unchanged.
void TVxHandInpaintingTool::ResizePreview() {
  const int32_t side = PreviewSideFor(Size);
  if (Preview.Width == side && Preview.Bits) return;
  Preview.SetFormatAndBounds(PixelFormat24, {0, 0, side, side});
  if (Preview.Bits) PaintLoupe(TVxPixelBuffer(), {0, 0}, Preview, {0, 0, side, side});  // all grey
}

void TVxHandInpaintingTool::ShowPreview() {
  if (!HandFrame || !Preview.Bits) return;
  // This QImage only wraps Preview's bits; the scaled copy is what the pixmap is made from.
  const QImage picture(Preview.Bits, Preview.Width, Preview.Height, Preview.Stride,
                       QImage::Format_BGR888);
  // Whole image pixels, not smoothed, so the user sees what the patch holds.
  HandFrame->TargetImage->setPixmap(QPixmap::fromImage(
      picture.scaled(TVxHandInpaintingFrame::PreviewSide, TVxHandInpaintingFrame::PreviewSide,
                     Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

// The preview stays visible whenever a document is current, whatever the phase.
void TVxHandInpaintingTool::UpdatePreviewVisibility() {
  if (HandFrame) HandFrame->TargetImage->setVisible(CurrentDocument() != nullptr);
}

// Does nothing under AutoReflection, because ApplyInRect would overwrite the choice anyway. The
// reflection stops at 0 and 7 instead of wrapping round, and the target is re-patched even when
// the reflection did not move.
void TVxHandInpaintingTool::StepReflection(int delta) {
  if (AutoReflection) return;
  if (delta > 0 && Reflection != 7) SetReflection(Reflection + 1);
  if (delta < 0 && Reflection != 0) SetReflection(Reflection - 1);
  Repatch();
}

// Only an open second phase can be cancelled; otherwise this does nothing.
void TVxHandInpaintingTool::CancelPatch() {
  if (!ChoosingSource) return;
  ChoosingSource = false;
  // The pick was never kept, so it leaves no step behind: the image goes
  // back to the backup, and the history, its redo steps and whether the
  // document needs saving stay as they were before the first click.
  CancelEdit();
  UpdatePreviewVisibility();
  // Esc and Ctrl+Z cancel as the button does; a recording that missed them
  // would leave the patch open on replay for the next click to commit.
  if (IsRecording())
    RecordDemoCommand(DemoPlayback, ToolName + "CancelButton", ToolName + "CancelButton",
                      TVxDemoMessage::Never, ToolName + "CancelButton", {});
}

// --- frame events ------------------------------------------------------------

void TVxHandInpaintingTool::RecordOption(const char *control, const char *word, int32_t value) {
  // Records the control and the word with ToolName in front. For example, a click on the east
  // mirrored button (tag 3) records control "HandInpaintingarEastReflexSpeedButton" with the word
  // "HandInpaintingAreaReflection" and the argument 3.
  if (!IsRecording()) return;
  const TVxDemoArgument argument(value);
  RecordDemoCommand(DemoPlayback, ToolName + QLatin1String(control),
                    ToolName + QLatin1String(control), TVxDemoMessage::Never,
                    ToolName + QLatin1String(word), std::span(&argument, 1));
}

void TVxHandInpaintingTool::AdjustmentTBXCheckBoxChange() {
  // This runs on every toggle, including those that SetAdjustmentMode causes, and it only knows
  // modes 0 and 2.
  AdjustmentMode = HandFrame->AdjustmentTBXCheckBox->isChecked() ? 2 : 0;
  RecordOption("Adjustment", "Adjustment", AdjustmentMode);
}

void TVxHandInpaintingTool::arNorthSpeedButtonClick(int tag) {
  SetReflection(tag);
  // Masking with 7 keeps the index inside the eight names.
  RecordOption(TVxHandInpaintingFrame::ReflectionButtonNames()[static_cast<size_t>(tag & 7)],
               "AreaReflection", tag);
}

void TVxHandInpaintingTool::CancelTBXButtonClick() { CancelPatch(); }

// --- module protocol ---------------------------------------------------------

void TVxHandInpaintingTool::Localize() {
  if (Button) {
    Button->setText(Text(2450));
    Button->setToolTip(Text(2450));
  }
  LocalizeOptions();
}

void TVxHandInpaintingTool::UpdateControls() {
  TVxGraphicsTool::UpdateControls();
  if (!HandFrame) return;
  const bool enabled = HandFrame->ControlsEnabled();
  // The size is locked while a source is being chosen, because the target square and its engine
  // are fixed by then.
  HandFrame->SizeLabel->setEnabled(enabled && !ChoosingSource);
  HandFrame->SizeTrackBar->setEnabled(enabled && !ChoosingSource);
  ShowOptionValues();
  // Cancel is enabled only while there is an open patch to cancel.
  HandFrame->CancelTBXButton->setEnabled(ChoosingSource);
  HandFrame->OptionsPanel->setVisible(OptionsVisible);
}

void TVxHandInpaintingTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxGraphicsTool::DocumentOpened(document);
  // No engine may outlive its document, so a newly opened document starts in the first phase.
  ChoosingSource = false;
  Correlator.reset();
  if (HandFrame) HandFrame->TargetImage->show();
  JustCommitted = false;
  ResizePreview();
}

void TVxHandInpaintingTool::DocumentClosing(TVxGraphicsDocument *document) {
  // An open patch is committed instead of being lost.
  if (document && EditDocument == document) EndEdit();
  // The engine points into the document's pixels, which go with it.
  ChoosingSource = false;
  Correlator.reset();
  if (HandFrame) HandFrame->TargetImage->hide();
}

void TVxHandInpaintingTool::LoadSettings(TVxSDFReader &reader) {
  TVxGraphicsTool::LoadSettings(reader);
  // The options are read inside the tool's own node, keyed by SettingsGuid, after the base
  // settings.
  LoadOptionNode(reader, SettingsGuid, *this);
}

void TVxHandInpaintingTool::SaveSettings(TVxSDFWriter &writer) {
  TVxGraphicsTool::SaveSettings(writer);
  SaveOptionNode(writer, SettingsGuid, *this);
}

void TVxHandInpaintingTool::AbortInteraction() {
  // An open patch is reverted before the base class's handling runs.
  if (ChoosingSource) CancelPatch();
  TVxGraphicsTool::AbortInteraction();
}

void TVxHandInpaintingTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  // Brings the tool's frame in front of its sibling widgets.
  if (Frame) Frame->raise();
}

// --- demonstration words -----------------------------------------------------

namespace {

using TTool = TVxHandInpaintingTool;

// Field is a pointer to a member of the frame. The result is null when the tool has no frame.
template <auto Field>
QObject *FrameControl(const TTool &tool) {
  return tool.HandFrame ? tool.HandFrame->*Field : nullptr;
}

template <size_t Tag>
QObject *ReflectionButton(const TTool &tool) {
  return tool.HandFrame ? tool.HandFrame->ReflectionButtons[Tag] : nullptr;
}

}  // namespace

// Built once. Words without Run only name a control, which gives the point a script clicks or
// points at. "Adjustment" accepts mode 1, which the check box cannot express. The option rows'
// words are added by WordTable.
const TVxDemoWordTable<TVxHandInpaintingTool> &TVxHandInpaintingTool::DemoWords() {
  using F = TVxHandInpaintingFrame;
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Adjustment",
       .Args = TVxDemoArgs::Integer,
       .Run = [](TTool &t, const TVxDemoCall &c) { t.SetAdjustmentMode(DemoInteger(c.Params)); },
       .Control = FrameControl<&F::AdjustmentTBXCheckBox>},
      {.Word = "AreaReflection",
       .Args = TVxDemoArgs::Integer,
       .Run = [](TTool &t, const TVxDemoCall &c) { t.SetReflection(DemoInteger(c.Params)); }},
      {.Word = "CancelButton",
       .Run = [](TTool &t, const TVxDemoCall &) { t.CancelPatch(); },
       .Control = FrameControl<&F::CancelTBXButton>},
      {.Word = "TargetImage", .Control = FrameControl<&F::TargetImage>},
      {.Word = "arNorthSpeedButton", .Control = ReflectionButton<0>},
      {.Word = "arNorthReflexSpeedButton", .Control = ReflectionButton<1>},
      {.Word = "arEastSpeedButton", .Control = ReflectionButton<2>},
      {.Word = "arEastReflexSpeedButton", .Control = ReflectionButton<3>},
      {.Word = "arSouthSpeedButton", .Control = ReflectionButton<4>},
      {.Word = "arSouthReflexSpeedButton", .Control = ReflectionButton<5>},
      {.Word = "arWestSpeedButton", .Control = ReflectionButton<6>},
      {.Word = "arWestReflexSpeedButton", .Control = ReflectionButton<7>},
  };
  static const TVxDemoWordTable<TTool> table = Options().WordTable(words);
  return table;
}

const TVxToolOptions<TVxHandInpaintingTool> &TVxHandInpaintingTool::Options() {
  using F = TVxHandInpaintingFrame;
  // A changed patch shape or edge needs the engine prepared again.
  static const TVxToolOption<TTool> rows[] = {
      {.Word = "Size",
       .Label = [](const TTool &) { return Text(154); },
       .Min = MinSize,
       .Max = MaxSize,
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &TTool::Size,
       .Put =
           [](TTool &tool, int32_t size) {
             // Each control's old outline is repainted before the size changes, so no trace of the
             // larger square is left behind.
             for (int i = 0; i < tool.ControlCount(); ++i) tool.Control(i)->InvalidateArea();
             tool.Size = size;
           },
       .Changed = [](TTool &tool) { tool.SizeChanged(); },
       .Control = ::FrameControl<TTool, F, &F::SizeTrackBar>},
      // Kept for scripts written for the brush tools; the patch's brush
      // ignores both.
      {.Word = "Opacity",
       .Min = 0,
       .Max = 255,
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &TTool::Opacity},
      {.Word = "Hardness",
       .Min = 0,
       .Max = 255,
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &TTool::Hardness},
      {.Word = "AutoReflection",
       .Kind = TVxOptionKind::Switch,
       .Default = 0,
       .Flag = &TTool::AutoReflection,
       .Control = ::FrameControl<TTool, F, &F::AutoReflectionTBXCheckBox>},
      {.Word = "LongDefect",
       .Kind = TVxOptionKind::Switch,
       .Default = 0,
       .Flag = &TTool::LongDefect,
       .Changed = [](TTool &tool) { tool.NeedsPrepare = true; },
       .Control = ::FrameControl<TTool, F, &F::LongDefectTBXCheckBox>},
      {.Word = "AntiAliasing",
       .Kind = TVxOptionKind::Switch,
       .Default = 0,
       .Flag = &TTool::AntiAliasing,
       .Changed = [](TTool &tool) { tool.NeedsPrepare = true; },
       .Control = ::FrameControl<TTool, F, &F::AntiAliasingTBXCheckBox>},
      {.Word = "AutoSource",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const TTool &) { return Text(5980); },
       .Default = 1,
       .Flag = &TTool::AutoSource,
       .Changed =
           [](TTool &tool) {
             // The preview shows at once what a click now does.
             if (!tool.ChoosingSource && tool.HandFrame && !tool.HandFrame->TargetImage->isHidden())
               tool.DrawLoupe();
           },
       .Control = ::FrameControl<TTool, F, &F::AutoSourceTBXCheckBox>,
       .Item = 1},
  };
  // Built once from the rows, and shared by binding, scripts and settings.
  static const TVxToolOptions<TTool> options(rows);
  return options;
}

// --- TVxHandInpaintingToolControl --------------------------------------------

TVxHandInpaintingToolControl::TVxHandInpaintingToolControl(TVxGraphicsTool *tool,
                                                           TVxGraphicsView *view)
    : TVxGraphicsToolControl(tool, view, InitialFlags),
      MovePointer([](int dx, int dy) { QCursor::setPos(QCursor::pos() + QPoint(dx, dy)); }) {}

// Null when Tool is null or not this tool's class; every handler checks it.
TVxHandInpaintingTool *TVxHandInpaintingToolControl::HandTool() const {
  return qobject_cast<TVxHandInpaintingTool *>(Tool);
}

// Converts view pixels to image pixels through the view's map mode. Without a view, the point is
// returned unchanged.
TVxPoint TVxHandInpaintingToolControl::ImagePoint(const TVxPoint &client) const {
  return View ? View->MapMode().DeviceToLogical(client) : client;
}

// The area is repainted only when the square has moved: the old area to erase the outline, then
// the new area to draw it.
void TVxHandInpaintingToolControl::PlaceOutline(TVxPoint p) {
  TVxHandInpaintingTool *tool = HandTool();
  if (!tool) return;
  const TVxRect square = tool->SquareOf(p);
  if (square == Bounds) return;
  InvalidateArea();
  Bounds = square;
  InvalidateArea();
}

bool TVxHandInpaintingToolControl::GetCursor(TVxShiftState, const TVxPoint &, int &cursor) {
  // An inactive control returns false, leaving the cursor to others.
  if (!Active) return false;
  cursor = -1;  // the outline stands for the pointer
  return true;
}

bool TVxHandInpaintingToolControl::MouseDown(TVxMouseButton button, TVxShiftState shift,
                                             const TVxPoint &point) {
  TVxHandInpaintingTool *tool = HandTool();
  if (!Active || !tool) return false;
  // The point is updated for every button, but only a left click acts. Shift makes the click a
  // manual one.
  tool->CursorPoint = ImagePoint(point);
  if (button == TVxMouseButton::Left) tool->ClickTarget((shift & ShiftKey) != 0);
  return true;
}

bool TVxHandInpaintingToolControl::MouseMove(TVxShiftState, const TVxPoint &point) {
  TVxHandInpaintingTool *tool = HandTool();
  if (!Active || !tool) return false;
  const TVxPoint p = ImagePoint(point);
  tool->CursorPoint = p;
  // While a source is being chosen, the patch follows the pointer live.
  if (tool->ChoosingSource) {
    tool->Repatch();
  } else {
    // For example, after a commit at (100,100), a move to (102,102) lies 2.83 pixels away and
    // keeps the committed result in the preview, while a move to (103,102) lies 3.6 pixels away,
    // clears the flag and redraws the loupe.
    const double dx = p.X - tool->CommitPoint.X, dy = p.Y - tool->CommitPoint.Y;
    // Right after a commit the preview keeps the result until the pointer
    // really moves away.
    if (!tool->JustCommitted || std::hypot(dx, dy) > 3.0) {
      tool->JustCommitted = false;
      tool->DrawLoupe();
    }
  }
  // The outline reappears on the first move, for example after Deactivate or MouseLeave hid it.
  if (!IsVisible()) SetVisible(true);
  PlaceOutline(p);
  return true;
}

bool TVxHandInpaintingToolControl::MouseWheel(TVxShiftState, int delta, const TVxPoint &) {
  TVxHandInpaintingTool *tool = HandTool();
  if (!Active || !tool) return false;
  Step(*tool, delta);
  return true;
}

// The mouse wheel and Ctrl+arrows share this step: it turns the reflection while a source is being
// chosen and changes the size otherwise, moving the outline to match.
void TVxHandInpaintingToolControl::Step(TVxHandInpaintingTool &tool, int delta) {
  if (tool.ChoosingSource) {
    tool.StepReflection(delta);
  } else {
    tool.SetBrushSize(tool.Size + delta);
    PlaceOutline(tool.CursorPoint);
  }
}

bool TVxHandInpaintingToolControl::KeyDown(int key, TVxShiftState shift) {
  using namespace platform;
  TVxHandInpaintingTool *tool = HandTool();
  if (!Active || !tool) return false;
  const bool ctrl = (shift & CtrlKey) != 0;
  TVxHandInpaintingFrame *frame = tool->HandFrame;
  // This relies on the arrow key codes running consecutively from Left to Down. Up and Right step
  // forward; Left and Down step back.
  if (ctrl && key >= VkLeft && key <= VkDown) {
    Step(*tool, key == VkUp || key == VkRight ? 1 : -1);
    return true;
  }
  // The box is toggled through the widget, so its own signals update the tool.
  if (ctrl && (key == 'A' || key == 'N' || key == 'R')) {
    if (frame) {
      QCheckBox *box = key == 'A'   ? frame->AdjustmentTBXCheckBox
                       : key == 'N' ? frame->AntiAliasingTBXCheckBox
                                    : frame->AutoReflectionTBXCheckBox;
      // Ctrl+R does nothing while the reflection panel is hidden, since the user could not see the
      // option change.
      if (key != 'R' || !frame->AreaReflectionPanel->isHidden()) {
        box->setChecked(!box->isChecked());
        // Only an open patch is redone; without one there is nothing to show.
        if (tool->ChoosingSource) tool->Repatch();
      }
    }
    return true;
  }
  // Without Ctrl, the arrow keys and PageUp, PageDown, End and Home move the screen pointer,
  // including diagonally.
  static constexpr struct {
    int Key, Dx, Dy;
  } moves[] = {{VkPrior, 1, -1}, {VkNext, 1, 1}, {VkEnd, -1, 1},  {VkHome, -1, -1},
               {VkLeft, -1, 0},  {VkUp, 0, -1},  {VkRight, 1, 0}, {VkDown, 0, 1}};
  for (const auto &move : moves) {
    if (key != move.Key) continue;
    // Holding Shift moves the pointer 5 pixels per press instead of 1.
    const int step = shift & ShiftKey ? 5 : 1;
    if (MovePointer) MovePointer(move.Dx * step, move.Dy * step);
    return true;
  }
  // Enter acts as a click at the current point; Shift makes it manual, as with the mouse.
  if (key == VkReturn) {
    tool->ClickTarget((shift & ShiftKey) != 0);
    return true;
  }
  if (key == VkEscape || (ctrl && key == 'Z')) {
    // With no open patch, the key is left unhandled so the editor can undo as usual.
    if (!tool->ChoosingSource) return false;
    tool->CancelPatch();
    return true;
  }
  return false;
}

void TVxHandInpaintingToolControl::MouseEnter() {
  if (Active) SetVisible(true);
}

void TVxHandInpaintingToolControl::MouseLeave() { SetVisible(false); }

// The outline is hidden before the base class deactivates the control.
void TVxHandInpaintingToolControl::Deactivate() {
  SetVisible(false);
  TVxGraphicsToolControl::Deactivate();
}

TVxRect TVxHandInpaintingToolControl::GetOverlayRect(const TVxMapMode &mapMode) const {
  const TVxRect device = mapMode.LogicalToDeviceRect(Bounds);
  // The 2-pixel margin in device pixels covers the extra pixel that PaintOverlay draws on the
  // right and bottom.
  return {device.Left - 2, device.Top - 2, device.Right + 2, device.Bottom + 2};
}

void TVxHandInpaintingToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  // Bounds stays empty until the first move places the outline.
  if (Bounds.IsEmpty()) return;
  const TVxRect device = canvas.MapMode().LogicalToDeviceRect(Bounds);
  // Inverts what lies under it, so it shows on any colour. The outline runs
  // one device pixel past the square on the right and bottom.
  canvas.DrawEllipse({device.Left, device.Top, device.Right + 1, device.Bottom + 1},
                     TVxRasterOp::NotXor, 1, 0x000000);
}
