/*
 * Runs the Help submenu: the constructor finds the help folder and adds the menu items, each of
 * which either opens the help window at a topic or starts an update check. The help window is
 * created on first use, kept in a QPointer and reused; a topic it cannot show deletes it and shows
 * an error instead. An update check owns one TVxInetUpdater and one progress window from
 * CheckForUpdate until the queued Finished signal reaches UpdateCheckFinished, which tears both
 * down before showing the outcome and emitting UpdateCheckEnded. The Getting Started flag is saved
 * with the settings, and if it is still set at Initialize, a call to ShowGettingStarted is posted.
 */
#include "services/VxHelp.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProgressDialog>
#include <cstdlib>
#include <filesystem>

#include "framework/VxApplication.h"
#include "framework/VxCursors.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "platform/ProgramPath.h"
#include "services/VxHelpWindow.h"
#include "services/VxInetUpdater.h"

// The Help folder beside the program wins unless it is not a directory and the share folder one
// level up is; then the normalized share path is used. If neither exists, the path beside the
// program is still returned, and the missing help surfaces when ShowHelp finds no topic.
QString DefaultHelpFolder() {
  std::filesystem::path folder = platform::ProgramFolder() / "Help";
  if (const auto shared = platform::ProgramFolder() / ".." / "share" / "velora" / "Help";
      !std::filesystem::is_directory(folder) && std::filesystem::is_directory(shared))
    folder = shared.lexically_normal();
  return QString::fromStdString(folder.string());
}

// The default address opener hands the URL to QDesktopServices; as a public std::function it can
// be replaced, and UpdateCheckFinished skips it when it is empty.
TVxHelp::TVxHelp(QObject *owner)
    : TVxModule(owner), OpenAddress([](const QUrl &url) { QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("Help"));
  SetHelpFile(DefaultHelpFolder());
  CreateMenuItems();
}

// Both members are QPointers, which are null once their object is gone, and deleting null does
// nothing; the updater is a child of this object and is not deleted here.
TVxHelp::~TVxHelp() {
  delete HelpWindow.data();
  delete UpdateProgress.data();
}

// Without a main form that has a Help menu, nothing is added and every item pointer stays null,
// which is why Localize and CheckForUpdate test them before use.
void TVxHelp::CreateMenuItems() {
  TMainForm *form = MainForm();
  if (!form || !form->HelpMenuItem) return;
  QMenu *menu = form->HelpMenuItem;
  ContentsMenuItem = form->AddMenuItem(Text(128), QKeySequence(Qt::Key_F1), nullptr, menu, -1,
                                       [this] { ShowHelp(ContentsTopic); });
  ContentsMenuSeparator = form->AddSeparator(menu);
  GettingStartedMenuItem = form->AddMenuItem(Text(165), {}, nullptr, menu, -1,
                                             [this] { ShowHelp(GettingStartedTopic); });
  TechnicalSupportMenuItem = form->AddMenuItem(Text(131), {}, nullptr, menu, -1,
                                               [this] { ShowHelp(TechnicalSupportTopic); });
  UpdateMenuSeparator = form->AddSeparator(menu);
  UpdateMenuItem = form->AddMenuItem(Text(3020) + QStringLiteral("..."), {}, nullptr, menu, -1,
                                     [this] { CheckForUpdate(); });
  ContentsMenuItem->setObjectName(QStringLiteral("ContentsMenuItem"));
  GettingStartedMenuItem->setObjectName(QStringLiteral("GettingStartedMenuItem"));
  TechnicalSupportMenuItem->setObjectName(QStringLiteral("TechnicalSupportMenuItem"));
  UpdateMenuItem->setObjectName(QStringLiteral("UpdateMenuItem"));
}

void TVxHelp::SetHelpFile(const QString &path) { HelpFileName = path; }

// The window deletes itself on close (WA_DeleteOnClose), which nulls the QPointer, so the next
// call builds a fresh one; Qt::Window makes this child of the main form a top-level window of its
// own.
void TVxHelp::ShowHelp(int context) {
  if (!HelpWindow) {
    QWidget *parent = MainForm();
    HelpWindow = CreateOwned<TVxHelpWindow>(HelpFileName, parent);
    HelpWindow->setWindowFlag(Qt::Window);
    HelpWindow->setAttribute(Qt::WA_DeleteOnClose);
  }
  // When the topic has no page, the window is destroyed rather than left empty, and the error box
  // appears only if there is an application.
  if (!HelpWindow->ShowTopic(context)) {
    delete HelpWindow.data();
    if (TVxApplication *application = Application())
      application->MessageBox(Text(5913), MbOk | MbIconError);
    return;
  }
  HelpWindow->show();
  HelpWindow->raise();
  HelpWindow->activateWindow();
}

// The flag is cleared even when no page could be shown, so the next SaveSettings writes 0.
void TVxHelp::ShowGettingStarted() {
  ShowHelp(GettingStartedTopic);
  GettingStartedPending = false;
}

// A second request while a check runs is ignored; Updater is non-null from here until
// UpdateCheckFinished.
void TVxHelp::CheckForUpdate() {
  if (Updater) return;
  QString address = UpdateAddress;
  // A non-empty environment variable takes the place of UpdateAddress; an empty one is ignored.
  if (const char *overridden = std::getenv(UpdateAddressVariable); overridden && *overridden)
    address = QString::fromUtf8(overridden);
  // The language-specific section comes first, then the plain product code; e.g. code "AB" and
  // language "de" give "AB-de", then "AB".
  const std::vector<std::string> sections = {(ProductCode + '-' + ProductLanguage).toStdString(),
                                             ProductCode.toStdString()};
  Updater = new TVxInetUpdater(address, sections, ProductVersion, this);
  Updater->TimeoutMs = UpdateTimeoutMs;
  // Queued, so UpdateCheckFinished runs after the updater's Finish has returned, and the
  // deleteLater there does not destroy the updater while it is still emitting.
  connect(Updater, &TVxInetUpdater::Finished, this, &TVxHelp::UpdateCheckFinished,
          Qt::QueuedConnection);
  if (UpdateMenuItem) UpdateMenuItem->setEnabled(false);
  // Popped once in UpdateCheckFinished, which Finished reaches whether the check answers, fails,
  // times out or is cancelled.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // A range of 0 to 0 gives a busy indicator with no percentage; without auto close or reset, the
  // window stays until UpdateCheckFinished removes it.
  UpdateProgress = new QProgressDialog(Text(5908), Text(2), 0, 0, MainForm());
  UpdateProgress->setObjectName(QStringLiteral("UpdateProgress"));
  UpdateProgress->setWindowTitle(Text(107));
  UpdateProgress->setMinimumDuration(0);
  UpdateProgress->setAutoClose(false);
  UpdateProgress->setAutoReset(false);
  // The window stays usable while the answer is awaited.
  UpdateProgress->setWindowModality(Qt::NonModal);
  // Cancel only ends the check; the progress window is closed when the resulting Finished arrives.
  connect(UpdateProgress, &QProgressDialog::canceled, Updater, &TVxInetUpdater::Cancel);
  UpdateProgress->show();
  Updater->Start();
}

void TVxHelp::UpdateCheckFinished() {
  // Ignores a Finished that arrives after the check was already torn down.
  if (!Updater) return;
  QGuiApplication::restoreOverrideCursor();
  if (UpdateProgress) {
    // Its connections are cut first, so nothing it emits while being hidden and deleted reaches
    // this module or the updater.
    UpdateProgress->disconnect(this);
    UpdateProgress->disconnect(Updater);
    // Gone before the message box shows.
    UpdateProgress->hide();
    UpdateProgress->deleteLater();
    UpdateProgress = nullptr;
  }
  // The outcome, failure text and version are read before Updater is nulled, because
  // UpdateFailureText reads through Updater.
  const TUpdateCheck check = Updater->Check();
  const QString failure = UpdateFailureText();
  const QString version = Updater->Version;
  Updater->deleteLater();
  Updater = nullptr;
  if (UpdateMenuItem) UpdateMenuItem->setEnabled(true);

  TVxApplication *application = Application();
  switch (check.Outcome()) {
    case TUpdateCheck::TOutcome::Newer:
      // The product page opens only when the user presses OK and an opener is set.
      if (application &&
          application->MessageBox(
              Text(3022) + QStringLiteral(" (") + version + QStringLiteral(") ") + Text(3023),
              application->Title(), MbOkCancel) == IdOk &&
          OpenAddress)
        OpenAddress(QUrl(ProductWebPage));
      break;
    case TUpdateCheck::TOutcome::Failed:
      if (application) application->MessageBox(failure, Text(107), MbOk | MbIconError);
      break;
    case TUpdateCheck::TOutcome::Latest:
      if (application) application->MessageBox(Text(3021), Text(107), MbOk);
      break;
    case TUpdateCheck::TOutcome::Cancelled:
    // These show nothing, but UpdateCheckEnded is still emitted.
    case TUpdateCheck::TOutcome::None:
      break;
  }
  emit UpdateCheckEnded();
}

// Wraps a reason in the general failure text; the timeout is shown in whole seconds rounded up:
// 15000 ms gives 15, 15001 gives 16.
QString TVxHelp::UpdateFailureText() const {
  const TUpdateCheck &check = Updater->Check();
  QString reason;
  switch (check.Failure()) {
    case TUpdateFailure::TimedOut:
      reason = FormattedText(5901, QString::number((Updater->TimeoutMs + 999) / 1000));
      break;
    case TUpdateFailure::Unreachable:
      reason = Text(5902);
      break;
    case TUpdateFailure::HttpStatus:
      reason = FormattedText(5903, QString::number(check.HttpStatus()));
      break;
    case TUpdateFailure::Secure:
      reason = Text(5904);
      break;
    case TUpdateFailure::TooLarge:
      reason = Text(5905);
      break;
    case TUpdateFailure::TemporaryFile:
      reason = Text(5906);
      break;
    case TUpdateFailure::None:
    case TUpdateFailure::Other:
      reason = Text(5907);
      break;
  }
  return FormattedText(5900, reason);
}

void TVxHelp::Localize() {
  if (ContentsMenuItem) ContentsMenuItem->setText(Text(128));
  if (GettingStartedMenuItem) GettingStartedMenuItem->setText(Text(165));
  if (TechnicalSupportMenuItem) TechnicalSupportMenuItem->setText(Text(131));
  if (UpdateMenuItem) UpdateMenuItem->setText(Text(3020) + QStringLiteral("..."));
}

void TVxHelp::LoadSettings(TVxSDFReader &reader) {
  // A missing section leaves the flag as it was.
  if (!reader.OpenSection(1, SectionGuid)) return;
  // Only a pending Getting Started can be cleared by a saved one: nothing
  // ever sets it from the file.
  int32_t value = 0;
  if (GettingStartedPending && reader.ReadInteger(1, value)) GettingStartedPending = value != 0;
  reader.CloseNode();
}

// The section is always written: 1 while Getting Started is still pending, 0 once it has been
// shown.
void TVxHelp::SaveSettings(TVxSDFWriter &writer) {
  writer.BeginSection(1, SectionGuid);
  writer.WriteInteger(1, GettingStartedPending ? 1 : 0);
  writer.EndNode();
}

void TVxHelp::Initialize() {
  // The call is posted rather than made here; without an application nothing is posted and the
  // flag stays set.
  if (GettingStartedPending)
    if (TVxApplication *application = Application())
      application->PostCall(TVxMethod(this, &TVxHelp::ShowGettingStarted), this);
  TVxModule::Initialize();
}
