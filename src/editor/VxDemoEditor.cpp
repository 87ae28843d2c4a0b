/*
 * Provides a demonstration-script editor window and the module that opens it from the main window.
 * The form shows one tab per section of a script and edits the shown section in a plain-text memo;
 * StoreMemo writes the memo back into the script before anything reads or replaces it, such as a
 * tab change, a save, playing, recording or adding a section. While playing or recording, the form
 * swaps its own handlers into the playback's callbacks, keeps the previous ones, calls them from
 * its own, and restores them when playback finishes, recording stops or the form is destroyed.
 * TAddLangForm asks for a new section's name. The module creates the form once, on demand, and
 * shows it again on later requests.
 */
#include "editor/VxDemoEditor.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/VxDemonstration.h"
#include "framework/VxApplication.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"

namespace {

// A menu text without its accelerator mark, for a title or a tool button.
QString Plain(QString text) { return text.remove(QLatin1Char('&')); }

// The height (top) or width (right) that the visible toolbars and docked
// windows of one side of the main window take.
int DockExtent(const QMainWindow &window, bool top) {
  // Rectangles are united, so two rows of top toolbars count with both heights; with none visible
  // on that side the null rectangle contributes 0.
  QRect toolbars, docks;
  for (QToolBar *bar : window.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
    if (bar->isVisible() &&
        window.toolBarArea(bar) == (top ? Qt::TopToolBarArea : Qt::RightToolBarArea))
      toolbars = toolbars.united(bar->geometry());
  for (QDockWidget *dock : window.findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
    if (dock->isVisible() && !dock->isFloating() &&
        window.dockWidgetArea(dock) == (top ? Qt::TopDockWidgetArea : Qt::RightDockWidgetArea))
      docks = docks.united(dock->geometry());
  return top ? toolbars.height() + docks.height() : toolbars.width() + docks.width();
}

}  // namespace

// --- TAddLangForm ------------------------------------------------------------

TAddLangForm::TAddLangForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AddLangForm"));
  setWindowTitle(Plain(Text(6008)));
  auto *layout = new QVBoxLayout(this);
  auto *row = new QHBoxLayout;
  auto *label = new QLabel(Text(6017) + QStringLiteral(":"), this);
  LangIdEdit = new QLineEdit(this);
  LangIdEdit->setObjectName(QStringLiteral("LangIdEdit"));
  // The label's mnemonic moves focus to the edit box.
  label->setBuddy(LangIdEdit);
  row->addWidget(label);
  row->addWidget(LangIdEdit);
  layout->addLayout(row);
  auto *buttons = new QHBoxLayout;
  AddButton = new QPushButton(Text(6018), this);
  AddButton->setObjectName(QStringLiteral("AddButton"));
  AddButton->setDefault(true);
  CancelButton = new QPushButton(Text(2), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  buttons->addStretch();
  buttons->addWidget(AddButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  // Accepting only closes the dialog; CmAddLanguage reads LangIdEdit afterwards.
  connect(AddButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  resize(248, 88);
}

// --- TVxDemoEditorForm -------------------------------------------------------

TVxDemoEditorForm::TVxDemoEditorForm(TVxDemonstrationModule &demo, QWidget *mainWindow)
    : TVxForm(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      Demo(demo) {
  setObjectName(QStringLiteral("DemoEditorForm"));
  // The 8-point font is inherited by every child widget created after this.
  QFont font = this->font();
  font.setPointSize(8);
  setFont(font);
  // Menus and toolbar are created with empty texts; Localize fills them in.
  CreateMenus();
  CreateToolbar();
  auto *client = new QWidget(this);
  auto *layout = new QVBoxLayout(client);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  SectionsTabControl = new QTabBar(client);
  SectionsTabControl->setObjectName(QStringLiteral("SectionsTabControl"));
  SectionsTabControl->setExpanding(false);
  ScriptMemo = new QPlainTextEdit(client);
  ScriptMemo->setObjectName(QStringLiteral("ScriptMemo"));
  ScriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  ScriptMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(SectionsTabControl);
  layout->addWidget(ScriptMemo);
  setCentralWidget(client);
  StatusBar = statusBar();
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  // The memo's lines go to the section that was shown before the tab
  // changes: the change signal comes after the new index is set.
  connect(SectionsTabControl, &QTabBar::currentChanged, this, [this](int) {
    StoreMemo();
    SectionsTabControlChange();
  });
  // The playback goes with its module, which may go first at the end.
  connect(&demo, &QObject::destroyed, this, [this] { PlayHandlers = RecordHandlers = false; });
  // Starts from a new script, so the tabs and memo have something to show before the texts and
  // size are set.
  CmNew();
  MessageComboBox->setEditText(Demo.MessageText());
  Initialize();
  // Once the texts are in: the client area is 381 x 286 or wider, so the whole toolbar shows.
  resize(std::max(381, Toolbar->sizeHint().width() + 8), 286 + menuBar()->sizeHint().height() +
                                                             Toolbar->sizeHint().height() +
                                                             StatusBar->sizeHint().height());
  // Placed after resizing, because the position depends on the form's width.
  PlaceBesideMainWindow(mainWindow);
}

// Puts back any handlers still swapped in, so the playback never calls into a destroyed form.
TVxDemoEditorForm::~TVxDemoEditorForm() {
  GivePlayHandlersBack();
  if (RecordHandlers) {
    TVxDemoPlayback &playback = Demo.Playback();
    playback.OnRecordStart = std::move(SavedRecordStart);
    playback.OnRecordLine = std::move(SavedRecordLine);
    playback.OnRecordStop = std::move(SavedRecordStop);
  }
}

void TVxDemoEditorForm::CreateMenus() {
  // Each action starts without text; Localize sets it.
  const auto item = [this](QMenu *menu, const char *name, void (TVxDemoEditorForm::*run)()) {
    QAction *action = menu->addAction(QString());
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  QMenu *file = FileMenu = menuBar()->addMenu(QString());
  file->setObjectName(QStringLiteral("FileMenu"));
  NewMenuItem = item(file, "NewMenuItem", &TVxDemoEditorForm::CmNew);
  OpenMenuItem = item(file, "OpenMenuItem", &TVxDemoEditorForm::CmOpen);
  // Save As runs the same command as the Save tool button.
  SaveAsMenuItem = item(file, "SaveAsMenuItem", &TVxDemoEditorForm::CmSave);
  file->addSeparator();
  ExitMenuItem = item(file, "ExitMenuItem", &TVxDemoEditorForm::CmExit);
  QMenu *edit = EditMenu = menuBar()->addMenu(QString());
  edit->setObjectName(QStringLiteral("EditMenu"));
  AddLanguageMenuItem = item(edit, "AddLanguageMenuItem", &TVxDemoEditorForm::CmAddLanguage);
  DeleteLanguageMenuItem =
      item(edit, "DeleteLanguageMenuItem", &TVxDemoEditorForm::CmDeleteLanguage);
  QMenu *playback = PlaybackMenu = menuBar()->addMenu(QString());
  playback->setObjectName(QStringLiteral("PlaybackMenu"));
  PlayMenuItem = item(playback, "PlayMenuItem", &TVxDemoEditorForm::CmPlay);
  RecordMenuItem = item(playback, "RecordMenuItem", &TVxDemoEditorForm::CmRecord);
  StopMenuItem = item(playback, "StopMenuItem", &TVxDemoEditorForm::CmStop);
}

void TVxDemoEditorForm::CreateToolbar() {
  Toolbar = addToolBar(QString());
  Toolbar->setObjectName(QStringLiteral("Toolbar"));
  Toolbar->setMovable(false);
  Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const auto button = [this](const char *name, void (TVxDemoEditorForm::*run)()) {
    QAction *action = Toolbar->addAction(QString());
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  OpenToolButton = button("OpenToolButton", &TVxDemoEditorForm::CmOpen);
  SaveToolButton = button("SaveToolButton", &TVxDemoEditorForm::CmSave);
  Toolbar->addSeparator();
  PlayToolButton = button("PlayToolButton", &TVxDemoEditorForm::CmPlay);
  RecordToolButton = button("RecordToolButton", &TVxDemoEditorForm::CmRecord);
  StopToolButton = button("StopToolButton", &TVxDemoEditorForm::CmStop);
  Toolbar->addSeparator();
  // NoInsert keeps typed text out of the list until Return is pressed, when
  // MessageComboBoxAcceptText adds it.
  MessageComboBox = new QComboBox(Toolbar);
  MessageComboBox->setObjectName(QStringLiteral("MessageComboBox"));
  MessageComboBox->setEditable(true);
  MessageComboBox->setInsertPolicy(QComboBox::NoInsert);
  MessageComboBox->setMinimumContentsLength(10);
  MessageComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  MessageComboBox->addItem(QStringLiteral("Click"));
  Toolbar->addWidget(MessageComboBox);
  connect(MessageComboBox, &QComboBox::editTextChanged, this,
          [this](const QString &text) { Demo.SetMessageText(text); });
  connect(MessageComboBox->lineEdit(), &QLineEdit::returnPressed, this,
          &TVxDemoEditorForm::MessageComboBoxAcceptText);
  MessageToolButton = button("MessageToolButton", &TVxDemoEditorForm::MessageToolButtonClick);
  MessageToolButton->setCheckable(true);
  // Hidden, but still kept in step with UseUserInterface by UpdateControls and the toggled signal.
  UIToolButton = Toolbar->addAction(QString());
  UIToolButton->setObjectName(QStringLiteral("UIToolButton"));
  UIToolButton->setCheckable(true);
  UIToolButton->setVisible(false);
  connect(UIToolButton, &QAction::toggled, this,
          [this](bool on) { Demo.Playback().UseUserInterface = on; });
}

// Puts the form at the main window's top right, below the top toolbars and docks, left of the
// right-hand ones, with a 4-pixel margin: frame left 100, width 1000, form width 400 and right
// docks 200 give left 496.
void TVxDemoEditorForm::PlaceBesideMainWindow(QWidget *mainWindow) {
  auto *window = qobject_cast<QMainWindow *>(mainWindow);
  if (!window) return;
  const QRect frame = window->frameGeometry();
  const int top = frame.top() + DockExtent(*window, true) + 4;
  const int left = frame.left() + frame.width() - width() - DockExtent(*window, false) - 4;
  move(left, top);
}

void TVxDemoEditorForm::Localize() {
  setWindowTitle(Text(6001));
  FileMenu->setTitle(Text(6002));
  EditMenu->setTitle(Text(6007));
  PlaybackMenu->setTitle(Text(6010));
  NewMenuItem->setText(Text(6003));
  OpenMenuItem->setText(Text(6004) + QStringLiteral("..."));
  SaveAsMenuItem->setText(Text(6005) + QStringLiteral("..."));
  ExitMenuItem->setText(Text(6006));
  AddLanguageMenuItem->setText(Text(6008) + QStringLiteral("..."));
  DeleteLanguageMenuItem->setText(Text(6009));
  PlayMenuItem->setText(Text(6011));
  RecordMenuItem->setText(Text(6012));
  StopMenuItem->setText(Text(6013));
  OpenToolButton->setText(Plain(Text(6004)));
  SaveToolButton->setText(Plain(Text(6005)));
  PlayToolButton->setText(Plain(Text(6011)));
  RecordToolButton->setText(Plain(Text(6012)));
  StopToolButton->setText(Plain(Text(6013)));
  MessageToolButton->setText(Text(6014));
  UIToolButton->setText(Text(6015));
  // Longer texts of another language widen the window; it never shrinks
  // under the user's hands.
  if (const int wanted = Toolbar->sizeHint().width() + 8; wanted > width())
    resize(wanted, height());
}

// Play and Record only while idle, Stop only while busy; sections at tab 0 and 1 cannot be
// deleted, matching CmDeleteLanguage.
void TVxDemoEditorForm::UpdateControls() {
  const TVxDemoPlayback &playback = Demo.Playback();
  const bool idle = !playback.IsPlaying() && !playback.IsRecording();
  for (QAction *action : {PlayMenuItem, PlayToolButton, RecordMenuItem, RecordToolButton})
    action->setEnabled(idle);
  StopMenuItem->setEnabled(!idle);
  StopToolButton->setEnabled(!idle);
  DeleteLanguageMenuItem->setEnabled(SectionsTabControl->currentIndex() > 1);
  MessageToolButton->setChecked(playback.ShowMessages);
  MessageComboBox->setEnabled(playback.ShowMessages);
  UIToolButton->setChecked(playback.UseUserInterface);
}

// --- the script and its sections ---------------------------------------------

void TVxDemoEditorForm::CmNew() {
  // The memo is not stored first: the new script replaces everything, and RefreshTabs blocks the
  // tab signal so nothing from the old memo is written into it.
  Script.New();
  RefreshTabs();
}

void TVxDemoEditorForm::CmOpen() {
  // When ChooseFile is set it replaces the dialog; its argument says whether a save is meant. An
  // empty name means nothing was chosen.
  const QString name =
      ChooseFile ? ChooseFile(false)
                 : QFileDialog::getOpenFileName(this, Plain(Text(6004)), QString(),
                                                Text(6016) + QStringLiteral(" (*.dsc)"), nullptr,
                                                QFileDialog::DontUseNativeDialog);
  if (name.isEmpty()) return;
  if (const std::error_code error = OpenFile(name)) ShowFailure(name, error);
}

std::error_code TVxDemoEditorForm::OpenFile(const QString &name) {
  const std::error_code error = Script.LoadFromFile(name.toStdString());
  // A file that could not be read changed nothing: the memo keeps what was
  // typed in it and not yet stored.
  if (!error) RefreshTabs();
  return error;
}

void TVxDemoEditorForm::CmSave() {
  StoreMemo();
  QString name;
  if (ChooseFile) {
    name = ChooseFile(true);
  } else {
    QFileDialog dialog(this, Plain(Text(6005)), QString(), Text(6016) + QStringLiteral(" (*.dsc)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dsc"));
    // Offers the script's current file name when it has one.
    if (!Script.GetFileName().empty())
      dialog.selectFile(QString::fromStdString(Script.GetFileName().string()));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      name = dialog.selectedFiles().first();
  }
  if (name.isEmpty()) return;
  if (const std::error_code error = SaveFile(name)) ShowFailure(name, error);
}

// Stores the memo itself, so a caller that saves without CmSave still saves what the memo shows.
std::error_code TVxDemoEditorForm::SaveFile(const QString &name) {
  StoreMemo();
  return Script.SaveToFile(name.toStdString());
}

void TVxDemoEditorForm::ShowFailure(const QString &name, const std::error_code &error) {
  if (TVxApplication *application = Application())
    application->MessageBox(
        FormattedText(1030, name) + QLatin1Char('\n') + QString::fromStdString(error.message()),
        Text(6001), MbOk | MbIconError);
}

void TVxDemoEditorForm::CmExit() { close(); }

void TVxDemoEditorForm::CmAddLanguage() {
  TAddLangForm form(this);
  // When RunAddLanguage is set, it runs the dialog instead of exec and says whether it was
  // accepted.
  const bool added = RunAddLanguage ? RunAddLanguage(form) : form.exec() == QDialog::Accepted;
  if (!added) return;
  const std::string name = form.LangIdEdit->text().trimmed().toStdString();
  if (name.empty()) return;
  int32_t index = 0;
  // A name that already exists only switches to that section; the tab signal stores the memo on
  // the way.
  if (Script.FindSection(name, index)) {
    SectionsTabControl->setCurrentIndex(index);
    return;
  }
  // Stored now because RefreshTabs blocks the tab signal and reloads the memo.
  StoreMemo();
  index = Script.AddSection(name);
  RefreshTabs();
  // After RefreshTabs the memo shows the Script section; this switch fires the tab signal, which
  // stores that section unchanged and shows the new, empty one.
  SectionsTabControl->setCurrentIndex(index);
  ScriptMemo->clear();
}

void TVxDemoEditorForm::CmDeleteLanguage() {
  const int index = SectionsTabControl->currentIndex();
  // Info and Script stay: the playback and the chooser read them.
  if (index <= 1) return;
  // The shown section is the one deleted, so its unstored edits go with it; RefreshTabs then shows
  // the Script section.
  Script.DeleteSection(index);
  RefreshTabs();
}

// With the tab signal blocked, removing and adding tabs cannot store the memo into a section at a
// stale ShownTab.
void TVxDemoEditorForm::RefreshTabs() {
  const QSignalBlocker blocker(SectionsTabControl);
  while (SectionsTabControl->count() > 0) SectionsTabControl->removeTab(0);
  for (int32_t i = 0; i < Script.SectionCount(); ++i)
    SectionsTabControl->addTab(QString::fromStdString(Script.SectionName(i)));
  // One saved selection (start, length) per section, all reset to the start of the text.
  Selections.assign(static_cast<size_t>(Script.SectionCount()), {0, 0});
  int32_t script = 0;
  Script.FindSection("Script", script);
  SectionsTabControl->setCurrentIndex(script);
  // Called directly because the blocked signal did not call it.
  SectionsTabControlChange();
}

// The Info and Script sections and an unnamed section are always Latin-1; the others are UTF-8
// only when the whole script is.
bool TVxDemoEditorForm::SectionIsUtf8(int index) const {
  const std::string &name = Script.SectionName(index);
  int32_t info = 0, script = 0;
  Script.FindSection("Info", info);
  Script.FindSection("Script", script);
  return Script.IsUtf8() && index != info && index != script && !name.empty();
}

QString TVxDemoEditorForm::SectionText(int index) const {
  QStringList lines;
  const bool utf8 = SectionIsUtf8(index);
  for (const std::string &line : Script.SectionLines(index))
    lines << (utf8 ? QString::fromStdString(line) : QString::fromLatin1(line));
  return lines.join(QLatin1Char('\n'));
}

void TVxDemoEditorForm::StoreMemo() {
  // With no tab shown (index -1) or an index past the sections there is nothing to store.
  if (ShownTab < 0 || ShownTab >= Script.SectionCount()) return;
  const bool utf8 = SectionIsUtf8(ShownTab);
  std::vector<std::string> lines;
  for (QTextBlock block = ScriptMemo->document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    // toLatin1 turns characters that Latin-1 cannot hold into '?'.
    lines.push_back(utf8 ? text.toStdString() : text.toLatin1().toStdString());
  }
  // The empty line after the last line break is no line of the script.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  Script.SectionLines(ShownTab) = std::move(lines);
  const QTextCursor cursor = ScriptMemo->textCursor();
  // Saved as start and length, so SectionsTabControlChange can put the selection back when the tab
  // is shown again.
  Selections[static_cast<size_t>(ShownTab)] = {cursor.selectionStart(),
                                               cursor.selectionEnd() - cursor.selectionStart()};
}

void TVxDemoEditorForm::SectionsTabControlChange() {
  const int index = SectionsTabControl->currentIndex();
  ShownTab = index;
  if (index < 0 || index >= Script.SectionCount()) {
    ScriptMemo->clear();
    return;
  }
  ScriptMemo->setPlainText(SectionText(index));
  const auto [start, length] = Selections[static_cast<size_t>(index)];
  QTextCursor cursor = ScriptMemo->textCursor();
  const int end = static_cast<int>(ScriptMemo->toPlainText().size());
  // The section's text may have become shorter, as after recording, so both ends are clamped: a
  // saved start 50 and length 10 on a 30-character text selects nothing at position 30.
  cursor.setPosition(std::min(start, end));
  cursor.setPosition(std::min(start + length, end), QTextCursor::KeepAnchor);
  ScriptMemo->setTextCursor(cursor);
}

// --- playing -----------------------------------------------------------------

void TVxDemoEditorForm::CmPlay() {
  TVxDemoPlayback &playback = Demo.Playback();
  if (playback.IsPlaying() || playback.IsRecording()) return;
  // The playback is given the script with the memo's latest lines.
  StoreMemo();
  SavedFinish = playback.OnFinish;
  SavedStopQuery = playback.OnStopQuery;
  SavedError = playback.OnError;
  PlayHandlers = true;
  playback.OnFinish = [this] { PlayFinished(); };
  playback.OnStopQuery = [this](bool &stop) { PlayStopQuery(stop); };
  playback.OnError = [this](const std::string &message, bool &stop, const std::string &line) {
    PlayError(message, stop, line);
  };
  playback.AssignScript(Script);
  // A start the user declined (an open photo kept) plays nothing.
  if (!playback.Start(0) || !playback.IsPlaying()) {
    // Nothing plays, so the previous handlers go straight back and the form stays visible.
    GivePlayHandlersBack();
    return;
  }
  // Hidden while playing; PlayFinished shows it again.
  hide();
}

void TVxDemoEditorForm::GivePlayHandlersBack() {
  if (!PlayHandlers) return;
  PlayHandlers = false;
  TVxDemoPlayback &playback = Demo.Playback();
  // Moved back and the flag cleared first, so a second call does nothing.
  playback.OnFinish = std::move(SavedFinish);
  playback.OnStopQuery = std::move(SavedStopQuery);
  playback.OnError = std::move(SavedError);
}

void TVxDemoEditorForm::PlayFinished() {
  // The handler that runs now is one of ours; what it needs is copied first.
  const TVxDemoPlayback::TEvent finish = SavedFinish;
  GivePlayHandlersBack();
  if (finish) finish();
  show();
}

void TVxDemoEditorForm::PlayStopQuery(bool &stop) {
  // The previous handler decides; when it asks to stop, playing ends as if it had finished.
  if (SavedStopQuery) SavedStopQuery(stop);
  if (stop) PlayFinished();
}

void TVxDemoEditorForm::PlayError(const std::string &message, bool &stop, const std::string &line) {
  // Read before the previous handler runs, so a handler that ends playback still counts as an
  // error during playing.
  const bool playing = Demo.Playback().IsPlaying();
  if (SavedError) SavedError(message, stop, line);
  if (stop && playing) PlayFinished();
}

// --- recording ---------------------------------------------------------------

void TVxDemoEditorForm::CmRecord() {
  TVxDemoPlayback &playback = Demo.Playback();
  if (playback.IsPlaying() || playback.IsRecording()) return;
  StoreMemo();
  // Recording adds to the playback's own copy of the script, which RecordStopped copies back.
  playback.AssignScript(Script);
  SavedRecordStart = playback.OnRecordStart;
  SavedRecordLine = playback.OnRecordLine;
  SavedRecordStop = playback.OnRecordStop;
  RecordHandlers = true;
  playback.OnRecordStart = [this] { RecordStarted(); };
  // Recorded lines are not passed on to the previous line handler while the form records.
  playback.OnRecordLine = [](int32_t, const std::string &) {};
  playback.OnRecordStop = [this] { RecordStopped(); };
  // After the last line of the "Script" section.
  playback.StartRecording(-1);
}

void TVxDemoEditorForm::RecordStarted() {
  if (SavedRecordStart) SavedRecordStart();
  // The memo cannot be edited while recording, since the playback's script replaces the form's
  // when recording stops.
  ScriptMemo->setEnabled(false);
}

void TVxDemoEditorForm::RecordStopped() {
  TVxDemoPlayback &playback = Demo.Playback();
  const TVxDemoPlayback::TEvent stop = SavedRecordStop;
  // The previous handlers go back before the previous stop handler is called, from the copy taken
  // above.
  playback.OnRecordStart = std::move(SavedRecordStart);
  playback.OnRecordLine = std::move(SavedRecordLine);
  playback.OnRecordStop = std::move(SavedRecordStop);
  RecordHandlers = false;
  if (stop) stop();
  // Takes the recorded lines; the memo is reloaded without being stored, since it was stored
  // before recording and could not be edited since.
  Script.Assign(playback.GetScript());
  ScriptMemo->setEnabled(true);
  SectionsTabControlChange();
}

void TVxDemoEditorForm::CmStop() {
  TVxDemoPlayback &playback = Demo.Playback();
  // Stop ends whichever of the two is running; when neither is, it does nothing.
  if (playback.IsPlaying())
    playback.UserAbort();
  else if (playback.IsRecording())
    Demo.StopRecording();
}

void TVxDemoEditorForm::MessageToolButtonClick() {
  Demo.Playback().ShowMessages = MessageToolButton->isChecked();
}

void TVxDemoEditorForm::MessageComboBoxAcceptText() {
  const QString text = MessageComboBox->currentText();
  // A new text goes to the top of the list; an existing one is only selected.
  if (MessageComboBox->findText(text) < 0) MessageComboBox->insertItem(0, text);
  MessageComboBox->setCurrentIndex(MessageComboBox->findText(text));
  Demo.SetMessageText(text);
}

// --- TVxDemoEditorModule -----------------------------------------------------

TVxDemoEditorModule::TVxDemoEditorModule(QObject *owner) : TVxModuleWithControls(owner) {
  setObjectName(QStringLiteral("DemoEditorModule"));
  // Without a main form there is no menu item or shortcut; Localize checks the item for that
  // reason.
  TMainForm *form = MainForm();
  if (!form) return;
  DemoEditorMenuItem = form->AddMenuItem(Text(6000), QKeySequence(QStringLiteral("Ctrl+Shift+D")),
                                         form->FileMenuSeparator, form->FileMenuItem, -1,
                                         [this] { CmDemoEditor(); });
  DemoEditorMenuItem->setObjectName(QStringLiteral("DemoEditorMenuItem"));
  // The item is hidden, and a hidden item's shortcut does not fire: the
  // window's own shortcut opens the editor.
  DemoEditorMenuItem->setVisible(false);
  auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")), form);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, &TVxDemoEditorModule::CmDemoEditor);
}

// Deletes the editor form if it still exists; deleting a null pointer does nothing.
TVxDemoEditorModule::~TVxDemoEditorModule() { delete EditorForm.data(); }

void TVxDemoEditorModule::CmDemoEditor() {
  TVxDemonstrationModule *demo = DemonstrationModule();
  // The editor needs the demonstration module; without it the command does nothing.
  if (!demo) return;
  // One form per module, created on first use and shown again afterwards.
  if (!EditorForm) EditorForm = new TVxDemoEditorForm(*demo, MainForm());
  EditorForm->show();
  EditorForm->raise();
}

void TVxDemoEditorModule::Localize() {
  if (DemoEditorMenuItem) DemoEditorMenuItem->setText(Text(6000));
}
