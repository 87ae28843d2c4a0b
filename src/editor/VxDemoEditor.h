#pragma once
// The demo editor: a small window that stays on top, in which a script is
// opened, edited section by section as plain text, played, recorded and
// saved. Playing hides it until the demonstration ends; recording lets the
// editor, the image view and the tools write their lines into the script
// (after its last line) until Stop. Language sections hold the translated
// titles and balloon texts.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "demo/VxDemoPlayback.h"
#include "demo/VxDemoScript.h"
#include "framework/VxForms.h"
#include "framework/VxModule.h"

class TVxDemonstrationModule;

// Asks for the name of a language section ("1031").
class TAddLangForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddLangForm(QWidget *owner);

  QLineEdit *LangIdEdit = nullptr;
  QPushButton *AddButton = nullptr;
  QPushButton *CancelButton = nullptr;
};

class TVxDemoEditorForm : public TVxForm {
  Q_OBJECT
 public:
  TVxDemoEditorForm(TVxDemonstrationModule &demo, QWidget *mainWindow);
  ~TVxDemoEditorForm() override;

  QToolBar *Toolbar = nullptr;
  QAction *OpenToolButton = nullptr;
  QAction *SaveToolButton = nullptr;
  QAction *PlayToolButton = nullptr;
  QAction *RecordToolButton = nullptr;
  QAction *StopToolButton = nullptr;
  QComboBox *MessageComboBox = nullptr;
  QAction *MessageToolButton = nullptr;
  QAction *UIToolButton = nullptr;
  QMenu *FileMenu = nullptr;
  QMenu *EditMenu = nullptr;
  QMenu *PlaybackMenu = nullptr;
  QAction *NewMenuItem = nullptr;
  QAction *OpenMenuItem = nullptr;
  QAction *SaveAsMenuItem = nullptr;
  QAction *ExitMenuItem = nullptr;
  QAction *AddLanguageMenuItem = nullptr;
  QAction *DeleteLanguageMenuItem = nullptr;
  QAction *PlayMenuItem = nullptr;
  QAction *RecordMenuItem = nullptr;
  QAction *StopMenuItem = nullptr;
  QTabBar *SectionsTabControl = nullptr;
  QPlainTextEdit *ScriptMemo = nullptr;
  QStatusBar *StatusBar = nullptr;

  TVxDemoScript Script;
  // Per section: where the memo's selection started and how long it was.
  std::vector<std::pair<int, int>> Selections;

  // The file dialogs (save: the Save As one); the chosen name, empty on
  // Cancel. Tests answer them here.
  std::function<QString(bool save)> ChooseFile;
  // The Add Language dialog, ready to run; whether it closed with Add.
  std::function<bool(TAddLangForm &form)> RunAddLanguage;

  void CmNew();
  void CmOpen();
  void CmSave();
  void CmExit();
  void CmAddLanguage();
  void CmDeleteLanguage();
  void CmPlay();
  void CmRecord();
  void CmStop();
  // What Open and Save As do once a name is chosen; the system's reason
  // when the file could not be read or written.
  std::error_code OpenFile(const QString &name);
  std::error_code SaveFile(const QString &name);

  void RefreshTabs();
  void StoreMemo();
  void SectionsTabControlChange();

  void Localize() override;
  void UpdateControls() override;

 private:
  void CreateMenus();
  void CreateToolbar();
  void PlaceBesideMainWindow(QWidget *mainWindow);
  void MessageToolButtonClick();
  void MessageComboBoxAcceptText();
  // How a section's bytes read in the memo: UTF-8 for the language sections
  // of a UTF-8 script, one byte a character otherwise.
  bool SectionIsUtf8(int index) const;
  QString SectionText(int index) const;
  // The playback's end, stop and error handlers while a script plays from
  // here, and its recording handlers while one records.
  void PlayFinished();
  void PlayStopQuery(bool &stop);
  void PlayError(const std::string &message, bool &stop, const std::string &line);
  void GivePlayHandlersBack();
  void RecordStarted();
  void RecordStopped();
  void ShowFailure(const QString &name, const std::error_code &error);

  TVxDemonstrationModule &Demo;
  TVxDemoPlayback::TEvent SavedFinish, SavedRecordStart, SavedRecordStop;
  TVxDemoPlayback::TCancelEvent SavedStopQuery;
  TVxDemoPlayback::TErrorEvent SavedError;
  TVxDemoPlayback::TRecordLineEvent SavedRecordLine;
  bool PlayHandlers = false;
  bool RecordHandlers = false;
  // The tab whose lines the memo shows; -1 while none.
  int ShownTab = -1;
};

// Owns the File menu's demo editor item and the window.
class TVxDemoEditorModule : public TVxModuleWithControls {
  Q_OBJECT
 public:
  explicit TVxDemoEditorModule(QObject *owner);
  ~TVxDemoEditorModule() override;

  QAction *DemoEditorMenuItem = nullptr;
  QPointer<TVxDemoEditorForm> EditorForm;

  // Creates the window on first use and shows it.
  void CmDemoEditor();
  void Localize() override;
};
