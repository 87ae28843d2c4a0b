/*
 * Holds the open documents and the main window's file and edit commands. The last entry of
 * Documents is the current document, and activating a document rotates it to the back. Opening
 * creates a document and loads it through the editor's formats. The document's view then becomes a
 * page of a stacked layout in the window's central widget, and its name goes into the recent
 * files; in single-document mode the current document must close first. Undo and redo act on the
 * current document's history, and recent names are read from and written to the settings and shown
 * as numbered File menu items.
 */
#include "documents/VxEditor.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <variant>

#include "base/VxProperties.h"
#include "demo/VxDemoRecorder.h"
#include "framework/VxApplication.h"
#include "framework/VxFileNames.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"

namespace {

// Cuts the last dot and everything after it, so "a.b.jpg" gives "a.b"; a name with no suffix comes
// back unchanged.
QString WithoutExtension(const QString &name) {
  const QString suffix = QFileInfo(name).suffix();
  return suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
}

// Where an untitled document (a scanned page) is offered to be saved.
QString UntitledFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Falls back to the home folder when the platform gives no pictures folder or that path is not a
  // directory.
  return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

}  // namespace

// --- TVxDocument -------------------------------------------------------------

TVxDocument::TVxDocument(TVxEditor *editor) : FEditor(editor) {}

TVxDocument::~TVxDocument() { delete View.data(); }

// A file name wins. An untitled document shows the file part of ProposedName, or the generic text
// when there is none.
QString TVxDocument::DisplayName() const {
  if (FFileName.isEmpty())
    return ProposedName.isEmpty() ? Text(74) : QFileInfo(ProposedName).fileName();
  return QFileInfo(FFileName).fileName();
}

QWidget *TVxDocument::GetView() {
  // The view is made on first request and kept for later calls.
  if (!View) View = CreateView();
  return View.data();
}

void TVxDocument::AddListener(IVxDocumentListener *listener) {
  if (!listener) return;
  // Null listeners are never added, and a listener already in the list is not added twice.
  if (std::find(Listeners.begin(), Listeners.end(), listener) == Listeners.end())
    Listeners.push_back(listener);
}

void TVxDocument::RemoveListener(IVxDocumentListener *listener) { std::erase(Listeners, listener); }

void TVxDocument::NotifyChanged() {
  // Listeners may remove themselves while they are told.
  for (size_t i = Listeners.size(); i-- > 0;)
    if (i < Listeners.size()) Listeners[i]->DocumentChanged(this);
  // Any change makes the document unsaved; LoadFromFile sets the flag again right after.
  SetSaved(false);
}

void TVxDocument::SetSaved(bool saved) {
  // Only a real change touches the caption, and only when this is the current document.
  if (Saved == saved) return;
  Saved = saved;
  if (FEditor && FEditor->CurrentDocument() == this) FEditor->UpdateCaption();
}

void TVxDocument::NotifyClosing() {
  for (size_t i = Listeners.size(); i-- > 0;)
    if (i < Listeners.size()) Listeners[i]->DocumentClosing(this);
}

bool TVxDocument::LoadFromFile(const QString &name) {
  TVxDocumentFormats *formats = FEditor ? FEditor->GetFormats() : nullptr;
  if (!formats) return false;
  // The format goes into a local and is kept only on success, so a failed load leaves name and
  // format as they were.
  int32_t format = FFormat;
  if (!formats->LoadDocument(*this, name, format)) return false;
  FFileName = name;
  FFormat = format;
  // NotifyChanged also clears Saved; the lines below set it from the damage report.
  NotifyChanged();
  // What shows is not what the file holds: closing asks, and saving over it
  // asks too.
  ReadDamaged = !formats->LastLoad().Damage.isEmpty();
  SetSaved(!ReadDamaged);
  return true;
}

bool TVxDocument::SaveToFile(const QString &name, int32_t format) {
  TVxDocumentFormats *formats = FEditor ? FEditor->GetFormats() : nullptr;
  if (!formats || !formats->SaveDocument(*this, name, format)) return false;
  // A file written under another name holds the whole image, so the document no longer counts as
  // damaged. Under the same name the flag is left to the caller.
  if (name != FFileName) ReadDamaged = false;
  FFileName = name;
  FFormat = format;
  SetSaved(true);
  // The caption is refreshed even when the saved flag stayed the same, because the name it shows
  // may have changed.
  FEditor->UpdateCaption();
  return true;
}

bool TVxDocument::CanSave() {
  TVxDocumentFormats *formats = FEditor ? FEditor->GetFormats() : nullptr;
  return formats && formats->CanSave(FFormat);
}

bool TVxDocument::Save() {
  // An untitled document has no file to write to; only Save as can save it.
  if (FFileName.isEmpty()) return false;
  return SaveToFile(FFileName, FFormat);
}

bool TVxDocument::Close() {
  PrepareClose();
  // The editor is kept in a local because members cannot be read after RemoveDocument has freed
  // the document.
  TVxEditor *editor = FEditor;
  // There is no question when the document may be thrown away, is already saved, has no editor, or
  // its editor does not ask on close.
  bool mayClose = DiscardOnClose || Saved || !editor || !editor->AskOnClose;
  if (!mayClose) {
    // Yes closes only when the Save as dialog really saved; Cancel, or any other answer, keeps the
    // document open.
    switch (editor->AskSaveChanges(DisplayName())) {
      case IdYes:
        mayClose = editor->ExecuteSaveAsDialog(this);
        break;
      case IdNo:
        mayClose = true;
        break;
      default:
        break;
    }
  }
  if (!mayClose) return false;
  // Listeners hear of the close while the document still exists.
  NotifyClosing();
  if (editor) {
    editor->RemoveDocument(this);  // frees this document
    editor->UpdateCaption();
  }
  return true;
}

// --- TVxEditor ---------------------------------------------------------------

TVxEditor::TVxEditor(QObject *owner) : TVxModuleWithControls(owner) {
  setObjectName(QStringLiteral("Editor"));
  TVxApplication *application = Application();
  Form = MainForm();
  // Without a main form, one is created through the application and given the common images, so
  // the commands have menus and toolbars to go into.
  if (!Form && application) {
    TMainForm *created = nullptr;
    application->CreateForm(created);
    created->SetCommonImages(application->CommonImages());
    Form = created;
  }
  if (Form) CreateCommands();
  if (application)
    connect(application, &TVxApplication::TitleChanged, this, [this] { UpdateCaption(); });
  if (Form)
    Form->OnCloseQuery = [this](QObject *sender, bool &canClose) { CloseQuery(sender, canClose); };
  UpdateCaption();
}

TVxEditor::~TVxEditor() {
  // The close handler captures this, so it is cleared before the editor goes away.
  if (Form) Form->OnCloseQuery = nullptr;
  Documents.clear();
}

void TVxEditor::CreateCommands() {
  TMainForm &form = *Form;
  QMenu *file = form.FileMenuItem;
  QAction *separator = form.FileMenuSeparator;
  OpenMenuItem = form.AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_O), separator, file, 1,
                                  [this] { OpenClick(); });
  // This item also runs Save as and starts hidden; Ctrl+S belongs to the Save as item.
  SaveMenuItem = form.AddMenuItem({}, {}, separator, file, 2, [this] { SaveAsClick(); });
  SaveMenuItem->setVisible(false);
  SaveAsMenuItem = form.AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_S), separator, file, 2,
                                    [this] { SaveAsClick(); });
  CloseMenuItem = form.AddMenuItem({}, {}, separator, file, -1, [this] { CloseClick(); });
  RecentFilesMenuSeparator = form.AddSeparator(file, form.ExitMenuItem);

  StandardToolbar = form.AddToolbar({});
  StandardToolbar->setObjectName(QStringLiteral("StandardToolbar"));
  form.AddToolbarItem<QAction>(
      StandardToolbar, nullptr, {}, 1, [this] { OpenClick(); }, OpenToolButton);
  form.AddToolbarItem<QAction>(
      StandardToolbar, nullptr, {}, 2, [this] { SaveAsClick(); }, SaveToolButton);

  EditMenuItem = form.AddSubmenu({}, nullptr, form.ViewMenuItem->menuAction());
  EditMenuItem->setObjectName(QStringLiteral("EditMenuItem"));
  UndoMenuItem = form.AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_Z), nullptr, EditMenuItem, 8,
                                  [this] { UndoClick(); });
  UndoAllMenuItem = form.AddMenuItem({}, {}, nullptr, EditMenuItem, -1, [this] { UndoAllClick(); });
  RedoMenuItem = form.AddMenuItem({}, QKeySequence(Qt::CTRL | Qt::Key_Y), nullptr, EditMenuItem, 9,
                                  [this] { RedoClick(); });
  RedoAllMenuItem = form.AddMenuItem({}, {}, nullptr, EditMenuItem, -1, [this] { RedoAllClick(); });

  EditToolbarSeparator = StandardToolbar->addSeparator();
  form.AddToolbarItem<QAction>(
      StandardToolbar, nullptr, {}, 8, [this] { UndoClick(); }, UndoToolButton);
  form.AddToolbarItem<QAction>(
      StandardToolbar, nullptr, {}, 9, [this] { RedoClick(); }, RedoToolButton);
  // Captions are set only once every action exists, because Localize touches all of them.
  Localize();
}

void TVxEditor::Localize() {
  // Without a form no actions were created, so there is nothing to caption.
  if (!Form) return;
  const QString ellipsis = QStringLiteral("...");
  OpenMenuItem->setText(Text(12) + ellipsis);
  SaveMenuItem->setText(Text(15));
  SaveAsMenuItem->setText(Text(16) + ellipsis);
  CloseMenuItem->setText(Text(13));
  StandardToolbar->setWindowTitle(Text(162));
  const auto hint = [](QAction *button, const QString &text) {
    button->setText(text);
    button->setToolTip(text);
  };
  hint(OpenToolButton, Text(12));
  hint(SaveToolButton, Text(16));
  EditMenuItem->setTitle(Text(24));
  UndoMenuItem->setText(Text(25));
  UndoAllMenuItem->setText(Text(168));
  RedoMenuItem->setText(Text(26));
  RedoAllMenuItem->setText(Text(169));
  hint(UndoToolButton, Text(25));
  hint(RedoToolButton, Text(26));
}

void TVxEditor::LoadSettings(TVxSDFReader &reader) {
  if (!reader.OpenSection(1, SectionGuid)) return;
  if (reader.OpenNode(1)) {
    // A count that cannot be read stays 0, and then no names are read.
    int32_t count = 0;
    reader.ReadInteger(0, count);
    // Only the newest entries fit the list; a damaged count must not make
    // the start-up look for two thousand million of them.
    for (int32_t id = std::min(count, std::max<int32_t>(RecentLimit, 0)); id >= 1; --id) {
      std::u16string name;
      // Names are read from the highest id down because each added name goes to the front, so id
      // 1, which SaveSettings wrote newest first, ends on top. Empty names are skipped.
      if (reader.ReadString(static_cast<uint32_t>(id), name) && !name.empty())
        AddRecentFileName(QString::fromStdU16String(name));
    }
    reader.CloseNode();
  }
  // The section is closed even when node 1 was missing.
  reader.CloseNode();
}

void TVxEditor::SaveSettings(TVxSDFWriter &writer) {
  writer.BeginSection(1, SectionGuid);
  // The count is the node's value and the names follow under ids 1 to n, newest first, as
  // LoadSettings expects.
  writer.BeginIntegerNode(1, static_cast<int32_t>(Recent.size()));
  for (qsizetype i = 0; i < Recent.size(); ++i)
    writer.WriteString(static_cast<uint32_t>(i + 1), Recent[i].toStdU16String());
  writer.EndNode();
  writer.EndNode();
}

void TVxEditor::Start() {
  const QStringList arguments = ProgramArguments();
  // Only the first argument after the program's own name is opened.
  if (arguments.size() < 2) return;
  const QString &first = arguments[1];
  struct stat info {};
  const QByteArray bytes = FileNameBytes(first);
  QString reason;
  // A missing or unreadable path, a folder and anything that is not a regular file are sorted out
  // before any format is tried, each with its own message.
  if (stat(bytes.constData(), &info) != 0)
    reason = errno == EACCES ? Text(5925) : Text(5928);
  else if (S_ISDIR(info.st_mode))
    reason = Text(5927);
  else if (!S_ISREG(info.st_mode))
    reason = Text(5929);
  if (reason.isEmpty()) {
    if (OpenFile(first, true)) return;
    // The message box said why; the status bar keeps it.
    StartFailure = OpenFailure(first);
  } else {
    StartFailure = OpenFailure(first, reason);
    // No message box was shown for these reasons, so they also go to the standard error stream.
    std::fprintf(stderr, "velora: %s\n", StartFailure.toLocal8Bit().constData());
  }
  // Once the window is up: a message shown before hides no panel, and the
  // panels would be drawn over it.
  if (Form && Form->StatusBar)
    QTimer::singleShot(0, Form->StatusBar,
                       [bar = Form->StatusBar, text = StartFailure] { bar->showMessage(text); });
}

QString TVxEditor::OpenFailure(const QString &name, const QString &reason) const {
  QString why = reason;
  // Without a given reason, the failure text of the last load is used; GetFormats is not const,
  // hence the cast.
  if (why.isEmpty())
    if (TVxDocumentFormats *formats = const_cast<TVxEditor *>(this)->GetFormats())
      why = formats->LastLoad().Failure;
  // With no reason at all, the message names the file alone.
  if (why.isEmpty()) return FormattedText(1030, name);
  return QString::fromStdU16String(
      FormatLocalized(LocalizedString(5922), {name.toStdU16String(), why.toStdU16String()}));
}

void TVxEditor::UpdateControls() {
  if (!Form) return;
  TVxDocument *current = CurrentDocument();
  // Save is enabled only while the current document is unsaved; Save as, the save button and Close
  // are enabled whenever there is a document.
  SaveMenuItem->setEnabled(current && !current->IsSaved());
  SaveAsMenuItem->setEnabled(current != nullptr);
  SaveToolButton->setEnabled(current != nullptr);
  CloseMenuItem->setEnabled(current != nullptr);
  // Undo and redo need both the editor's undo switch and a history that can move.
  const bool undo = UndoEnabled && CanUndo();
  const bool redo = UndoEnabled && CanRedo();
  UndoMenuItem->setEnabled(undo);
  UndoAllMenuItem->setEnabled(undo);
  RedoMenuItem->setEnabled(redo);
  RedoAllMenuItem->setEnabled(redo);
  UndoToolButton->setEnabled(undo);
  RedoToolButton->setEnabled(redo);
}

TVxDocument *TVxEditor::CurrentDocument() const {
  return Documents.empty() ? nullptr : Documents.back().get();
}

void TVxEditor::ActivateDocument(TVxDocument *doc) {
  auto found = std::find_if(Documents.begin(), Documents.end(),
                            [doc](const auto &owned) { return owned.get() == doc; });
  if (found == Documents.end()) return;
  // The rotation moves the found document to the back, which makes it current, and keeps the
  // others in their order.
  std::rotate(found, found + 1, Documents.end());
  // Only a view that already exists is shown; activating never creates one.
  if (doc->HasView()) ShowView(doc->GetView());
  UpdateCaption();
}

void TVxEditor::UpdateCaption() {
  TVxDocument *current = CurrentDocument();
  // In multi-document mode, or with no document, the caption shows the title alone.
  ShowCaption(MultiDocument || !current ? QString() : current->DisplayName());
}

void TVxEditor::ShowCaption(const QString &name) {
  if (!Form) return;
  const QString title = Application() ? Application()->Title() : QString();
  // The toolkit shows its modified marker where "[*]" stands; one in a file
  // name is doubled, which the toolkit shows as it is.
  const QString marker = QStringLiteral("[*]");
  // For example, a document named "a[*].png" shows as "a[*][*].png[*] - " followed by the title.
  Form->setWindowTitle(name.isEmpty() ? title + marker
                                      : QString(name).replace(marker, QStringLiteral("[*][*]")) +
                                            marker + QStringLiteral(" - ") + title);
  TVxDocument *current = CurrentDocument();
  // The modified marker shows while the current document is unsaved.
  Form->setWindowModified(current && !current->IsSaved());
}

void TVxEditor::RemoveDocument(TVxDocument *doc) {
  auto found = std::find_if(Documents.begin(), Documents.end(),
                            [doc](const auto &owned) { return owned.get() == doc; });
  if (found == Documents.end()) return;
  // The owning pointer leaves the list before the document is destroyed, so the list never holds
  // the document while its destructor runs.
  std::unique_ptr<TVxDocument> removed = std::move(*found);
  Documents.erase(found);
  removed.reset();
  // The document now last becomes current, and its view is shown if it was ever made.
  if (TVxDocument *current = CurrentDocument(); current && current->HasView())
    ShowView(current->GetView());
}

void TVxEditor::SetMultiDocument(bool on) {
  MultiDocument = on;
  UpdateCaption();
}

TVxCommandHistoryList *TVxEditor::GetCommandHistory() {
  TVxDocument *current = CurrentDocument();
  // While undo is switched off there is no history, so every undo and redo command does nothing.
  return UndoEnabled && current ? &current->History() : nullptr;
}

void TVxEditor::ShowView(QWidget *view) {
  if (!Form || !view) return;
  QWidget *client = Form->centralWidget();
  if (!client) return;
  auto *stack = qobject_cast<QStackedLayout *>(client->layout());
  // The first time, the client's layout is replaced by a stacked one, so each document view is a
  // page and only the current page shows.
  if (!stack) {
    delete client->layout();
    stack = new QStackedLayout(client);
    stack->setContentsMargins(0, 0, 0, 0);
  }
  // A view is added once; later calls only bring it to the front.
  if (stack->indexOf(view) < 0) stack->addWidget(view);
  stack->setCurrentWidget(view);
}

bool TVxEditor::AttachDocument(TVxDocument *doc, QWidget *&view) {
  view = nullptr;
  if (!doc) return false;
  view = doc->GetView();
  ShowView(view);
  return true;
}

// The editor itself has no dialogs: both report a cancel.
bool TVxEditor::RunOpenDialog(QString &) { return false; }

bool TVxEditor::RunSaveDialog(const TVxFileFormatArray &, QString &, int &) { return false; }

bool TVxEditor::ExecuteOpenDialog() {
  QString name;
  // The dialog starts where the photograph on screen came from.
  if (TVxDocument *current = CurrentDocument(); current && !current->FileName().isEmpty())
    name = QFileInfo(current->FileName()).absolutePath();
  const bool chosen = RunOpenDialog(name);
  // Pending events run before the file is opened.
  QCoreApplication::processEvents();
  if (!chosen) return false;
  TVxDocument *doc = nullptr;
  return OpenFile(name, doc, true);
}

QString TVxEditor::ProposedSaveName(const TVxDocument &doc, const TVxFileFormatArray &formats,
                                    int index) {
  // A format index outside the list gives no extension.
  const QString extension = index >= 0 && index < static_cast<int>(formats.size())
                                ? formats[static_cast<size_t>(index)].Extension
                                : QString();
  const QString &name = doc.FileName().isEmpty() ? doc.ProposedName : doc.FileName();
  // A document with neither a file name nor a proposed name is offered in the pictures folder, or
  // the home folder, under its display name.
  if (name.isEmpty()) return UntitledFolder() + u'/' + doc.DisplayName() + extension;
  // The document's own name when its extension fits the format it will be
  // written in (a ".jpeg" stays so); otherwise the format's extension takes
  // the place of a known one, and follows an unknown one.
  const int own = TVxFileFormats::IndexOfExtension(formats, name);
  // For example, if the chosen format's extension is ".jpg": "p.png", whose extension belongs to
  // another writable format, gives "p.jpg", while "p.xyz" gives "p.xyz.jpg".
  if (own == index || extension.isEmpty()) return name;
  return (own >= 0 ? WithoutExtension(name) : name) + extension;
}

bool TVxEditor::ExecuteSaveAsDialog(TVxDocument *doc) {
  if (!doc || !doc->CanSave()) return false;
  TVxDocumentFormats *formats = GetFormats();
  if (!formats) return false;
  TVxFileFormatArray writable;
  formats->GetWritableFormats(writable);
  // The dialog's filter index counts from 1 and the format list from 0.
  int filterIndex = TVxFileFormats::IndexOfFormat(writable, doc->Format()) + 1;
  QString name = ProposedSaveName(*doc, writable, filterIndex - 1);
  const bool chosen = RunSaveDialog(writable, name, filterIndex);
  QCoreApplication::processEvents();
  if (!chosen || name.isEmpty()) return false;
  // A typed extension the program knows chooses the format, whichever type
  // the list shows; any other name gets the extension of the chosen type.
  int index = TVxFileFormats::IndexOfExtension(writable, name);
  if (index < 0) {
    // The dialog may hand back no filter or one it did not offer.
    if (filterIndex < 1 || filterIndex > static_cast<int>(writable.size())) return false;
    index = filterIndex - 1;
    name += writable[static_cast<size_t>(index)].Extension;
  }
  // Saving over the damaged file the document was read from asks the stronger question; any other
  // existing target asks the plain overwrite question.
  if (doc->IsReadDamaged() && name == doc->FileName()) {
    if (AskReplaceDamaged(name) != IdYes) return false;
  } else if (std::error_code error;
             std::filesystem::exists(FileNameBytes(name).toStdString(), error) &&
             AskOverwrite(name) != IdYes) {
    return false;
  }
  if (!doc->SaveToFile(name, writable[static_cast<size_t>(index)].Identifier)) return false;
  // The file was saved over with the user's consent, so it no longer counts as damaged.
  if (name == doc->FileName()) doc->ReadDamaged = false;
  return true;
}

int TVxEditor::AskSaveChanges(const QString &name) {
  // Without an application there is nobody to ask: Cancel keeps the document open.
  return Application()
             ? Application()->MessageBox(FormattedText(94, name), MbYesNoCancel | MbIconWarning)
             : IdCancel;
}

int TVxEditor::AskReplaceDamaged(const QString &name) {
  return Application()
             // What could not be read is lost for good: Enter keeps the file.
             ? Application()->MessageBox(FormattedText(5931, name),
                                         MbYesNo | MbIconWarning | MbDefaultButton2)
             : IdNo;
}

int TVxEditor::AskOverwrite(const QString &name) {
  // Without an application the answer is No, which keeps the file.
  return Application()
             ? Application()->MessageBox(FormattedText(164, name), MbYesNo | MbIconWarning)
             : IdNo;
}

void TVxEditor::CloseQuery(QObject *, bool &canClose) {
  // Documents are closed from the newest back; the index is rechecked because each close removes
  // documents. The first refusal stops the loop and leaves canClose false.
  for (int i = DocumentCount() - 1; i >= 0; --i) {
    if (i >= DocumentCount()) continue;
    canClose = Document(i)->Close();
    if (!canClose) return;
  }
}

const TVxDemoWordTable<TVxEditor> &TVxEditor::DemoWords() {
  using TWord = TVxDemoWord<TVxEditor>;
  // The words are built once; each pairs a demo word with its click handler and with the button a
  // demo points at.
  static const TWord words[] = {
      {.Word = "Undo",
       .Run = [](TVxEditor &editor, const TVxDemoCall &) { editor.UndoClick(); },
       .Control = DemoControlOf<TVxEditor, &TVxEditor::UndoToolButton>,
       .Message = "Undo"},
      {.Word = "Redo",
       .Run = [](TVxEditor &editor, const TVxDemoCall &) { editor.RedoClick(); },
       .Control = DemoControlOf<TVxEditor, &TVxEditor::RedoToolButton>,
       .Message = "Redo"},
  };
  static const TVxDemoWordTable<TVxEditor> table(words);
  return table;
}

void TVxEditor::ExecuteDemoCommand(IVxDemoRecorder *recorder, const QString &word, bool &handled,
                                   const TVxProperties &params) {
  // handled is only set, never cleared, so a true that the caller already holds survives.
  if (DemoWords().Execute(*this, {}, word, {recorder, params, false})) handled = true;
}

void TVxEditor::GetDemoCommandPoint(const TVxProperties &params, bool &handled,
                                    QPoint &screenPoint) {
  if (DemoWords().CommandPoint(*this, {}, params, screenPoint)) handled = true;
}

void TVxEditor::ListDemoWords(const TVxDemoWordVisitor &visit) {
  DemoWords().List(*this, {}, visit);
}

void TVxEditor::SetDemoPlayback(IVxDemoRecorder *recorder) { Recorder = recorder; }

void TVxEditor::ClearDemoPlayback(IVxDemoRecorder *) { Recorder = nullptr; }

void TVxEditor::AddRecentFile(TVxDocument *doc) {
  if (doc) AddRecentFileName(doc->FileName());
}

void TVxEditor::SetPluginMode(bool on) {
  // Plug-in mode is entered once and never left.
  if (PluginMode || !on) return;
  if (OpenToolButton) OpenToolButton->setVisible(false);
  if (SaveToolButton) SaveToolButton->setVisible(false);
  if (EditToolbarSeparator) EditToolbarSeparator->setVisible(false);
  PluginMode = true;
  if (Application()) Application()->SetExitCode(-1);
}

bool TVxEditor::NewDocument(TVxDocument *&doc) {
  doc = nullptr;
  // In single-document mode the current document must close first; when that close is refused, no
  // new document is made.
  if (!CanReplaceDocument()) return false;
  std::unique_ptr<TVxDocument> created = CreateDocument();
  QWidget *view = nullptr;
  // A document that could not be created or attached is freed with created on return.
  if (!created || !AttachDocument(created.get(), view)) return false;
  doc = created.get();
  Documents.push_back(std::move(created));
  ActivateDocument(doc);
  return true;
}

bool TVxEditor::OpenFile(const QString &name, TVxDocument *&doc, bool addToRecent) {
  doc = nullptr;
  if (!CanReplaceDocument()) return false;
  std::unique_ptr<TVxDocument> created = CreateDocument();
  // The document joins the list only when both the load and the attach succeed; otherwise it is
  // freed and the failure box is shown.
  if (created && created->LoadFromFile(name) && AddFilledDocument(std::move(created), doc)) {
    if (addToRecent) AddRecentFile(doc);
    // A damaged load still opens, and the damage text is shown as a warning.
    if (doc->IsReadDamaged() && Application())
      Application()->MessageBox(GetFormats()->LastLoad().Damage, MbOk | MbIconWarning);
    return true;
  }
  if (Application()) Application()->MessageBox(OpenFailure(name), MbOk | MbIconError);
  return false;
}

bool TVxEditor::AddFilledDocument(std::unique_ptr<TVxDocument> created, TVxDocument *&doc) {
  doc = nullptr;
  QWidget *view = nullptr;
  if (!created || !AttachDocument(created.get(), view)) return false;
  doc = created.get();
  Documents.push_back(std::move(created));
  ActivateDocument(doc);
  // DocumentOpened runs only after the document is current and its view is shown.
  doc->DocumentOpened();
  return true;
}

bool TVxEditor::OpenFile(const QString &name, bool addToRecent) {
  TVxDocument *doc = nullptr;
  return OpenFile(name, doc, addToRecent);
}

bool TVxEditor::CanUndo() {
  TVxCommandHistoryList *history = GetCommandHistory();
  return history && history->CanUndo();
}

bool TVxEditor::CanRedo() {
  TVxCommandHistoryList *history = GetCommandHistory();
  return history && history->CanRedo();
}

void TVxEditor::Undo() {
  if (TVxCommandHistoryList *history = GetCommandHistory()) history->Undo();
}

void TVxEditor::Redo() {
  if (TVxCommandHistoryList *history = GetCommandHistory()) history->Redo();
}

void TVxEditor::OpenClick() {
  if (!PluginMode) ExecuteOpenDialog();
}

void TVxEditor::CloseClick() {
  if (TVxDocument *current = CurrentDocument()) current->Close();
}

void TVxEditor::SaveClick() {
  if (!PluginMode) SaveAsClick();
}

void TVxEditor::SaveAsClick() {
  if (!PluginMode) ExecuteSaveAsDialog(CurrentDocument());
}

void TVxEditor::UndoClick() {
  if (CanUndo()) {
    Undo();
    // With nothing left to undo, the document is marked saved again.
    if (!CanUndo())
      if (TVxDocument *current = CurrentDocument()) current->SetSaved(true);
  }
  // The click is recorded for demos even when nothing could be undone.
  DemoWords().Record(Recorder, {}, "Undo");
}

void TVxEditor::RedoClick() {
  if (CanRedo()) Redo();
  DemoWords().Record(Recorder, {}, "Redo");
}

template <class F>
bool TVxEditor::Moved(const TVxCommandHistoryList *history, F &&step) {
  // Reports whether step moved the history position; with no history it reports false, which ends
  // the calling loop.
  const int32_t position = history ? history->GetPosition() : 0;
  step();
  return history && history->GetPosition() != position;
}

void TVxEditor::UndoAllClick() {
  if (!CanUndo()) return;
  TVxCommandHistoryList *history = GetCommandHistory();
  // Bounded: an override of Undo that cannot step must not hang the program.
  // A step that could not be undone ends the run, and the document counts
  // as saved only when everything was undone: anything else would let a
  // close go by without the save question.
  for (int32_t steps = history ? history->Count() : 0; steps > 0 && CanUndo(); --steps)
    if (!Moved(history, [this] { Undo(); })) break;
  if (!CanUndo())
    if (TVxDocument *current = CurrentDocument()) current->SetSaved(true);
}

void TVxEditor::RedoAllClick() {
  TVxCommandHistoryList *history = GetCommandHistory();
  // Bounded by the step count, and stopped at the first redo that does not move, as with undo.
  for (int32_t steps = history ? history->Count() : 0; steps > 0 && CanRedo(); --steps)
    if (!Moved(history, [this] { Redo(); })) break;
}

void TVxEditor::ShowImageSize(int32_t, int32_t) {}

void TVxEditor::DiscardRedo() {
  if (TVxCommandHistoryList *history = GetCommandHistory()) history->DiscardRedo();
}

bool TVxEditor::CanReplaceDocument() {
  if (MultiDocument) return true;
  TVxDocument *current = CurrentDocument();
  // The open document must close, perhaps after the save question, before another one is made or
  // opened.
  return !current || current->Close();
}

void TVxEditor::AddRecentFileName(const QString &name) {
  if (name.isEmpty()) return;
  // A name already in the list moves to the front. A new name is put first and the oldest ones
  // drop off past RecentLimit, where a negative limit counts as 0.
  const qsizetype index = Recent.indexOf(name);
  if (index >= 0) {
    Recent.move(index, 0);
  } else {
    Recent.prepend(name);
    while (Recent.size() > std::max<int32_t>(RecentLimit, 0)) Recent.removeLast();
  }
  if (!Form) return;
  // Menu items are only ever added; any extra ones are hidden below.
  while (RecentItems.size() < static_cast<size_t>(Recent.size())) {
    // New items go right after the File separator; the captions are renumbered below.
    QAction *after = Form->FileMenuSeparator;
    const QList<QAction *> items = Form->FileMenuItem->actions();
    const qsizetype at = items.indexOf(after);
    QAction *before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    QAction *item = Form->AddMenuItem({}, {}, before, Form->FileMenuItem, -1, nullptr);
    connect(item, &QAction::triggered, this, [this, item] { RecentFileClick(item); });
    // Each new item goes to the top of the menu and to the front of RecentItems, so RecentItems[0]
    // is the topmost item.
    RecentItems.insert(RecentItems.begin(), item);
  }
  for (size_t i = 0; i < RecentItems.size(); ++i) {
    const bool used = i < static_cast<size_t>(Recent.size());
    RecentItems[i]->setVisible(used);
    if (used)
      RecentItems[i]->setText(QStringLiteral("&") + QString::number(i + 1) + QStringLiteral(" ") +
                              Recent[static_cast<qsizetype>(i)]);
  }
}

void TVxEditor::RecentFileClick(QAction *item) {
  const QString caption = item->text();
  // The name is everything after the first blank, so names that contain blanks come through whole.
  const qsizetype blank = caption.indexOf(u' ');
  if (blank < 0) return;
  OpenFile(caption.mid(blank + 1), true);
}
