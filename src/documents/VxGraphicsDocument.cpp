/*
 * Wraps a TVxEditModel built on the document's history and connects it to the view and to every
 * application component acting as a tool. Calls from tools and from the editor are forwarded to
 * the model. The model reports back through IVxEditModelEvents, and the document turns those
 * reports into repaints, the unsaved flag and broadcasts to the tools. Every broadcast is sent
 * through ForEachTool.
 */
#include "documents/VxGraphicsDocument.h"

#include "framework/VxApplication.h"

// Image, Original and Backup are bound to members of FModel. This works only because FModel is
// declared before them and is therefore constructed first.
TVxGraphicsDocument::TVxGraphicsDocument(TVxEditor *editor)
    : TVxDocument(editor),
      FModel(History()),
      Image(FModel.Image),
      Original(FModel.Original),
      Backup(FModel.Backup) {
  // Registering the document makes it the receiver of the model's area, rect, modified and
  // geometry reports.
  FModel.SetEvents(this);
}

// The registration is cleared before the members are destroyed, so the model cannot call back into
// a document that is being torn down.
TVxGraphicsDocument::~TVxGraphicsDocument() { FModel.SetEvents(nullptr); }

std::vector<IVxGraphicsDocumentClient *> TVxGraphicsDocument::Tools() {
  TVxApplication *application = Application();
  // Without an application there are no tools, and every broadcast reaches nobody.
  if (!application) return {};
  return application->FindAll<IVxGraphicsDocumentClient>();
}

template <class F>
void TVxGraphicsDocument::ForEachTool(F &&f) {
  // The loop runs over the vector that Tools() returned by value, so the set of tools is fixed for
  // the whole broadcast.
  for (IVxGraphicsDocumentClient *tool : Tools()) f(tool);
}

IVxGraphicsDocumentClient *TVxGraphicsDocument::EditTool() const {
  // The result is null when no edit owner is recorded or when the owner is not a graphics client.
  return dynamic_cast<IVxGraphicsDocumentClient *>(FModel.EditOwner());
}

IVxGraphicsDocumentView *TVxGraphicsDocument::GraphicsView() const {
  // The pointer recorded in CreateView is handed out only while HasView() holds.
  return HasView() ? FGraphicsView : nullptr;
}

IVxGraphicsDocumentView *TVxGraphicsDocument::NewGraphicsView() {
  return CreateGraphicsDocumentView(*this);
}

QWidget *TVxGraphicsDocument::CreateView() {
  FGraphicsView = NewGraphicsView();
  return FGraphicsView ? FGraphicsView->Widget() : nullptr;
}

void TVxGraphicsDocument::PrepareClose() {
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->DocumentClosing(this); });
  // EndToolEdit is called with this document as sender, so the model is told to have the edit's
  // tool commit its work.
  if (IsEditing()) EndToolEdit(this);
}

void TVxGraphicsDocument::BeforeSave() {
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->BeforeSave(this); });
}

void TVxGraphicsDocument::DocumentOpened() {
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->DocumentOpened(this); });
}

void TVxGraphicsDocument::BeginToolEdit(IVxGraphicsDocumentClient *tool) { FModel.BeginEdit(tool); }

// Only a call whose sender is this document passes true. Calls from any other sender close the
// edit without the commit request.
void TVxGraphicsDocument::EndToolEdit(const void *sender) { FModel.EndEdit(sender == this); }

void TVxGraphicsDocument::ResetToolEdit() { FModel.ResetEdit(); }

void TVxGraphicsDocument::AddChangedRect(const TVxRect &rect, bool replace) {
  FModel.AddChangedRect(rect, replace);
}

void TVxGraphicsDocument::InvalidateImageRect(const TVxRect &rect) {
  IVxGraphicsDocumentView *view = GraphicsView();
  if (!view) return;
  const TVxRect device = view->MapMode().LogicalToDeviceRect(rect);
  // Example: a rect that maps to device (10,20,50,60) repaints (9,19,51,61). The one-pixel margin
  // covers the border pixels at the current zoom.
  view->InvalidateDeviceRect(
      {device.Left - 1, device.Top - 1, device.Right + 1, device.Bottom + 1});
}

bool TVxGraphicsDocument::UpdateBackup() { return FModel.UpdateBackup(); }

void TVxGraphicsDocument::Refresh() {
  if (IVxGraphicsDocumentView *view = GraphicsView()) {
    view->SetDocumentBounds(WorkingArea());
    view->UpdateScrollRange();
  }
  // The size is read from Image after the model has changed it, so the status bar shows the new
  // dimensions.
  if (Editor()) Editor()->ShowImageSize(Image.Width(), Image.Height());
}

bool TVxGraphicsDocument::RotateLeft() { return FModel.RotateLeft(); }

bool TVxGraphicsDocument::RotateRight() { return FModel.RotateRight(); }

bool TVxGraphicsDocument::FlipHorizontal() { return FModel.FlipHorizontal(); }

bool TVxGraphicsDocument::FlipVertical() { return FModel.FlipVertical(); }

bool TVxGraphicsDocument::Crop(const TVxRect &rect) { return FModel.Crop(rect); }

bool TVxGraphicsDocument::Resize(int32_t width, int32_t height, bool withOriginal) {
  return FModel.Resize(width, height, withOriginal);
}

bool TVxGraphicsDocument::SetCanvasSize(int32_t width, int32_t height, bool withOriginal) {
  return FModel.SetCanvasSize(width, height, withOriginal);
}

bool TVxGraphicsDocument::RestoreFromBuffers(const TVxPixels &image, const TVxPixels *original) {
  return FModel.RestoreFromBuffers(image, original);
}

bool TVxGraphicsDocument::SaveToBuffers(TVxPixelBuffer &image, TVxPixelBuffer *original) const {
  return FModel.SaveToBuffers(image, original);
}

std::unique_ptr<TVxLTBitmap> TVxGraphicsDocument::MakeFitBitmap(int32_t size) const {
  return FModel.MakeFitBitmap(size);
}

void TVxGraphicsDocument::GeometryChanged() {
  // Refresh runs first, so the view's bounds and scroll range already match the new size before
  // any tool reacts.
  Refresh();
  // The image has new blocks: whatever a tool holds of the old ones follows,
  // whichever tool (or undo or redo) changed them.
  TVxPixels *pixels = ImagePixels();
  // The pointer is captured once and may be null when the bitmap is empty. Each tool receives that
  // same value.
  ForEachTool([pixels](IVxGraphicsDocumentClient *tool) { tool->SetImagePixels(pixels); });
}

void TVxGraphicsDocument::NotifyImageAreaChanged(IVxGraphicsDocumentClient *tool,
                                                 const TVxRect &rect) {
  ForEachTool([&](IVxGraphicsDocumentClient *each) { each->ImageAreaChanged(this, tool, rect); });
}

void TVxGraphicsDocument::ImageAreaChanged(IVxEditOwner *owner, const TVxRect &rect) {
  // An owner that is not a graphics client reaches the tools as a null tool.
  NotifyImageAreaChanged(dynamic_cast<IVxGraphicsDocumentClient *>(owner), rect);
}

void TVxGraphicsDocument::NotifyBeforeUndo() {
  // The Before and After calls read LastDone at different moments. The caller must therefore place
  // them on either side of the history step.
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->BeforeUndo(History().LastDone()); });
}

void TVxGraphicsDocument::NotifyAfterUndo() {
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->AfterUndo(History().LastDone()); });
}

void TVxGraphicsDocument::NotifyBeforeRedo() {
  // NextRedo is likewise read before and after the redo, so the same notifier yields the state
  // about to be redone and then the one after it.
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->BeforeRedo(History().NextRedo()); });
}

void TVxGraphicsDocument::NotifyAfterRedo() {
  ForEachTool([this](IVxGraphicsDocumentClient *tool) { tool->AfterRedo(History().NextRedo()); });
}

bool TVxGraphicsDocument::AddCommandState(std::unique_ptr<TVxCommandState> state) {
  return FModel.AddCommandState(std::move(state));
}
