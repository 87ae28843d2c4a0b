#pragma once
// What a tool may ask of the editor it works in. The image editor provides
// it; tools never see the editor itself, so they stay below it in the
// layers and can be tested with any host.

#include <cstdint>

class IVxDemoRecorder;
class IVxProgress;
class QToolBar;
class TVxGraphicsDocument;
class TVxGraphicsTool;
class TVxGraphicsView;

class IVxToolHost {
 public:
  // The document and view on screen; null when none is open.
  virtual TVxGraphicsDocument *CurrentGraphicsDocument() const = 0;
  virtual TVxGraphicsView *CurrentView() const = 0;

  virtual TVxGraphicsTool *CurrentTool() const = 0;
  // Deactivates the current tool and activates tool (null: none).
  virtual void SelectTool(TVxGraphicsTool *tool) = 0;
  // Whether tool may be chosen now: a document is open, switching is not
  // locked, and no other tool's edit locks the rest out.
  virtual bool CanUseTool(const TVxGraphicsTool *tool) const = 0;
  virtual bool IsPluginMode() const = 0;
  // While locked, CanUseTool refuses every tool but the current one: a tool
  // in the middle of something the user must finish or drop first.
  virtual void LockToolSwitching() = 0;
  virtual void UnlockToolSwitching() = 0;

  // The editor's Undo and Redo commands as the user gives them (the current
  // tool put away and back, every tool told), and whether they may run now.
  virtual bool CanUndoStep() = 0;
  virtual bool CanRedoStep() = 0;
  virtual void UndoStep() = 0;
  virtual void RedoStep() = 0;
  // The tool that was current before the last SelectTool.
  virtual TVxGraphicsTool *PreviousTool() const = 0;
  // From a step being undone (redone): the step before (after) it goes too.
  virtual void RequestRepeatStep() = 0;

  // Where tools without a tool panel put their buttons.
  virtual QToolBar *ToolButtonBar() const = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;

  // Drops the current document's redoable steps, so that a step undone by
  // the tool itself (a working reduction) cannot come back.
  virtual void DiscardRedo() = 0;

  // What long computations report their progress to.
  virtual IVxProgress &Progress() const = 0;
  // The demonstration being played or recorded; null when there is none.
  virtual IVxDemoRecorder *Recorder() const = 0;
  // Shows a colour in the status bar's R, G and B panels.
  virtual void ShowColourStatus(int red, int green, int blue) {
    (void)red;
    (void)green;
    (void)blue;
  }
  // Shows a width and a height in the status bar's W and H panels.
  virtual void ShowSizeStatus(int32_t width, int32_t height) {
    (void)width;
    (void)height;
  }

 protected:
  ~IVxToolHost() = default;
};

// The program's tool host; null when the application has none.
IVxToolHost *ToolHost();
