/*
 * Runs the brush tools that take a band of spatial frequencies out of the painted image or add it
 * back. One constructor builds all three variants from a TKind: the tool name, whether the band is
 * removed, the title and the frame to create. The band decomposition of the document's backup is
 * computed lazily: changes by other tools, a new document or new radii mark it stale, and a
 * stroke's start or a pointer move over the image recomputes it under the hourglass. Painting only
 * blends the stored decomposition into the stroke's rectangle, and does nothing while it is stale.
 */
#include "tools/VxAntiAgingTool.h"

#include <QApplication>
#include <QCursor>
#include <variant>

#include "base/VxProgress.h"
#include "base/VxProperties.h"
#include "framework/VxText.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"

namespace {

constexpr int32_t NaturalnessMax = 5;
constexpr int32_t SmoothingMin = 1;
constexpr int32_t SmoothingMax = 25;
constexpr int PanelWidth = 272;

// The hourglass for as long as it lives, whatever ends the work.
class TBusyCursor {
 public:
  // The override cursor is restored in the destructor, so an early return or exception still ends
  // the hourglass.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;
};

}  // namespace

// --- TVxAntiAgingTool --------------------------------------------------------

TVxAntiAgingTool::TVxAntiAgingTool(QObject *owner)
    : TVxAntiAgingTool(owner, {"AntiAging", true, Text(2654),
                               [](QWidget *parent) { return new TVxAntiAgingFrame(parent); }}) {}

TVxAntiAgingTool::TVxAntiAgingTool(QObject *owner, const TKind &kind) : TVxToolWords(owner) {
  // AccumulateStroke and MaxSize are set after the UI, before options are bound and arranged.
  AccumulateStroke = true;
  CreateToolUi(kind);
  MaxSize = 64;
  ControlClass = ControlClassOf<TVxAntiAgingToolControl>();
  if (TVxAntiAgingFrame *frame = BandFrame()) {
    // Binding happens only when the created frame is a TVxAntiAgingFrame; qobject_cast gives null
    // otherwise.
    brushui::BindFrame(*this, *frame);
    Options().Bind(*this);
  }
  // Runs through Options().Set so the frame's check box follows the starting value.
  SetExpertMode(false);
  ArrangeControls();
  // The panel width is set only when there is both a tool panel and a frame.
  if (TVxToolPanelModule *panel = ToolPanel(); panel && Frame) panel->SetPanelWidth(PanelWidth);
}

void TVxAntiAgingTool::CreateToolUi(const TKind &kind) {
  ToolName = QLatin1String(kind.ToolName);
  RemoveBand = kind.RemoveBand;
  CreateToolButton(kind.Title, -1, kind.MakeFrame);
}

TVxAntiAgingFrame *TVxAntiAgingTool::BandFrame() const {
  // Null when no frame exists or it is of another class.
  return qobject_cast<TVxAntiAgingFrame *>(Frame);
}

QString TVxAntiAgingTool::TitleText() const { return Text(2654); }
QString TVxAntiAgingTool::SmoothingText() const { return Text(536); }

void TVxAntiAgingTool::RecomputeBands() {
  IVxToolHost *host = ToolHost();
  TVxGraphicsDocument *document = host ? host->CurrentGraphicsDocument() : nullptr;
  if (!document) return;
  const TVxPixels &backup = document->Backup;
  // The progress run is sized for twice the backup's height; the callback steps it by each new
  // count, e.g. done 30 after 10 gives 20 steps.
  TVxProgressRun run(host->Progress(), 2 * backup.Height);
  int64_t shown = 0;
  Bands.Compute(backup, Naturalness, Smoothing, [&](int64_t done, int64_t) {
    for (; shown < done; ++shown) run.Step();
  });
}

void TVxAntiAgingTool::RefreshBands() {
  // StaleLevel 0 means the decomposition is current, so nothing happens and no hourglass shows.
  if (Bands.StaleLevel == 0) return;
  TBusyCursor busy;
  RecomputeBands();
}

void TVxAntiAgingTool::SetExpertMode(bool on) { Options().Set(*this, "ExpertMode", on); }

void TVxAntiAgingTool::SetNaturalness(int32_t n) { Options().Set(*this, "Naturalness", n); }

void TVxAntiAgingTool::SetSmoothingRadius(int32_t n) { Options().Set(*this, "Smoothing", n); }

void TVxAntiAgingTool::ArrangeControls() {
  brushui::ArrangeControls(*this, ExpertMode, NonExpertHardness);
}

void TVxAntiAgingTool::Localize() { brushui::Localize(*this, TitleText()); }

void TVxAntiAgingTool::UpdateControls() {
  TVxBrushTool::UpdateControls();
  ShowOptionValues();
}

void TVxAntiAgingTool::LoadSettings(TVxSDFReader &reader) {
  TVxBrushTool::LoadSettings(reader);
  LoadOptionNode(reader, GetSettingsId(), *this);
}

void TVxAntiAgingTool::SaveSettings(TVxSDFWriter &writer) {
  TVxBrushTool::SaveSettings(writer);
  SaveOptionNode(writer, GetSettingsId(), *this);
}

void TVxAntiAgingTool::DocumentOpened(TVxGraphicsDocument *document) {
  TVxBrushTool::DocumentOpened(document);
  // A new document makes the decomposition stale.
  Bands.Invalidate(2);
}

void TVxAntiAgingTool::ImageAreaChanged(TVxGraphicsDocument *, IVxGraphicsDocumentClient *tool,
                                        const TVxRect &) {
  // Our own strokes keep describing the image as it was before them.
  if (tool != this) Bands.Invalidate(2);
}

bool TVxAntiAgingTool::BeginStroke(TVxDrawToolControl *control, TVxMouseButton button,
                                   TVxShiftState shift) {
  if (!TVxBrushTool::BeginStroke(control, button, shift)) return false;
  // A press with no move since the image changed must not blend in the
  // decomposition of what was there before (another photograph, even).
  RefreshBands();
  return true;
}

void TVxAntiAgingTool::ApplyInRect(const TVxRect &rect) {
  // Without both pixel buffers or with a stale decomposition the rectangle is left as it is.
  if (!BackupPixels || !ImagePixels || Bands.StaleLevel != 0) return;
  // RemoveBand chooses whether the band is taken out or added.
  BlendBandsInRect(Bands, RemoveBand, *BackupPixels, CurrentMask(), rect, *ImagePixels);
}

const TVxToolOptions<TVxAntiAgingTool> &TVxAntiAgingTool::Options() {
  using T = TVxAntiAgingTool;
  using TFrame = TVxAntiAgingFrame;
  // Either radius changes the band: the decomposition is stale.
  static const TVxToolOption<T> rows[] = {
      brushui::ExpertModeOption<T>(),
      {.Word = "Naturalness",
       .Label = [](const T &) { return Text(2659); },
       .Min = 0,
       .Max = NaturalnessMax,
       .Value = &T::Naturalness,
       .Changed = [](T &tool) { tool.Bands.Invalidate(2); },
       .Control = FrameControl<T, TFrame, &TFrame::NaturalnessTrackBar>,
       .Item = 5},
      {.Word = "Smoothing",
       .Label = [](const T &tool) { return tool.SmoothingText(); },
       .Min = SmoothingMin,
       .Max = SmoothingMax,
       .Value = &T::Smoothing,
       .Changed = [](T &tool) { tool.Bands.Invalidate(2); },
       .Control = FrameControl<T, TFrame, &TFrame::SmoothingTrackBar>,
       .Item = 6},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxAntiAgingTool> &TVxAntiAgingTool::DemoWords() {
  // Only the option words; this tool has no action words of its own.
  static const TVxDemoWordTable<TVxAntiAgingTool> table = Options().WordTable();
  return table;
}

// --- TVxAntiAgingTool1, TVxEmphasisTool --------------------------------------

TVxAntiAgingTool1::TVxAntiAgingTool1(QObject *owner)
    : TVxAntiAgingTool(owner, {"AntiAging", true, Text(2654),
                               [](QWidget *parent) { return new TVxAntiAgingFrame1(parent); }}) {}

// Emphasis passes false, so its strokes add the band rather than remove it.
TVxEmphasisTool::TVxEmphasisTool(QObject *owner)
    : TVxAntiAgingTool(owner, {"Emphasis", false, Text(2819),
                               [](QWidget *parent) { return new TVxEmphasisFrame(parent); }}) {}

QString TVxEmphasisTool::TitleText() const { return Text(2819); }
QString TVxEmphasisTool::SmoothingText() const { return Text(2820); }

// --- TVxAntiAgingToolControl -------------------------------------------------

bool TVxAntiAgingToolControl::MouseMove(TVxShiftState shift, const TVxPoint &point) {
  // The base handles the move first; the refresh runs afterwards, only while the tool is active.
  const bool handled = TVxBrushToolControl::MouseMove(shift, point);
  auto *tool = qobject_cast<TVxAntiAgingTool *>(Tool);
  if (tool && tool->Active) tool->RefreshBands();
  return handled;
}
