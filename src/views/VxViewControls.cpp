/*
 * Runs the paint cycle of a stack of view objects and the scrolling around it. PaintObjects paints
 * the bodies from the top object down, fills what is left of the clip with the background, then
 * pops the pending overlays. The scroll position is the device origin of the map mode: while
 * content is in range DevOrgX and DevOrgY lie between minus the range and zero, and each scroll
 * bar shows the negated origin. ComputeScroll works out the ranges and a correction.
 * UpdateScrollRange, resizeEvent and PlaceAt apply that correction and then refit the bars, and
 * bar input goes through BarAction and BarMoved, which shift the origin and scroll the window
 * pixels.
 */
#include "views/VxViewControls.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace {

QRect ToQRect(const TVxRect &rect) { return {rect.Left, rect.Top, rect.Width(), rect.Height()}; }

// The origin correction on one axis: centre content narrower than the window,
// else pull an origin that went past either end back to it.
int32_t Correction(int32_t range, int32_t origin) {
  if (range < 0) return (-range) / 2 - origin;
  if (origin < -range) return -range - origin;
  if (origin > 0) return -origin;
  return 0;
}

// A delta that would push the origin past -range or above 0 is cut so it just reaches the end:
// range 500, origin -450 and delta -100 give -50. A range of zero or less allows no scroll.
void ClampAxis(int32_t &delta, int32_t origin, int32_t range) {
  if (delta == 0) return;
  if (range <= 0) {
    delta = 0;
  } else if (delta < 0) {
    // Never turns a drag round when the origin already lies past the end.
    delta = std::max(delta, std::min(0, -range - origin));
  } else {
    delta = std::min(delta, std::max(0, -origin));
  }
}

void ConfigureBar(QScrollBar *bar, int32_t range, int32_t page, int32_t position,
                  int32_t lineStep) {
  // The bar runs from 0 to range and its value is the negated origin, so a bar value of 120 means
  // DevOrg -120.
  bar->setRange(0, std::max(0, range));
  bar->setPageStep(std::max(1, page));
  bar->setSingleStep(lineStep);
  bar->setValue(position);
  bar->setHidden(range <= 0);
}

}  // namespace

TVxViewControl::TVxViewControl(QWidget *parent) : QWidget(parent) {
  // Every pixel comes from the off-screen image: nothing to erase first, and
  // a resize repaints only what became visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_StaticContents);
  setAutoFillBackground(false);
}

TVxViewControl::~TVxViewControl() {
  // Objects may still call on the view while they go.
  FObjects.Clear();
}

void TVxViewControl::paintEvent(QPaintEvent *event) { PaintRegion(this, event->region()); }

void TVxViewControl::InvalidateRect(const TVxRect &rect) {
  if (!rect.IsEmpty()) update(ToQRect(rect));
}

void TVxViewControl::PaintRegion(QPaintDevice *target, const QRegion &updateRegion) {
  if (!FViewCanvas.BeginPaint(target, updateRegion)) return;
  PaintObjects();
  FViewCanvas.EndPaint();
}

void TVxViewControl::PaintObjects() {
  TVxViewCanvas &canvas = FViewCanvas;
  const TVxMapMode &map = canvas.MapMode();
  // Bodies from the top down; each keeps the clip it met for its overlay.
  for (size_t i = FObjects.Count(); i-- > 0;) {
    TVxViewObject *object = FObjects[i];
    if (object == nullptr || !object->IsVisible()) continue;
    // Objects whose update rect misses the clip as it stands at this point are skipped entirely,
    // together with their overlay and PaintDone.
    if (!canvas.RectVisible(object->GetUpdateRect(map))) continue;
    if (!object->CanPaint(canvas)) continue;
    bool pushed = false;
    // The push happens before PaintBody, so the clip stored for the overlay is the one the object
    // met before its body was painted.
    if (object->HasFlag(ViewObjectOverlay) && canvas.RectVisible(object->GetOverlayRect(map))) {
      canvas.PushState(object);
      pushed = true;
    }
    if (object->HasFlag(ViewObjectBody) && canvas.RectVisible(object->GetBodyRect(map)))
      object->PaintBody(canvas);
    // Objects with a pending overlay get PaintDone after PaintOverlay instead, so every object
    // that passed CanPaint gets it once.
    if (!pushed) object->PaintDone();
  }
  // FillRect clips to the region, so only the parts of the clip box that are still in the clip
  // take the background.
  if (!canvas.ClipRegion().isEmpty()) canvas.FillRect(canvas.ClipBox(), canvas.BackgroundColour);
  // Overlays from the bottom up.
  TVxViewObject *object = nullptr;
  while (canvas.PopState(object)) {
    object->PaintOverlay(canvas);
    object->PaintDone();
  }
}

TVxScrollViewControl::TVxScrollViewControl(QWidget *parent) : TVxViewControl(parent) {
  HorzBar = new QScrollBar(Qt::Horizontal, this);
  VertBar = new QScrollBar(Qt::Vertical, this);
  Corner = new QWidget(this);
  Corner->setAutoFillBackground(true);
  for (QScrollBar *bar : {HorzBar, VertBar}) {
    bar->hide();
    // Opaque bars spare the view painting what lies under them.
    bar->setAutoFillBackground(true);
    bar->setFocusPolicy(Qt::NoFocus);
    // actionTriggered arrives before the value changes, which lets BarAction change the position
    // the bar is about to take.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar](int action) { BarAction(bar, action); });
    connect(bar, &QAbstractSlider::valueChanged, this,
            [this, bar](int value) { BarMoved(bar, value); });
  }
  Corner->hide();
}

int32_t TVxScrollViewControl::VertBarWidth() const { return VertBar->sizeHint().width(); }

int32_t TVxScrollViewControl::HorzBarHeight() const { return HorzBar->sizeHint().height(); }

TVxRect TVxScrollViewControl::ClientRect() const {
  return {0, 0, width() - (VertBar->isHidden() ? 0 : VertBarWidth()),
          height() - (HorzBar->isHidden() ? 0 : HorzBarHeight())};
}

TVxRect TVxScrollViewControl::GetContentRect() {
  const TVxMapMode &map = MapMode();
  const TVxPoint origin = map.LogicalToDevice({0, 0});
  // The union starts as an empty rect at logical (0, 0), so that point is always included, even
  // when no object adds to the extent.
  TVxRect content{origin.X, origin.Y, origin.X, origin.Y};
  for (size_t i = 0; i < Objects().Count(); ++i) {
    const TVxViewObject *object = Objects()[i];
    if (!object->IsVisible() || object->HasFlag(ViewObjectNoExtent)) continue;
    const TVxRect rect = object->GetUpdateRect(map);
    if (rect.IsEmpty()) continue;
    content = {std::min(content.Left, rect.Left), std::min(content.Top, rect.Top),
               std::max(content.Right, rect.Right), std::max(content.Bottom, rect.Bottom)};
  }
  return content;
}

void TVxScrollViewControl::ComputeScroll(int32_t &dx, int32_t &dy, int32_t &rangeY,
                                         int32_t &rangeX) {
  const TVxRect content = GetContentRect();
  // For a 400 x 300 window with 16-pixel bars, content 395 x 310 gives rangeY 10. The vertical bar
  // then needs room, so rangeX becomes -5 + 16 = 11, which makes rangeY 10 + 16 = 26.
  rangeX = content.Width() - width();
  rangeY = content.Height() - height();
  // A scroll bar takes client space, which can make the other one needed.
  if (rangeY > 0) {
    rangeX += VertBarWidth();
    if (rangeX > 0) rangeY += HorzBarHeight();
  } else if (rangeX > 0) {
    rangeY += HorzBarHeight();
    if (rangeY > 0) rangeX += VertBarWidth();
  }
  dx = Correction(rangeX, MapMode().DevOrgX);
  dy = Correction(rangeY, MapMode().DevOrgY);
}

void TVxScrollViewControl::UpdateScrollRange() {
  int32_t dx = 0, dy = 0, rangeX = 0, rangeY = 0;
  // ComputeScroll takes rangeY before rangeX.
  ComputeScroll(dx, dy, rangeY, rangeX);
  if (dx != 0 || dy != 0) ShiftOrigin(dx, dy);
  SetScrollBars(rangeX, rangeY);
  update();
}

void TVxScrollViewControl::SetScrollBars(int32_t rangeX, int32_t rangeY) {
  // A window with no area gets no bars.
  if (width() < 1 || height() < 1) return;
  // While this is set, BarMoved ignores the valueChanged that setRange and setValue send, so
  // fitting the bars does not scroll the view a second time.
  SettingBars = true;
  const int32_t pageX = width() - (rangeY > 0 ? VertBarWidth() : 0);
  const int32_t pageY = height() - (rangeX > 0 ? HorzBarHeight() : 0);
  ConfigureBar(HorzBar, rangeX, pageX, -MapMode().DevOrgX, LineStep);
  ConfigureBar(VertBar, rangeY, pageY, -MapMode().DevOrgY, LineStep);
  SettingBars = false;
  PlaceBars();
}

void TVxScrollViewControl::PlaceBars() {
  const bool horz = !HorzBar->isHidden();
  const bool vert = !VertBar->isHidden();
  const int32_t barW = VertBarWidth();
  const int32_t barH = HorzBarHeight();
  HorzBar->setGeometry(0, height() - barH, width() - (vert ? barW : 0), barH);
  VertBar->setGeometry(width() - barW, 0, barW, height() - (horz ? barH : 0));
  Corner->setGeometry(width() - barW, height() - barH, barW, barH);
  Corner->setVisible(horz && vert);
}

void TVxScrollViewControl::BarAction(QScrollBar *bar, int action) {
  const int32_t position = bar->value();
  int32_t delta = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      delta = -LineStep;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      delta = LineStep;
      break;
    case QAbstractSlider::SliderPageStepSub:
      // A page step moves three quarters of the page, so part of the old view stays in sight: a
      // page of 400 scrolls 300.
      delta = -MulDiv(bar->pageStep(), 3, 4);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      delta = MulDiv(bar->pageStep(), 3, 4);
      break;
    case QAbstractSlider::SliderMove:
      delta = bar->sliderPosition() - position;
      break;
    default:
      break;
  }
  if (position + delta < bar->minimum())
    delta = bar->minimum() - position;
  else if (position + delta > bar->maximum())
    delta = bar->maximum() - position;
  // The bar then takes this position as its value, which scrolls the view.
  bar->setSliderPosition(position + delta);
}

void TVxScrollViewControl::BarMoved(QScrollBar *bar, int value) {
  if (SettingBars) return;
  const bool horizontal = bar == HorzBar;
  const int32_t current = horizontal ? -MapMode().DevOrgX : -MapMode().DevOrgY;
  // The origin moves opposite to the bar: a bar going from 100 to 130 shifts the origin by -30 and
  // moves the existing pixels up or left by 30.
  const int32_t delta = value - current;
  if (delta == 0) return;
  Scrolling = true;
  const int32_t dx = horizontal ? -delta : 0;
  const int32_t dy = horizontal ? 0 : -delta;
  ShiftOrigin(dx, dy);
  ScrollContents(dx, dy);
  Scrolling = false;
}

void TVxScrollViewControl::ShiftOrigin(int32_t dx, int32_t dy) {
  MapMode().DevOrgX += dx;
  MapMode().DevOrgY += dy;
}

void TVxScrollViewControl::ScrollContents(int32_t dx, int32_t dy) {
  // Only the client rect is scrolled, so the scroll bars' pixels stay where they are;
  // QWidget::scroll repaints the strip that is uncovered.
  if (dx != 0 || dy != 0) scroll(dx, dy, ToQRect(ClientRect()));
}

void TVxScrollViewControl::ScrollBy(int32_t dx, int32_t dy) {
  int32_t cdx = 0, cdy = 0, rangeX = 0, rangeY = 0;
  // Only the ranges are used. They come from the content and window sizes, which the shift below
  // does not change.
  ComputeScroll(cdx, cdy, rangeY, rangeX);
  ShiftOrigin(dx, dy);
  ScrollContents(dx, dy);
  SetScrollBars(rangeX, rangeY);
}

void TVxScrollViewControl::ClampScroll(int32_t &dx, int32_t &dy) {
  int32_t cdx = 0, cdy = 0, rangeX = 0, rangeY = 0;
  ComputeScroll(cdx, cdy, rangeY, rangeX);
  ClampAxis(dx, MapMode().DevOrgX, rangeX);
  ClampAxis(dy, MapMode().DevOrgY, rangeY);
}

void TVxScrollViewControl::WheelScroll(int notches, bool horizontal) {
  // With LineStep 10 one notch is 30 device pixels; a positive step raises the origin towards 0.
  const int32_t step = 3 * LineStep * notches;
  int32_t dx = horizontal ? step : 0, dy = horizontal ? 0 : step;
  ClampScroll(dx, dy);
  if (dx != 0 || dy != 0) ScrollBy(dx, dy);
}

void TVxScrollViewControl::CentreOn(const TVxPoint &logical) {
  const TVxRect client = ClientRect();
  PlaceAt(logical, {client.Width() / 2, client.Height() / 2});
}

void TVxScrollViewControl::PlaceAt(const TVxPoint &logical, const TVxPoint &target) {
  const TVxPoint device = MapMode().LogicalToDevice(logical);
  // The point is placed first and the correction comes after it, so near the edge of the content
  // the point can end up away from the target.
  ShiftOrigin(target.X - device.X, target.Y - device.Y);
  int32_t dx = 0, dy = 0, rangeX = 0, rangeY = 0;
  ComputeScroll(dx, dy, rangeY, rangeX);
  ShiftOrigin(dx, dy);
  SetScrollBars(rangeX, rangeY);
  update();
}

void TVxScrollViewControl::Update() {
  UpdateScrollRange();
  update();
}

void TVxScrollViewControl::resizeEvent(QResizeEvent *event) {
  TVxViewControl::resizeEvent(event);
  // The bars are placed before the ranges are computed. The correction both shifts the origin and
  // scrolls the pixels already on screen, so the two stay in step.
  PlaceBars();
  int32_t dx = 0, dy = 0, rangeX = 0, rangeY = 0;
  ComputeScroll(dx, dy, rangeY, rangeX);
  if (dx != 0 || dy != 0) {
    ShiftOrigin(dx, dy);
    ScrollContents(dx, dy);
  }
  SetScrollBars(rangeX, rangeY);
}
