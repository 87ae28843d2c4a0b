/*
 * Base of every graphics tool: a toolbar button with an options frame, a list of per-view
 * controls, and one edit session on a document at a time. Controls add themselves to their tool's
 * list when made and leave it when destroyed; the tool's destructor cuts those back-pointers
 * first. An edit runs BeginEdit, which caches the document's pixel buffers, then the pixel work,
 * then EndEdit to commit or CancelEdit to restore from the backup. Both clear the cached pointers.
 * Demo script words are run, located and recorded through the DemoWords table under ToolName.
 */
#include "tools/VxGraphicsTool.h"

#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QToolBar>
#include <algorithm>

#include "demo/VxDemoRecorder.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "tools/VxToolHost.h"
#include "tools/VxToolPanel.h"
#include "views/VxGraphicsView.h"

// --- TVxGraphicsTool ---------------------------------------------------------

TVxGraphicsTool::TVxGraphicsTool(QObject *owner) : TVxModuleWithControls(owner) {}

TVxGraphicsTool::~TVxGraphicsTool() {
  // Views may outlive the tool (the editor closes its documents later).
  for (TVxGraphicsToolControl *control : Controls) control->Tool = nullptr;
  Controls.clear();
}

void TVxGraphicsTool::CreateToolButton(const QString &caption, int imageIndex,
                                       const std::function<TVxFrame *(QWidget *)> &makeFrame) {
  TMainForm *form = MainForm();
  if (!form) return;
  TVxToolPanelModule *panel = ToolPanel();
  // The tool panel's toolbar is preferred, and the host's button bar is used only without one.
  // With neither, no button or frame is made.
  QToolBar *toolbar = nullptr;
  if (panel && panel->Toolbar) {
    toolbar = panel->Toolbar;
  } else if (IVxToolHost *editor = ToolHost()) {
    toolbar = editor->ToolButtonBar();
  }
  if (!toolbar) return;
  form->AddToolbarItem<QAction>(
      toolbar, nullptr, caption, imageIndex, [this] { ToolButtonClick(this); }, Button);
  Button->setCheckable(true);
  // The frame is made only with a tool panel and is initialised before the panel takes it. Frame
  // stays null when makeFrame returns null.
  if (panel && makeFrame) {
    TVxFrame *frame = makeFrame(panel->OptionsArea());
    if (frame) {
      frame->Initialize();
      panel->AddOptionsFrame(frame);
      // The frame's title label, when it has one, is bold.
      if (auto *title = frame->findChild<QLabel *>(QStringLiteral("TitleLabel"))) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
      }
      Frame = frame;
    }
  }
}

bool TVxGraphicsTool::IsRecording() const { return DemoPlayback && DemoPlayback->IsRecording(); }

void TVxGraphicsTool::UpdateControls() {
  IVxToolHost *editor = ToolHost();
  // The button is checked for the current tool and enabled when the host allows the tool. The
  // frame's controls take input only when both hold, and without a host everything is unchecked
  // and disabled.
  const bool checked = editor && editor->CurrentTool() == this;
  const bool enabled = editor && editor->CanUseTool(this);
  if (Button) {
    Button->setChecked(checked);
    Button->setEnabled(enabled);
  }
  if (Frame) Frame->SetControlsEnabled(enabled && checked);
}

const TVxDemoWordTable<TVxGraphicsTool> &TVxGraphicsTool::DemoWords() {
  using TTool = TVxGraphicsTool;
  // The empty word stands for selecting the tool; it runs the same click handler as the button.
  static const TVxDemoWord<TTool> words[] = {
      {.Word = "",
       .Run = [](TTool &tool, const TVxDemoCall &) { tool.ToolButtonClick(&tool); },
       .Control = DemoControlOf<TTool, &TTool::Button>,
       .MessageAlways = true},
  };
  static const TVxDemoWordTable<TTool> table(words);
  return table;
}

void TVxGraphicsTool::ExecuteDemoCommand(IVxDemoRecorder *playback, const QString &word,
                                         bool &handled, bool userAction,
                                         const TVxProperties &params) {
  // Tools without a ToolName answer no demo words. handled is only ever set, never cleared, so
  // another handler's true is kept.
  if (!ToolName.isEmpty() &&
      DemoWords().Execute(*this, ToolName, word, {playback, params, userAction}))
    handled = true;
}

void TVxGraphicsTool::GetDemoCommandPoint(IVxDemoRecorder *, const TVxProperties &params,
                                          bool &handled, QPoint &screenPoint) {
  if (!ToolName.isEmpty() && DemoWords().CommandPoint(*this, ToolName, params, screenPoint))
    handled = true;
}

void TVxGraphicsTool::ListDemoWords(const TVxDemoWordVisitor &visit) {
  if (!ToolName.isEmpty()) DemoWords().List(*this, ToolName, visit);
}

void TVxGraphicsTool::AddControl(TVxGraphicsToolControl *control) {
  // Null and duplicate controls are ignored, so each control appears at most once.
  if (control && std::find(Controls.begin(), Controls.end(), control) == Controls.end())
    Controls.push_back(control);
}

void TVxGraphicsTool::RemoveControl(TVxGraphicsToolControl *control) {
  std::erase(Controls, control);
}

TVxGraphicsToolControl *TVxGraphicsTool::CreateControl(TVxGraphicsView *view) {
  if (!ControlClass || !view) return nullptr;
  // The control registers itself with this tool in its constructor; ControlCreated runs once it is
  // in the view's object list.
  TVxGraphicsToolControl *control = view->Objects().Add(ControlClass(this, view));
  control->ControlCreated();
  return control;
}

TVxGraphicsToolControl *TVxGraphicsTool::Control(int index) const {
  // An index outside 0 to ControlCount() - 1 gives null.
  return index >= 0 && index < ControlCount() ? Controls[static_cast<size_t>(index)] : nullptr;
}

void TVxGraphicsTool::AddChangedRect(const TVxRect &rect, bool replace) {
  // Changed areas reported outside an edit are dropped.
  if (EditDocument) EditDocument->AddChangedRect(rect, replace);
}

void TVxGraphicsTool::BeginEdit(TVxGraphicsView *view) {
  TVxGraphicsDocument *document = view ? view->Document() : nullptr;
  // A view without a document leaves the tool outside any edit, with every cached pointer
  // unchanged.
  if (!document) return;
  document->BeginToolEdit(this);
  EditView = view;
  EditDocument = document;
  BackupPixels = &document->Backup;
  ImagePixels = document->ImagePixels();
  OriginalPixels = document->OriginalPixels();
}

void TVxGraphicsTool::CommitChanges() {
  TVxGraphicsDocument *document = EditDocument;
  // Returns when there is no edit or the commit succeeded; only a failed commit reaches the
  // message.
  if (!document || document->Model().CommitChanges(this)) return;
  // The step could not keep its pixels: the model put the image back and
  // closed the edit, and the user must know the change is gone.
  if (TVxApplication *application = Application()) application->MessageBox(Text(5410), MbIconError);
}

void TVxGraphicsTool::ClearEditFields() {
  EditView = nullptr;
  EditDocument = nullptr;
  BackupPixels = nullptr;
  ImagePixels = nullptr;
  OriginalPixels = nullptr;
}

void TVxGraphicsTool::EndEdit() {
  if (TVxGraphicsDocument *document = EditDocument) {
    CommitChanges();
    // The commit may already have closed the edit, so EndToolEdit is called only while one is
    // still open.
    if (document->IsEditing()) document->EndToolEdit(this);
  }
  ClearEditFields();
}

void TVxGraphicsTool::CancelEdit() {
  TVxGraphicsDocument *document = EditDocument;
  // An edit another tool took over is not ours to throw away.
  if (document && document->IsEditing() && document->EditTool() == this) {
    // The image is put back from the backup and the view repainted before the edit is reset.
    document->Model().RestoreFromBackup();
    if (EditView) EditView->update();
    document->ResetToolEdit();
  }
  ClearEditFields();
}

TVxOperationResult TVxGraphicsTool::PerformImageOperation(const TVxImageOperation &op) {
  IVxToolHost *host = ToolHost();
  TVxGraphicsView *view = host ? host->CurrentView() : nullptr;
  // With no current view or document, NothingToDo is returned without opening an edit.
  if (!view || !view->Document()) return TVxOperationResult::NothingToDo;
  // The wait cursor lasts until return, covering the edit and any message.
  TVxWaitCursor wait;
  BeginEdit(view);
  const TVxOperationResult result = ::PerformImageOperation(EditDocument->Model(), this, op);
  // The step is on the history already; the edit has nothing more to commit.
  EndEdit();
  if (result == TVxOperationResult::Refused)
    if (TVxApplication *application = Application())
      application->MessageBox(Text(5411), MbIconError);
  return result;
}

void TVxGraphicsTool::SetImagePixels(TVxPixels *pixels) {
  // Outside an edit a tool holds no pointer into a document; within one it
  // holds pointers into the edit's document only.
  if (!EditDocument || !pixels || EditDocument->ImagePixels() != pixels) return;
  ImagePixels = pixels;
  OriginalPixels = EditDocument->OriginalPixels();
  BackupPixels = &EditDocument->Backup;
}

void TVxGraphicsTool::DocumentClosing(TVxGraphicsDocument *document) {
  if (document && EditDocument == document) EndEdit();
}

void TVxGraphicsTool::DocumentOpened(TVxGraphicsDocument *) {
  IVxToolHost *editor = ToolHost();
  if (editor && editor->IsPluginMode()) SetToolVisible(VisibleInPluginMode);
}

void TVxGraphicsTool::SetToolVisible(bool visible) {
  // Hiding also hides the frame, but showing leaves the frame to ActivateTool.
  Visible = visible;
  if (Button) Button->setVisible(visible);
  if (Frame && !visible) Frame->hide();
}

void TVxGraphicsTool::ToolButtonClick(QObject *) {
  if (IVxToolHost *editor = ToolHost()) editor->SelectTool(this);
  if (!ToolName.isEmpty()) DemoWords().Record(DemoPlayback, ToolName, "");
}

void TVxGraphicsTool::ActivateTool() {
  // A copy of Controls is walked, so a control that adds or removes controls while activating does
  // not upset the loop.
  for (TVxGraphicsToolControl *control : std::vector(Controls)) control->Activate();
  Active = true;
  if (TVxToolPanelModule *panel = ToolPanel(); panel && Frame) panel->ShowOptionsFrame(Frame);
}

void TVxGraphicsTool::DeactivateTool() {
  for (TVxGraphicsToolControl *control : std::vector(Controls)) control->Deactivate();
  Active = false;
}

// --- TVxGraphicsToolControl --------------------------------------------------

TVxGraphicsToolControl::TVxGraphicsToolControl(TVxGraphicsTool *tool, TVxGraphicsView *view,
                                               uint8_t flags)
    : TVxInputViewObject(flags), View(view), Tool(tool) {
  // Paired with RemoveControl in the destructor, which runs only while the tool still exists.
  if (Tool) Tool->AddControl(this);
}

TVxGraphicsToolControl::~TVxGraphicsToolControl() {
  if (Tool) Tool->RemoveControl(this);
}

void TVxGraphicsToolControl::SetVisible(bool visible) {
  if (visible == IsVisible()) return;
  TVxInputViewObject::SetVisible(visible);
  // Both the area it leaves and the area it takes need a repaint.
  InvalidateArea();
}

void TVxGraphicsToolControl::InvalidateArea() {
  if (!View) return;
  const TVxRect area = GetUpdateRect(View->MapMode());
  if (!area.IsEmpty()) View->InvalidateRect(area);
}

void TVxGraphicsToolControl::Activate() {
  Active = true;
  // A pointer already over the view gets MouseEnter now, since no enter event will come for it.
  if (View && View->MouseInside()) MouseEnter();
  InvalidateArea();
  if (View) View->UpdateCursor();
}

void TVxGraphicsToolControl::Deactivate() {
  Active = false;
  InvalidateArea();
}

IVxToolHost *ToolHost() {
  TVxApplication *application = Application();
  // Null when there is no application or no host found in it.
  return application ? application->Find<IVxToolHost>() : nullptr;
}
