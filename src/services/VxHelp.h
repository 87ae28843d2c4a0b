#pragma once
// The help module: the Help submenu's topics and the update check.

#include <QAction>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "framework/VxModule.h"

class QProgressDialog;
class TVxHelpWindow;
class TVxInetUpdater;

class TVxHelp : public TVxModule {
  Q_OBJECT
 public:
  static constexpr TVxGUID SectionGuid =
      TVxGUID::FromLiteral("{3F084D7D-FB21-44A5-BA4F-B6FF3AE0B41D}");
  // Topic numbers the program opens.
  static constexpr int ContentsTopic = 0;
  static constexpr int GettingStartedTopic = 20;
  static constexpr int TechnicalSupportTopic = 30;
  // Replaces UpdateAddress, for tests and for a mirror of the update file.
  static constexpr const char *UpdateAddressVariable = "VELORA_UPDATE_ADDRESS";

  explicit TVxHelp(QObject *owner);
  ~TVxHelp() override;

  QAction *ContentsMenuItem = nullptr;
  QAction *ContentsMenuSeparator = nullptr;
  QAction *GettingStartedMenuItem = nullptr;
  QAction *TechnicalSupportMenuItem = nullptr;
  QAction *UpdateMenuSeparator = nullptr;
  QAction *UpdateMenuItem = nullptr;

  // Set by the product assembly.
  QString ProductCode;
  QString ProductVersion;
  QString ProductLanguage;
  QString ProductWebPage;
  // The update file: an INI file with a "Version" key in a section named
  // after the product (and language).
  QString UpdateAddress;
  int UpdateTimeoutMs = 15000;
  // The folder of the help pages (one folder per language within).
  QString HelpFileName;
  bool GettingStartedPending = false;
  // Opens a web address outside the program (the desktop's browser).
  std::function<void(const QUrl &)> OpenAddress;

  virtual void CreateMenuItems();
  void SetHelpFile(const QString &path);
  // Opens the help at a topic; 0 is the contents.
  void ShowHelp(int context);
  // Starts the update check; it ends with a message, or silently when the
  // user cancels it.
  void CheckForUpdate();
  bool IsCheckingForUpdate() const { return Updater != nullptr; }
  void ShowGettingStarted();

  void Localize() override;
  void LoadSettings(TVxSDFReader &reader) override;
  void SaveSettings(TVxSDFWriter &writer) override;
  void Initialize() override;

  // While a check runs: its updater and its wait window (with Cancel).
  TVxInetUpdater *Updater = nullptr;
  QPointer<QProgressDialog> UpdateProgress;
  QPointer<TVxHelpWindow> HelpWindow;

 signals:
  // A check has ended and its message (if any) has been answered.
  void UpdateCheckEnded();

 private:
  void UpdateCheckFinished();
  QString UpdateFailureText() const;
};

// The help folder shipped with the program: "Help" beside it, else the
// installed data folder's.
QString DefaultHelpFolder();
