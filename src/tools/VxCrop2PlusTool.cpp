/*
 * Runs cropping across views. The tool keeps one rectangle in image coordinates and the ratio it
 * is locked to, and each view's control steps through None, Drawing, Shown and Dragging as the
 * mouse presses, moves and releases. A press inside the image locks tool switching and starts
 * Drawing. The release makes the rectangle Shown, and presses on a handle or its inside drag it
 * until the next release. A release outside, Enter or Escape performs or cancels, and ResetControl
 * clears state, rectangle and lock. The frame's ratio and size edits feed SetRatio and
 * SizeEditChange, and ShowRectSize writes the size back.
 */
#include "tools/VxCrop2PlusTool.h"

#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "framework/VxText.h"
#include "platform/VirtualKeys.h"
#include "retouch/VxDarken.h"
#include "tools/VxToolHost.h"
#include "views/VxGraphicsView.h"
#include "views/VxViewCanvas.h"

namespace {

// Grows each side outward by `by`: {10, 10, 20, 20} by 5 gives {5, 5, 25, 25}.
TVxRect Inflate(const TVxRect &rect, int32_t by) {
  return {rect.Left - by, rect.Top - by, rect.Right + by, rect.Bottom + by};
}

// Unlisted codes, TopLeft and BottomRight among them, fall to the diagonal NWSE cursor.
int CursorOfHandle(int32_t code) {
  switch (code) {
    case CropHandleInside:
      return CursorSizeAll;
    case CropHandleTop:
    case CropHandleBottom:
      return CursorSizeNS;
    case CropHandleTopRight:
    case CropHandleBottomLeft:
      return CursorSizeNESW;
    case CropHandleRight:
    case CropHandleLeft:
      return CursorSizeWE;
    default:
      return CursorSizeNWSE;
  }
}

// Where a script moves before the tool's commands: the middle of the shown
// rectangle, else the tool's button.
bool CommandPoint(const TVxCrop2PlusTool &tool, const TVxProperties &, QPoint &screen) {
  // The middle is taken in view pixels, then mapped to the screen: device {100, 50, 300, 150}
  // gives view point (200, 100).
  if (TVxCrop2PlusToolControl *control = tool.ShownControl(); control && control->View) {
    const TVxRect d = control->DeviceCropRect();
    screen = control->View->mapToGlobal(QPoint((d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2));
    return true;
  }
  return DemoControlPoint(tool.Button, screen);
}

}  // namespace

// --- TVxCrop2PlusTool --------------------------------------------------------

TVxCrop2PlusTool::TVxCrop2PlusTool(QObject *owner) : TVxToolWords(owner) {
  setObjectName(QStringLiteral("Crop2PlusTool"));
  ToolName = QStringLiteral("Crop");
  ControlClass = ControlClassOf<TVxCrop2PlusToolControl>();
  LocksOtherTools = true;
  // The frame may be missing, so the connections are made only when it exists; the width edit
  // passes true and the height edit false.
  CropFrame = CreateToolButtonWithFrame<TVxCrop2PlusFrame>(Text(135), -1);
  if (CropFrame) {
    connect(CropFrame, &TVxCrop2PlusFrame::RatioChanged, this,
            [this](TVxCropRatio ratio) { SetRatio(ratio); });
    connect(CropFrame->WidthEdit, &QSpinBox::valueChanged, this,
            [this](int v) { SizeEditChange(true, v); });
    connect(CropFrame->HeightEdit, &QSpinBox::valueChanged, this,
            [this](int v) { SizeEditChange(false, v); });
  }
  Localize();
}

TVxCrop2PlusTool::~TVxCrop2PlusTool() = default;

TVxCrop2PlusToolControl *TVxCrop2PlusTool::CropControl(int index) const {
  return static_cast<TVxCrop2PlusToolControl *>(Control(index));
}

// Any state but None counts, Drawing and Dragging too, and the first such control in index order
// wins.
TVxCrop2PlusToolControl *TVxCrop2PlusTool::ShownControl() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (TVxCrop2PlusToolControl *control = CropControl(i);
        control->State != TVxCrop2PlusToolControl::StateNone)
      return control;
  return nullptr;
}

void TVxCrop2PlusTool::SetRatio(TVxCropRatio ratio) { Ratio = ratio; }

void TVxCrop2PlusTool::Perform() {
  TVxCrop2PlusToolControl *control = ShownControl();
  if (!control) return;
  // The rectangle is clipped to the image first: CropRect {-10, -10, 50, 50} on an image {0, 0,
  // 100, 100} crops to {0, 0, 50, 50}. The control is reset whether or not anything was cut.
  const TVxRect rect = IntersectRect(CropRect, control->ImageBounds());
  // An empty rectangle cuts nothing and leaves no step.
  if (!rect.IsEmpty()) CropTo(rect);
  control->ResetControl();
}

void TVxCrop2PlusTool::CropTo(const TVxRect &rect) {
  PerformImageOperation(TVxImageOperation::Crop(rect));
}

void TVxCrop2PlusTool::ShowRectSize() {
  // An empty rectangle leaves both the status bar and the edits as they were.
  if (CropRect.IsEmpty()) return;
  if (IVxToolHost *host = ToolHost()) host->ShowSizeStatus(CropRect.Width(), CropRect.Height());
  if (CropFrame) CropFrame->ShowSize(CropRect.Width(), CropRect.Height());
}

void TVxCrop2PlusTool::SizeEditChange(bool horizontal, int v) {
  TVxCrop2PlusToolControl *control = ShownControl();
  // Only a rectangle the user sees can be sized.
  if (!control || control->State != TVxCrop2PlusToolControl::StateShown) return;
  const TVxRect image = control->ImageBounds();
  const TVxCropExtent extent = horizontal ? TVxCropExtent{CropRect.Left, CropRect.Right}
                                          : TVxCropExtent{CropRect.Top, CropRect.Bottom};
  // ResizeCropExtent gets the chosen side's two edges and the image's length along that side.
  // Without a result, the edits are set back silently to the current size.
  const std::optional<TVxCropExtent> sized =
      ResizeCropExtent(extent, v, horizontal ? image.Width() : image.Height());
  if (!sized) {
    if (CropFrame) CropFrame->ShowSize(CropRect.Width(), CropRect.Height());
    return;
  }
  // Invalidating before and after the change repaints both the old rectangle and the new one.
  control->InvalidateArea();
  if (horizontal) {
    CropRect.Left = sized->Start;
    CropRect.Right = sized->End;
  } else {
    CropRect.Top = sized->Start;
    CropRect.Bottom = sized->End;
  }
  control->InvalidateArea();
  ShowRectSize();
}

void TVxCrop2PlusTool::ActivateTool() { TVxToolWords::ActivateTool(); }

void TVxCrop2PlusTool::CancelEdit() {
  // Every control holding a rectangle is reset, and each reset also unlocks tool switching.
  for (int i = 0; i < ControlCount(); ++i)
    if (CropControl(i)->State != TVxCrop2PlusToolControl::StateNone) CropControl(i)->ResetControl();
  TVxToolWords::CancelEdit();
}

void TVxCrop2PlusTool::DocumentClosing(TVxGraphicsDocument *document) {
  for (int i = 0; i < ControlCount(); ++i) {
    TVxCrop2PlusToolControl *control = CropControl(i);
    // Only controls whose view shows the closing document are reset; rectangles on other documents
    // stay.
    if (control->State != TVxCrop2PlusToolControl::StateNone && control->View &&
        control->View->Document() == document)
      control->ResetControl();
  }
  TVxToolWords::DocumentClosing(document);
}

// Undo waits while any control is in a state other than None.
bool TVxCrop2PlusTool::HoldsUndo() const { return ShownControl() != nullptr; }

void TVxCrop2PlusTool::UpdateControls() {
  TVxToolWords::UpdateControls();
  if (CropFrame) CropFrame->ArrangePanels();
}

void TVxCrop2PlusTool::Localize() {
  if (Button) {
    Button->setText(Text(135));
    Button->setToolTip(Text(135));
  }
}

void TVxCrop2PlusTool::LoadSettings(TVxSDFReader &reader) {
  // The section holds nothing yet; it is opened so that a later version's
  // values have their place.
  if (reader.OpenSection(1, SettingsGuid)) reader.CloseNode();
}

// Writes an empty section 1 under SettingsGuid, the section LoadSettings opens.
void TVxCrop2PlusTool::SaveSettings(TVxSDFWriter &writer) {
  writer.BeginSection(1, SettingsGuid);
  writer.EndNode();
}

const TVxDemoWordTable<TVxCrop2PlusTool> &TVxCrop2PlusTool::DemoWords() {
  using TTool = TVxCrop2PlusTool;
  // Built on the first call and shared afterwards; both words move the script to CommandPoint
  // before running.
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "Perform",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.Perform(); },
       .Point = CommandPoint},
      {.Word = "Cancel",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.CancelEdit(); },
       .Point = CommandPoint},
  };
  static const TVxDemoWordTable<TTool> table(words);
  return table;
}

// --- TVxCrop2PlusToolControl -------------------------------------------------

TVxCrop2PlusToolControl::TVxCrop2PlusToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view)
    : TVxGraphicsToolControl(tool, view) {}

TVxCrop2PlusToolControl::~TVxCrop2PlusToolControl() {
  // A view that goes with its rectangle shown must not leave the tools locked.
  if (State != StateNone && Tool)
    if (IVxToolHost *host = ToolHost()) host->UnlockToolSwitching();
}

TVxCrop2PlusTool *TVxCrop2PlusToolControl::CropTool() const {
  // Null when Tool is null or not the crop tool, which every caller checks.
  return qobject_cast<TVxCrop2PlusTool *>(Tool);
}

TVxRect TVxCrop2PlusToolControl::ImageBounds() const {
  // Without a view or document the bounds are an empty rectangle.
  TVxGraphicsDocument *document = View ? View->Document() : nullptr;
  return document ? document->WorkingArea() : TVxRect{};
}

TVxRect TVxCrop2PlusToolControl::DeviceCropRect() const {
  TVxCrop2PlusTool *tool = CropTool();
  if (!tool || !View) return {};
  return View->MapMode().LogicalToDeviceRect(tool->CropRect);
}

TVxRect TVxCrop2PlusToolControl::GetOverlayRect(const TVxMapMode &mapMode) const {
  const TVxRect image = mapMode.LogicalToDeviceRect(ImageBounds());
  // In Shown the handles stick out, so the overlay grows by HandleReach on each side; in other
  // states it is the image in device pixels.
  return State == StateShown ? Inflate(image, HandleReach) : image;
}

void TVxCrop2PlusToolControl::InvalidateRects(const TVxRect &before, const TVxRect &after) {
  if (!View) return;
  // The handles and the focus frame reach a little beyond the rectangle.
  const TVxRect area = UnionRect(before, after);
  // One pixel beyond HandleReach is added; nothing is invalidated when both rectangles are empty.
  if (!area.IsEmpty()) View->InvalidateRect(Inflate(area, HandleReach + 1));
}

void TVxCrop2PlusToolControl::ResetControl() {
  // This runs while State still holds its old value, before anything is cleared.
  InvalidateArea();
  const bool wasShown = State != StateNone;
  State = StateNone;
  DragHandle = CropHandleNone;
  TVxCrop2PlusTool *tool = CropTool();
  // CropRect is shared by every view's control, so resetting any one control clears it for all.
  if (tool) tool->CropRect = {};
  IVxToolHost *host = ToolHost();
  // Unlocking happens on every reset, whether or not a rectangle was shown.
  if (host) host->UnlockToolSwitching();
  // The status bar showed the rectangle's size; it describes the image again.
  if (wasShown && host && View && View->Document()) {
    const TVxRect image = ImageBounds();
    host->ShowSizeStatus(image.Width(), image.Height());
  }
}

void TVxCrop2PlusToolControl::RecordCommand(const char *word) {
  TVxCrop2PlusTool *tool = CropTool();
  if (!tool || !tool->DemoPlayback || !tool->DemoPlayback->IsRecording()) return;
  // A recorded command is a curved move to the command point, written through DemoWords, then the
  // tool name joined to the word: "Crop" and "Perform" give "CropPerform".
  TVxCrop2PlusTool::DemoWords().RecordAt(tool->DemoPlayback, "MouseCurvedMove", tool->ToolName,
                                         word);
  RecordDemoLine(tool->DemoPlayback, (tool->ToolName + QLatin1String(word)).toStdString());
}

void TVxCrop2PlusToolControl::CancelCrop(bool record) {
  // The point of the command's line is the rectangle: written while it shows.
  if (record) RecordCommand("Cancel");
  // The tool's CancelEdit resets every control holding a rectangle, this one included, before
  // State is cleared here too.
  if (TVxCrop2PlusTool *tool = CropTool()) tool->CancelEdit();
  State = StateNone;
  InvalidateArea();
}

void TVxCrop2PlusToolControl::PerformCrop(bool record) {
  if (record) RecordCommand("Perform");
  // Perform crops through the tool's shown control, the first one not in None, and resets it.
  if (TVxCrop2PlusTool *tool = CropTool()) tool->Perform();
  State = StateNone;
  InvalidateArea();
}

void TVxCrop2PlusToolControl::Activate() {
  TVxGraphicsToolControl::Activate();
  SetVisible(true);
}

void TVxCrop2PlusToolControl::Deactivate() {
  SetVisible(false);
  TVxGraphicsToolControl::Deactivate();
}

bool TVxCrop2PlusToolControl::GetCursor(TVxShiftState, const TVxPoint &point, int &cursor) {
  if (!Active) return false;
  // With no rectangle, the cross shows anywhere in the view.
  if (State == StateNone) {
    cursor = CursorCross;
    return true;
  }
  if (State != StateShown) return false;
  const int32_t code = HitTestCropHandles(DeviceCropRect(), point);
  // Codes below CropHandleInside are misses, so a point off the rectangle and its handles sets no
  // cursor.
  if (code < CropHandleInside) return false;
  cursor = CursorOfHandle(code);
  return true;
}

bool TVxCrop2PlusToolControl::MouseDown(TVxMouseButton, TVxShiftState, const TVxPoint &point) {
  TVxCrop2PlusTool *tool = CropTool();
  if (!Active || !tool || !View) return false;
  // A first press must fall inside the image in device pixels; a press outside returns false and
  // locks nothing.
  if (State == StateNone) {
    const TVxRect image = View->MapMode().LogicalToDeviceRect(ImageBounds());
    if (!image.Contains(point.X, point.Y)) return false;
    if (IVxToolHost *host = ToolHost()) host->LockToolSwitching();
    Anchor = View->MapMode().DeviceToLogical(point);
    // The rectangle starts one pixel square at the press: Anchor (40, 30) gives {40, 30, 41, 31}.
    tool->CropRect = {Anchor.X, Anchor.Y, Anchor.X + 1, Anchor.Y + 1};
    State = StateDrawing;
    InvalidateRects(DeviceCropRect(), {});
    return true;
  }
  if (State == StateShown) {
    DragHandle = HitTestCropHandles(DeviceCropRect(), point);
    // A press on neither a handle nor the inside returns false and leaves the state Shown.
    if (DragHandle < CropHandleInside) return false;
    Anchor = View->MapMode().DeviceToLogical(point);
    // StartRect keeps the rectangle as it was at the press, so each move applies the whole offset
    // from Anchor to it instead of adding steps.
    StartRect = tool->CropRect;
    InvalidateArea();
    State = StateDragging;
    return true;
  }
  return false;
}

bool TVxCrop2PlusToolControl::MouseMove(TVxShiftState, const TVxPoint &point) {
  TVxCrop2PlusTool *tool = CropTool();
  if (!Active || !tool || !View) return false;
  const TVxPoint q = View->MapMode().DeviceToLogical(point);
  const TVxRect image = ImageBounds();
  bool handled = false;
  if (State == StateDrawing) {
    const TVxRect before = DeviceCropRect();
    // SpanCropRect builds the rectangle from Anchor to the pointer under the ratio, and
    // AcceptCropRect weighs it against the current rectangle and the image.
    tool->CropRect =
        AcceptCropRect(tool->CropRect, SpanCropRect(Anchor, q, tool->Ratio), image, true);
    InvalidateRects(before, DeviceCropRect());
    handled = true;
  } else if (State == StateDragging && DragHandle >= CropHandleInside) {
    // Offsets count from the press: Anchor (100, 100) and pointer (110, 95) give dx 10 and dy -5.
    const int32_t dx = q.X - Anchor.X, dy = q.Y - Anchor.Y;
    // The inside moves the whole rectangle within the image; a handle moves its edges, and the
    // ratio then constrains them.
    const TVxRect candidate =
        DragHandle == CropHandleInside
            ? MoveCropRect(StartRect, dx, dy, image)
            : ConstrainCropRect(DragHandle, DragCropEdges(StartRect, DragHandle, dx, dy),
                                tool->Ratio);
    const TVxRect next = AcceptCropRect(tool->CropRect, candidate, image, false);
    const TVxRect before = DeviceCropRect();
    tool->CropRect = next;
    const TVxRect after = DeviceCropRect();
    if (after != before) InvalidateRects(before, after);
    handled = true;
  }
  // The size is shown in every state but None, so hovering over a shown rectangle refreshes it
  // too.
  if (State != StateNone) tool->ShowRectSize();
  return handled;
}

bool TVxCrop2PlusToolControl::MouseUp(TVxMouseButton button, TVxShiftState, const TVxPoint &point) {
  TVxCrop2PlusTool *tool = CropTool();
  if (!Active || !tool || !View || State == StateNone) return false;
  if (State == StateShown) {
    const TVxPoint q = View->MapMode().DeviceToLogical(point);
    // A release inside the shown rectangle is consumed but does nothing. Outside it, left performs
    // and right cancels, neither recorded.
    if (!tool->CropRect.Contains(q.X, q.Y)) {
      if (button == TVxMouseButton::Left)
        PerformCrop(false);
      else if (button == TVxMouseButton::Right)
        CancelCrop(false);
    }
    return true;
  }
  // A click without a drag leaves nothing to show, so nothing stays locked.
  if (State == StateDrawing && tool->CropRect.IsEmpty()) {
    ResetControl();
    return true;
  }
  // Invalidating on both sides of the state change repaints the old overlay and the new one, which
  // grows by the handles in Shown.
  InvalidateArea();
  State = StateShown;
  InvalidateArea();
  tool->ShowRectSize();
  return true;
}

bool TVxCrop2PlusToolControl::KeyDown(int key, TVxShiftState) {
  if (!Active || State == StateNone) return false;
  // While a rectangle exists every key is consumed, but only Escape and Return act.
  if (key == platform::VkEscape)
    CancelCrop(true);
  else if (key == platform::VkReturn)
    PerformCrop(true);
  return true;
}

void TVxCrop2PlusToolControl::PaintOverlay(TVxViewCanvas &canvas) {
  if (State == StateNone) return;
  const TVxMapMode &mapMode = canvas.MapMode();
  TVxCrop2PlusTool *tool = CropTool();
  if (!tool) return;
  const TVxRect d = mapMode.LogicalToDeviceRect(tool->CropRect);
  if (d.IsEmpty()) return;
  // Drawing shows only the focus frame; Shown and Dragging also darken the image outside the
  // rectangle.
  if (State == StateShown || State == StateDragging) {
    const TVxRect image = mapMode.LogicalToDeviceRect(ImageBounds());
    canvas.DarkenAround(image, d, CropShadeAmount);
  }
  if (State == StateShown) {
    static constexpr int32_t order[] = {
        CropHandleTop,    CropHandleTopLeft,    CropHandleRight, CropHandleTopRight,
        CropHandleBottom, CropHandleBottomLeft, CropHandleLeft,  CropHandleBottomRight};
    // An inverted square, then its inside inverted back: a one-pixel frame.
    for (int32_t code : order) {
      const TVxPoint h = CropHandlePoint(d, code);
      // Each handle is a 9-pixel square around its point, with the 7-pixel square inside it
      // inverted back.
      canvas.InvertRect({h.X - 4, h.Y - 4, h.X + 5, h.Y + 5});
      canvas.InvertRect({h.X - 3, h.Y - 3, h.X + 4, h.Y + 4});
    }
  }
  // The focus frame is drawn last, over the shading and the handles.
  canvas.DrawFocusRect(d);
}
