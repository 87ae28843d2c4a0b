/*
 * The application object's implementation: owned components (QObject children and inserted
 * top-level windows) are kept in creation order as QPointer entries that turn null when destroyed,
 * and modules are driven through settings loading, Initialize, Start, the event loop and settings
 * saving. A termination signal leads to EndSession, which answers every later question with
 * IdCancel, lets each IVxSessionEnd component keep its work and leaves the loop. Deferred calls
 * wait in PostedCalls beside a parallel guard list, with one posted event per call. Idle handlers
 * run whenever the dispatcher is about to block.
 */
#include "framework/VxApplication.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QChildEvent>
#include <algorithm>
#include <cstdio>

#include "framework/VxCursors.h"
#include "framework/VxMessageBox.h"
#include "framework/VxModule.h"
#include "framework/VxText.h"
#include "platform/AppFolders.h"
#include "platform/FileReplace.h"
#include "platform/NamedMutex.h"
#include "platform/ProgramPath.h"
#include "platform/TerminationSignals.h"
#include "settings/VxLocalizer.h"
#include "settings/VxSDF.h"
#include "settings/VxStream.h"

// Resources live in the static Qt layer; naming the initializer keeps the
// linker from dropping them.
static void InitProgramResources() { Q_INIT_RESOURCE(velora); }

namespace {

// Set by the constructor and cleared only by the destructor of that same object.
TVxApplication *TheApplication = nullptr;

}  // namespace

TVxApplication *Application() { return TheApplication; }

TVxApplication::TVxApplication()
    : CursorTable(std::make_unique<TVxCursorTable>()),
      Signals(std::make_unique<platform::TerminationSignals>()),
      Mutex(std::make_unique<platform::NamedMutex>("VeloraMutexName")) {
  // The application needs a widget-capable QApplication and allows only one TVxApplication at a
  // time.
  Q_ASSERT(qobject_cast<QApplication *>(QCoreApplication::instance()));
  Q_ASSERT(!TheApplication);
  TheApplication = this;
  InitProgramResources();
  Localizer();
  CursorTable->LoadProgramCursors();
  // The main window's closing ends the program, not the last window's.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // aboutToBlock fires before every wait of the loop, so idle handlers run once per wait.
  connect(QAbstractEventDispatcher::instance(thread()), &QAbstractEventDispatcher::aboutToBlock,
          this, &TVxApplication::DoIdle);
  connect(Signals.get(), &platform::TerminationSignals::Received, this,
          &TVxApplication::EndSession);
}

TVxApplication::~TVxApplication() {
  std::vector<QPointer<QObject>> owned;
  // Swapping first means that Forget, reached through childEvent or a destroyed signal while
  // components are deleted, edits the emptied member and not the vector being walked; going in
  // reverse deletes the last created first.
  owned.swap(Owned);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) delete it->data();
  IdleHandlers.Clear();
  PostedCalls.Clear();
  PostedGuards.clear();
  if (TheApplication == this) TheApplication = nullptr;
}

void TVxApplication::SetTitle(const QString &title) {
  AppTitle = title;
  emit TitleChanged();
}

void TVxApplication::childEvent(QChildEvent *event) {
  // Only added children are appended here; top-level windows come in through InsertComponent.
  if (event->added()) {
    Owned.emplace_back(event->child());
  } else if (event->removed()) {
    Forget(event->child());
  }
  QObject::childEvent(event);
}

void TVxApplication::InsertComponent(QWidget *window) {
  // A window already owned is not added twice; since it is no QObject child, its destroyed signal
  // is what prunes it.
  if (!window || std::find(Owned.begin(), Owned.end(), window) != Owned.end()) return;
  Owned.emplace_back(window);
  connect(window, &QObject::destroyed, this, [this, window] { Forget(window); });
}

void TVxApplication::Forget(QObject *component) {
  // Besides the given component, any entry already null is dropped too.
  std::erase_if(Owned, [component](const QPointer<QObject> &p) { return !p || p == component; });
}

std::vector<QObject *> TVxApplication::LiveComponents() const {
  std::vector<QObject *> live;
  for (const auto &p : Owned)
    if (p) live.push_back(p.data());
  return live;
}

int TVxApplication::ComponentCount() const { return static_cast<int>(LiveComponents().size()); }

QObject *TVxApplication::Component(int index) const {
  auto live = LiveComponents();
  // An index outside the live list gives null rather than failing.
  return index >= 0 && index < static_cast<int>(live.size()) ? live[index] : nullptr;
}

void TVxApplication::SetMainWindow(QWidget *window) {
  if (MainWin == window) return;
  if (MainWin) disconnect(MainWin, nullptr, this, nullptr);
  MainWin = window;
  // Events for queued calls were posted to the old window, so the queue is dropped with it.
  PostedCalls.Clear();
  PostedGuards.clear();
  if (!window) return;
  // Calls queued for a window that is gone would never get their event.
  connect(window, &QObject::destroyed, this, [this] {
    PostedCalls.Clear();
    PostedGuards.clear();
    OnMainWindowClosed();
  });
}

void TVxApplication::OnMainWindowClosed() {
  // Running is true only inside exec, so a main window destroyed outside the loop does not exit.
  if (Running) QCoreApplication::exit(0);
}

void TVxApplication::CloseMainWindow() {
  if (MainWin) MainWin->close();
}

int TVxApplication::MessageBox(const QString &text, int flags) {
  return MessageBox(text, AppTitle, flags);
}

int TVxApplication::MessageBox(const QString &text, const QString &caption, int flags) {
  if (Answerer) return Answerer(text, caption, flags);
  QWidget *parent = QApplication::activeWindow();
  if (!parent) parent = MainWin;
  return ShowMessageBox(parent, text, caption, flags);
}

int TVxApplication::MessageBox(const QString &text, const QString &caption, int flags,
                               const QStringList &buttonTexts) {
  if (Answerer) return Answerer(text, caption, flags);
  QWidget *parent = QApplication::activeWindow();
  if (!parent) parent = MainWin;
  return ShowMessageBox(parent, text, caption, flags, buttonTexts);
}

void TVxApplication::PostCall(const TVxMethod &method, QObject *component) {
  if (!MainWin) return;
  PostedCalls.Add(method);
  // The Guarded flag tells a call with no component apart from one whose component has died, which
  // a null QPointer alone cannot.
  PostedGuards.push_back({component != nullptr, component});
  // Only the first queued call posts an event; TDequeue announces each later one. Example: three
  // PostCall calls in one event post one event, and each run posts the next.
  if (PostedCalls.Count() == 1) QCoreApplication::postEvent(MainWin, new QEvent(VxPostedCallEvent));
}

void TVxApplication::RunPostedCall() {
  if (PostedCalls.Count() == 0) return;
  const TVxMethod method = PostedCalls.Get(0);
  // Method and guard are copied because the call may clear or extend the queue.
  const TGuard guard = PostedGuards.front();
  // The entry stays queued while it runs, so calls it posts wait behind it
  // and are announced once it is gone.
  struct TDequeue {
    TVxApplication *Self;
    ~TDequeue() {
      // The queue may have been cleared during the call, for example by a new or destroyed main
      // window.
      if (Self->PostedCalls.Count() == 0) return;
      Self->PostedCalls.Delete(0);
      Self->PostedGuards.erase(Self->PostedGuards.begin());
      if (Self->PostedCalls.Count() > 0 && Self->MainWin)
        QCoreApplication::postEvent(Self->MainWin, new QEvent(VxPostedCallEvent));
    }
  } dequeue{this};
  // A guarded call whose component is gone is skipped but still dequeued.
  if (!guard.Guarded || guard.Component) method();
}

void TVxApplication::DoIdle() {
  // Keeps a handler that spins a nested loop from re-entering the idle handlers.
  if (InIdle) return;
  InIdle = true;
  IdleHandlers.CallAll();
  InIdle = false;
}

std::filesystem::path TVxApplication::ConfigFileName() const {
  return platform::ConfigFileFor(platform::ProgramPath(), platform::UserAppDataFolder());
}

namespace {

// Every owned module, in creation order, as the components stood when the
// pass began; one destroyed during the pass is skipped.
template <class F>
void ForEachModule(const std::vector<QObject *> &components, F &&visit) {
  // QPointer copies let a module destroyed by an earlier visit be skipped.
  std::vector<QPointer<QObject>> snapshot(components.begin(), components.end());
  for (const QPointer<QObject> &component : snapshot)
    if (component)
      if (auto *module = dynamic_cast<IVxModule *>(component.data())) visit(*module, component);
}

}  // namespace

void TVxApplication::Run() {
  {
    std::unique_ptr<TVxSDFReader> reader;
    const auto path = ConfigFileName();
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
      if (auto stream = TVxFileStream::Open(path, TVxFileMode::Read))
        reader = std::make_unique<TVxSDFReader>(std::move(stream));
    // When the reader reports Capped, a message naming the file goes to stderr and loading still
    // goes on.
    if (reader && reader->Capped())
      std::fprintf(
          stderr, "velora: %s\n",
          FormattedText(5935, QString::fromStdString(path.string())).toLocal8Bit().constData());
    ForEachModule(LiveComponents(), [&](IVxModule &module, const QPointer<QObject> &alive) {
      if (reader) module.LoadSettings(*reader);
      // LoadSettings may destroy the module, so Initialize is called only if it survived.
      if (alive) module.Initialize();
    });
  }
  ForEachModule(LiveComponents(),
                [](IVxModule &module, const QPointer<QObject> &) { module.Start(); });

  if (MainWin && !SessionEnding) {
    MainWin->show();
    // Showing the window can process a signal or destroy the window, so both are checked again
    // before the loop.
    if (MainWin && MainWin->isVisible() && !SessionEnding) {
      Running = true;
      QCoreApplication::exec();
      Running = false;
    }
  }
  // Settings are written even when the loop never ran.
  SaveConfiguration();
}

void TVxApplication::EndSession() {
  // A second signal does nothing more.
  if (SessionEnding) return;
  SessionEnding = true;
  // Nobody will answer a question from here on.
  Answerer = [](const QString &, const QString &, int) { return int{IdCancel}; };
  for (QObject *component : LiveComponents())
    if (auto *keeper = dynamic_cast<IVxSessionEnd *>(component)) keeper->EndSession();
  // Leaves every event loop, a modal window's too (before the main loop
  // runs, Run sees SessionEnding); Run then writes the settings.
  QCoreApplication::exit(Code);
}

void TVxApplication::SaveConfiguration() {
  TVxMemoryStream stream;
  {
    // The writer's scope ends before the size is read.
    TVxSDFWriter writer(&stream, false);
    ForEachModule(LiveComponents(), [&](IVxModule &module, const QPointer<QObject> &) {
      module.SaveSettings(writer);
    });
  }
  // Nothing written means the existing configuration file is left untouched.
  if (stream.Size() == 0) return;
  // A configuration that cannot be written is lost without a word.
  platform::ReplaceFileContents(ConfigFileName(), stream.Data().data(), stream.Data().size());
}
