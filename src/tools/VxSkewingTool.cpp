/*
 * Runs a series of deforming brush strokes over one image. The first stroke of a series copies the
 * image into Snapshot and resets the displacement field. Each dab moves pixels by sampling that
 * snapshot through the field. Warp is given the previous and current pointer points; the other
 * effects get the press point and a running strength. EndStroke then renders the touched rectangle
 * in quality. Each committed stroke becomes an undo step (TVxSkewingCommandState) holding its part
 * of the field and the series state before and after it. Ok undoes the series back to SeriesStart
 * and lays the result down as one edit; Cancel only undoes. While a series is pending, Ok and
 * Cancel are enabled and the active tool locks tool switching.
 */
#include "tools/VxSkewingTool.h"

#include <QVariant>
#include <algorithm>
#include <cmath>

#include "base/VxProgress.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "retouch/VxBrushMasks.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"

namespace {

constexpr int PanelWidth = 272;
// Tick interval and page step of the size slider, in size units.
constexpr int SizeTicks = 16;
constexpr int SizePage = 32;

// Words of the brush buttons by Tag, of the effects by Tag.
constexpr const char *BrushWords[] = {"Cos4BrushType", "Cos2BrushType", "CosBrushType",
                                      "Cos12BrushType"};
constexpr const char *EffectWords[] = {"Warp", "Bloat", "Pucker"};

// Falls back to the current choice when there is no sender or no Tag, so the setter is then called
// with the value it already has.
int TagOf(const QObject *sender, int fallback) {
  const QVariant tag = sender ? sender->property("Tag") : QVariant();
  return tag.isValid() ? tag.toInt() : fallback;
}

}  // namespace

// --- TVxSkewingTool ----------------------------------------------------------

TVxSkewingTool::TVxSkewingTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("SkewingTool"));
  // The wheel clamps sizes to this bound.
  MaxSize = 512;
  AccumulateStroke = true;
  CreateToolButton(Text(0), -1, [](QWidget *parent) { return new TVxSkewingFrame(parent); });
  if (TVxSkewingFrame *frame = SkewingFrame()) {
    BindSizeTrackBar(frame->SizeTrackBar);
    frame->SizeTrackBar->setTickInterval(SizeTicks);
    frame->SizeTrackBar->setPageStep(SizePage);
    for (int tag = 0; tag < 4; ++tag) {
      QToolButton *button = frame->BrushButton(tag);
      // The lambda captures the button, so the handler gets its sender without relying on
      // QObject::sender().
      connect(button, &QToolButton::clicked, this, [this, button] { CosTBXButtonClick(button); });
    }
    for (int tag = 0; tag < 3; ++tag) {
      QRadioButton *radio = frame->EffectButton(tag);
      connect(radio, &QRadioButton::clicked, this,
              [this, radio] { WarpTBXRadioButtonClick(radio); });
    }
    connect(frame->OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(frame->CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  }
  ControlClass = ControlClassOf<TVxSkewingToolControl>();
  ToolName = QStringLiteral("Skewing");
  if (TVxToolPanelModule *panel = ToolPanel(); panel && Frame) panel->SetPanelWidth(PanelWidth);
  // Set through the setters so that the frame's buttons get checked as well.
  SetBrushType(SkewCos);
  SetEffect(SkewWarp);
}

TVxGraphicsDocument *TVxSkewingTool::CurrentDocument() const {
  IVxToolHost *host = ToolHost();
  return host ? host->CurrentGraphicsDocument() : nullptr;
}

void TVxSkewingTool::SetBrushType(int32_t type) {
  // Out-of-range values, for example from old settings, are ignored. The profile constants double
  // as button tags 0 to 3.
  if (type < SkewCos4 || type > SkewCos12) return;
  BrushType = type;
  ShowChoices();
}

void TVxSkewingTool::SetEffect(int32_t effect) {
  if (effect < SkewWarp || effect > SkewPucker) return;
  Effect = effect;
  ShowChoices();
}

void TVxSkewingTool::ShowChoices() {
  TVxSkewingFrame *frame = SkewingFrame();
  if (!frame) return;
  if (QToolButton *button = frame->BrushButton(BrushType)) {
    // The blocker keeps toggled signals quiet while the frame is made to show the tool's state.
    const QSignalBlocker quiet(button);
    button->setChecked(true);
  }
  if (QRadioButton *radio = frame->EffectButton(Effect)) {
    const QSignalBlocker quiet(radio);
    radio->setChecked(true);
  }
}

// --- the series --------------------------------------------------------------

bool TVxSkewingTool::BeginSeries() {
  TVxGraphicsDocument *document = CurrentDocument();
  TVxPixels *image = document ? document->ImagePixels() : nullptr;
  // There is no series without pixels to copy.
  if (!image || !image->Bits) return false;
  // Steps of an earlier series may still wait to be redone; they need their
  // snapshot until this stroke leaves a step of its own.
  if (document->History().CanRedo() && Snapshot) {
    PriorSnapshot = std::move(Snapshot);
  }
  // The buffer is reused when its bounds and format still match the image; it is only reallocated
  // when they differ or it holds no bits.
  if (!Snapshot) Snapshot = std::make_unique<TVxPixelBuffer>();
  if (Snapshot->GetBounds() != image->GetBounds() || Snapshot->Format != image->Format ||
      !Snapshot->Bits)
    Snapshot->SetFormatAndBounds(image->Format, image->GetBounds());
  // Allocation was refused: the earlier snapshot goes back, so that redo steps of the old series
  // still find it.
  if (!Snapshot->Bits) {
    Snapshot.reset();
    if (PriorSnapshot) Snapshot = std::move(PriorSnapshot);
    return false;
  }
  Snapshot->Assign(*image);
  // The field starts empty at image size, and SeriesStart marks where RollbackSeries must stop.
  Displacement.Reset(image->Width, image->Height);
  SeriesStart = document->History().GetPosition();
  Pending = true;
  // Lets EndStroke undo this beginning if the stroke commits no step.
  SeriesBegunByStroke = true;
  return true;
}

void TVxSkewingTool::BeginDrag(TVxPoint imagePoint) {
  SeriesBegunByStroke = false;
  StrokeCommitted = false;
  MemoryRefused = false;
  // The brush outline shows during warp drags only; EndStroke turns it back on.
  ShowOutline = Effect == SkewWarp;
  // A series over an image of other bounds (a turn undone meanwhile) cannot go on.
  if (TVxGraphicsDocument *document = CurrentDocument();
      Pending && (!Snapshot || !document || document->WorkingArea() != Snapshot->GetBounds()))
    EndSeries();
  // With MemoryRefused set, PaintStroke moves nothing for the whole stroke.
  if (!Pending && !BeginSeries()) {
    MemoryRefused = true;
    if (TVxApplication *application = Application())
      application->MessageBox(Text(5850), MbIconError);
  }
  DownPoint = imagePoint;
  PrevStrength = 0.0;
  // A press moves nothing: the first dab starts where the pointer is.
  CurPoint = DownPoint;
  PrevPoint = DownPoint;
  // The brush is rebuilt for each stroke, so size, profile and effect changes take effect at the
  // next press.
  BuildSkewBrush(Brush, Size, BrushType, Effect);
  // Field changes are journalled from here: CommitChanges keeps them, or rolls them back if the
  // model refuses the step.
  Displacement.BeginJournal();
}

void TVxSkewingTool::PaintStroke(const TVxRect &rect) {
  // The dab is skipped without an edit buffer or snapshot, or after a refused allocation.
  if (!BackupPixels || !ImagePixels || !Snapshot || MemoryRefused) return;
  const TVxRect clipped = IntersectRect(rect, BackupPixels->GetBounds());
  if (clipped.IsEmpty()) return;
  // The mask is placed at the dab's unclipped corner, so a dab partly off the image still lines up
  // with its brush. The offset goes back to 0 afterwards.
  BrushMask.Left = rect.Left;
  BrushMask.Top = rect.Top;
  // The step functions widen DabChanged to cover each pixel they change.
  DabChanged = {};
  ApplyInRect(clipped);
  BrushMask.Left = 0;
  BrushMask.Top = 0;
  // Only what moved belongs to the step: a click that moves nothing leaves none.
  if (!DabChanged.IsEmpty()) AddChangedRect(DabChanged, false);
}

void TVxSkewingTool::ApplyInRect(const TVxRect &rect) {
  if (!Snapshot || !ImagePixels) return;
  // Warp takes the segment from PrevPoint to CurPoint. The other effects take the press point, the
  // current point and the strength already applied.
  const bool done = Effect == SkewWarp
                        ? WarpStep(Brush, BrushMask, rect, PrevPoint, CurPoint, Displacement,
                                   *Snapshot, *ImagePixels, DabChanged)
                        : BloatStep(Brush, BrushMask, DownPoint, CurPoint, PrevStrength,
                                    Displacement, *Snapshot, *ImagePixels, DabChanged);
  if (done) return;
  // The field could not grow: the stroke stops moving pixels and the user knows why.
  MemoryRefused = true;
  if (TVxApplication *application = Application()) application->MessageBox(Text(5850), MbIconError);
}

void TVxSkewingTool::EndStroke() {
  TVxGraphicsDocument *document = EditDocument;
  // The stroke's rectangle is rendered again in quality from the snapshot through the field.
  // Without a host progress, a silent one stands in.
  if (document && document->IsEditing() && Snapshot && ImagePixels) {
    const TVxRect rect = IntersectRect(document->ChangedRect(), ImagePixels->GetBounds());
    if (!rect.IsEmpty()) {
      IVxToolHost *host = ToolHost();
      TVxNoProgress quiet;
      TVxWaitCursor wait;
      RenderQuality(*Snapshot, Displacement, rect, *ImagePixels,
                    host ? host->Progress() : static_cast<IVxProgress &>(quiet));
      AddChangedRect(rect, false);
      // Within a pending series the rectangles add up: a WarpRect of (0,0,50,50) and a stroke at
      // (40,40,90,90) give (0,0,90,90). A new series starts from the stroke alone.
      WarpRect = PrevPending ? UnionRect(WarpRect, rect) : rect;
    }
  }
  ShowOutline = true;
  TVxBrushTool::EndStroke();
  Displacement.EndJournal();
  // StrokeCommitted is set only by CommitChanges. Read after the base call, it tells whether this
  // stroke left a step.
  if (SeriesBegunByStroke && !StrokeCommitted) {
    // The press began a series but the stroke left no step: as if it never began.
    Pending = PrevPending;
    if (PriorSnapshot) Snapshot = std::move(PriorSnapshot);
  }
  // Either way the earlier snapshot is no longer needed.
  PriorSnapshot.reset();
  SeriesBegunByStroke = false;
}

void TVxSkewingTool::CommitChanges() {
  TVxGraphicsDocument *document = EditDocument;
  if (!document) return;
  // ApplySeries sets Committing, so its single edit goes through the plain graphics commit and
  // carries no series state.
  if (Committing) {
    TVxGraphicsTool::CommitChanges();
    return;
  }
  TVxEditModel &model = document->Model();
  bool made = false;
  // The model calls the factory only when it makes a step; made records whether it did.
  const bool kept = model.CommitChanges(this, [&](const TVxRect &rect) {
    auto state = NewCommandState<TVxSkewingCommandState>(this, rect, &model);
    state->SkewingTool = this;
    // The step keeps the field only within its rectangle.
    state->Displacement = Displacement.CopyCommitted(rect);
    state->OldPending = PrevPending;
    state->NewPending = Pending;
    state->OldWarpRect = PrevWarpRect;
    state->NewWarpRect = WarpRect;
    made = true;
    return state;
  });
  if (!kept) {
    // The model put the image back: the field and the series go back with it.
    Displacement.RollbackJournal();
    Pending = PrevPending;
    WarpRect = PrevWarpRect;
    if (TVxApplication *application = Application())
      application->MessageBox(Text(5410), MbIconError);
    return;
  }
  if (!made) return;
  StrokeCommitted = true;
  // The journal is closed and reopened, so the next stroke journals from this committed state.
  Displacement.EndJournal();
  Displacement.BeginJournal();
  // The state after this step becomes the "old" state of the next one.
  PrevPending = Pending;
  PrevWarpRect = WarpRect;
}

void TVxSkewingTool::RollbackSeries() {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = CurrentDocument();
  if (!host || !document) return;
  // Each undo goes through TVxSkewingCommandState::TryUndo, which restores Pending. Undoing the
  // series' first step sets it false.
  while (host->CanUndoStep() && document->History().GetPosition() != SeriesStart) {
    const int32_t position = document->History().GetPosition();
    host->UndoStep();
    // A step that cannot come back (its copy lost) ends the walk; the
    // editor has told the user.
    if (document->History().GetPosition() == position) break;
  }
}

void TVxSkewingTool::ApplySeries() {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = CurrentDocument();
  if (!host || !document || !Pending) return;
  TVxPixelBuffer warped;
  // The result is copied out before the undo walk. It is clipped to the Backup's bounds; if
  // nothing lies inside, the series is only taken back and ended.
  const TVxRect rect = IntersectRect(WarpRect, document->Backup.GetBounds());
  if (!rect.IsEmpty()) {
    warped.SetFormatAndBounds(document->Backup.Format, rect);
    if (!warped.Bits) {
      if (TVxApplication *application = Application())
        application->MessageBox(Text(5850), MbIconError);
      return;
    }
    warped.Assign(document->Backup);
  }
  CommitRect = rect;
  RollbackSeries();
  // Pending is still true only if the walk stopped before the series' first step.
  if (Pending) return;  // the series could not be taken back whole
  EndSeries();
  if (rect.IsEmpty()) return;
  const int32_t before = document->History().GetPosition();
  // The copied result goes back into the image as one ordinary edit. Committing routes its commit
  // past the series bookkeeping.
  BeginEdit(host->CurrentView());
  if (!ImagePixels) return;
  CopyPixelRows(*ImagePixels, warped, rect);
  AddChangedRect(rect, false);
  Committing = true;
  EndEdit();
  Committing = false;
  // When no step was made there is nothing to undo and redo.
  if (document->History().GetPosition() == before) return;
  host->UndoStep();
  host->RedoStep();
}

void TVxSkewingTool::EndSeries() {
  // Frees both snapshots and the field, and clears the series flags, so the next stroke begins a
  // new series.
  Pending = PrevPending = false;
  Snapshot.reset();
  PriorSnapshot.reset();
  Displacement.Reset(0, 0);
}

// --- module protocol ---------------------------------------------------------

void TVxSkewingTool::Localize() {
  if (Button) {
    Button->setText(Text(0));
    Button->setToolTip(Text(2812));
  }
  if (TVxSkewingFrame *frame = SkewingFrame()) {
    frame->TitleLabel->setText(Text(2812));
    frame->CancelButton->setText(Text(2));
    frame->OkButton->setText(Text(1));
    frame->BrushTntGroupBox->setTitle(Text(2813));
    frame->EffectTntGroupBox->setTitle(Text(2817));
    frame->WarpTBXRadioButton->setText(Text(2814));
    frame->BloatTBXRadioButton->setText(Text(2815));
    frame->PuckerTBXRadioButton->setText(Text(2816));
  }
  LocalizeOptions();
}

void TVxSkewingTool::UpdateControls() {
  TVxBrushTool::UpdateControls();
  ShowOptionValues();
  if (TVxSkewingFrame *frame = SkewingFrame(); frame && frame->ControlsEnabled()) {
    // Ok and Cancel only make sense while a series is pending.
    frame->OkButton->setEnabled(Pending);
    frame->CancelButton->setEnabled(Pending);
  }
  // Switching is only locked or unlocked by the active tool.
  if (!Active) return;
  if (IVxToolHost *host = ToolHost()) {
    if (Pending)
      host->LockToolSwitching();
    else
      host->UnlockToolSwitching();
  }
}

void TVxSkewingTool::LoadSettings(TVxSDFReader &reader) {
  TVxBrushTool::LoadSettings(reader);
  LoadOptionNode(reader, SettingsGuid, *this);
}

void TVxSkewingTool::SaveSettings(TVxSDFWriter &writer) {
  TVxBrushTool::SaveSettings(writer);
  SaveOptionNode(writer, SettingsGuid, *this);
}

// Size, profile and effect only: the brush's opacity and hardness are fixed here.
void TVxSkewingTool::LoadOptions(TVxSDFReader &reader) {
  // Keys 1 to 3 must match SaveOptions. A missing key leaves its value, and each setter checks
  // ranges.
  int32_t value = 0;
  if (reader.ReadInteger(1, value)) SetBrushSize(value);
  if (reader.ReadInteger(2, value)) SetBrushType(value);
  if (reader.ReadInteger(3, value)) SetEffect(value);
}

void TVxSkewingTool::SaveOptions(TVxSDFWriter &writer) {
  writer.WriteInteger(1, Size);
  writer.WriteInteger(2, BrushType);
  writer.WriteInteger(3, Effect);
}

void TVxSkewingTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxBrushTool::DocumentOpened(document);
  // A series never carries over from one document to another.
  EndSeries();
}

void TVxSkewingTool::DocumentClosing(TVxGraphicsDocument *document) {
  TVxBrushTool::DocumentClosing(document);
  EndSeries();
}

// --- frame events ------------------------------------------------------------

void TVxSkewingTool::CosTBXButtonClick(QObject *sender) {
  const int tag = TagOf(sender, BrushType);
  SetBrushType(tag);
  // Only valid tags are recorded. BrushWords follows the same tag order as the frame's buttons.
  if (tag >= 0 && tag < 4) DemoWords().Record(DemoPlayback, ToolName, BrushWords[tag]);
}

void TVxSkewingTool::WarpTBXRadioButtonClick(QObject *sender) {
  const int tag = TagOf(sender, Effect);
  SetEffect(tag);
  if (tag >= 0 && tag < 3) DemoWords().Record(DemoPlayback, ToolName, EffectWords[tag]);
}

void TVxSkewingTool::OkButtonClick() {
  ApplySeries();
  // "OK" is recorded even when ApplySeries returned early.
  DemoWords().Record(DemoPlayback, ToolName, "OK");
}

void TVxSkewingTool::CancelButtonClick() {
  RollbackSeries();
  DemoWords().Record(DemoPlayback, ToolName, "Cancel");
}

namespace {

using TTool = TVxSkewingTool;
using F = TVxSkewingFrame;

// Used in playback to find the control a word stands for; null when the frame does not exist.
template <int Tag>
QObject *BrushControl(const TTool &tool) {
  const F *frame = tool.SkewingFrame();
  return frame ? frame->BrushButton(Tag) : nullptr;
}

template <int Tag>
QObject *EffectControl(const TTool &tool) {
  const F *frame = tool.SkewingFrame();
  return frame ? frame->EffectButton(Tag) : nullptr;
}

template <auto Field>
QObject *FramePart(const TTool &tool) {
  const F *frame = tool.SkewingFrame();
  // Field is a pointer to a frame member, for example &F::OkButton.
  return frame ? frame->*Field : nullptr;
}

// Checks the button, then runs its click as the user's would.
template <int Tag>
void BrushWord(TTool &tool, const TVxDemoCall &) {
  // Unlike the click handler, this records no demo word.
  if (auto *button = qobject_cast<QToolButton *>(BrushControl<Tag>(tool))) button->setChecked(true);
  tool.SetBrushType(Tag);
}

template <int Tag>
void EffectWord(TTool &tool, const TVxDemoCall &) {
  if (auto *radio = qobject_cast<QRadioButton *>(EffectControl<Tag>(tool))) radio->setChecked(true);
  tool.SetEffect(Tag);
}

}  // namespace

const TVxDemoWordTable<TVxSkewingTool> &TVxSkewingTool::DemoWords() {
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Cos4BrushType", .Run = BrushWord<SkewCos4>, .Control = BrushControl<SkewCos4>},
      {.Word = "Cos2BrushType", .Run = BrushWord<SkewCos2>, .Control = BrushControl<SkewCos2>},
      {.Word = "CosBrushType", .Run = BrushWord<SkewCos>, .Control = BrushControl<SkewCos>},
      {.Word = "Cos12BrushType", .Run = BrushWord<SkewCos12>, .Control = BrushControl<SkewCos12>},
      {.Word = "Warp", .Run = EffectWord<SkewWarp>, .Control = EffectControl<SkewWarp>},
      {.Word = "Bloat", .Run = EffectWord<SkewBloat>, .Control = EffectControl<SkewBloat>},
      {.Word = "Pucker", .Run = EffectWord<SkewPucker>, .Control = EffectControl<SkewPucker>},
      {.Word = "OK",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.ApplySeries(); },
       .Control = FramePart<&F::OkButton>},
      {.Word = "Cancel",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.RollbackSeries(); },
       .Control = FramePart<&F::CancelButton>},
  };
  // Built once, on the first call.
  static const TVxDemoWordTable<TTool> table(words);
  return table;
}

// --- TVxSkewingToolControl ---------------------------------------------------

TVxSkewingTool *TVxSkewingToolControl::SkewingTool() const {
  // Null when Tool is not a skewing tool, which every handler checks.
  return qobject_cast<TVxSkewingTool *>(Tool);
}

void TVxSkewingToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  // BeginDrag hides the outline during bloat and pucker drags.
  if (TVxSkewingTool *tool = SkewingTool(); tool && tool->ShowOutline)
    TVxBrushToolControl::PaintOverlay(canvas);
}

bool TVxSkewingToolControl::GetCursor(TVxShiftState, const TVxPoint &, int &cursor) {
  if (!Active) return false;
  cursor = -3;  // the cross
  return true;
}

bool TVxSkewingToolControl::MouseDown(TVxMouseButton button, TVxShiftState shift,
                                      const TVxPoint &point) {
  TVxSkewingTool *tool = SkewingTool();
  if (!Active || !tool || !View) return false;
  // Other buttons are taken but do nothing.
  if (button != TVxMouseButton::Left) return true;
  // A press during a stroke does not begin a second one.
  if (StrokeActive) return true;
  const TVxPoint image = View->MapMode().DeviceToLogical(point);
  // The series and snapshot must exist before the base handler starts painting dabs.
  tool->BeginDrag(image);
  BrushPosition = image;
  FollowBrush();
  return TVxBrushToolControl::MouseDown(button, shift, point);
}

bool TVxSkewingToolControl::MouseMove(TVxShiftState shift, const TVxPoint &point) {
  TVxSkewingTool *tool = SkewingTool();
  if (!Active || !tool || !View) return false;
  // The new segment is stored before the base handler runs.
  tool->PrevPoint = tool->CurPoint;
  tool->CurPoint = View->MapMode().DeviceToLogical(point);
  return TVxBrushToolControl::MouseMove(shift, point);
}

int32_t TVxSkewingToolControl::WheelSize(int32_t size, int delta) {
  // The step grows with the size. At size 300 one notch is Round(4.0) = 4; at size 20 it is
  // Round(1.2) = 1.
  return size + delta * Round(size / 100.0 + 1.0);
}

bool TVxSkewingToolControl::MouseWheel(TVxShiftState, int delta, const TVxPoint &) {
  TVxSkewingTool *tool = SkewingTool();
  if (!Active || !tool) return false;
  // During a stroke the size changes only when WheelDuringStroke allows it.
  if (!StrokeActive || WheelDuringStroke) {
    // Out of range a notch would be ignored; the last one reaches the end instead.
    tool->SetBrushSize(std::clamp(WheelSize(tool->Size, delta), tool->MinSize, tool->MaxSize));
  }
  return true;
}

// --- TVxSkewingCommandState --------------------------------------------------

void TVxSkewingCommandState::Restore(bool pending, const TVxRect &warpRect, bool undoing) {
  TVxSkewingTool *tool = SkewingTool.data();
  if (!tool) return;
  // The Prev values are set too, so the next commit records this state as its "old" one.
  tool->Pending = tool->PrevPending = pending;
  tool->WarpRect = tool->PrevWarpRect = warpRect;
  IVxToolHost *host = ToolHost();
  // Nothing more is done when the tool is gone, when there is no model, or when the host's
  // previous tool is this tool.
  if (!host || host->PreviousTool() == tool || !Model) return;
  // Undone or redone from another tool, a series goes as a whole, but never
  // takes a step of something else along.
  bool neighbourInSeries = undoing && OldPending;
  // Undoing a step whose OldPending is true means the step before also belongs to the series.
  // Redoing continues while the next step is a skewing step that began inside a series. Strokes S1
  // (old false), S2 and S3 (old true) undone from S3: S3 and S2 ask for a repeat, S1 does not.
  if (!undoing) {
    const TVxCommandHistoryList &history = Model->History();
    const int32_t next = history.GetPosition() + 1;
    const auto *after =
        next < history.Count() ? dynamic_cast<TVxSkewingCommandState *>(history.At(next)) : nullptr;
    neighbourInSeries = after && after->OldPending;
  }
  if (neighbourInSeries) host->RequestRepeatStep();
}

bool TVxSkewingCommandState::TryUndo() {
  if (!TVxGraphicsCommandState::TryUndo()) return false;
  // The tool's field and the step's stored field are exchanged before the series state from before
  // the step is restored.
  if (TVxSkewingTool *tool = SkewingTool.data()) tool->Displacement.Exchange(Displacement);
  Restore(OldPending, OldWarpRect, true);
  return true;
}

bool TVxSkewingCommandState::TryRedo() {
  if (!TVxGraphicsCommandState::TryRedo()) return false;
  // The same exchange on redo, then the state after the step is restored.
  if (TVxSkewingTool *tool = SkewingTool.data()) tool->Displacement.Exchange(Displacement);
  Restore(NewPending, NewWarpRect, false);
  return true;
}
