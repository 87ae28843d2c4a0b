/*
 * Runs the lighting tool: a brightness, contrast, gamma or saturation correction, with a strength
 * for each colour channel, shown live on the current photo and then kept or dropped. Start opens
 * an edit, reducing a large photo through the resize tool first, and computes the correction from
 * the backup pixels into the image. Each idle pass, UpdateControls refreshes the frame and
 * recomputes only when the strengths differ from the last computation. Apply undoes any reduction,
 * recomputes at full size and ends the edit. Cancel drops the edit. Options() binds the sliders
 * and check boxes to the fields, and DemoWords() maps recorded words back to these operations.
 */
#include "tools/VxAdjustmentTool.h"

#include <QTextCursor>

#include "base/VxProgress.h"
#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "tools/VxResizeTool.h"
#include "tools/VxToolHost.h"

namespace {

using TFrame = TVxAdjustmentFrame;

// The caption of the kind of correction: the type group's title, and the
// strength label's with All.
QString TypeCaption(int32_t type) {
  // Contrast, Gamma and Saturation have their own captions; Brightness and any other number take
  // the default one.
  switch (type) {
    case TFrame::Contrast:
      return Text(558);
    case TFrame::Gamma:
      return Text(559);
    case TFrame::Saturation:
      return Text(552);
    default:
      return Text(550);
  }
}

// Each word is also the Word of a DemoWords row, so a recorded type click plays back as the same
// type button.
const char *TypeWord(int32_t type) {
  switch (type) {
    case TFrame::Contrast:
      return "Contrast";
    case TFrame::Gamma:
      return "Gamma";
    case TFrame::Saturation:
      return "Saturation";
    default:
      return "Brightness";
  }
}

// isHidden() equals on exactly when the widget is not in the wanted state, so setVisible runs only
// on a real change; ShowControls calls this on every idle pass.
void ShowWidget(QWidget *widget, bool on) {
  if (widget && widget->isHidden() == on) widget->setVisible(on);
}

// Setting the text only when it differs keeps the per-pass ShowControls from relaying out labels
// that did not change.
void SetText(QLabel *label, const QString &text) {
  if (label && label->text() != text) label->setText(text);
}

}  // namespace

TVxAdjustmentTool::TVxAdjustmentTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("AdjustmentTool"));
  AdjustmentFrame = CreateToolButtonWithFrame<TVxAdjustmentFrame>(Text(2459), -1);
  ToolName = QStringLiteral("Adjustment");
  LocksOtherTools = true;
  VisibleInPluginMode = true;
  // Connect before Localize, which fills in option labels through LocalizeOptions.
  ConnectFrame();
  Localize();
}

void TVxAdjustmentTool::ConnectFrame() {
  TVxAdjustmentFrame *frame = AdjustmentFrame;
  if (!frame) return;
  Options().Bind(*this);
  // The group's ids are the TType tags, so the id goes straight to TypeButtonClick.
  connect(frame->TypeGroup, &QButtonGroup::idClicked, this,
          [this](int id) { TypeButtonClick(id); });
  connect(frame->StartTBXButton, &QToolButton::clicked, this, [this] { StartButtonClick(); });
  connect(frame->FinishingTBXButton, &QToolButton::clicked, this,
          [this] { FinishingButtonClick(); });
  connect(frame->CancelTBXButton, &QToolButton::clicked, this, [this] { CancelButtonClick(); });
  connect(frame->ResetTBXButton, &QToolButton::clicked, this, [this] { ResetButtonClick(); });
}

// --- setters -----------------------------------------------------------------

void TVxAdjustmentTool::SetRed(int32_t value) { Options().Set(*this, "Red", value); }
void TVxAdjustmentTool::SetGreen(int32_t value) { Options().Set(*this, "Green", value); }
void TVxAdjustmentTool::SetBlue(int32_t value) { Options().Set(*this, "Blue", value); }
void TVxAdjustmentTool::SetExplanation(bool on) { Options().Set(*this, "Explanation", on); }
void TVxAdjustmentTool::SetAll(bool on) { Options().Set(*this, "All", on); }

// Changes the type and checks its button, but neither marks the means stale nor records;
// TypeButtonClick adds both.
void TVxAdjustmentTool::SetAdjustmentType(int32_t type) {
  if (type < TFrame::Brightness || type > TFrame::Saturation) return;
  AdjustmentType = type;
  if (AdjustmentFrame)
    if (QToolButton *button = AdjustmentFrame->TypeButton(type)) button->setChecked(true);
}

void TVxAdjustmentTool::ResetStrengths() {
  SetRed(0);
  SetGreen(0);
  SetBlue(0);
}

// Packs the three strengths into one number, e.g. Red 10, Green -5, Blue 3 gives 100000 - 500 + 3
// = 99503. LutKey starts at 0, the key of all-zero strengths.
bool TVxAdjustmentTool::UpdateLutKey() {
  const int32_t key = Red * 10000 + Green * 100 + Blue;
  if (key == LutKey) return true;
  LutKey = key;
  return false;
}

// --- the adjustment ----------------------------------------------------------

void TVxAdjustmentTool::StartAdjustment() {
  // A second Start while one is open does nothing; the Start button is also disabled then
  // (ShowControls).
  if (Started) return;
  ClearMemo();
  IVxToolHost *host = ToolHost();
  TVxGraphicsView *view = host ? host->CurrentView() : nullptr;
  TVxGraphicsDocument *document = view ? view->Document() : nullptr;
  // Without a document with pixels nothing opens and Started stays false.
  if (!document || !document->ImagePixels()) return;
  const int32_t width = document->Image.Width(), height = document->Image.Height();
  const int32_t percent = ReductionPercent(width, height);
  Downscaled = false;
  TVxApplication *application = Application();
  TVxResizeTool *resize = application ? application->Find<TVxResizeTool>() : nullptr;
  // A percent above 100 asks for a reduction; at 100 or below, or without a resize tool, the photo
  // is adjusted at its own size.
  if (percent > 100 && resize) {
    // The reduction is part of Start, which records itself: the resize tool
    // must not record its fields as the user's.
    IVxDemoRecorder *recording = resize->DemoPlayback;
    resize->DemoPlayback = nullptr;
    resize->SetNewWidth(ReducedSide(width, percent));
    resize->SetNewHeight(ReducedSide(height, percent));
    // When memory for the copy is refused (the user is told) the photo is
    // adjusted at its own size.
    Downscaled = resize->PerformDraft() == TVxOperationResult::Done;
    // The resize tool's recorder is put back whatever the draft returned.
    resize->DemoPlayback = recording;
    if (Downscaled) {
      SavedZoom = view->Zoom();
      // Scaling the zoom by percent/100 keeps the reduced photo at its former screen size: percent
      // 200 turns a 1/1 zoom into 200/100.
      view->SetZoom(SavedZoom.Numerator * percent, SavedZoom.Denominator * 100);
      // Brings this tool's frame back to front after the resize tool has worked.
      ActivateTool();
    }
  }
  BeginEdit(view);
  // Records the current strengths as computed, so the next idle pass does not compute them again.
  UpdateLutKey();
  ComputeAdjustment();
  // Started is set before ShowExplanation so the memo shows the text for an open adjustment, with
  // the reduction note if Downscaled.
  Started = true;
  ShowExplanation();
}

void TVxAdjustmentTool::FinishAdjustment() {
  if (!Started) return;
  ClearMemo();
  // Clearing Started first means the EndEdit override below no longer reroutes to
  // FinishAdjustment.
  Started = false;
  IVxToolHost *host = ToolHost();
  if (Downscaled) {
    TVxGraphicsView *view = EditView;
    // The preview on the reduced copy is thrown away; the host's UndoStep then takes back the
    // reduction, and DiscardRedo keeps it from being redone.
    CancelEdit();
    if (view) view->SetZoom(SavedZoom.Numerator, SavedZoom.Denominator);
    if (host) {
      host->UndoStep();
      host->DiscardRedo();
    }
    TVxWaitCursor wait;
    // The edit reopens on the restored full-size photo, and the correction is computed again with
    // the progress meter stepping (ShowProgress is read only by Saturate).
    BeginEdit(host ? host->CurrentView() : view);
    ShowProgress = true;
    UpdateLutKey();
    ComputeAdjustment();
    ShowProgress = false;
    if (host) host->Progress().Reset(0);
  }
  if (ImagePixels) AddChangedRect(ImagePixels->GetBounds(), false);
  // The base EndEdit, not the override, closes the edit.
  TVxGraphicsTool::EndEdit();
  HoldRecording = true;
  // HoldRecording keeps the three strength resets off the recording; Apply's own word covers them.
  ResetStrengths();
  HoldRecording = false;
  ShowExplanation();
}

void TVxAdjustmentTool::CancelAdjustment() {
  if (!Started) return;
  ClearMemo();
  Started = false;
  // The view is taken before CancelEdit so the zoom can be restored on it afterwards.
  TVxGraphicsView *view = EditView;
  CancelEdit();
  if (Downscaled) {
    if (view) view->SetZoom(SavedZoom.Numerator, SavedZoom.Denominator);
    if (IVxToolHost *host = ToolHost()) {
      host->UndoStep();
      host->DiscardRedo();
    }
  }
  ShowExplanation();
}

void TVxAdjustmentTool::ComputeAdjustment() {
  // Nothing is computed until BeginEdit has given both pixel buffers.
  if (!BackupPixels || !ImagePixels) return;
  switch (AdjustmentType) {
    case TFrame::Brightness:
      RedLut = BrightnessTable(Red);
      GreenLut = BrightnessTable(Green);
      BlueLut = BrightnessTable(Blue);
      ApplyTables();
      break;
    case TFrame::Contrast:
      // Contrast needs the backup's channel means, computed only when stale.
      ComputeMeans();
      RedLut = ContrastTable(Red, MeanRed);
      GreenLut = ContrastTable(Green, MeanGreen);
      BlueLut = ContrastTable(Blue, MeanBlue);
      ApplyTables();
      break;
    case TFrame::Gamma:
      RedLut = GammaTable(Red);
      GreenLut = GammaTable(Green);
      BlueLut = GammaTable(Blue);
      ApplyTables();
      break;
    case TFrame::Saturation:
      // Saturation mixes channels per pixel, so it uses no per-channel tables.
      Saturate();
      break;
    default:
      break;
  }
  if (IVxToolHost *host = ToolHost()) host->Progress().Reset(0);
  // Repaints the view so the new pixels appear at once.
  if (EditView) EditView->update();
}

void TVxAdjustmentTool::ComputeMeans() {
  // MeansStale is set by BackupChanged and by a type click, so the means describe the backup at
  // most once per change.
  if (!MeansStale || !BackupPixels) return;
  const TVxChannelMeans means = ChannelMeans(*BackupPixels);
  MeanBlue = means.Blue;
  MeanGreen = means.Green;
  MeanRed = means.Red;
  MeansStale = false;
}

void TVxAdjustmentTool::ApplyTables() {
  // Reads always from the backup, so each new strength replaces the previous result rather than
  // adding to it.
  ApplyLuts(*BackupPixels, *ImagePixels, BlueLut, GreenLut, RedLut);
  AddChangedRect(ImagePixels->GetBounds(), false);
}

void TVxAdjustmentTool::Saturate() {
  IVxToolHost *host = ToolHost();
  IVxProgress *progress = host ? &host->Progress() : nullptr;
  if (progress) progress->Reset(ImagePixels->Height);
  int32_t stepped = 0;
  // SaturatePixels reports rows finished so far; the meter advances by the difference, e.g. 10
  // then 25 give 10 steps then 15.
  const TVxRowsDoneFn rowsDone = [&](int32_t rows) {
    if (!ShowProgress || !progress) return;
    for (; stepped < rows; ++stepped) progress->Step();
  };
  SaturatePixels(*BackupPixels, *ImagePixels, {Red, Green, Blue}, rowsDone);
}

// --- explanation and labels --------------------------------------------------

void TVxAdjustmentTool::ClearMemo() {
  if (!AdjustmentFrame) return;
  AdjustmentFrame->ExplanationTntMemo->clear();
  // The note goes at once, before a long reduction starts.
  AdjustmentFrame->ExplanationTntMemo->repaint();
}

void TVxAdjustmentTool::ShowExplanation() {
  if (!AdjustmentFrame) return;
  QPlainTextEdit *memo = AdjustmentFrame->ExplanationTntMemo;
  memo->clear();
  // The reduction note comes first, only while an adjustment on a reduced photo is open.
  if (Started && Downscaled) memo->appendPlainText(Text(2915));
  if (Started) {
    memo->appendPlainText(Text(2919));
    memo->appendPlainText(Text(2920));
  } else {
    memo->appendPlainText(Text(2916));
    memo->appendPlainText(Text(2917) + Text(75) + Text(2918));
  }
  // Scrolls back to the top after the appends.
  memo->moveCursor(QTextCursor::Start);
}

QString TVxAdjustmentTool::StrengthLabel(const QString &caption, int32_t value) const {
  // A caption "X" with value 5 gives "X: +5", with 0 "X: 0", and with -3 "X: -3".
  return caption + QStringLiteral(": ") + (value > 0 ? QStringLiteral("+") : QString()) +
         QString::number(value);
}

void TVxAdjustmentTool::Localize() {
  if (Button) {
    Button->setText(Text(2459));
    Button->setToolTip(Text(2459));
  }
  if (!AdjustmentFrame) return;
  AdjustmentFrame->TitleLabel->setText(Text(2459));
  // The option labels and the explanation follow the language as well.
  LocalizeOptions();
  ShowExplanation();
}

// --- module protocol ---------------------------------------------------------

void TVxAdjustmentTool::LoadSettings(TVxSDFReader &reader) {
  TVxGraphicsTool::LoadSettings(reader);
  LoadOptionNode(reader, SettingsGuid, *this, [this](TVxSDFReader &node) {
    int32_t type = 0;
    // The type is item 6 in the same node as the options (items 1 to 5); a number out of range
    // changes nothing.
    if (node.ReadInteger(6, type)) SetAdjustmentType(type);
  });
}

void TVxAdjustmentTool::SaveSettings(TVxSDFWriter &writer) {
  TVxGraphicsTool::SaveSettings(writer);
  SaveOptionNode(writer, SettingsGuid, *this,
                 [this](TVxSDFWriter &node) { node.WriteInteger(6, AdjustmentType); });
}

void TVxAdjustmentTool::UpdateControls() {
  TVxGraphicsTool::UpdateControls();
  ShowControls();
  // Slider moves reach the photo here, on the idle pass after them.
  if (Started && !UpdateLutKey()) ComputeAdjustment();
}

void TVxAdjustmentTool::ShowControls() {
  TVxAdjustmentFrame *frame = AdjustmentFrame;
  if (!frame) return;
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = host ? host->CurrentGraphicsDocument() : nullptr;
  const bool frameOn = frame->ControlsEnabled();
  const QString caption = TypeCaption(AdjustmentType);
  if (frame->AdjustmentTypeTntGroupBox->title() != caption)
    frame->AdjustmentTypeTntGroupBox->setTitle(caption);
  // With All, one slider drives all three channels, so its label carries the type caption instead
  // of a channel name.
  SetText(frame->RedLabel, StrengthLabel(All ? caption : Text(540), Red));
  SetText(frame->GreenLabel, StrengthLabel(Text(541), Green));
  SetText(frame->BlueLabel, StrengthLabel(Text(542), Blue));
  for (QWidget *widget :
       {static_cast<QWidget *>(frame->GreenLabel), static_cast<QWidget *>(frame->GreenTrackBar),
        static_cast<QWidget *>(frame->BlueLabel), static_cast<QWidget *>(frame->BlueTrackBar)})
    ShowWidget(widget, frameOn && !All);
  frame->StartTBXButton->setEnabled(frameOn && !Started);
  // Apply and Cancel need the document to still have an edit open, not only Started.
  const bool open = frameOn && Started && document && document->IsEditing();
  frame->FinishingTBXButton->setEnabled(open);
  frame->CancelTBXButton->setEnabled(open);
  ShowWidget(frame->ExplanationTntMemo, Explanation && document);
  for (int type = TFrame::Brightness; type <= TFrame::Saturation; ++type)
    if (QToolButton *button = frame->TypeButton(type))
      button->setEnabled(frameOn && (!Started || type == AdjustmentType));
}

void TVxAdjustmentTool::EndEdit() {
  // Asked by the document to end what is open: keep what the user sees.
  if (Started && EditDocument) {
    FinishAdjustment();
    return;
  }
  TVxGraphicsTool::EndEdit();
}

void TVxAdjustmentTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxGraphicsTool::DocumentOpened(document);
  BackupChanged();
}

void TVxAdjustmentTool::DocumentClosing(TVxGraphicsDocument *document) {
  // Only the document being adjusted matters; the edit is dropped without touching zoom or
  // history, which leave with the document.
  if (Started && document && EditDocument == document) {
    Started = false;
    CancelEdit();
    ShowExplanation();
  }
  TVxGraphicsTool::DocumentClosing(document);
}

void TVxAdjustmentTool::BeforeSave(TVxGraphicsDocument *document) {
  // What is written is what the user sees, at the photo's own size, and it
  // is on the history like any other change.
  if (Started && document && EditDocument == document) FinishAdjustment();
}

// An undo or redo can change the backup, so the contrast means are recomputed next time.
void TVxAdjustmentTool::AfterUndo(TVxCommandState *) { BackupChanged(); }
void TVxAdjustmentTool::AfterRedo(TVxCommandState *) { BackupChanged(); }

void TVxAdjustmentTool::ImageAreaChanged(TVxGraphicsDocument *, IVxGraphicsDocumentClient *,
                                         const TVxRect &) {
  BackupChanged();
}

void TVxAdjustmentTool::SetImagePixels(TVxPixels *pixels) {
  TVxGraphicsTool::SetImagePixels(pixels);
  BackupChanged();
}

void TVxAdjustmentTool::ActivateTool() {
  TVxGraphicsTool::ActivateTool();
  // Raising the frame puts the options in front of other panels.
  if (Frame) Frame->raise();
}

// --- frame events ------------------------------------------------------------

void TVxAdjustmentTool::RecordWord(std::string_view word) {
  DemoWords().Record(DemoPlayback, ToolName, word);
}

void TVxAdjustmentTool::TypeButtonClick(int type) {
  if (type < TFrame::Brightness || type > TFrame::Saturation) return;
  SetAdjustmentType(type);
  // A type change forces fresh means for the next contrast computation.
  MeansStale = true;
  RecordWord(TypeWord(type));
}

void TVxAdjustmentTool::StartButtonClick() {
  StartAdjustment();
  RecordWord("Start");
}

void TVxAdjustmentTool::FinishingButtonClick() {
  FinishAdjustment();
  RecordWord("Finishing");
}

void TVxAdjustmentTool::CancelButtonClick() {
  CancelAdjustment();
  RecordWord("Cancel");
}

void TVxAdjustmentTool::ResetButtonClick() {
  // The three strength resets go unrecorded; the single "Reset" word stands for them.
  HoldRecording = true;
  ResetStrengths();
  HoldRecording = false;
  RecordWord("Reset");
}

// --- options and demonstration words ----------------------------------------

namespace {

using T = TVxAdjustmentTool;

// With All the green and blue strengths follow the red one, each as its own
// change (and line).
void FollowRed(T &tool) {
  // Used for both Red and All changes: turning All on with Red 12 sets Green and Blue to 12 as
  // well.
  if (!tool.All) return;
  tool.SetGreen(tool.Red);
  tool.SetBlue(tool.Red);
}

// Recording follows HoldRecording: false while Apply or Reset reset the strengths.
bool Recorded(const T &tool) { return !tool.HoldRecording; }

template <auto Field>
QObject *FrameButton(const T &tool) {
  // Without a frame there is no button, and the word has no control.
  return tool.AdjustmentFrame ? tool.AdjustmentFrame->*Field : nullptr;
}

}  // namespace

const TVxToolOptions<TVxAdjustmentTool> &TVxAdjustmentTool::Options() {
  // The strength labels carry the type or channel and a signed value; the
  // tool writes them itself (UpdateControls).
  static const TVxToolOption<T> rows[] = {
      {.Word = "Red",
       .Min = -50,
       .Max = 50,
       .Value = &T::Red,
       .Changed = FollowRed,
       .Recorded = Recorded,
       .Control = FrameControl<T, TFrame, &TFrame::RedTrackBar>,
       .Item = 1},
      {.Word = "Green",
       .Min = -50,
       .Max = 50,
       .Value = &T::Green,
       .Recorded = Recorded,
       .Control = FrameControl<T, TFrame, &TFrame::GreenTrackBar>,
       .Item = 2},
      {.Word = "Blue",
       .Min = -50,
       .Max = 50,
       .Value = &T::Blue,
       .Recorded = Recorded,
       .Control = FrameControl<T, TFrame, &TFrame::BlueTrackBar>,
       .Item = 3},
      {.Word = "Explanation",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2914); },
       .Flag = &T::Explanation,
       .Control = FrameControl<T, TFrame, &TFrame::ExplanationTntCheckBox>,
       .Item = 4},
      {.Word = "All",
       .Kind = TVxOptionKind::Switch,
       .Label = [](const T &) { return Text(2018); },
       .Flag = &T::All,
       .Changed = FollowRed,
       .Control = FrameControl<T, TFrame, &TFrame::AllTntCheckBox>,
       .Item = 5},
  };
  // Built once, on first call, from the static rows.
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxAdjustmentTool> &TVxAdjustmentTool::DemoWords() {
  // The type words run the type buttons' click, which records; the action
  // words run the operations themselves, so that a script records nothing.
  static const TVxDemoWord<T> words[] = {
      {.Word = "Brightness",
       .Run = [](T &t, const TVxDemoCall &) { t.TypeButtonClick(TFrame::Brightness); },
       .Control = FrameButton<&TFrame::BrightnessTBXButton>},
      {.Word = "Contrast",
       .Run = [](T &t, const TVxDemoCall &) { t.TypeButtonClick(TFrame::Contrast); },
       .Control = FrameButton<&TFrame::ContrastTBXButton>},
      {.Word = "Gamma",
       .Run = [](T &t, const TVxDemoCall &) { t.TypeButtonClick(TFrame::Gamma); },
       .Control = FrameButton<&TFrame::GammaTBXButton>},
      {.Word = "Saturation",
       .Run = [](T &t, const TVxDemoCall &) { t.TypeButtonClick(TFrame::Saturation); },
       .Control = FrameButton<&TFrame::SaturationTBXButton>},
      {.Word = "Reset",
       .Run = [](T &t, const TVxDemoCall &) { t.ResetStrengths(); },
       .Control = FrameButton<&TFrame::ResetTBXButton>},
      {.Word = "Start",
       .Run = [](T &t, const TVxDemoCall &) { t.StartAdjustment(); },
       .Control = FrameButton<&TFrame::StartTBXButton>},
      {.Word = "Cancel",
       .Run = [](T &t, const TVxDemoCall &) { t.CancelAdjustment(); },
       .Control = FrameButton<&TFrame::CancelTBXButton>},
      {.Word = "Finishing",
       .Run = [](T &t, const TVxDemoCall &) { t.FinishAdjustment(); },
       .Control = FrameButton<&TFrame::FinishingTBXButton>},
  };
  // The option words and these action words form one table; Options() is built first if needed.
  static const TVxDemoWordTable<T> table = Options().WordTable(words);
  return table;
}
