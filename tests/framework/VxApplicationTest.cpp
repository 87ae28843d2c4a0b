/*
 * Tests of the application object: the order in which modules are loaded, initialised, started and
 * saved; the configuration file written by one run and read by the next; handling of a termination
 * signal; ownership and destruction of components; deferred calls posted to the main window; and
 * idle handlers. TRecordingModule appends each protocol step to a shared log and saves one integer
 * in a section keyed by a GUID whose Data1 holds its tag. TTarget logs each call of its Run
 * method. Each test builds modules and a main form through App, runs it or calls its services
 * directly, and compares the log with the expected sequence.
 */
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/VxMainForm.h"
#include "framework/VxModule.h"
#include "platform/ProgramPath.h"
#include "settings/VxLocalizer.h"
#include "support/UiFixture.h"

namespace {

namespace fs = std::filesystem;
using uitest::ProcessEvents;

using TLog = std::vector<std::string>;

// Logs every protocol step; keeps one integer in a section of its own.
class TRecordingModule : public TVxModuleWithControls, public IVxSessionEnd {
 public:
  explicit TRecordingModule(QObject *owner) : TVxModuleWithControls(owner) {}
  // Log stays null until Setup, so a module destroyed before Setup logs nothing.
  ~TRecordingModule() override {
    if (Log) Log->push_back(Name + ".Destroyed");
  }

  void Setup(std::string name, TLog *log, uint32_t tag) {
    Name = std::move(name);
    Log = log;
    // Modules differ only in Data1, so tags 1, 2 and 3 give A, B and C separate sections, and each
    // reads back only its own integer.
    Guid.Data1 = tag;
  }
  void LoadSettings(TVxSDFReader &reader) override {
    Log->push_back(Name + ".Load");
    // No matching section means either a first run or a module whose Writes was false. In both
    // cases Loaded keeps its -1.
    if (reader.OpenSection(1, Guid)) {
      reader.ReadInteger(1, Loaded);
      reader.CloseNode();
    }
  }
  void Initialize() override {
    Log->push_back(Name + ".Init");
    // The base call has to stay: DestroyedModulesLeaveTheIdleAndLanguageLists expects Localized to
    // be 1 right after Initialize.
    TVxModuleWithControls::Initialize();
  }
  void Start() override {
    Log->push_back(Name + ".Start");
    if (OnStart) OnStart();
  }
  void SaveSettings(TVxSDFWriter &writer) override {
    Log->push_back(Name + ".Save");
    // A module with Writes false still logs Save but writes nothing. When every module skips
    // writing, NothingWrittenCreatesOrReplacesNoFile expects no file to be created or changed.
    if (!Writes) return;
    writer.BeginSection(1, Guid);
    writer.WriteInteger(1, Value);
    writer.EndNode();
  }
  void Localize() override { ++Localized; }
  void UpdateControls() override { ++Updates; }
  void EndSession() override { Log->push_back(Name + ".EndSession"); }

  std::string Name;
  TLog *Log = nullptr;
  TVxGUID Guid = TVxGUID::FromLiteral("{00000000-5EC7-4E57-9A11-000000000001}");
  bool Writes = true;
  int32_t Value = 0;
  int32_t Loaded = -1;
  int Localized = 0;
  int Updates = 0;
  std::function<void()> OnStart;
};

class TThrowingModule : public TVxModule {
 public:
  explicit TThrowingModule(QObject *owner) : TVxModule(owner) {
    // Throwing from the constructor lets CreateModuleClearsTheReferenceWhenConstructionFails reach
    // CreateModule's failure path.
    throw std::runtime_error("construction failed");
  }
};

// A method target that records its calls.
class TTarget : public QObject {
 public:
  TTarget(std::string name, TLog *log) : Name(std::move(name)), Log(log) {}
  void Run() {
    Log->push_back(Name);
    if (Then) Then();
  }
  // Each call builds a fresh TVxMethod. The idle tests pass such fresh copies to
  // RemoveIdleHandler, so they rely on two copies from the same target matching.
  TVxMethod Method() { return TVxMethod(this, &TTarget::Run); }

  std::string Name;
  TLog *Log;
  std::function<void()> Then;
};

class ApplicationTest : public uitest::UiTest {
 protected:
  TRecordingModule *AddModule(const std::string &name, TLog &log, uint32_t tag) {
    auto *module = App->CreateModule<TRecordingModule>();
    module->Setup(name, &log, tag);
    return module;
  }
  TMainForm *AddMainForm() {
    TMainForm *form = nullptr;
    App->CreateForm(form);
    return form;
  }
  // Closes the main window the way Exit does, once the program runs.
  void ExitOnStart(TRecordingModule *module, TMainForm *form) {
    // The call is posted, not made directly, so Exit waits for the loop. The expected log
    // therefore has every module's Start before A.Save.
    module->OnStart = [form] {
      Application()->PostCall(TVxMethod(form, &TMainForm::ExitMenuItemClick));
    };
  }
  // Outlives the modules, which log their destruction.
  TLog Log;

  fs::path ExpectedConfigFile() const {
    const auto name = platform::ProgramPath().stem().string();
    // For a program whose stem is "app" this gives Dir/config/app/app.cfg.
    return Dir / "config" / name / (name + ".cfg");
  }
};

TEST_F(ApplicationTest, FirstRunWritesTheConfigurationAndTheNextRunLoadsIt) {
  TLog &log = Log;
  {
    auto *a = AddModule("A", log, 1);
    AddModule("B", log, 2)->Value = 22;
    TMainForm *form = AddMainForm();
    auto *c = AddModule("C", log, 3);
    a->Value = 11;
    ExitOnStart(a, form);
    ASSERT_EQ(App->ConfigFileName(), ExpectedConfigFile());
    ASSERT_FALSE(fs::exists(Dir / "config"));

    // No file exists yet, so this run logs no Load steps.
    App->Run();

    EXPECT_EQ(log, (TLog{"A.Init", "B.Init", "C.Init", "A.Start", "B.Start", "C.Start", "A.Save",
                         "B.Save", "C.Save"}));
    EXPECT_TRUE(fs::is_regular_file(ExpectedConfigFile()));
    EXPECT_GE(c->Localized, 1);  // at Initialize, before the loop
    EXPECT_GE(c->Updates, 1);    // on the loop's idle moments
  }

  // Resetting App destroys the first run's modules. A fresh application then finds the file that
  // run wrote.
  App.reset();
  App = std::make_unique<TVxApplication>();
  log.clear();
  auto *a = AddModule("A", log, 1);
  auto *b = AddModule("B", log, 2);
  TMainForm *form = AddMainForm();
  // C was saved last run but wrote no section, so its Load finds nothing. This run keeps A's and
  // B's sections without writing C's.
  AddModule("C", log, 3)->Writes = false;
  ExitOnStart(a, form);
  App->Run();
  EXPECT_EQ(log, (TLog{"A.Load", "A.Init", "B.Load", "B.Init", "C.Load", "C.Init", "A.Start",
                       "B.Start", "C.Start", "A.Save", "B.Save", "C.Save"}));
  EXPECT_EQ(a->Loaded, 11);
  EXPECT_EQ(b->Loaded, 22);
}

TEST_F(ApplicationTest, NothingWrittenCreatesOrReplacesNoFile) {
  TLog &log = Log;
  AddModule("A", log, 1)->Writes = false;
  App->Run();  // no main window: no loop
  EXPECT_FALSE(fs::exists(Dir / "config"));

  // The file now exists and no module writes, so Run must leave its content untouched.
  uitest::WriteFile(ExpectedConfigFile(), "kept as it was");
  App->Run();
  EXPECT_EQ(uitest::ReadFile(ExpectedConfigFile()), "kept as it was");
}

TEST_F(ApplicationTest, AnUnusableConfigurationPathIsNeitherReadNorReported) {
  TLog &log = Log;
  // With a directory in the file's place, no Load is logged and no message is raised. Save still
  // runs.
  fs::create_directories(ExpectedConfigFile());  // a folder where the file should be
  AddModule("A", log, 1);
  App->Run();
  EXPECT_EQ(log, (TLog{"A.Init", "A.Start", "A.Save"}));
  EXPECT_TRUE(fs::is_directory(ExpectedConfigFile()));
}

// A logout or shutdown, before the window shows and while it waits for the
// user: every component keeps its work first, the settings are written, and
// nothing asks a question (the window would refuse to close here).
TEST_F(ApplicationTest, TerminationSignalKeepsTheWorkAndTheSettingsWithoutAsking) {
  // SIGTERM is raised once synchronously inside Start, before the loop, and once from a zero-delay
  // timer while the loop runs.
  for (const bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "while the window shows" : "at start");
    TLog log;
    App.reset();
    App = std::make_unique<TVxApplication>();
    TRecordingModule *a = AddModule("A", log, 1);
    TMainForm *form = AddMainForm();
    // The close query refuses and logs "Asked". The expected tail does not contain it, so the
    // signal path must close without asking.
    form->OnCloseQuery = [&log](QObject *, bool &canClose) {
      log.push_back("Asked");
      canClose = false;
    };
    a->OnStart = [whileRunning] {
      if (whileRunning)
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
      else
        std::raise(SIGTERM);
    };
    App->Run();
    EXPECT_TRUE(App->IsSessionEnding());
    // (The settings are read only once a first run has written them.)
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(TLog(log.end() - 4, log.end()),
              (TLog{"A.Init", "A.Start", "A.EndSession", "A.Save"}));
    EXPECT_TRUE(fs::is_regular_file(ExpectedConfigFile()));
    App.reset();  // before the log the module writes into at its end
  }
}

TEST_F(ApplicationTest, OwnsComponentsInCreationOrderAndDestroysTheLastFirst) {
  TLog &log = Log;
  auto *a = AddModule("A", log, 1);
  TMainForm *form = AddMainForm();
  auto *b = AddModule("B", log, 2);
  AddModule("C", log, 3);
  QObject::connect(form, &QObject::destroyed, [&log] { log.push_back("Form.Destroyed"); });
  // The count covers A, the form, B and C, indexed in creation order.
  ASSERT_EQ(App->ComponentCount(), 4);
  EXPECT_EQ(App->Component(0), a);
  EXPECT_EQ(App->Component(1), form);
  EXPECT_EQ(App->Component(2), b);
  EXPECT_EQ(App->MainWindow(), form);

  // Deleting B takes it out of the application's list, so the count drops to 3 and reset does not
  // destroy B a second time.
  delete b;
  EXPECT_EQ(App->ComponentCount(), 3);
  App.reset();
  // B has already gone. Reset then destroys the rest in reverse creation order: C, the form, A.
  EXPECT_EQ(log, (TLog{"B.Destroyed", "C.Destroyed", "Form.Destroyed", "A.Destroyed"}));
}

TEST_F(ApplicationTest, CreateModuleClearsTheReferenceWhenConstructionFails) {
  // Any non-null value works here, because the null check afterwards shows CreateModule cleared
  // the reference. The pointer is never dereferenced.
  TThrowingModule *module = reinterpret_cast<TThrowingModule *>(this);
  EXPECT_THROW(App->CreateModule(module), std::runtime_error);
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(App->ComponentCount(), 0);
}

// Counts the deferred-call events the main window receives.
class TEventCounter : public QObject {
 public:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == VxPostedCallEvent) ++Count;
    // Returning false lets the event still reach the form.
    return false;
  }
  int Count = 0;
};

TEST_F(ApplicationTest, PostedCallsRunOnePerEventInOrder) {
  TLog &log = Log;
  TTarget early("early", &log);
  App->PostCall(early.Method());  // no main window yet: dropped

  TMainForm *form = AddMainForm();
  TEventCounter events;
  form->installEventFilter(&events);
  TTarget first("first", &log), second("second", &log), handler("handler", &log);
  auto stamp = [&](TTarget &target) {
    // The number appended is the count of posted-call events seen so far, so distinct numbers show
    // one call per event.
    target.Then = [&log, &events] { log.back() += "@" + std::to_string(events.Count); };
  };
  stamp(first);
  stamp(second);
  handler.Then = [&] {
    log.back() += "@" + std::to_string(events.Count);
    App->PostCall(first.Method());
    App->PostCall(second.Method());
    EXPECT_EQ(log, TLog{"handler@1"});  // nothing runs inside the handler
  };
  App->PostCall(handler.Method());
  ProcessEvents();
  EXPECT_EQ(log, (TLog{"handler@1", "first@2", "second@3"}));
  EXPECT_EQ(events.Count, 3);
}

TEST_F(ApplicationTest, PostedCallOfADestroyedComponentIsDropped) {
  TLog &log = Log;
  AddMainForm();
  auto *gone = new TTarget("gone", &log);
  TTarget kept("kept", &log);
  // The second argument ties the call to an object. Deleting gone before events are processed
  // drops only its call.
  App->PostCall(gone->Method(), gone);
  App->PostCall(kept.Method(), &kept);
  delete gone;
  ProcessEvents();
  EXPECT_EQ(log, TLog{"kept"});
}

TEST_F(ApplicationTest, IdleHandlersRunInSubscriptionOrder) {
  TLog &log = Log;
  TTarget one("1", &log), two("2", &log);
  App->AddIdleHandler(one.Method());
  App->AddIdleHandler(two.Method());
  App->AddIdleHandler(one.Method());  // held twice, called twice
  App->DoIdle();
  EXPECT_EQ(log, (TLog{"1", "2", "1"}));

  log.clear();
  App->RemoveIdleHandler(one.Method());  // the later copy goes
  App->DoIdle();
  EXPECT_EQ(log, (TLog{"1", "2"}));

  log.clear();
  // Two is removed while the first pass is still in progress and is skipped in that same pass, so
  // each pass logs only "1".
  one.Then = [&] { App->RemoveIdleHandler(two.Method()); };  // unsubscribed during the pass
  App->DoIdle();
  App->DoIdle();
  EXPECT_EQ(log, (TLog{"1", "1"}));
}

TEST_F(ApplicationTest, IdleHandlersRunWhenTheLoopWaitsAndNeverReentrantly) {
  TLog &log = Log;
  TTarget handler("idle", &log);
  handler.Then = [&] { App->DoIdle(); };  // a nested idle does nothing
  App->AddIdleHandler(handler.Method());
  QEventLoop loop;
  // The loop runs for 30 ms, and idle handlers run whenever it waits for events.
  QTimer::singleShot(30, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_FALSE(log.empty());
  // A nested DoIdle that ran handlers would recurse without end, so this loop finishing with only
  // "idle" entries shows nested passes do nothing.
  EXPECT_EQ(log.size(), static_cast<size_t>(std::count(log.begin(), log.end(), "idle")));

  log.clear();
  App->DoIdle();
  // A direct pass runs the handler exactly once: the nested DoIdle inside it added no entry.
  EXPECT_EQ(log, TLog{"idle"});
}

TEST_F(ApplicationTest, DestroyedModulesLeaveTheIdleAndLanguageLists) {
  TLog &log = Log;
  auto *module = AddModule("A", log, 1);
  module->Initialize();
  EXPECT_EQ(module->Localized, 1);  // at once on subscription
  delete module;
  // After the delete, neither the idle pass nor the language change may reach the module. The last
  // log entry must stay "A.Destroyed".
  App->DoIdle();
  Localizer().SetLanguage(1031);  // would reach a destroyed module otherwise
  EXPECT_EQ(log.back(), "A.Destroyed");
}

}  // namespace
