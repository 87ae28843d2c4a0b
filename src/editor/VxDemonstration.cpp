/*
 * Runs demonstration scripts and records new ones. The constructor builds the desktop, the
 * playback and the thread that drives it, then routes the playback's command, point, start, stop,
 * finish, record and error events to this module. Scripts name things the module registered itself
 * or learned from the demo clients: a command is looked up first in its own list and then in each
 * client, and a point first among its components, then through the clients, then among the main
 * window's controls. A demonstration starts from the chooser (shown modally from the menu, or
 * offered without focus at startup) or from the command line. A command-line run may save the
 * image and close the program with an exit code. Each way a demonstration ends puts the
 * application title back and reopens the chooser if the demonstration came from it.
 */
#include "editor/VxDemonstration.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "demo/VxDemoActions.h"
#include "demo/VxDemoDesktop.h"
#include "demo/VxDemoPlaybackThread.h"
#include "demo/VxDemoScript.h"
#include "editor/VxDemonstrationForm.h"
#include "editor/VxGraphicsEditor.h"
#include "framework/VxApplication.h"
#include "framework/VxMainForm.h"
#include "framework/VxText.h"
#include "settings/VxLocalizer.h"
#include "tools/VxToolPanel.h"

namespace {

// Components and commands are stored under upper-case names, and ResolvePoint upper-cases the name
// it looks up, so script words match them in any case.
QString Upper(const QString &name) { return name.toUpper(); }

// Used where nobody is watching, so that a message box's text still reaches the standard error.
void Complain(const QString &text) {
  std::fprintf(stderr, "velora: %s\n", text.toLocal8Bit().constData());
}

// The writable format whose file masks take name's extension; -1 when none
// does.
int32_t FormatOfName(const TVxFileFormats &formats, const QString &name) {
  // The index is into the writable subset only, so the format is named by that entry's Identifier
  // and not by the index.
  TVxFileFormatArray writable;
  formats.GetWritableFormats(writable);
  const int32_t index = TVxFileFormats::IndexOfExtension(writable, name);
  return index < 0 ? -1 : writable[static_cast<size_t>(index)].Identifier;
}

}  // namespace

bool TVxDemoCommandLine::Parse(QStringList &arguments, QString &error) {
  QStringList rest;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // Checked before ++i, so an option given last is reported instead of read past the end.
    const bool hasValue = i + 1 < arguments.size();
    if (argument == QLatin1String("--play") || argument == QLatin1String("--save-after-play") ||
        argument == QLatin1String("--demo-speed")) {
      if (!hasValue) {
        error = argument + QStringLiteral(" needs a value");
        return false;
      }
      const QString value = arguments[++i];
      if (argument == QLatin1String("--play")) {
        PlayFile = value;
      } else if (argument == QLatin1String("--save-after-play")) {
        SaveAfterPlay = value;
      } else {
        bool ok = false;
        Speed = value.toDouble(&ok);
        // Written as !(Speed > 0) so that NaN fails as well: "0" and "1000.5" are refused, while
        // "1000" and "0.25" pass.
        if (!ok || !(Speed > 0) || Speed > 1000) {
          error = QStringLiteral("--demo-speed needs a factor above 0 and at most 1000");
          return false;
        }
      }
    } else if (argument == QLatin1String("--exit-after-play")) {
      ExitAfterPlay = true;
    } else {
      rest << argument;
    }
  }
  // Checked after the loop, so the options may come in any order.
  if (PlayFile.isEmpty() && (ExitAfterPlay || !SaveAfterPlay.isEmpty())) {
    error = QStringLiteral("--save-after-play and --exit-after-play need --play");
    return false;
  }
  arguments = rest;
  return true;
}

// Null when there is no application or no such module is registered.
TVxDemonstrationModule *DemonstrationModule() {
  TVxApplication *application = Application();
  return application ? application->Find<TVxDemonstrationModule>() : nullptr;
}

// The desktop and the thread are this object's Qt children; the playback is held by pointer and
// refers to the desktop, so the desktop must outlive it.
TVxDemonstrationModule::TVxDemonstrationModule(QObject *owner) : TVxModuleWithControls(owner) {
  setObjectName(QStringLiteral("DemonstrationModule"));
  FDesktop = new TVxDemoDesktop(this);
  FPlayback = std::make_unique<TVxDemoPlayback>(*FDesktop);
  Thread = new TVxDemoPlaybackThread(*FPlayback, *FDesktop, this);
  // Thread is checked because the destructor sets it to null before the playback goes.
  FDesktop->OnBegin = [this] {
    if (Thread) Thread->Begin();
  };
  FDesktop->OnEnd = [this] {
    if (Thread) Thread->End();
  };
  TVxDemoPlayback &playback = *FPlayback;
  playback.OnCommand = [this](const std::string &name, bool &handled, TVxDemoScriptAction &action,
                              const TVxProperties &params) {
    ExecuteCommand(name, handled, &action, params);
  };
  // When no point is found, handled and point are left as the playback passed them.
  playback.OnResolvePoint = [this](const TVxProperties &params, bool &handled, TVxPoint &point) {
    QPoint screen;
    if (!ResolvePoint(params, screen)) return;
    handled = true;
    point = {screen.x(), screen.y()};
  };
  playback.OnStart = [this](bool &cancel) { StartQuery(cancel); };
  playback.OnStopQuery = [this](bool &stop) { StopQuery(stop); };
  playback.OnFinish = [this] { Finished(); };
  playback.OnRecordStart = [this] { TellClientsToRecord(true); };
  playback.OnRecordStop = [this] { TellClientsToRecord(false); };
  playback.OnError = [this](const std::string &message, bool &stop, const std::string &line) {
    Error(message, stop, line);
  };
  // The item goes in relative to the help menu's action, or with nullptr when there is no help
  // menu.
  if (TMainForm *form = MainForm()) {
    QAction *help = form->HelpMenuItem ? form->HelpMenuItem->menuAction() : nullptr;
    DemoMenuItem =
        form->AddMenuItem(Text(37), {}, help, nullptr, -1, [this] { DemoMenuItemClick(); });
    DemoMenuItem->setObjectName(QStringLiteral("DemoMenuItem"));
  }
}

// Thread is set to null so that the OnBegin and OnEnd handlers skip it while the playback is
// reset.
TVxDemonstrationModule::~TVxDemonstrationModule() {
  // The ticks end before the playback they drive.
  delete Thread;
  Thread = nullptr;
  FPlayback.reset();
}

// Only the upper-cased name and the kind are set; each Add method fills in the handler that
// belongs to that kind.
TVxDemonstrationModule::TCommandInfo TVxDemonstrationModule::NewCommand(const QString &name,
                                                                        TKind kind) {
  TCommandInfo command;
  command.Name = Upper(name);
  command.Kind = kind;
  return command;
}

void TVxDemonstrationModule::AddComponent(const QString &name, QObject *component) {
  // Null components are dropped. Duplicate names are kept, and ResolvePoint tries each one until
  // one gives a point.
  if (component) Components.push_back({Upper(name), component});
}

// Appended, and ExecuteCommand runs the first command whose name matches, so a later duplicate is
// never reached.
void TVxDemonstrationModule::AddCommand(const QString &name, std::function<void()> handler) {
  TCommandInfo command = NewCommand(name, TKind::Procedure);
  command.Procedure = std::move(handler);
  Commands.push_back(std::move(command));
}

void TVxDemonstrationModule::AddNotifyCommand(const QString &name, QObject *component,
                                              std::function<void(QObject *)> handler) {
  TCommandInfo command = NewCommand(name, TKind::Notify);
  command.Component = component;
  command.Notify = std::move(handler);
  Commands.push_back(std::move(command));
}

// A component and a command under one name let a script both move the pointer to the control and
// trigger it.
void TVxDemonstrationModule::AddComponentCommand(const QString &name, QObject *component,
                                                 std::function<void(QObject *)> handler) {
  AddComponent(name, component);
  AddNotifyCommand(name, component, std::move(handler));
}

void TVxDemonstrationModule::AddBoolCommand(const QString &name, bool defaultValue,
                                            std::function<void(bool)> handler) {
  TCommandInfo command = NewCommand(name, TKind::Bool);
  command.Bool = std::move(handler);
  command.BoolDefault = defaultValue;
  Commands.push_back(std::move(command));
}

void TVxDemonstrationModule::AddIntCommand(const QString &name, int32_t defaultValue,
                                           std::function<void(int32_t)> handler) {
  TCommandInfo command = NewCommand(name, TKind::Integer);
  command.Integer = std::move(handler);
  command.IntDefault = defaultValue;
  Commands.push_back(std::move(command));
}

void TVxDemonstrationModule::AddColorCommand(const QString &name, int32_t defaultValue,
                                             std::function<void(int32_t)> handler) {
  TCommandInfo command = NewCommand(name, TKind::Colour);
  command.Integer = std::move(handler);
  command.IntDefault = defaultValue;
  Commands.push_back(std::move(command));
}

void TVxDemonstrationModule::AddPointCommand(const QString &name, QPoint defaultValue,
                                             std::function<void(int32_t, int32_t)> handler) {
  TCommandInfo command = NewCommand(name, TKind::Point);
  command.Point = std::move(handler);
  command.PointDefault = defaultValue;
  Commands.push_back(std::move(command));
}

// Every word's control becomes a component, even for a word that has no Run. Only a word with Run
// becomes a Word command, together with its argument description.
void TVxDemonstrationModule::RegisterClientWords() {
  TVxApplication *application = Application();
  if (!application) return;
  for (IVxDemoClient *client : application->FindAll<IVxDemoClient>())
    client->ListDemoWords([this](const TVxDemoWordInfo &word) {
      AddComponent(word.Word, word.Control);
      if (!word.Run) return;
      TCommandInfo command = NewCommand(word.Word, TKind::Word);
      command.Args = word.Args;
      command.Run = word.Run;
      Commands.push_back(std::move(command));
    });
}

QStringList TVxDemonstrationModule::CommandNames() const {
  QStringList names;
  for (const TCommandInfo &command : Commands) names << command.Name;
  return names;
}

// Always returns true, so a matched name counts as handled even when a Word's arguments did not
// fit and an error was reported instead.
bool TVxDemonstrationModule::RunRegistered(const TCommandInfo &command,
                                           const TVxProperties &params) {
  int32_t x = 0, y = 0;
  switch (command.Kind) {
    case TKind::Procedure:
      if (command.Procedure) command.Procedure();
      break;
    case TKind::Notify:
      if (command.Notify) command.Notify(command.Component);
      break;
    case TKind::Bool:
      // No parameter uses the default. Otherwise "Grid 1" gives true, "Grid 0" gives false, and a
      // parameter that does not read as a number gives false.
      if (params.Count() == 0)
        command.Bool(command.BoolDefault);
      else
        command.Bool(DemoParamNumber(params, 0, x) && x != 0);
      break;
    case TKind::Integer:
    case TKind::Colour:
      // A missing or unreadable first parameter falls back to the default: "Zoom 3" passes 3,
      // while "Zoom" passes IntDefault.
      command.Integer(params.Count() > 0 && DemoParamNumber(params, 0, x) ? x : command.IntDefault);
      break;
    case TKind::Point:
      // Both coordinates must read as numbers. "Pos 10 20" passes (10, 20), while "Pos 10" uses
      // the whole default point.
      if (params.Count() >= 2 && DemoParamNumber(params, 0, x) && DemoParamNumber(params, 1, y))
        command.Point(x, y);
      else
        command.Point(command.PointDefault.x(), command.PointDefault.y());
      break;
    case TKind::Word:
      if (!DemoArgsFit(command.Args, params)) {
        ReportError(QStringLiteral("Invalid arguments."));
        break;
      }
      command.Run(TVxDemoCall{this, params, true});
      break;
  }
  return true;
}

// Registered commands are tried first, then each client in turn until one sets handled. If nothing
// matches, handled keeps the value the playback gave it. The action is not used here.
void TVxDemonstrationModule::ExecuteCommand(const std::string &name, bool &handled,
                                            TVxDemoScriptAction *, const TVxProperties &params) {
  const QString word = QString::fromStdString(name);
  for (const TCommandInfo &command : Commands)
    if (command.Name == word) {
      handled = RunRegistered(command, params);
      return;
    }
  if (TVxApplication *application = Application())
    for (IVxDemoClient *client : application->FindAll<IVxDemoClient>()) {
      client->ExecuteDemoCommand(this, word, handled, true, params);
      if (handled) return;
    }
}

// An action gives the centre of its entry in the first visible menu or menu bar it belongs to. A
// hidden widget gives false. Anything else goes to DemoControlPoint.
bool TVxDemonstrationModule::ComponentPoint(const QObject *component, QPoint &point) const {
  if (const auto *action = qobject_cast<const QAction *>(component)) {
    for (QObject *owner : action->associatedObjects()) {
      // actionGeometry takes a non-const action, hence the cast.
      auto *item = const_cast<QAction *>(action);
      if (auto *menu = qobject_cast<QMenu *>(owner); menu && menu->isVisible()) {
        point = menu->mapToGlobal(menu->actionGeometry(item).center());
        return true;
      }
      if (auto *bar = qobject_cast<QMenuBar *>(owner); bar && bar->isVisible()) {
        point = bar->mapToGlobal(bar->actionGeometry(item).center());
        return true;
      }
    }
  }
  if (const auto *widget = qobject_cast<const QWidget *>(component); widget && !widget->isVisible())
    return false;
  return DemoControlPoint(component, point);
}

// The name is the first parameter, upper-cased. The first source that gives a point wins, and the
// point is in global screen coordinates.
bool TVxDemonstrationModule::ResolvePoint(const TVxProperties &params, QPoint &point) {
  const QString name = Upper(DemoParamText(params, 0));
  for (const TComponentInfo &component : Components)
    if (component.Name == name && component.Component && ComponentPoint(component.Component, point))
      return true;
  TVxApplication *application = Application();
  if (!application) return false;
  bool handled = false;
  for (IVxDemoClient *client : application->FindAll<IVxDemoClient>()) {
    client->GetDemoCommandPoint(this, params, handled, point);
    if (handled) return true;
  }
  // Any other control of the main window by its name, e.g. the buttons
  // that appear with the plug-in mode.
  if (QWidget *window = application->MainWindow())
    for (QWidget *widget : window->findChildren<QWidget *>())
      if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0 && widget->isVisible()) {
        point = widget->mapToGlobal(widget->rect().center());
        return true;
      }
  return false;
}

void TVxDemonstrationModule::RecordText(const QString &line) {
  if (IsRecording()) RecordLine(line);
}

void TVxDemonstrationModule::RecordMoveTo(const QString &name) {
  if (IsRecording()) RecordLine(QStringLiteral("MouseCurvedMove ") + name);
}

// Writes a move line and then the command line: name "ZOOM" with value "2" records
// "MouseCurvedMove ZOOM" then "ZOOM 2", and with an empty value just "ZOOM".
void TVxDemonstrationModule::RecordCommand(const QString &name, const QString &value) {
  if (!IsRecording()) return;
  RecordMoveTo(name);
  RecordLine(value.isEmpty() ? name : name + QLatin1Char(' ') + value);
}

bool TVxDemonstrationModule::StartRecording(int32_t index) {
  return FPlayback->StartRecording(index);
}

void TVxDemonstrationModule::StopRecording() { FPlayback->StopRecording(); }

// On record start each client gets this module as its playback; on stop each one has it cleared.
void TVxDemonstrationModule::TellClientsToRecord(bool record) {
  TVxApplication *application = Application();
  if (!application) return;
  for (IVxDemoClient *client : application->FindAll<IVxDemoClient>())
    if (record)
      client->SetDemoPlayback(this);
    else
      client->ClearDemoPlayback(this);
}

void TVxDemonstrationModule::RecordLine(const QString &line) {
  if (IsRecording()) FPlayback->RecordLine(line.toStdString());
}

bool TVxDemonstrationModule::IsRecording() const { return FPlayback->IsRecording(); }

bool TVxDemonstrationModule::ShowMessages() const { return FPlayback->ShowMessages; }

void TVxDemonstrationModule::ReportError(const QString &message) {
  FPlayback->ReportError(message.toStdString());
}

// First closes a current document marked DiscardOnClose. Then, after a Yes, it closes documents
// until none is current. In plug-in mode it saves each one and remembers its name, so that
// ChooserClosed can reopen it. A close that fails cancels the start. On success the title gains
// the script's localized title, e.g. "App" becomes "App - Intro".
void TVxDemonstrationModule::StartQuery(bool &cancel) {
  TVxApplication *application = Application();
  auto *editor = application ? application->Find<TVxEditor>() : nullptr;
  if (editor) {
    if (TVxDocument *current = editor->CurrentDocument(); current && current->DiscardOnClose)
      current->Close();
    // A demonstration from the command line works on the photo it was given.
    if (CloseImagesBeforeDemo && !CommandLinePlaying && editor->CurrentDocument()) {
      cancel = application->MessageBox(Text(173), Text(37), MbYesNo | MbIconQuestion) != IdYes;
      // Ends when no document is current or a close has failed, so a document that refuses to
      // close cannot loop forever.
      while (!cancel && editor->CurrentDocument()) {
        TVxDocument *document = editor->CurrentDocument();
        if (editor->IsPluginMode()) {
          ReopenFileName = document->FileName();
          document->Save();
          document->SetSaved(true);
        }
        if (!document->Close()) cancel = true;
      }
    }
  }
  if (cancel || !application) return;
  SavedTitle = application->Title();
  application->SetTitle(SavedTitle + QStringLiteral(" - ") +
                        QString::fromStdU16String(FPlayback->GetScript().GetTitle(Localizer())));
}

// stop arrives from the playback. An unattended run keeps that value, and every other run takes it
// from the question. After stopping, a tool whose left button is still held is ended before it is
// aborted.
void TVxDemonstrationModule::StopQuery(bool &stop) {
  TVxApplication *application = Application();
  if (!application) return;
  // Nobody watches a demonstration that ends the program; nobody is asked.
  if (!(CommandLinePlaying && CommandLine.ExitAfterPlay))
    stop = application->MessageBox(Text(172), Text(37), MbYesNo | MbIconQuestion) == IdYes;
  if (!stop) return;
  if (auto *host = application->Find<IVxToolHost>())
    if (TVxGraphicsTool *tool = host->CurrentTool()) {
      if (FPlayback->LeftButtonDown()) tool->EndInteraction();
      tool->AbortInteraction();
    }
  application->SetTitle(SavedTitle);
  if (StartedFromChooser) {
    StartedFromChooser = false;
    // Posted, so the chooser opens after this handler has returned to the playback.
    application->PostCall(TVxMethod(this, &TVxDemonstrationModule::ReopenChooser), this);
  }
  if (CommandLinePlaying) {
    // A run that nobody was asked about ends with its reason said.
    if (CommandLine.ExitAfterPlay) Complain(Text(5933));
    EndCommandLinePlay(false);
  }
}

// A command-line run ends as having run to its end, with no message box. Any other run shows the
// finished message and then returns to the chooser if it came from there.
void TVxDemonstrationModule::Finished() {
  TVxApplication *application = Application();
  if (!application) return;
  application->SetTitle(SavedTitle);
  if (CommandLinePlaying) {
    EndCommandLinePlay(true);
    return;
  }
  application->MessageBox(Text(725), Text(37), MbOk | MbIconInformation);
  if (StartedFromChooser) {
    StartedFromChooser = false;
    application->PostCall(TVxMethod(this, &TVxDemonstrationModule::ReopenChooser), this);
  }
}

// The text holds the message and the script line. The stop flag is left to the playback. The
// title, the chooser and a command-line run are dealt with only when the playback is still
// playing.
void TVxDemonstrationModule::Error(const std::string &message, bool &, const std::string &line) {
  TVxApplication *application = Application();
  const QString text = QString::fromStdString(message) + QLatin1Char('\n') +
                       QString::fromStdU16String(ScriptLineText(line));
  const bool playing = FPlayback->IsPlaying();
  if (CommandLinePlaying && CommandLine.ExitAfterPlay) {
    Complain(text);
  } else if (application) {
    application->MessageBox(text, Text(37), MbOk | MbIconError);
  }
  if (!playing || !application) return;
  // The demonstration stops: the title it set goes back, and the chooser it
  // came from comes back.
  application->SetTitle(SavedTitle);
  if (StartedFromChooser) {
    StartedFromChooser = false;
    application->PostCall(TVxMethod(this, &TVxDemonstrationModule::ReopenChooser), this);
  }
  if (CommandLinePlaying) EndCommandLinePlay(false);
}

// CommandLinePlaying is cleared first, so later handlers treat the run as over. The image is saved
// only after a run that reached its end.
void TVxDemonstrationModule::EndCommandLinePlay(bool ranToEnd) {
  CommandLinePlaying = false;
  TVxApplication *application = Application();
  auto *editor = application ? application->Find<TVxGraphicsEditor>() : nullptr;
  bool ok = ranToEnd;
  // A half-played image is no result: whoever reads the file takes it for one.
  if (!ranToEnd && !CommandLine.SaveAfterPlay.isEmpty())
    Complain(FormattedText(5934, CommandLine.SaveAfterPlay));
  else if (!CommandLine.SaveAfterPlay.isEmpty() && editor) {
    const QString &name = CommandLine.SaveAfterPlay;
    TVxGraphicsDocument *document = editor->CurrentGraphicsDocument();
    const int32_t format = FormatOfName(editor->Formats(), name);
    if (!document || format < 0) {
      Complain(document ? QStringLiteral("no image format has the extension of ") + name
                        : QStringLiteral("no image is open to be written to ") + name);
      ok = false;
    } else if (!editor->Formats().SaveDocumentAsIs(*document, name, format)) {
      Complain(QStringLiteral("the image could not be written to ") + name);
      ok = false;
    }
  }
  // The exit code and the close are left out unless the program is to end after playing.
  if (!CommandLine.ExitAfterPlay || !application) return;
  // In plug-in mode a demonstration that ran to its end leaves the exit code
  // to the plug-in's OK and Cancel.
  if (!ok)
    application->SetExitCode(1);
  else if (!(editor && editor->IsPluginMode()))
    application->SetExitCode(0);
  // Marking every document as discarded lets the close go ahead without asking to save. The close
  // is posted so that it runs after the current handler.
  if (editor)
    for (int i = 0; i < editor->DocumentCount(); ++i) editor->Document(i)->DiscardOnClose = true;
  if (TMainForm *form = MainForm()) QTimer::singleShot(0, form, &QWidget::close);
}

// Calls then again in 50 ms until the main window is exposed. WindowWaits is shared by both
// callers and is not reset here, so together they wait at most 100 times, about five seconds.
// Returns false when the caller should go ahead now.
bool TVxDemonstrationModule::WaitForMainWindow(void (TVxDemonstrationModule::*then)()) {
  TMainForm *form = MainForm();
  if (!form || (form->windowHandle() && form->windowHandle()->isExposed()) || WindowWaits >= 100)
    return false;
  ++WindowWaits;
  QTimer::singleShot(50, this, then);
  return true;
}

void TVxDemonstrationModule::ShowChooserAtStart() {
  if (ChooserAtStartSuppressed) return;
  // The chooser centres itself on the main window, which the window
  // manager places only when it shows it.
  if (!WaitForMainWindow(&TVxDemonstrationModule::ShowChooserAtStart)) OfferDemonstrations();
}

// The answerer goes in at once, so that boxes raised while the startup photo opens already go to
// the standard error.
void TVxDemonstrationModule::SetCommandLine(const TVxDemoCommandLine &commandLine) {
  CommandLine = commandLine;
  if (CommandLine.ExitAfterPlay) AnswerBoxesUnattended();
}

void TVxDemonstrationModule::AnswerBoxesUnattended() {
  TVxApplication *application = Application();
  if (!application) return;
  // Nobody watches a run that ends the program: what a message box would say
  // goes to the standard error, answered the way that changes nothing.
  application->SetMessageBoxAnswerer([this](const QString &text, const QString &, int flags) {
    Complain(text);
    // A photo or exchange file that cannot be opened leaves nothing the
    // demonstration could work on.
    if ((flags & MbIconMask) == MbIconError && !CommandLinePlaying) FailedBeforePlay = true;
    // Cancel wherever it is offered, otherwise No, then Abort, and OK for a box with any other set
    // of buttons.
    switch (flags & MbButtonsMask) {
      case MbOkCancel:
      case MbYesNoCancel:
      case MbRetryCancel:
        return int{IdCancel};
      case MbYesNo:
        return int{IdNo};
      case MbAbortRetryIgnore:
        return int{IdAbort};
      default:
        return int{IdOk};
    }
  });
}

// Exit code 1, and the close is posted, as a run that could not start.
void TVxDemonstrationModule::EndBeforePlay() {
  if (TVxApplication *application = Application()) application->SetExitCode(1);
  if (TMainForm *form = MainForm()) QTimer::singleShot(0, form, &QWidget::close);
}

// The failure checks come before the wait, so a run that has nothing to work on ends without
// waiting for the window.
void TVxDemonstrationModule::PlayCommandLine() {
  // A photo named on the command line that was not opened (missing, a
  // folder) leaves nothing the demonstration could work on either.
  const TVxApplication *application = Application();
  const auto *editor = application ? application->Find<TVxEditor>() : nullptr;
  if (CommandLine.ExitAfterPlay &&
      (FailedBeforePlay || (editor && !editor->StartFailureText().isEmpty())))
    return EndBeforePlay();
  // The pointer moves to controls on the screen: wait until the window is there.
  if (WaitForMainWindow(&TVxDemonstrationModule::PlayCommandLine)) return;
  TVxDemoScript script;
  if (const std::error_code error = script.LoadFromFile(CommandLine.PlayFile.toStdString());
      error) {
    const QString text =
        CommandLine.PlayFile + QStringLiteral(": ") + QString::fromStdString(error.message());
    Complain(text);
    if (CommandLine.ExitAfterPlay)
      EndBeforePlay();
    else if (TVxApplication *application = Application())
      application->MessageBox(text, Text(37), MbOk | MbIconError);
    return;
  }
  FDesktop->SetSpeedFactor(CommandLine.Speed);
  if (CommandLine.ExitAfterPlay) AnswerBoxesUnattended();
  CommandLinePlaying = true;
  // If Start fails, or the playback is no longer playing straight after it, the run ends as one
  // that did not reach its end.
  if (!Play(script, false) || !FPlayback->IsPlaying()) EndCommandLinePlay(false);
}

// StartedFromChooser is set only while the script is still playing, so a script that ended during
// Start does not reopen the chooser later.
bool TVxDemonstrationModule::Play(const TVxDemoScript &script, bool fromChooser) {
  FPlayback->AssignScript(script);
  if (!FPlayback->Start(0)) return false;
  StartedFromChooser = fromChooser && FPlayback->IsPlaying();
  return true;
}

void TVxDemonstrationModule::DemoMenuItemClick() { ShowDemonstrations(); }

void TVxDemonstrationModule::ReopenChooser() { ShowDemonstrations(); }

// Shows the chooser modally and does nothing during playing or recording. An offered chooser that
// is still open is brought forward instead of opening a second one.
void TVxDemonstrationModule::ShowDemonstrations() {
  if (FPlayback->IsPlaying() || IsRecording()) return;
  // Asked for while the offered one is open: that one is the chooser.
  if (FOffered) {
    FOffered->raise();
    FOffered->activateWindow();
    return;
  }
  TVxApplication *application = Application();
  TVxDemonstrationForm form(*this, application ? application->MainWindow() : nullptr);
  const bool started = form.exec() == QDialog::Accepted;
  ChooserClosed(form, started);
}

void TVxDemonstrationModule::OfferDemonstrations() {
  if (FPlayback->IsPlaying() || IsRecording() || FOffered) return;
  TVxApplication *application = Application();
  auto *form = new TVxDemonstrationForm(*this, application ? application->MainWindow() : nullptr);
  // Shown while the user may already be at work in the main window, or in
  // a dialog of it: a window that took the keyboard then would take keys
  // meant for them, and a Return would start a demonstration nobody chose.
  form->setAttribute(Qt::WA_ShowWithoutActivating);
  form->setWindowModality(Qt::NonModal);
  // FOffered is cleared before ChooserClosed, so that a later request opens a new chooser. The
  // form is deleted only after ChooserClosed has read its selected script.
  connect(form, &QDialog::finished, this, [this, form](int result) {
    FOffered = nullptr;
    ChooserClosed(*form, result == QDialog::Accepted);
    form->deleteLater();
  });
  FOffered = form;
  form->show();
}

TVxDemonstrationForm *TVxDemonstrationModule::OfferedChooser() const { return FOffered.data(); }

// A start shows the tool panel, counts the demonstration and plays it. A cancel in plug-in mode
// reopens the file that StartQuery closed and saved.
void TVxDemonstrationModule::ChooserClosed(const TVxDemonstrationForm &form, bool started) {
  TVxApplication *application = Application();
  auto *editor = application ? application->Find<TVxEditor>() : nullptr;
  if (started && form.SelectedScript()) {
    if (TVxToolPanelModule *panel = ToolPanel()) panel->SetPanelVisible(true);
    LastDemoIndex += 1;
    Play(*form.SelectedScript(), true);
  } else if (editor && editor->IsPluginMode() && !ReopenFileName.isEmpty()) {
    editor->OpenFile(ReopenFileName, true);
  }
}

void TVxDemonstrationModule::Localize() {
  if (DemoMenuItem) DemoMenuItem->setText(Text(37));
}

void TVxDemonstrationModule::UpdateControls() {
  // The menu item is disabled while playing, because ShowDemonstrations would ignore it then.
  if (DemoMenuItem) DemoMenuItem->setEnabled(!FPlayback->IsPlaying());
}

// Client words are registered before the base class initializes. The chooser is offered at startup
// only when no --play file was given, and it is posted so that it comes after startup.
void TVxDemonstrationModule::Initialize() {
  RegisterClientWords();
  TVxApplication *application = Application();
  if (application && ShowAtStartup && CommandLine.PlayFile.isEmpty())
    application->PostCall(TVxMethod(this, &TVxDemonstrationModule::ShowChooserAtStart), this);
  TVxModuleWithControls::Initialize();
}

void TVxDemonstrationModule::Start() {
  if (CommandLine.PlayFile.isEmpty()) return;
  if (TVxApplication *application = Application())
    application->PostCall(TVxMethod(this, &TVxDemonstrationModule::PlayCommandLine), this);
}

// If the section is missing, ShowAtStartup keeps its value. Any nonzero integer counts as true.
// The node is closed only after it was opened.
void TVxDemonstrationModule::LoadSettings(TVxSDFReader &reader) {
  if (!reader.OpenSection(1, SectionGuid)) return;
  int32_t value = 0;
  if (reader.ReadInteger(1, value)) ShowAtStartup = value != 0;
  reader.CloseNode();
}

// Writes 1 or 0, which LoadSettings reads back as true or false.
void TVxDemonstrationModule::SaveSettings(TVxSDFWriter &writer) {
  writer.BeginSection(1, SectionGuid);
  writer.WriteInteger(1, ShowAtStartup ? 1 : 0);
  writer.EndNode();
}
