/*
 * Shows a graphics document through a hidden document view object and hands pointer, wheel and key
 * input to the input view objects, last added first, until one takes it. While a demo recorder is
 * recording, presses, drags and releases are also written as script lines in image coordinates.
 * Entering and leaving the image is tracked in FMouseInside, and the status sink is told the
 * position and colour under the pointer. Zooming moves through a fixed ladder of steps and keeps
 * the image point under the pointer in place.
 */
#include "views/VxGraphicsView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "platform/VirtualKeys.h"

// Ascending from 1/16 to 16/1; ZoomInStep and ZoomOutStep depend on this order.
const std::array<TVxZoom, 21> ZoomSteps = {{
    {1, 16}, {1, 12}, {1, 8}, {1, 7}, {1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2},  {3, 4},  {1, 1},
    {3, 2},  {2, 1},  {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {12, 1}, {16, 1},
}};

namespace {

// Expresses a ratio in thousandths so zooms written as different fractions compare as integers,
// e.g. 3/4 gives 750 and 1/1 gives 1000.
int32_t PerMille(int32_t numerator, int32_t denominator) {
  return MulDiv(1000, numerator, denominator);
}

TVxShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TVxShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ShiftKey;
  if (modifiers & Qt::AltModifier) shift |= AltKey;
  if (modifiers & Qt::ControlModifier) shift |= CtrlKey;
  if (buttons & Qt::LeftButton) shift |= LeftButtonDown;
  if (buttons & Qt::RightButton) shift |= RightButtonDown;
  if (buttons & Qt::MiddleButton) shift |= MiddleButtonDown;
  return shift;
}

TVxShiftState ShiftStateOf(const QInputEvent *event, Qt::MouseButtons buttons) {
  return ShiftStateOf(event->modifiers(), buttons);
}

// Buttons other than these three return false and leave button unset; the callers then drop the
// event.
bool ButtonOf(Qt::MouseButton qtButton, TVxMouseButton &button) {
  switch (qtButton) {
    case Qt::LeftButton:
      button = TVxMouseButton::Left;
      return true;
    case Qt::RightButton:
      button = TVxMouseButton::Right;
      return true;
    case Qt::MiddleButton:
      button = TVxMouseButton::Middle;
      return true;
    default:
      return false;
  }
}

TVxPoint ClientPoint(const QMouseEvent *event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

// Keys the tools keep for themselves instead of letting them move the focus
// or trigger the window's default buttons.
bool IsClaimedKey(int virtualKey) {
  switch (virtualKey) {
    case platform::VkCancel:
    case platform::VkReturn:
    case platform::VkEscape:
    case platform::VkLeft:
    case platform::VkUp:
    case platform::VkRight:
    case platform::VkDown:
    case platform::VkExecute:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Picks the first step strictly above the current zoom: at 1/1 (1000) it gives 3/2, and between
// steps, e.g. 5/8 (625), it gives 3/4. At 16/1 or beyond it returns 16/1, so zooming in stops
// there.
TVxZoom ZoomInStep(int32_t devExt, int32_t logExt) {
  const int32_t current = PerMille(devExt, logExt);
  for (const TVxZoom &step : ZoomSteps)
    if (PerMille(step.Numerator, step.Denominator) > current) return step;
  return ZoomSteps.back();
}

// Scans from the top for the first step strictly below: 1/1 gives 3/4, and at 1/16 or less it
// returns 1/16.
TVxZoom ZoomOutStep(int32_t devExt, int32_t logExt) {
  const int32_t current = PerMille(devExt, logExt);
  for (size_t i = ZoomSteps.size(); i-- > 0;)
    if (PerMille(ZoomSteps[i].Numerator, ZoomSteps[i].Denominator) < current) return ZoomSteps[i];
  return ZoomSteps.front();
}

TVxGraphicDocumentView::TVxGraphicDocumentView(TVxGraphicsDocument *document)
    : TVxViewObject(InitialFlags), Document(document) {
  UpdateBounds();
}

void TVxGraphicDocumentView::UpdateBounds() {
  // A view without a document has empty bounds.
  Bounds = Document ? Document->Image.BoundsRect() : TVxRect{};
}

void TVxGraphicDocumentView::PaintBody(TVxViewCanvas &canvas) {
  if (!Document) return;
  const TVxRect source = Document->Image.BoundsRect();
  const TVxRect dest = canvas.MapMode().LogicalToDeviceRect(source);
  // The surface is written directly, so each part of the clip region is
  // drawn on its own: a body above may have cut a hole in it.
  canvas.ForEachClipRect(dest, [&](const TVxRect &part) {
    Document->Image.Draw(canvas.Pixels(), dest, &source, &part);
  });
  // Once the image is drawn its area is cut out of the clip, so later painting leaves it alone.
  canvas.ExcludeClipRect(dest);
}

TVxGraphicsView::TVxGraphicsView(TVxGraphicsDocument *document, QWidget *parent)
    : TVxScrollViewControl(parent), FDocument(document) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Registered so DocumentChanged refreshes the scroll range; the destructor removes the listener.
  if (FDocument) FDocument->AddListener(this);
  FDocumentView = Objects().Add(std::make_unique<TVxGraphicDocumentView>(FDocument));
  FDocumentView->SetVisible(false);
  // Over a scroll bar the pointer has left the image.
  HorizontalScrollBar()->installEventFilter(this);
  VerticalScrollBar()->installEventFilter(this);
}

TVxGraphicsView::~TVxGraphicsView() {
  if (FDocument) FDocument->RemoveListener(this);
  Objects().Clear();
}

// Returns the three bytes in stored order, or black when there is no 24-bit image or the point
// lies outside it; ShowStatus reads them as blue, green, red.
std::array<uint8_t, 3> TVxGraphicsView::PixelAt(const TVxPoint &point) const {
  const TVxPixels *pixels = FDocument ? FDocument->ImagePixels() : nullptr;
  if (pixels == nullptr || pixels->Format != PixelFormat24 ||
      !pixels->GetBounds().Contains(point.X, point.Y))
    return {0, 0, 0};
  const uint8_t *p = pixels->PixelAddress(point.X, point.Y);
  return {p[0], p[1], p[2]};
}

void TVxGraphicsView::SetDocumentBounds(const TVxRect &bounds) { FDocumentView->SetBounds(bounds); }

void TVxGraphicsView::DocumentChanged(TVxDocument *) { UpdateScrollRange(); }

// Only the X extents are read; SetZoomAround always sets X and Y alike.
TVxZoom TVxGraphicsView::Zoom() const { return {MapMode().DevExtX, MapMode().LogExtX}; }

void TVxGraphicsView::SetZoom(int32_t numerator, int32_t denominator) {
  const TVxRect client = ClientRect();
  SetZoomAround(numerator, denominator, QPoint(client.Width() / 2, client.Height() / 2));
}

// Non-positive parts are ignored. The image point under the given client point is found before the
// extents change, and PlaceAt puts it back under that same point: if image point (40, 20) was
// under the pointer at 1/1, it is still there at 2/1.
void TVxGraphicsView::SetZoomAround(int32_t numerator, int32_t denominator, const QPoint &client) {
  if (numerator <= 0 || denominator <= 0) return;
  const TVxPoint fixed = {client.x(), client.y()};
  const TVxPoint image = MapMode().DeviceToLogical(fixed);
  MapMode().DevExtX = MapMode().DevExtY = numerator;
  MapMode().LogExtX = MapMode().LogExtY = denominator;
  PlaceAt(image, fixed);
  // The tools see a move at the new zoom, as if the pointer had moved.
  if (FMouseInside) {
    const QPoint p = mapFromGlobal(QCursor::pos());
    MouseMove(ShiftStateOf(QApplication::keyboardModifiers(), QApplication::mouseButtons()),
              {p.x(), p.y()});
  }
  UpdateCursor();
}

// Stops at the first input object that returns true and reports whether any did.
template <class F>
bool TVxGraphicsView::Offer(F &&f) {
  for (size_t i = Objects().Count(); i-- > 0;) {
    auto *input = dynamic_cast<TVxInputViewObject *>(Objects()[i]);
    if (input == nullptr) continue;
    try {
      if (f(*input)) return true;
    } catch (...) {
      // An object that failed has had its say; nobody below hears of it.
      return true;
    }
  }
  return false;
}

template <class F>
void TVxGraphicsView::TellAll(F &&f) {
  for (size_t i = Objects().Count(); i-- > 0;) {
    // An object removed during its call can shrink the list, so indices past the end are skipped.
    if (i >= Objects().Count()) continue;  // an object went while it was told
    if (auto *input = dynamic_cast<TVxInputViewObject *>(Objects()[i])) f(*input);
  }
}

IVxDemoRecorder *TVxGraphicsView::Recorder() const {
  TVxEditor *editor = FDocument ? FDocument->Editor() : nullptr;
  IVxDemoRecorder *recorder = editor ? editor->DemoRecorder() : nullptr;
  // Null unless a recorder exists and is recording, so a single null check covers both.
  return recorder && recorder->IsRecording() ? recorder : nullptr;
}

const TVxDemoWordTable<TVxGraphicsView> &TVxGraphicsView::DemoWords() {
  using TWord = TVxDemoWord<TVxGraphicsView>;
  static const TWord words[] = {
      {.Word = ImageWord.data(),
       .Args = TVxDemoArgs::Point,
       .Point =
           [](const TVxGraphicsView &view, const TVxProperties &params, QPoint &screen) {
             int32_t x = 0, y = 0;
             // Parameters 1 and 2 are the image x and y; without either number the word gives no
             // point.
             if (!DemoParamNumber(params, 1, x) || !DemoParamNumber(params, 2, y)) return false;
             // Image coordinates go through the current map mode, so the same script line hits the
             // same image pixel at any zoom.
             const TVxPoint p = view.MapMode().LogicalToDevice({x, y});
             screen = view.mapToGlobal(QPoint(p.X, p.Y));
             return true;
           }},
  };
  static const TVxDemoWordTable<TVxGraphicsView> table(words);
  return table;
}

void TVxGraphicsView::RecordPointLine(std::string_view command, const TVxPoint &p) {
  DemoWords().RecordAt(Recorder(), command, {}, ImageWord, {p.X, p.Y});
}

void TVxGraphicsView::MouseDown(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) {
  if (IVxDemoRecorder *recorder = Recorder()) {
    const TVxPoint p = MapMode().DeviceToLogical(point);
    FRecordPoint = p;
    // The move line comes first; it is "MouseMove" while a recorded button is down and
    // "MouseCurvedMove" otherwise.
    RecordPointLine(FRecordButtonDown ? "MouseMove" : "MouseCurvedMove", p);
    if (recorder->ShowMessages())
      RecordDemoLine(recorder, "Message", {recorder->MessageText().toStdString()});
    // Only left and right presses become down lines; a middle press records just the move.
    if (button == TVxMouseButton::Left || button == TVxMouseButton::Right) {
      RecordPointLine(button == TVxMouseButton::Left ? "MouseDown" : "MouseRightDown", p);
      FRecordButtonDown = true;
    }
  }
  Offer([&](TVxInputViewObject &o) { return o.MouseDown(button, shift, point); });
  QueryCursor(shift, point);
}

void TVxGraphicsView::MouseMove(TVxShiftState shift, const TVxPoint &point) {
  if (Recorder() && FRecordButtonDown) {
    const TVxPoint p = MapMode().DeviceToLogical(point);
    // A line is written only when the image point changes, so at high zoom several screen moves
    // within one image pixel make a single "MouseTo".
    if (p != FRecordPoint) {
      FRecordPoint = p;
      RecordPointLine("MouseTo", p);
    }
  }
  // The first move after leaving starts a new stay, telling every object before this move is
  // offered.
  if (!FMouseInside) EnterSequence();
  ShowStatus(point);
  Offer([&](TVxInputViewObject &o) { return o.MouseMove(shift, point); });
  QueryCursor(shift, point);
}

void TVxGraphicsView::MouseUp(TVxMouseButton button, TVxShiftState shift, const TVxPoint &point) {
  if (Recorder()) {
    const TVxPoint p = MapMode().DeviceToLogical(point);
    FRecordPoint = p;
    // Only left and right releases write an up line and clear the flag, but every release while
    // recording adds the half-second pause.
    if (button == TVxMouseButton::Left || button == TVxMouseButton::Right) {
      RecordPointLine(button == TVxMouseButton::Left ? "MouseUp" : "MouseRightUp", p);
      FRecordButtonDown = false;
    }
    RecordDemoLine(Recorder(), "Pause", {0.5});
  }
  Offer([&](TVxInputViewObject &o) { return o.MouseUp(button, shift, point); });
  QueryCursor(shift, point);
}

void TVxGraphicsView::EnterSequence() {
  FMouseInside = true;
  TellAll([](TVxInputViewObject &o) { o.MouseEnter(); });
  // Focus is taken only in the active window, so passing over a background window does not pull it
  // forward.
  if (window()->isActiveWindow() && !hasFocus()) setFocus(Qt::MouseFocusReason);
}

void TVxGraphicsView::LeaveSequence() {
  if (!FMouseInside) return;
  FMouseInside = false;
  TellAll([](TVxInputViewObject &o) { o.MouseLeave(); });
  // An empty status clears the display.
  if (StatusSink != nullptr) StatusSink->ShowPointerStatus({});
}

void TVxGraphicsView::ShowStatus(const TVxPoint &client) {
  if (StatusSink == nullptr) return;
  const TVxPoint p = MapMode().DeviceToLogical(client);
  const TVxPixels *pixels = FDocument ? FDocument->ImagePixels() : nullptr;
  // Points off the image show an empty status rather than a colour.
  if (pixels == nullptr || !pixels->GetBounds().Contains(p.X, p.Y)) {
    StatusSink->ShowPointerStatus({});
    return;
  }
  const std::array<uint8_t, 3> bgr = PixelAt(p);
  // Swapped from stored blue-green-red order to red, green, blue.
  StatusSink->ShowPointerStatus({p.X, p.Y, bgr[2], bgr[1], bgr[0], true});
}

void TVxGraphicsView::QueryCursor(TVxShiftState shift, const TVxPoint &point) {
  int cursor = CursorDefault;
  // The default cursor stays unless an object sets one and returns true.
  Offer([&](TVxInputViewObject &o) { return o.GetCursor(shift, point, cursor); });
  setCursor(ScreenCursor(cursor));
}

void TVxGraphicsView::UpdateCursor() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  QueryCursor(ShiftStateOf(QApplication::keyboardModifiers(), QApplication::mouseButtons()),
              {p.x(), p.y()});
}

bool TVxGraphicsView::MouseWheelHandler(TVxShiftState shift, int delta, const QPoint &screenPoint) {
  // High-resolution wheels and touch pads send parts of a notch. The parts
  // add up until they make one; turning back starts afresh. A burst of many
  // notches in one event is held to what a hand can turn.
  constexpr int Notch = 120, MostNotches = 16;
  // Example: two deltas of 60 leave rest 60, then make 120, one notch, rest 0. With rest 60, a
  // delta of -120 first resets rest to 0 and gives one notch down. A delta of 5000 is clamped to
  // 1920, sixteen notches.
  if ((WheelRest < 0 && delta > 0) || (WheelRest > 0 && delta < 0)) WheelRest = 0;
  WheelRest += std::clamp(delta, -Notch * MostNotches, Notch * MostNotches);
  // Division truncates towards zero, so the rest keeps the sign of the turn.
  const int notches = WheelRest / Notch;
  WheelRest -= notches * Notch;
  const QPoint p = mapFromGlobal(screenPoint);
  for (int i = 0; i < std::abs(notches); ++i) WheelNotch(shift, notches > 0 ? 1 : -1, p);
  // Always reports the wheel as handled.
  return true;
}

void TVxGraphicsView::WheelNotch(TVxShiftState shift, int notch, const QPoint &p) {
  // Ctrl and the wheel zoom in every tool, as everywhere else on a desktop,
  // and towards what the user points at; the plain wheel stays the brush's.
  if (shift & CtrlKey) {
    const TVxZoom zoom = Zoom();
    // Each notch moves one step on the zoom ladder, towards the point under the pointer.
    const TVxZoom step = notch > 0 ? ZoomInStep(zoom.Numerator, zoom.Denominator)
                                   : ZoomOutStep(zoom.Numerator, zoom.Denominator);
    SetZoomAround(step.Numerator, step.Denominator, p);
    return;
  }
  if (Offer([&](TVxInputViewObject &o) { return o.MouseWheel(shift, notch, {p.x(), p.y()}); }))
    return;
  // No tool wants the wheel: Shift scrolls sideways, and so does a plain
  // wheel when only the width overflows.
  WheelScroll(notch, (shift & ShiftKey) != 0 || VerticalScrollBar()->isHidden());
}

void TVxGraphicsView::mousePressEvent(QMouseEvent *event) {
  TVxMouseButton button;
  // Presses of other buttons return before reaching the tools.
  if (!ButtonOf(event->button(), button)) return;
  event->accept();
  MouseDown(button, ShiftStateOf(event, event->buttons()), ClientPoint(event));
}

void TVxGraphicsView::mouseDoubleClickEvent(QMouseEvent *event) {
  // The second press of a double click is a press like any other, marked.
  TVxMouseButton button;
  if (!ButtonOf(event->button(), button)) return;
  event->accept();
  MouseDown(button, ShiftStateOf(event, event->buttons()) | DoubleClick, ClientPoint(event));
}

void TVxGraphicsView::mouseMoveEvent(QMouseEvent *event) {
  event->accept();
  MouseMove(ShiftStateOf(event, event->buttons()), ClientPoint(event));
}

void TVxGraphicsView::mouseReleaseEvent(QMouseEvent *event) {
  TVxMouseButton button;
  if (!ButtonOf(event->button(), button)) return;
  event->accept();
  MouseUp(button, ShiftStateOf(event, event->buttons()), ClientPoint(event));
}

void TVxGraphicsView::wheelEvent(QWheelEvent *event) {
  const QPoint angle = event->angleDelta();
  // Vertical turning wins; the horizontal delta is used only when there is none.
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // Touch pads report phases without movement: no notch at all.
  if (delta != 0 && MouseWheelHandler(ShiftStateOf(event, event->buttons()), delta,
                                      event->globalPosition().toPoint())) {
    event->accept();
    return;
  }
  // Ignored, so Qt passes the event on to the parent.
  event->ignore();
}

void TVxGraphicsView::keyPressEvent(QKeyEvent *event) { KeyEvent(event, true); }

void TVxGraphicsView::keyReleaseEvent(QKeyEvent *event) {
  // An auto-repeated key stays down: only the final release is a key up.
  if (event->isAutoRepeat()) {
    event->accept();
    return;
  }
  KeyEvent(event, false);
}

void TVxGraphicsView::KeyEvent(QKeyEvent *event, bool down) {
  // A key with no virtual code (0) is offered to no object.
  const int key = platform::VirtualKeyFromQt(event->key(), event->modifiers());
  // Key events carry no buttons, so the application's current buttons are used.
  const TVxShiftState shift = ShiftStateOf(event, QApplication::mouseButtons());
  const bool handled = key != 0 && Offer([&](TVxInputViewObject &o) {
                         return down ? o.KeyDown(key, shift) : o.KeyUp(key, shift);
                       });
  // Claimed keys are accepted even when no tool took them, so they never move the focus.
  if (handled || IsClaimedKey(key))
    event->accept();
  else
    event->ignore();
  // Every key press and release refreshes the cursor, since modifiers can change what the tools
  // show.
  UpdateCursor();
}

bool TVxGraphicsView::event(QEvent *event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Accepting the override makes Qt deliver these keys as key presses instead of firing
    // shortcuts.
    if (IsClaimedKey(platform::VirtualKeyFromQt(key->key(), key->modifiers()))) {
      event->accept();
      return true;
    }
  }
  return TVxScrollViewControl::event(event);
}

bool TVxGraphicsView::eventFilter(QObject *watched, QEvent *event) {
  // Both scroll bars are watched; entering either ends the pointer's stay in the image.
  if (event->type() == QEvent::Enter) LeaveSequence();
  return TVxScrollViewControl::eventFilter(watched, event);
}

void TVxGraphicsView::leaveEvent(QEvent *event) {
  LeaveSequence();
  TVxScrollViewControl::leaveEvent(event);
}
