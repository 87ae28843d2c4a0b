/*
 * Specialises the general editor for images. It builds the zoom and folder-walk commands and the
 * status-bar fields, tracks the current tool, and keeps the view's zoom fitted to the window while
 * the window settles. A file opened through OpenFile is scanned into the folder walk, fitted and
 * recorded for demonstrations. AttachDocument wires each new view to the tools, the status fields
 * and the event filter. Activating a document read from an exchange file switches on plug-in mode,
 * in which OK hands the image back through a save and exit code 0, while undo and redo run through
 * Step with the current tool deselected around each step.
 */
#include "editor/VxGraphicsEditor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <variant>

#include "base/VxProperties.h"
#include "demo/VxDemoRecorder.h"
#include "editor/VxScannerImport.h"
#include "framework/VxApplication.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "framework/VxProgressMeter.h"
#include "framework/VxText.h"
#include "platform/SpillFile.h"
#include "services/VxDialogs.h"
#include "tools/VxGraphicsTool.h"
#include "tools/VxScrollTool.h"

namespace {

// Places one axis of a window of `size` at `position` inside [start, end).
void FitAxis(int &position, int &size, int start, int end) {
  // The window is first pushed to the range's start. When it then overruns the end, a window
  // smaller than the range is moved to (end - start - size) / 2; a larger one is given the whole
  // range. Example: start 0, end 1000, size 400, position 800: 1200 > 1000, so position becomes
  // 300.
  position = std::max(position, start);
  if (position + size > end) {
    if (size < end - start) {
      position = (end - start - size) / 2;
    } else {
      position = start;
      size = end - start;
    }
  }
}

// A window side grown by what the view lacks of wanted; any wanted size a
// script passes is safe, the work area limits the result afterwards.
int Grown(int side, int32_t wanted, int have) {
  // Computed in 64 bits so that a huge wanted size cannot overflow, then capped at
  // QWIDGETSIZE_MAX. The side only grows: side 900, wanted 700, have 600 gives 1000; wanted 500
  // gives 900.
  const int64_t grown = int64_t{side} + std::max<int64_t>(int64_t{wanted} - have, 0);
  return static_cast<int>(std::min<int64_t>(grown, QWIDGETSIZE_MAX));
}

// The window's own screen is used, else the primary one; with no screen at all a fixed 1024 by 768
// rectangle stands in.
QRect WorkArea(const QWidget *window) {
  QScreen *screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Null when there is no application or it holds no graphics editor.
TVxGraphicsEditor *GraphicsEditor() {
  TVxApplication *application = Application();
  return application ? application->Find<TVxGraphicsEditor>() : nullptr;
}

// The folder walk opens files through the base editor's OpenFile, adding them to the recent list,
// and asks whether any document is current before it moves.
TVxGraphicsEditor::TVxGraphicsEditor(QObject *owner)
    : TVxEditor(owner),
      FFolder([this](const QString &name) { return TVxEditor::OpenFile(name, true); },
              [this] { return CurrentDocument() != nullptr; }),
      FScannerImport(std::make_unique<TVxScannerImport>(*this)) {
  setObjectName(QStringLiteral("GraphicsEditor"));
  // Commands, panels and the drop handler exist only with a main form; without one the buttons
  // stay null and Localize and UpdateControls return early.
  if (TMainForm *form = MainForm()) {
    CreateCommands();
    CreateStatusPanels();
    form->OnFileDropped = [this](const QString &name) { TVxEditor::OpenFile(name, true); };
    // A first start gets room for a photograph and the tool panel; a stored
    // placement replaces this when the settings are read.
    const QRect area = WorkArea(form);
    // Four fifths of the work area, capped at 1200 by 850: an area of 1920 by 1040 gives 1200 by
    // 832.
    form->resize(std::min(1200, area.width() * 4 / 5), std::min(850, area.height() * 4 / 5));
    // The filter catches wheel events on the whole window; see eventFilter.
    form->installEventFilter(this);
  }
  if (TVxApplication *application = Application()) {
    application->CreateModule<TVxScrollTool>()->RegisterDemoNames();
    application->Cursors().LoadResource(CursorHand, QStringLiteral("Hand"));
  }
  // Runs after the commands exist so their texts are set at once.
  Localize();
}

TVxGraphicsEditor::~TVxGraphicsEditor() {
  // Its running acquisition ends while the editor can still take the result.
  FScannerImport.reset();
  // The callback captures this, so it must not outlive the editor.
  if (TMainForm *form = MainForm()) form->OnFileDropped = nullptr;
}

void TVxGraphicsEditor::CreateCommands() {
  TMainForm &form = *MainForm();
  QToolBar *toolbar = StandardToolbar;
  QAction *editSeparator = EditToolbarSeparator;
  // Previous and next image buttons go before the edit separator, after a separator of their own.
  toolbar->insertSeparator(editSeparator);
  form.AddToolbarItem<QAction>(
      toolbar, editSeparator, {}, 14, [this] { PreviousImageClick(); }, PrevImageButton);
  form.AddToolbarItem<QAction>(
      toolbar, editSeparator, {}, 15, [this] { NextImageClick(); }, NextImageButton);

  QMenu *view = form.ViewMenuItem;
  ZoomMenuSeparator = form.AddSeparator(view, form.ToolbarsMenuItem->menuAction());
  ZoomToolbarSeparator = toolbar->addSeparator();
  struct TCommand {
    // References to the member fields, so the loop below stores each created action straight into
    // its field.
    QAction *&MenuItem;
    QAction *&Button;
    QList<QKeySequence> Keys;
    int Image;
    void (TVxGraphicsEditor::*Handler)();
  };
  const TCommand commands[] = {
      {ZoomInMenuItem,
       ZoomInButton,
       {QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus),
        QKeySequence(QKeySequence::ZoomIn)},
       10,
       &TVxGraphicsEditor::ZoomInClick},
      {ZoomOutMenuItem,
       ZoomOutButton,
       {QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus),
        QKeySequence(QKeySequence::ZoomOut)},
       11,
       &TVxGraphicsEditor::ZoomOutClick},
      {ActualSizeMenuItem,
       ActualSizeButton,
       {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0)},
       12,
       &TVxGraphicsEditor::ActualSizeClick},
      {ScaleToBestFitMenuItem, ScaleToBestFitButton, {}, 13, &TVxGraphicsEditor::BestFitClick},
  };
  for (const TCommand &command : commands) {
    // Menu item and button share one handler bound to the command's member function.
    const auto handler = [this, h = command.Handler] { (this->*h)(); };
    // Each menu item goes before ZoomMenuSeparator, so the zoom items keep the table's order.
    command.MenuItem = form.AddMenuItem({}, {}, ZoomMenuSeparator, view, command.Image, handler);
    command.MenuItem->setShortcuts(command.Keys);
    form.AddToolbarItem<QAction>(toolbar, nullptr, {}, command.Image, handler, command.Button);
  }

  QMenu *file = form.FileMenuItem;
  QAction *fileSeparator = form.FileMenuSeparator;
  CloseMenuSeperator = form.AddSeparator(file, fileSeparator);
  // The scanner import adds its own commands to the file menu before the same separator as above.
  FScannerImport->CreateCommands(form, file, fileSeparator);
}

void TVxGraphicsEditor::CreateStatusPanels() {
  TMainForm &form = *MainForm();
  // Panel widths scale with the font's line height.
  const int h = std::abs(QFontMetrics(form.font()).height());
  // One and a half line heights: a height of 16 gives 24.
  const int h32 = MulDiv(h, 3, 2);
  struct TPanel {
    const char *Caption;  // null for a value panel
    QLabel **Field;
    int Width;
    bool Framed;
  };
  // Caption and value labels alternate; each value label is stored into its field, and the framed
  // ones close the X/Y, W/H and R/G/B groups.
  const TPanel panels[] = {
      {"X:", nullptr, 2 * h, false}, {nullptr, &XStatusPanel, 4 * h, false},
      {"Y:", nullptr, h32, false},   {nullptr, &YStatusPanel, 5 * h, true},
      {"W:", nullptr, 2 * h, false}, {nullptr, &WStatusPanel, 4 * h, false},
      {"H:", nullptr, h32, false},   {nullptr, &HStatusPanel, 5 * h, true},
      {"R:", nullptr, h32, false},   {nullptr, &RStatusPanel, 4 * h, false},
      {"G:", nullptr, h32, false},   {nullptr, &GStatusPanel, 4 * h, false},
      {"B:", nullptr, h32, false},   {nullptr, &BStatusPanel, 5 * h, true},
  };
  for (const TPanel &p : panels) {
    auto *label = new QLabel(form.StatusBar);
    label->setFixedWidth(p.Width);
    if (p.Caption) {
      label->setText(QString::fromLatin1(p.Caption));
      label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
      label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      *p.Field = label;
    }
    if (p.Framed) label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    form.StatusBar->addWidget(label);
    // StatusPanels keeps every label made here, captions included.
    StatusPanels.push_back(label);
  }
  ZoomStatusPanel = new QLabel(form.StatusBar);
  ZoomStatusPanel->setObjectName(QStringLiteral("ZoomStatusPanel"));
  ZoomStatusPanel->setFixedWidth(4 * h);
  ZoomStatusPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ZoomStatusPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  form.StatusBar->addWidget(ZoomStatusPanel);
}

// Empty text for a zero or negative fraction.
QString ZoomPercentText(int32_t numerator, int32_t denominator) {
  if (numerator <= 0 || denominator <= 0) return {};
  const double percent = 100.0 * numerator / denominator;
  // Whole percents, but a tenth where a whole one would hide a step of the
  // zoom table (6.25 %, 12.5 %, 33.3 %).
  const double tenths = std::round(percent * 10) / 10;
  // Examples: 1/8 is 12.5 and shows as "12.5%", 1/3 as "33.3%", 3/2 as "150%". At 1000 % and above
  // the tenth is dropped: 32/3 rounds to 1066.7 and shows as "1067%".
  const bool whole = tenths == std::round(tenths) || percent >= 1000;
  return QString::number(tenths, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

void TVxGraphicsEditor::Localize() {
  TVxEditor::Localize();
  // Null when the constructor had no main form and built no commands.
  if (!ZoomInMenuItem) return;
  const auto both = [](QAction *item, QAction *button, const QString &text) {
    item->setText(text);
    button->setText(text);
    button->setToolTip(text);
  };
  both(ZoomInMenuItem, ZoomInButton, Text(98));
  both(ZoomOutMenuItem, ZoomOutButton, Text(99));
  both(ActualSizeMenuItem, ActualSizeButton, Text(166));
  both(ScaleToBestFitMenuItem, ScaleToBestFitButton, Text(178));
  if (ZoomStatusPanel) ZoomStatusPanel->setToolTip(Text(6020));
  PrevImageButton->setText(Text(2104));
  PrevImageButton->setToolTip(Text(2104));
  NextImageButton->setText(Text(2105));
  NextImageButton->setToolTip(Text(2105));
  FScannerImport->Localize();
  // These two buttons exist only once plug-in mode has been switched on.
  if (OkButton) OkButton->setText(Text(3001));
  if (CancelButton) CancelButton->setText(Text(3002));
}

void TVxGraphicsEditor::LoadSettings(TVxSDFReader &reader) {
  TVxEditor::LoadSettings(reader);
  if (reader.OpenSection(1, SettingsGuid)) {
    int32_t quality = FFormats.JPEGQuality;
    // A stored quality outside 0 to 100 is ignored and the current value kept.
    if (reader.ReadInteger(1, quality) && quality >= 0 && quality <= 100)
      FFormats.JPEGQuality = quality;
    int32_t budget = 0;
    // A negative stored budget is taken as 0, the default.
    if (reader.ReadInteger(3, budget)) HistoryBudgetMiB = std::max(budget, 0);
    reader.CloseNode();
  }
  // Applied even when the section is missing, so the history store always gets this editor's
  // budget.
  ApplyHistoryBudget();
}

void TVxGraphicsEditor::ApplyHistoryBudget() {
  TVxHistoryStore::TOptions options = TVxHistoryStore::Defaults();
  options.Budget =
      HistoryBudgetMiB > 0 ? uint64_t(HistoryBudgetMiB) << 20 : TVxHistoryStore::DefaultBudget();
  TVxHistoryStore::SetDefaults(options);
  // Spill files of a run that was killed; those of running copies stay.
  if (!options.SpillFolder.empty()) platform::SpillFile::RemoveStale(options.SpillFolder);
}

void TVxGraphicsEditor::SaveSettings(TVxSDFWriter &writer) {
  TVxEditor::SaveSettings(writer);
  writer.BeginSection(1, SettingsGuid);
  writer.WriteInteger(1, FFormats.JPEGQuality);
  // Item 2 is a flag the program never used; written as 0 so that the
  // section keeps the items other versions expect.
  writer.WriteInteger(2, 0);
  // The undo history's memory budget in MiB; 0: a quarter of the memory.
  writer.WriteInteger(3, HistoryBudgetMiB);
  writer.EndNode();
}

void TVxGraphicsEditor::UpdateControls() {
  TVxEditor::UpdateControls();
  TellOfSpillFailure();
  if (!ZoomInMenuItem) return;
  // The Save As item's enabled state stands for "an image is open".
  const bool open = SaveAsMenuItem->isEnabled();
  for (QAction *item : {ZoomInMenuItem, ZoomOutMenuItem, ActualSizeMenuItem, ScaleToBestFitMenuItem,
                        ZoomInButton, ZoomOutButton, ActualSizeButton, ScaleToBestFitButton})
    item->setEnabled(open);
  PrevImageButton->setEnabled(FFolder.CanGoPrevious());
  NextImageButton->setEnabled(FFolder.CanGoNext());
  if (ZoomStatusPanel) {
    // Every way the zoom changes (commands, wheel, fitting, tools) ends here.
    const TVxGraphicsView *view = CurrentView();
    const TVxZoom zoom = view ? view->Zoom() : TVxZoom{};
    const QString text = view ? ZoomPercentText(zoom.Numerator, zoom.Denominator) : QString();
    // Compared first, so an idle pass at an unchanged zoom leaves the label alone.
    if (ZoomStatusPanel->text() != text) ZoomStatusPanel->setText(text);
  }
}

void TVxGraphicsEditor::TellOfSpillFailure() {
  // The history's worker found the disk full some time ago; idle time is the
  // first moment the user can be told without interrupting an edit.
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  // Only the current document's model is asked; with no graphics document nothing is shown.
  if (!document || !document->Model().TakeSpillFailure()) return;
  if (TVxApplication *application = Application())
    application->MessageBox(Text(5750), MbIconWarning);
}

TVxGraphicsDocument *TVxGraphicsEditor::CurrentGraphicsDocument() const {
  return qobject_cast<TVxGraphicsDocument *>(CurrentDocument());
}

TVxGraphicsView *TVxGraphicsEditor::CurrentView() const {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  if (!document || !document->HasView()) return nullptr;
  // Null when there is no graphics document, it has no view, or its view is not a graphics view.
  return dynamic_cast<TVxGraphicsView *>(document->GraphicsView());
}

IVxGraphicsDocumentClient *TVxGraphicsEditor::CurrentGraphicsTool() const {
  return FCurrentTool.data();
}

void TVxGraphicsEditor::SelectTool(TVxGraphicsTool *tool) {
  // The old tool is deactivated before the new one activates. FPreviousTool takes the old tool
  // even when the new one is null, which is how Step parks the tool during an undo.
  TVxGraphicsTool *current = FCurrentTool.data();
  if (current) current->DeactivateTool();
  FPreviousTool = current;
  if (tool) tool->ActivateTool();
  FCurrentTool = tool;
}

bool TVxGraphicsEditor::CanUseTool(const TVxGraphicsTool *tool) const {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  if (!document) return false;
  // While switching is locked only the current tool may act.
  if (ToolSwitchingLocked && tool != FCurrentTool.data()) return false;
  // An edit open in another tool blocks this one only when that tool locks the others.
  if (document->IsEditing() && document->EditTool() != tool) {
    auto *editing = dynamic_cast<TVxGraphicsTool *>(document->EditTool());
    if (editing && editing->LocksOtherTools) return false;
  }
  return true;
}

void TVxGraphicsEditor::ShowPointerStatus(const TVxPointerStatus &status) {
  // W and H are left alone; they describe the image, not the pointer.
  if (!XStatusPanel) return;
  // Off the image there is no pixel to describe: the fields stay empty
  // rather than show a position outside it and a colour it does not have.
  const auto number = [&status](int value) {
    return status.OnImage ? QString::number(value) : QString();
  };
  XStatusPanel->setText(number(status.X));
  YStatusPanel->setText(number(status.Y));
  RStatusPanel->setText(number(status.R));
  GStatusPanel->setText(number(status.G));
  BStatusPanel->setText(number(status.B));
}

void TVxGraphicsEditor::ShowColourStatus(int red, int green, int blue) {
  // Unlike ShowPointerStatus, this fills the colour fields whatever the pointer's position.
  if (!RStatusPanel) return;
  RStatusPanel->setText(QString::number(red));
  GStatusPanel->setText(QString::number(green));
  BStatusPanel->setText(QString::number(blue));
}

void TVxGraphicsEditor::ShowImageSize(int32_t width, int32_t height) {
  if (!WStatusPanel) return;
  WStatusPanel->setText(QString::number(width));
  HStatusPanel->setText(QString::number(height));
}

void TVxGraphicsEditor::RemoveDocument(TVxDocument *doc) {
  TVxEditor::RemoveDocument(doc);
  // The fields described the closed image.
  ShowPointerStatus({});
  // The size fields then show the image that became current, or go blank when none is left.
  if (TVxGraphicsDocument *current = CurrentGraphicsDocument())
    ShowImageSize(current->Image.Width(), current->Image.Height());
  else if (WStatusPanel) {
    WStatusPanel->clear();
    HStatusPanel->clear();
  }
}

void TVxGraphicsEditor::ActivateDocument(TVxDocument *doc) {
  auto *graphics = qobject_cast<TVxGraphicsDocument *>(doc);
  // Only a file the plug-in handed over switches modes, not any image that
  // happens to carry format -1.
  if (graphics && graphics->ReadFromExchangeFile) SetPluginMode(true);
  TVxEditor::ActivateDocument(doc);
}

void TVxGraphicsEditor::UpdateCaption() {
  // The host's image arrives in an exchange file whose name means nothing to
  // the user: the caption is the title alone.
  if (IsPluginMode())
    ShowCaption({});
  else
    TVxEditor::UpdateCaption();
}

std::unique_ptr<TVxDocument> TVxGraphicsEditor::CreateDocument() {
  return std::make_unique<TVxGraphicsDocument>(this);
}

bool TVxGraphicsEditor::AttachDocument(TVxDocument *doc, QWidget *&view) {
  // A view that is not a graphics view is left as the base editor attached it, and the attach
  // still counts as done.
  if (!TVxEditor::AttachDocument(doc, view)) return false;
  auto *graphicsView = dynamic_cast<TVxGraphicsView *>(view);
  if (!graphicsView) return true;
  // Every registered tool gets its control on the new view before the current tool is activated on
  // it.
  for (IVxGraphicsDocumentClient *client : TVxGraphicsDocument::Tools())
    if (auto *tool = dynamic_cast<TVxGraphicsTool *>(client)) tool->CreateControl(graphicsView);
  graphicsView->SetStatusSink(this);
  graphicsView->installEventFilter(this);
  if (auto *document = qobject_cast<TVxGraphicsDocument *>(doc))
    ShowImageSize(document->Image.Width(), document->Image.Height());
  // Fitted before the view is shown, and the scroll range is updated after the zoom is set.
  FitInitial();
  if (TVxGraphicsTool *tool = FCurrentTool.data()) tool->ActivateTool();
  graphicsView->DocumentView()->SetVisible(true);
  graphicsView->UpdateScrollRange();
  graphicsView->setFocus(Qt::OtherFocusReason);
  return true;
}

bool TVxGraphicsEditor::ExecuteSaveAsDialog(TVxDocument *doc) {
  if (!IsPluginMode()) return TVxEditor::ExecuteSaveAsDialog(doc);
  // In plug-in mode there is no dialog: no document or one that cannot be saved counts as done;
  // otherwise the image is handed back.
  return !doc || !doc->CanSave() || HandBack(*doc);
}

bool TVxGraphicsEditor::HandBack(TVxDocument &doc) {
  // Exit code 0 tells the plug-in to take the exchange file's pixels; after a
  // failed write those are the unchanged ones, and the retouching would be
  // lost without a word. The window stays open so OK can be tried again.
  if (!doc.Save()) {
    // The host still has the image as it was: closing must ask.
    doc.SetSaved(false);
    if (Application()) Application()->MessageBox(Text(5402), MbOk | MbIconError);
    return false;
  }
  // Set only after a successful write.
  if (Application()) Application()->SetExitCode(0);
  return true;
}

int TVxGraphicsEditor::AskSaveChanges(const QString &name) {
  if (!IsPluginMode()) return TVxEditor::AskSaveChanges(name);
  // The plug-in session asks with a fixed text; without an application the answer is Cancel, so
  // closing stops.
  return Application() ? Application()->MessageBox(FormattedText(94, Text(500)),
                                                   MbYesNoCancel | MbIconWarning)
                       : IdCancel;
}

void TVxGraphicsEditor::AddRecentFile(TVxDocument *doc) {
  // Exchange files of a plug-in session stay out of the recent list.
  if (!IsPluginMode()) TVxEditor::AddRecentFile(doc);
}

void TVxGraphicsEditor::SetPluginMode(bool on) {
  // One-way and run once: the title suffix and the OK and Cancel buttons are never added twice,
  // and the mode is never switched off.
  if (IsPluginMode() || !on) return;
  if (TVxApplication *application = Application())
    application->SetTitle(application->Title() + QStringLiteral(" Plug-in"));
  if (TMainForm *form = MainForm()) {
    // The file menu and the folder walk are hidden, since another file may not replace the host's
    // image.
    PrevImageButton->setVisible(false);
    NextImageButton->setVisible(false);
    form->FileMenuItem->menuAction()->setVisible(false);
    StandardToolbar->addSeparator();
    const auto textButton = [&](const QString &text, void (TVxGraphicsEditor::*click)(),
                                QToolButton *&button) {
      form->AddToolbarItem<QToolButton>(
          StandardToolbar, nullptr, text, -1, [this, click] { (this->*click)(); }, button);
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    };
    textButton(Text(3001), &TVxGraphicsEditor::PluginOkClick, OkButton);
    textButton(Text(3002), &TVxGraphicsEditor::PluginCancelClick, CancelButton);
  }
  // The caption is updated after the base has switched, so UpdateCaption sees the mode as on and
  // shows the title alone.
  TVxEditor::SetPluginMode(on);
  UpdateCaption();
}

void TVxGraphicsEditor::RecordOpen(const QString &name) {
  // The script runs with the view as large as it was when recorded.
  if (TVxGraphicsView *view = CurrentView())
    DemoWords().Record(DemoRecorder(), {}, "ImageOpen",
                       {QFileInfo(name).fileName().toStdString(), view->width(), view->height()});
}

bool TVxGraphicsEditor::OpenFile(const QString &name, TVxDocument *&doc, bool addToRecent) {
  // The host's image is the one document of a plug-in session: any other
  // file would take its place, and OK would then write that file over the
  // user's photograph while the host got its own pixels back. Every way of
  // opening a file (a drop, a demonstration, the folder walk) comes here.
  if (IsPluginMode()) {
    doc = nullptr;
    if (Application()) Application()->MessageBox(Text(5432), MbOk | MbIconInformation);
    return false;
  }
  if (!TVxEditor::OpenFile(name, doc, addToRecent)) return false;
  // The folder scan, the fit and the recording happen only for a document that got a view.
  if (doc && doc->HasView()) {
    FFolder.ScanFolder(name);
    FitInitial();
    RecordOpen(name);
  }
  return true;
}

void TVxGraphicsEditor::NextImageClick() { FFolder.Next(); }

void TVxGraphicsEditor::PreviousImageClick() { FFolder.Previous(); }

void TVxGraphicsEditor::FitInitial() {
  TVxGraphicsView *view = CurrentView();
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  if (!view || !document) return;
  // A view just put in place gets its size from the window's layout first.
  if (TMainForm *form = MainForm())
    if (QWidget *client = form->centralWidget(); client && client->layout())
      client->layout()->activate();
  // A hidden view cannot be fitted yet; the pending flag lets eventFilter fit it once it shows.
  if (!view->isVisible()) {
    FitPending = true;
    return;
  }
  // A window manager places and sizes a new window after it is shown, and
  // the view learns its final size only then: until the window is on the
  // screen, the fit is done again at every size the view gets.
  QWindow *window = view->window()->windowHandle();
  // The flag stays set until the window is exposed, so every later resize fits again.
  FitPending = !window || !window->isExposed();
  // An image that fits shows at actual size, else it is scaled to fit: a view of 800 by 600 shows
  // 640 by 480 at 1:1 but 1600 by 1200 by BestFit.
  if (view->width() >= document->Image.Width() && view->height() >= document->Image.Height())
    view->SetZoom(1, 1);
  else
    BestFit();
}

void TVxGraphicsEditor::BestFit() {
  TVxGraphicsView *view = CurrentView();
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  if (!view || !document) return;
  // Clamped to 1 so a view with no size yet cannot divide by zero.
  const int32_t w = std::max(view->width(), 1), h = std::max(view->height(), 1);
  const int32_t iw = document->Image.Width(), ih = document->Image.Height();
  // An empty image keeps its zoom.
  if (iw <= 0 || ih <= 0) return;
  // The axis the image overflows most decides. View 800 by 600, image 4000 by 2000: 3.3 against 5,
  // so the zoom is 800/4000 (20 %); an image of 1000 by 3000 gives 600/3000.
  if (static_cast<double>(ih) / h >= static_cast<double>(iw) / w)
    view->SetZoom(h, ih);
  else
    view->SetZoom(w, iw);
}

bool TVxGraphicsEditor::eventFilter(QObject *watched, QEvent *event) {
  // Once shown, the window and its docks settle over several resizes, and
  // the view paints first when the window is on the screen; the fit follows.
  if (FitPending && watched == CurrentView() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
       event->type() == QEvent::Paint))
    QTimer::singleShot(0, this, [this] {
      if (FitPending) FitInitial();
    });
  if (event->type() == QEvent::Wheel && watched == MainForm()) {
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QPoint angle = wheel->angleDelta();
    // Vertical scrolling is preferred; a purely horizontal wheel uses its horizontal delta.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    TVxShiftState shift = 0;
    if (wheel->modifiers() & Qt::ShiftModifier) shift |= ShiftKey;
    if (wheel->modifiers() & Qt::ControlModifier) shift |= CtrlKey;
    if (wheel->modifiers() & Qt::AltModifier) shift |= AltKey;
    bool handled = false;
    if (delta != 0) MouseWheelHandler(shift, delta, wheel->globalPosition().toPoint(), handled);
    // Only a wheel the view used is consumed; any other goes on to the base editor.
    if (handled) return true;
  }
  return TVxEditor::eventFilter(watched, event);
}

void TVxGraphicsEditor::MouseWheelHandler(TVxShiftState shift, int delta, const QPoint &screenPoint,
                                          bool &handled) {
  TVxGraphicsView *view = CurrentView();
  // Only when the pointer is inside the view; otherwise handled stays false.
  if (view && view->MouseInside()) handled = view->MouseWheelHandler(shift, delta, screenPoint);
}

void TVxGraphicsEditor::DocumentViewActivated(TVxDocument *doc) { ActivateDocument(doc); }

void TVxGraphicsEditor::ZoomInClick() {
  // Recorded before the zoom changes, as each of the zoom commands does.
  DemoWords().Record(DemoRecorder(), {}, "ZoomIn");
  StepZoom(ZoomInStep);
}

void TVxGraphicsEditor::ZoomOutClick() {
  DemoWords().Record(DemoRecorder(), {}, "ZoomOut");
  StepZoom(ZoomOutStep);
}

// The step function maps the current fraction to the next one in the zoom table.
void TVxGraphicsEditor::StepZoom(TVxZoom (*step)(int32_t, int32_t)) {
  TVxGraphicsView *view = CurrentView();
  if (!view) return;
  const TVxZoom zoom = view->Zoom();
  const TVxZoom next = step(zoom.Numerator, zoom.Denominator);
  view->SetZoom(next.Numerator, next.Denominator);
}

void TVxGraphicsEditor::ActualSizeClick() {
  DemoWords().Record(DemoRecorder(), {}, "ActualSize");
  if (TVxGraphicsView *view = CurrentView()) view->SetZoom(1, 1);
}

void TVxGraphicsEditor::BestFitClick() {
  DemoWords().Record(DemoRecorder(), {}, "BestFit");
  if (CurrentView()) BestFit();
}

void TVxGraphicsEditor::EndOpenEdit() {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  // An open tool edit is ended before the plug-in window closes.
  if (document && document->IsEditing()) document->EndToolEdit(nullptr);
}

void TVxGraphicsEditor::PluginOkClick() {
  EndOpenEdit();
  if (TVxGraphicsDocument *document = CurrentGraphicsDocument()) {
    // A failed hand-back keeps the window open; a document that cannot be saved is closed without
    // one.
    if (document->CanSave() && !HandBack(*document)) return;
    // Marked saved so closing the window does not ask again.
    document->SetSaved(true);
  }
  if (TMainForm *form = MainForm()) form->close();
}

void TVxGraphicsEditor::PluginCancelClick() {
  EndOpenEdit();
  // Nothing is handed back and the exit code is not set to 0; marking the document saved lets the
  // window close without a question.
  if (TVxDocument *document = CurrentDocument()) document->SetSaved(true);
  if (TMainForm *form = MainForm()) form->close();
}

bool TVxGraphicsEditor::CanUndo() {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  TVxGraphicsTool *tool = FCurrentTool.data();
  // No undo while a tool edit is open or the current tool holds the undo.
  return TVxEditor::CanUndo() && !(document && document->IsEditing()) &&
         !(tool && tool->HoldsUndo());
}

bool TVxGraphicsEditor::CanRedo() {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  TVxGraphicsTool *tool = FCurrentTool.data();
  return TVxEditor::CanRedo() && !(document && document->IsEditing()) &&
         !(tool && tool->HoldsUndo());
}

template <class F>
void TVxGraphicsEditor::Step(F &&step, bool (TVxGraphicsEditor::*canStep)()) {
  TVxGraphicsDocument *document = CurrentGraphicsDocument();
  if (!document) return;
  // Bounded: a state that always asks for one more step cannot hang the program.
  int32_t steps = document->History().Count();
  do {
    // Cleared before each step; whatever runs during the step may set it to ask for one more.
    RepeatStep = false;
    TVxGraphicsTool *tool = FCurrentTool.data();
    const int32_t position = document->History().GetPosition();
    // The tool is parked during the step and activated again afterwards, so it sees the changed
    // image fresh.
    SelectTool(nullptr);
    step(*document);
    SelectTool(tool);
    // An unmoved history position means the step failed; the loop stops after telling the user.
    if (document->History().GetPosition() == position) {
      // The step's pixels could not be brought back; nothing changed.
      if (TVxApplication *application = Application())
        application->MessageBox(Text(5751), MbIconWarning);
      return;
    }
  } while (RepeatStep && --steps > 0 && (this->*canStep)());
}

void TVxGraphicsEditor::Undo() {
  Step(
      [this](TVxGraphicsDocument &document) {
        // The document's before and after notices bracket the base undo.
        document.NotifyBeforeUndo();
        TVxEditor::Undo();
        document.NotifyAfterUndo();
      },
      &TVxGraphicsEditor::CanUndo);
}

void TVxGraphicsEditor::Redo() {
  Step(
      [this](TVxGraphicsDocument &document) {
        document.NotifyBeforeRedo();
        TVxEditor::Redo();
        document.NotifyAfterRedo();
      },
      &TVxGraphicsEditor::CanRedo);
}

void TVxGraphicsEditor::SetViewSize(int32_t width, int32_t height) {
  TVxGraphicsView *view = CurrentView();
  TMainForm *form = MainForm();
  if (!view || !form) return;
  const QRect area = WorkArea(form);
  const QRect frame = form->frameGeometry();
  // The outer frame grows by what the view lacks and never shrinks. Frame 1000 by 700, view 900 by
  // 600, wanted 1200 by 800: the frame becomes 1300 by 800.
  int w = Grown(frame.width(), width, view->width());
  int h = Grown(frame.height(), height, view->height());
  int x = frame.x(), y = frame.y();
  // Each axis is then kept inside the work area, shrinking the window only when it is larger than
  // the area.
  FitAxis(x, w, area.left(), area.left() + area.width());
  FitAxis(y, h, area.top(), area.top() + area.height());
  PlaceWindow(QRect(x, y, w, h));
}

void TVxGraphicsEditor::SetMinWindowSize(int32_t width, int32_t height) {
  TMainForm *form = MainForm();
  if (!form) return;
  const QRect area = WorkArea(form);
  // A script may ask for more than the screen has; the window stays on it.
  width = std::min(width, area.width());
  height = std::min(height, area.height());
  QRect frame = form->frameGeometry();
  if (frame.width() < width) {
    frame.setWidth(width);
    // A widened window is centred on the width of the area; a window already large enough stays
    // where it is.
    frame.moveLeft((area.width() - width) / 2);
  }
  if (frame.height() < height) {
    frame.setHeight(height);
    frame.moveTop((area.height() - height) / 2);
  }
  PlaceWindow(frame);
  // The view's size changed, so the image is fitted again.
  FitInitial();
}

void TVxGraphicsEditor::PlaceWindow(const QRect &outer) {
  // Needs a main form; both callers have checked for one.
  TMainForm *form = MainForm();
  // Positions and sizes on the work area are the window's outer ones, its
  // title bar and borders included; Qt places the inside.
  const QRect frame = form->frameGeometry(), inside = form->geometry();
  // The outer rectangle is narrowed by the frame's margins: a frame left at 100 with the inside at
  // 108 moves the left edge by 8, and the right and bottom edges move in by their margins.
  form->setGeometry(outer.adjusted(inside.left() - frame.left(), inside.top() - frame.top(),
                                   inside.right() - frame.right(),
                                   inside.bottom() - frame.bottom()));
  if (QLayout *layout = form->layout()) layout->activate();
}

const TVxDemoWordTable<TVxGraphicsEditor> &TVxGraphicsEditor::DemoWords() {
  using TEditor = TVxGraphicsEditor;
  using TWord = TVxDemoWord<TEditor>;
  // Built once on first call. Open and OpenButton both point at the open button; ImageOpen points
  // at the same control through its target word.
  static const TWord words[] = {
      {.Word = "Open", .Control = DemoControlOf<TEditor, &TEditor::OpenToolButton>},
      {.Word = "OpenButton", .Control = DemoControlOf<TEditor, &TEditor::OpenToolButton>},
      {.Word = "ImageOpen",
       .Args = TVxDemoArgs::File,
       .Run = [](TEditor &editor, const TVxDemoCall &call) { editor.DemoImageOpen(call); },
       .Target = "Open",
       .Message = "Open Image"},
      {.Word = "ZoomIn",
       .Run = [](TEditor &editor, const TVxDemoCall &) { editor.ZoomInClick(); },
       .Control = DemoControlOf<TEditor, &TEditor::ZoomInButton>,
       .Message = "Zoom In"},
      {.Word = "ZoomOut",
       .Run = [](TEditor &editor, const TVxDemoCall &) { editor.ZoomOutClick(); },
       .Control = DemoControlOf<TEditor, &TEditor::ZoomOutButton>,
       .Message = "Zoom Out"},
      {.Word = "ActualSize",
       .Run = [](TEditor &editor, const TVxDemoCall &) { editor.ActualSizeClick(); },
       .Control = DemoControlOf<TEditor, &TEditor::ActualSizeButton>,
       .Message = "Actual Size"},
      {.Word = "BestFit",
       .Run = [](TEditor &editor, const TVxDemoCall &) { editor.BestFitClick(); },
       .Control = DemoControlOf<TEditor, &TEditor::ScaleToBestFitButton>,
       .Message = "Best Fit"},
      // The plug-in mode's buttons; they exist only in that mode.
      {.Word = "OkButton",
       .Run =
           [](TEditor &editor, const TVxDemoCall &) {
             // Outside plug-in mode the button is null and the word does nothing.
             if (editor.OkButton) editor.PluginOkClick();
           },
       .Control = DemoControlOf<TEditor, &TEditor::OkButton>},
      {.Word = "CancelButton",
       .Run =
           [](TEditor &editor, const TVxDemoCall &) {
             if (editor.CancelButton) editor.PluginCancelClick();
           },
       .Control = DemoControlOf<TEditor, &TEditor::CancelButton>},
      {.Word = "SetMinViewSize",
       .Args = TVxDemoArgs::Point,
       .Run =
           [](TEditor &editor, const TVxDemoCall &call) {
             // Width and height start at 0, which Grown turns into no growth; the fit runs either
             // way.
             int32_t width = 0, height = 0;
             DemoParamNumber(call.Params, 0, width);
             DemoParamNumber(call.Params, 1, height);
             editor.SetViewSize(width, height);
             editor.FitInitial();
           }},
      {.Word = "SetMinWindowSize",
       .Args = TVxDemoArgs::Point,
       .Run =
           [](TEditor &editor, const TVxDemoCall &call) {
             int32_t width = 0, height = 0;
             DemoParamNumber(call.Params, 0, width);
             DemoParamNumber(call.Params, 1, height);
             editor.SetMinWindowSize(width, height);
           }},
  };
  static const TVxDemoWordTable<TEditor> table(words);
  return table;
}

void TVxGraphicsEditor::DemoImageOpen(const TVxDemoCall &call) {
  const TVxProperties &params = call.Params;
  // A name found in the demonstration folder is opened from there, else the text is used as given.
  QString path = DemoParamText(params, 0);
  if (!DemoFolder.isEmpty() && QFileInfo::exists(DemoFolder + path)) path = DemoFolder + path;
  TVxDocument *doc = nullptr;
  int32_t width = 0, height = 0;
  if (OpenFile(path, doc, true)) {
    doc->DiscardOnClose = true;
    // The view size is restored only when the call has exactly the three arguments RecordOpen
    // writes.
    if (params.Count() == 3 && DemoParamNumber(params, 1, width) &&
        DemoParamNumber(params, 2, height)) {
      SetViewSize(width, height);
      FitInitial();
    }
  } else if (call.Playback) {
    call.Playback->ReportError(QStringLiteral("Cannot open the file."));
  }
}

void TVxGraphicsEditor::ExecuteDemoCommand(IVxDemoRecorder *recorder, const QString &word,
                                           bool &handled, const TVxProperties &params) {
  // The editor's own words come first; any other word goes to the base editor.
  if (DemoWords().Execute(*this, {}, word, {recorder, params, false}))
    handled = true;
  else
    TVxEditor::ExecuteDemoCommand(recorder, word, handled, params);
}

void TVxGraphicsEditor::GetDemoCommandPoint(const TVxProperties &params, bool &handled,
                                            QPoint &screenPoint) {
  TVxGraphicsView *view = CurrentView();
  // The editor's words, then the current view's words, then the base editor locate the control.
  if (DemoWords().CommandPoint(*this, {}, params, screenPoint) ||
      (view && TVxGraphicsView::DemoWords().CommandPoint(*view, {}, params, screenPoint)))
    handled = true;
  else
    TVxEditor::GetDemoCommandPoint(params, handled, screenPoint);
}

void TVxGraphicsEditor::ListDemoWords(const TVxDemoWordVisitor &visit) {
  // The editor's words are listed before the base editor's.
  DemoWords().List(*this, {}, visit);
  TVxEditor::ListDemoWords(visit);
}

bool TVxGraphicsEditor::RunOpenDialog(QString &name) {
  return ExecuteOpenFileDialog(MainForm(), FFormats, name);
}

// The save dialog lists the registry's writable formats, the same array the
// caller passes.
bool TVxGraphicsEditor::RunSaveDialog(const TVxFileFormatArray &, QString &name, int &filterIndex) {
  return ExecuteSaveFileDialog(MainForm(), FFormats, name, filterIndex);
}

IVxProgress &TVxGraphicsEditor::Progress() const { return ProgressMeter(); }
