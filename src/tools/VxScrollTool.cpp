#include "tools/VxScrollTool.h"

#include "framework/VxCursors.h"
#include "platform/VirtualKeys.h"
#include "tools/VxToolHost.h"
#include "views/VxGraphicsView.h"

TVxScrollTool::TVxScrollTool(QObject *owner) : TVxGraphicsTool(owner) {
  setObjectName(QStringLiteral("ScrollTool"));
  ControlClass = ControlClassOf<TVxScrollToolControl>();
  ToolName = QStringLiteral("Scroll");
}

TVxScrollToolControl::TVxScrollToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view)
    : TVxGraphicsToolControl(tool, view) {}

bool TVxScrollToolControl::GetCursor(TVxShiftState, const TVxPoint &, int &cursor) {
  if (!Active) return false;
  cursor = CursorHand;
  return true;
}

bool TVxScrollToolControl::KeyDown(int key, TVxShiftState) {
  IVxToolHost *editor = ToolHost();
  if (!editor) return false;
  // The zoom keys work whichever tool is current, and are left to others too.
  if (key == platform::VkOemPlus) editor->ZoomIn();
  if (key == platform::VkOemMinus) editor->ZoomOut();
  if (key != platform::VkSpace) return false;
  if (Active) {
    // Auto-repeat, which stays the other controls' to see. Some X servers
    // repeat a held key as a release and a press that the toolkit does not
    // mark as a repeat, so a press here also takes back a release seen
    // during the drag.
    SpaceUpWhileDragging = false;
    return false;
  }
  SavedTool = editor->CurrentTool();
  editor->SelectTool(Tool);
  return true;
}

bool TVxScrollToolControl::KeyUp(int key, TVxShiftState) {
  if (!Active || key != platform::VkSpace) return false;
  // A drag, once begun, runs until the button is released: a release of
  // the bar in the middle of it, real or a repeat's, must not drop it.
  if (Dragging)
    SpaceUpWhileDragging = true;
  else
    RestoreTool();
  return true;
}

bool TVxScrollToolControl::MouseDown(TVxMouseButton button, TVxShiftState, const TVxPoint &point) {
  if (!Active || button != TVxMouseButton::Left) return false;
  Dragging = true;
  SpaceUpWhileDragging = false;
  LastPoint = point;
  return true;
}

bool TVxScrollToolControl::MouseMove(TVxShiftState, const TVxPoint &point) {
  if (!Active || !Dragging || !View) return false;
  int32_t dx = point.X - LastPoint.X, dy = point.Y - LastPoint.Y;
  View->ClampScroll(dx, dy);
  if (dx != 0 || dy != 0) View->ScrollBy(dx, dy);
  LastPoint = {LastPoint.X + dx, LastPoint.Y + dy};
  return true;
}

bool TVxScrollToolControl::MouseUp(TVxMouseButton button, TVxShiftState, const TVxPoint &) {
  if (!Active || button != TVxMouseButton::Left || !Dragging) return false;
  Dragging = false;
  if (SpaceUpWhileDragging) RestoreTool();
  return true;
}

void TVxScrollToolControl::Deactivate() {
  Dragging = false;
  SpaceUpWhileDragging = false;
  TVxGraphicsToolControl::Deactivate();
}

void TVxScrollToolControl::RestoreTool() {
  SpaceUpWhileDragging = false;
  if (IVxToolHost *editor = ToolHost()) editor->SelectTool(SavedTool.data());
}
