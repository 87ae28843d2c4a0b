/*
 * Routes brush input from view controls into document edits. A control turns mouse, wheel and key
 * events into calls on its tool: TryBeginStroke opens an edit through BeginStroke, each
 * PaintStrokeControl hands the control's Bounds to PaintStroke as one dab, and EndStrokeControl
 * commits through EndStroke, which also clears StrokeControl. The mask tool moves BrushMask onto
 * each dab and keeps StrokeMask for the stroke. The brush tool rebuilds BrushMask from its options
 * and draws the outline, and the blur brush keeps a smoothing disc beside the size. Option changes
 * all go through the static Options tables, which also feed the demo word tables.
 */
#include "tools/VxDrawTools.h"

#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPainter>

#include "demo/VxDemoRecorder.h"
#include "framework/VxText.h"
#include "platform/VirtualKeys.h"
#include "retouch/VxBrushMasks.h"
#include "views/VxGraphicsView.h"
#include "views/VxViewCanvas.h"

namespace {

// Sliders over 0 to 255.
constexpr int32_t ByteRangeTicks = 16;

// Ticks at every tenth of the range.
void TenTicks(QSlider *bar, int32_t max) { bar->setTickInterval(std::max(max / 10, 1)); }

}  // namespace

// --- TVxDrawTool -------------------------------------------------------------

TVxDrawTool::TVxDrawTool(QObject *owner) : TVxToolWords(owner) { VisibleInPluginMode = true; }

TVxDrawTool::~TVxDrawTool() {
  // A control that outlives the tool must not go on believing a stroke is running.
  if (StrokeControl) StrokeControl->StrokeActive = false;
}

void TVxDrawTool::InvalidateControls() {
  for (int i = 0; i < ControlCount(); ++i) Control(i)->InvalidateArea();
}

// Goes through the Size row of Options, so the range check, the slider and SizeChanged follow just
// as for any other way of setting it.
void TVxDrawTool::SetBrushSize(int32_t n) { Options().Set(*this, "Size", n); }

void TVxDrawTool::SetOpacity(int32_t n) { Options().Set(*this, "Opacity", n); }

bool TVxDrawTool::BeginStroke(TVxDrawToolControl *control, TVxMouseButton button,
                              TVxShiftState shift) {
  // The stroke is recorded before BeginEdit. With a null control no edit is opened, and the result
  // is true in every case.
  StrokeControl = control;
  StrokeButton = button;
  StrokeShift = shift;
  BeginEdit(control ? control->View : nullptr);
  return true;
}

void TVxDrawTool::PaintStroke(const TVxRect &rect) {
  // Outside an edit BackupPixels is null, so only dabs between BeginEdit and EndEdit are applied.
  if (!BackupPixels) return;
  // Example: a dab at (-5, -5, 5, 5) on a 100 by 100 image is cut to (0, 0, 5, 5), and one wholly
  // off the image is dropped. The clipped rect is also the one reported as changed.
  const TVxRect clipped = IntersectRect(rect, BackupPixels->GetBounds());
  if (clipped.IsEmpty()) return;
  ApplyInRect(clipped);
  AddChangedRect(clipped, false);
}

void TVxDrawTool::EndStroke() {
  // EndEdit commits and clears the edit pointers before StrokeControl goes, so StrokeRunning stays
  // true until the step is kept.
  EndEdit();
  StrokeControl = nullptr;
}

void TVxDrawTool::EndInteraction() {
  // Ending through the control clears its StrokeActive as well as committing through EndStroke.
  if (StrokeControl) StrokeControl->EndStrokeControl();
  TVxGraphicsTool::EndInteraction();
}

void TVxDrawTool::DeactivateTool() {
  // The stroke ends before the base deactivates the controls, so the edit is committed while its
  // control still holds it.
  EndInteraction();
  TVxGraphicsTool::DeactivateTool();
}

void TVxDrawTool::DocumentClosing(TVxGraphicsDocument *document) {
  // Only a stroke whose control views the closing document is ended here; the base then ends any
  // edit still held on that document.
  if (StrokeControl && StrokeControl->View && StrokeControl->View->Document() == document)
    StrokeControl->EndStrokeControl();
  TVxGraphicsTool::DocumentClosing(document);
}

void TVxDrawTool::BindSizeTrackBar(QSlider *bar) {
  SizeTrackBar = bar;
  if (!bar) return;
  Options().Bind(*this, "Size");
  // Example: a MaxSize of 50 gives a tick every 5; a MaxSize under 10 gives 0, which is raised to
  // 1.
  TenTicks(bar, MaxSize);
  bar->setTickPosition(QSlider::TicksBelow);
}

void TVxDrawTool::BindOpacityTrackBar(QSlider *bar) {
  OpacityTrackBar = bar;
  if (!bar) return;
  Options().Bind(*this, "Opacity");
  // Opacity has a fixed 0 to 255 range, so its ticks come every 16 values.
  bar->setTickInterval(ByteRangeTicks);
  bar->setTickPosition(QSlider::TicksBelow);
}

const TVxToolOptions<TVxDrawTool> &TVxDrawTool::Options() {
  using T = TVxDrawTool;
  // Built once and shared by every tool of this class. The Size range is read from the tool on
  // each use, so MinSize and MaxSize may differ per instance.
  static const TVxToolOption<T> rows[] = {
      {.Word = "Size",
       .Label = [](const T &) { return Text(154); },
       .Range =
           [](const T &tool, int32_t &min, int32_t &max) {
             min = tool.MinSize;
             max = tool.MaxSize;
           },
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &T::Size,
       // The old outline goes before the brush changes size.
       .Put =
           [](T &tool, int32_t n) {
             tool.InvalidateControls();
             tool.Size = n;
           },
       .Changed = [](T &tool) { tool.SizeChanged(); },
       .Control = ToolControl<T, &T::SizeTrackBar>,
       .Item = 1},
      {.Word = "Opacity",
       .Label = [](const T &) { return Text(2008); },
       .Min = 0,
       .Max = 255,
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &T::Opacity,
       .Changed = [](T &tool) { tool.OpacityChanged(); },
       .Control = ToolControl<T, &T::OpacityTrackBar>,
       .Item = 2},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxDrawTool> &TVxDrawTool::DemoWords() {
  // The demo words come from the same rows, so a script word and a slider set an option the same
  // way.
  static const TVxDemoWordTable<TVxDrawTool> table = Options().WordTable();
  return table;
}

// --- TVxDrawToolControl ------------------------------------------------------

TVxDrawToolControl::~TVxDrawToolControl() {
  // The view goes without a release: the tool must not come back to us.
  if (TVxDrawTool *tool = DrawTool(); tool && tool->StrokeControl == this) tool->EndInteraction();
}

TVxDrawTool *TVxDrawToolControl::DrawTool() const { return qobject_cast<TVxDrawTool *>(Tool); }

void TVxDrawToolControl::EndStrokeControl() {
  // The flag clears even when no draw tool is attached, so the control never stays in a stroke.
  StrokeActive = false;
  if (TVxDrawTool *tool = DrawTool()) tool->EndStroke();
}

void TVxDrawToolControl::PaintStrokeControl() {
  // The dab is the control's whole Bounds, which FollowBrush keeps around the brush centre.
  if (TVxDrawTool *tool = DrawTool()) tool->PaintStroke(Bounds);
}

void TVxDrawToolControl::SetBounds(const TVxRect &rect) {
  // Both the old and the new area are invalidated; an unchanged rect skips both repaints.
  if (rect == Bounds) return;
  InvalidateArea();
  TVxGraphicsToolControl::SetBounds(rect);
  InvalidateArea();
}

void TVxDrawToolControl::Activate() {
  SetVisible(true);
  TVxGraphicsToolControl::Activate();
}

void TVxDrawToolControl::Deactivate() {
  SetVisible(false);
  TVxGraphicsToolControl::Deactivate();
}

bool TVxDrawToolControl::TryBeginStroke(TVxMouseButton button, TVxShiftState shift) {
  // A second press while a stroke runs is refused, and with no draw tool the flag stays false.
  if (StrokeActive) return false;
  TVxDrawTool *tool = DrawTool();
  StrokeActive = tool && tool->BeginStroke(this, button, shift);
  return StrokeActive;
}

// --- TVxMaskDrawTool ---------------------------------------------------------

TVxMaskDrawTool::TVxMaskDrawTool(QObject *owner) : TVxDrawTool(owner) {}

void TVxMaskDrawTool::RebuildBrushMask() {
  // Only the preview repaint happens here; subclasses rebuild the mask first and then call this.
  if (PreviewBox) PreviewBox->update();
}

void TVxMaskDrawTool::SizeChanged() {
  // The mask is rebuilt first, then each mask control resizes its Bounds to the new size. Controls
  // of other classes are skipped by the cast.
  RebuildBrushMask();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto *control = dynamic_cast<TVxMaskDrawToolControl *>(Control(i))) control->FollowBrush();
}

void TVxMaskDrawTool::PaintStroke(const TVxRect &rect) {
  // BrushMask sits at (0, 0) between dabs. It is moved onto the dab only for the StrokeMask merge
  // and ApplyInRect, then put back.
  BrushMask.Left = rect.Left;
  BrushMask.Top = rect.Top;
  // Zoomed out, a drag past the edge puts dabs thousands of pixels away;
  // only what lies on the image can ever be blended, so only that is kept.
  if (AccumulateStroke && BackupPixels) StrokeMask.MaxWith(BrushMask, BackupPixels->GetBounds());
  TVxDrawTool::PaintStroke(rect);
  BrushMask.Left = 0;
  BrushMask.Top = 0;
}

void TVxMaskDrawTool::EndStroke() {
  StrokeMask.Clear();
  TVxDrawTool::EndStroke();
}

void TVxMaskDrawTool::BindPreviewBox(QWidget *box) {
  // The old box stops routing paint events here before the new one is watched. A box already
  // deleted reads as null through the QPointer.
  if (PreviewBox) PreviewBox->removeEventFilter(this);
  PreviewBox = box;
  if (box) box->installEventFilter(this);
}

void TVxMaskDrawTool::PreviewImage(TVxPixelBuffer &image, int32_t width, int32_t height,
                                   bool enabled) {
  // 24-bit pixels, three bytes each. When Bits is null nothing is drawn and the caller sees the
  // empty buffer.
  image.SetFormatAndBounds(PixelFormat24, {0, 0, width, height});
  if (image.Bits == nullptr) return;
  // Every byte of each row is set to 0xFF, so the background is white.
  for (int32_t y = 0; y < height; ++y) std::fill_n(image.PixelAddress(0, y), width * 3, 0xFF);
  // Centres the mask: a 64 by 64 box and a 21 by 21 mask put it at (21, 21). The blend is clipped
  // to the image, so a brush larger than the box shows only its middle.
  BrushMask.Left = (width - BrushMask.Width) / 2;
  BrushMask.Top = (height - BrushMask.Height) / 2;
  BlendColourThroughMask(BrushMask, image, enabled ? 0x000000u : 0xC0C0C0u,
                         IntersectRect(BrushMask.GetBounds(), image.GetBounds()), image);
  // Put back at the origin, as PaintStroke expects.
  BrushMask.Left = 0;
  BrushMask.Top = 0;
  // The one-pixel mid-grey border is drawn after the mask, so it stays visible over it.
  const auto grey = [&](int32_t x, int32_t y) { std::fill_n(image.PixelAddress(x, y), 3, 128); };
  for (int32_t x = 0; x < width; ++x) {
    grey(x, 0);
    grey(x, height - 1);
  }
  for (int32_t y = 0; y < height; ++y) {
    grey(0, y);
    grey(width - 1, y);
  }
}

bool TVxMaskDrawTool::eventFilter(QObject *watched, QEvent *event) {
  // Boxes that are not visible fall through to the base filter.
  if (watched == PreviewBox.data() && event->type() == QEvent::Paint && PreviewBox->isVisible()) {
    const QRect client = PreviewBox->rect();
    TVxPixelBuffer image;
    PreviewImage(image, client.width(), client.height(), PreviewBox->isEnabled());
    if (image.Bits != nullptr) {
      // The QImage reads the buffer in place, so image must outlive the drawing, which it does
      // within this block.
      const QImage picture(image.Bits, image.Width, image.Height, image.Stride,
                           QImage::Format_BGR888);
      QPainter painter(PreviewBox);
      painter.drawImage(client.topLeft(), picture);
    }
    // Paint events of the box are reported as handled, so the widget's own painting is skipped.
    return true;
  }
  return TVxDrawTool::eventFilter(watched, event);
}

// --- TVxMaskDrawToolControl --------------------------------------------------

TVxMaskDrawTool *TVxMaskDrawToolControl::MaskTool() const {
  return qobject_cast<TVxMaskDrawTool *>(Tool);
}

void TVxMaskDrawToolControl::FollowBrush() {
  // Recomputed from the centre and the current Size each time, through SetBounds, which repaints
  // the old and new areas.
  if (TVxDrawTool *tool = DrawTool()) SetBounds(BrushRect(BrushPosition, tool->Size));
}

void TVxMaskDrawToolControl::Activate() {
  if (View) {
    // The pointer position is read now so the outline appears under the pointer before any move
    // arrives.
    const QPoint client = View->mapFromGlobal(QCursor::pos());
    BrushPosition = View->MapMode().DeviceToLogical({client.x(), client.y()});
  }
  FollowBrush();
  TVxDrawToolControl::Activate();
}

bool TVxMaskDrawToolControl::GetCursor(TVxShiftState, const TVxPoint &, int &cursor) {
  if (!Active) return false;
  cursor = -1;  // the outline is the pointer
  return true;
}

void TVxMaskDrawToolControl::MouseEnter() {
  // The outline hides while the pointer is outside the view and comes back when it enters.
  if (Active) SetVisible(true);
}

void TVxMaskDrawToolControl::MouseLeave() {
  if (Active) SetVisible(false);
}

bool TVxMaskDrawToolControl::MouseDown(TVxMouseButton button, TVxShiftState shift,
                                       const TVxPoint &) {
  TVxMaskDrawTool *tool = MaskTool();
  if (!Active || !tool) return false;
  // Stored on the tool before any dab, so a dab painted by this press sees this press's shift
  // state.
  tool->CurrentShift = shift;
  // On click the whole stroke is one dab: it begins, paints and commits in the same press. While
  // dragging, the press paints the first dab and MouseMove paints the rest. On release, the press
  // does nothing here but is still reported as handled.
  if (tool->StrokeMode == TVxDrawTool::StrokeOnClick) {
    if (TryBeginStroke(button, shift)) {
      PaintStrokeControl();
      EndStrokeControl();
    }
  } else if (tool->StrokeMode == TVxDrawTool::StrokeWhileDragging) {
    if (TryBeginStroke(button, shift)) PaintStrokeControl();
  }
  return true;
}

bool TVxMaskDrawToolControl::MouseMove(TVxShiftState shift, const TVxPoint &point) {
  TVxMaskDrawTool *tool = MaskTool();
  if (!Active || !tool || !View) return false;
  tool->CurrentShift = shift;
  // Each move recentres the brush and, while a stroke runs, paints one dab at the new place only,
  // so a fast move leaves gaps between dabs.
  BrushPosition = View->MapMode().DeviceToLogical(point);
  FollowBrush();
  if (StrokeActive) PaintStrokeControl();
  return true;
}

bool TVxMaskDrawToolControl::MouseUp(TVxMouseButton button, TVxShiftState shift, const TVxPoint &) {
  TVxMaskDrawTool *tool = MaskTool();
  if (!Active || !tool) return false;
  // A release-mode tool makes its single dab here and a dragging stroke is committed here. A
  // release with no stroke running changes nothing.
  if (tool->StrokeMode == TVxDrawTool::StrokeOnRelease) {
    tool->CurrentShift = shift;
    if (TryBeginStroke(button, shift)) {
      PaintStrokeControl();
      EndStrokeControl();
    }
  } else if (tool->StrokeMode == TVxDrawTool::StrokeWhileDragging && StrokeActive) {
    EndStrokeControl();
  }
  return true;
}

bool TVxMaskDrawToolControl::MouseWheel(TVxShiftState, int delta, const TVxPoint &) {
  TVxDrawTool *tool = DrawTool();
  if (!Active || !tool) return false;
  // The wheel delta is added unscaled, so its units are brush pixels, and a result outside MinSize
  // to MaxSize is ignored by the Size row. During a stroke the size stays unless WheelDuringStroke
  // is set.
  if (!StrokeActive || WheelDuringStroke) tool->SetBrushSize(tool->Size + delta);
  return true;
}

bool TVxMaskDrawToolControl::KeyDown(int key, TVxShiftState) {
  TVxDrawTool *tool = DrawTool();
  if (!Active || !tool) return false;
  // Three keys grow the brush by one pixel and three shrink it. Any other key returns false, which
  // leaves it to other handlers.
  switch (key) {
    case platform::VkPrior:
    case platform::VkUp:
    case platform::VkRight:
      tool->SetBrushSize(tool->Size + 1);
      return true;
    case platform::VkNext:
    case platform::VkLeft:
    case platform::VkDown:
      tool->SetBrushSize(tool->Size - 1);
      return true;
    default:
      return false;
  }
}

// --- TVxBrushTool ------------------------------------------------------------

TVxBrushTool::TVxBrushTool(QObject *owner) : TVxToolWords(owner) {
  // Views given this tool create brush controls, which draw the outline.
  ControlClass = ControlClassOf<TVxBrushToolControl>();
  // Builds the mask once for the default Size, Opacity and Hardness; later option changes rebuild
  // it.
  TVxBrushTool::RebuildBrushMask();
}

void TVxBrushTool::RebuildBrushMask() {
  // Opacity is held to 0 to 255 by its row, so the cast to a byte keeps its value.
  BrushProfile(BrushMask, Size, static_cast<uint8_t>(Opacity), Hardness);
  TVxMaskDrawTool::RebuildBrushMask();
}

void TVxBrushTool::SetHardness(int32_t n) { Options().Set(*this, "Hardness", n); }

void TVxBrushTool::BindHardnessTrackBar(QSlider *bar) {
  HardnessTrackBar = bar;
  if (!bar) return;
  Options().Bind(*this, "Hardness");
  bar->setTickInterval(ByteRangeTicks);
  bar->setTickPosition(QSlider::TicksBelow);
}

const TVxToolOptions<TVxBrushTool> &TVxBrushTool::Options() {
  using T = TVxBrushTool;
  static const TVxToolOption<T> rows[] = {
      {.Word = "Hardness",
       .Label = [](const T &) { return Text(2009); },
       .Min = 0,
       .Max = 255,
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &T::Hardness,
       .Changed = [](T &tool) { tool.RebuildBrushMask(); },
       .Control = ToolControl<T, &T::HardnessTrackBar>,
       .Item = 3},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxBrushTool> &TVxBrushTool::DemoWords() {
  static const TVxDemoWordTable<TVxBrushTool> table = Options().WordTable();
  return table;
}

// --- TVxBrushToolControl -----------------------------------------------------

TVxRect TVxBrushToolControl::OutlineRect(const TVxMapMode &mapMode) const {
  // The centre is the middle of the image pixel under BrushPosition, in device units. If the map
  // mode doubles coordinates, position (10, 10) gives (20, 20, 22, 22) and centre (21, 21). Size
  // 10 then gives extent (0, 0, 20, 20), moved to (11, 11, 31, 31) and grown by one to (10, 10,
  // 32, 32).
  const TVxRect pixel = mapMode.LogicalToDeviceRect(
      {BrushPosition.X, BrushPosition.Y, BrushPosition.X + 1, BrushPosition.Y + 1});
  const int32_t cx = (pixel.Left + pixel.Right) / 2;
  const int32_t cy = (pixel.Top + pixel.Bottom) / 2;
  const auto *tool = qobject_cast<const TVxDrawTool *>(Tool);
  // Without a draw tool the outline is drawn for size 1; an empty extent, far zoomed out, becomes
  // one pixel at the centre.
  const int32_t size = tool ? tool->Size : 1;
  const TVxRect extent = mapMode.LogicalToDeviceRect({0, 0, size, size});
  TVxRect rect = extent.IsEmpty() ? TVxRect{cx, cy, cx + 1, cy + 1}
                                  : extent.Offset(cx - (extent.Left + extent.Right) / 2,
                                                  cy - (extent.Top + extent.Bottom) / 2);
  return {rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1};
}

void TVxBrushToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  // Inverting keeps the outline visible on any colour.
  canvas.DrawEllipse(OutlineRect(canvas.MapMode()), TVxRasterOp::NotXor, 1, 0x000000);
}

TVxRect TVxBrushToolControl::GetOverlayRect(const TVxMapMode &mapMode) const {
  TVxRect rect = mapMode.LogicalToDeviceRect(Bounds);
  // An empty device rect is widened to one pixel at its corner before the union.
  if (rect.IsEmpty()) rect = {rect.Left, rect.Top, rect.Left + 1, rect.Top + 1};
  // The outline may reach a pixel beyond the brush rectangle at any zoom.
  rect = UnionRect(rect, OutlineRect(mapMode));
  return {rect.Left - 2, rect.Top - 2, rect.Right + 2, rect.Bottom + 2};
}

// --- TVxCustomBlurBrushTool --------------------------------------------------

TVxCustomBlurBrushTool::TVxCustomBlurBrushTool(QObject *owner) : TVxToolWords(owner) {
  // Smoothing starts equal to Size, matching SmoothingFollowsSize, and the disc is built before
  // any stroke.
  Smoothing = Size;
  TVxCustomBlurBrushTool::RebuildSmoothingMask();
}

void TVxCustomBlurBrushTool::RebuildSmoothingMask() { Blur.SetSmoothing(Smoothing); }

void TVxCustomBlurBrushTool::SetSmoothing(int32_t n) { Options().Set(*this, "Smoothing", n); }

void TVxCustomBlurBrushTool::SizeChanged() {
  // The base rebuilds the mask and moves the controls first; then the disc follows through the
  // Smoothing row like any other setting.
  TVxBrushTool::SizeChanged();
  if (SmoothingFollowsSize) SetSmoothing(Size);
}

void TVxCustomBlurBrushTool::EndStroke() {
  // The averaging object closes its stroke state before the edit is committed and StrokeControl is
  // cleared.
  Blur.EndStroke();
  TVxBrushTool::EndStroke();
}

TVxBGR TVxCustomBlurBrushTool::BlurredColourAt(int32_t x, int32_t y) {
  // Outside an edit there is no backup to average, and a default colour is returned.
  if (!BackupPixels) return {};
  return Blur.ColourAt(*BackupPixels, x, y);
}

void TVxCustomBlurBrushTool::BindSmoothingTrackBar(QSlider *bar) {
  SmoothingTrackBar = bar;
  if (!bar) return;
  Options().Bind(*this, "Smoothing");
  // Smoothing shares the size range, so its ticks match those of the size slider.
  TenTicks(bar, MaxSize);
  bar->setTickPosition(QSlider::TicksBelow);
}

const TVxToolOptions<TVxCustomBlurBrushTool> &TVxCustomBlurBrushTool::Options() {
  using T = TVxCustomBlurBrushTool;
  static const TVxToolOption<T> rows[] = {
      {.Word = "Smoothing",
       .Label = [](const T &) { return Text(536); },
       .Range =
           [](const T &tool, int32_t &min, int32_t &max) {
             min = tool.MinSize;
             max = tool.MaxSize;
           },
       .OutOfRange = TVxOutOfRange::Ignore,
       .Value = &T::Smoothing,
       .Changed = [](T &tool) { tool.RebuildSmoothingMask(); },
       // Following the size, the size's own line already says it.
       .Recorded = [](const T &tool) { return !tool.SmoothingFollowsSize; },
       .Control = ToolControl<T, &T::SmoothingTrackBar>},
  };
  static const TVxToolOptions<T> options(rows);
  return options;
}

const TVxDemoWordTable<TVxCustomBlurBrushTool> &TVxCustomBlurBrushTool::DemoWords() {
  static const TVxDemoWordTable<TVxCustomBlurBrushTool> table = Options().WordTable();
  return table;
}
