/*
 * Drives the playback's ticks from a worker thread. Begin starts a thread that queues RunTick onto
 * this object's own thread, waits on the Done semaphore until that tick has run, and sleeps 10 ms
 * before queuing the next. The worker ends when Tick returns false or Quit is set. While watching,
 * the object also filters application events: it swallows tooltips the desktop disables, turns
 * stop keys pressed during playing into a user abort, and pauses the playback while the
 * application is not active. Join stops and deletes the worker, End removes the filter and
 * connection, and the destructor calls both.
 */
#include "demo/VxDemoPlaybackThread.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "demo/VxDemoDesktop.h"
#include "demo/VxDemoPlayback.h"
#include "platform/VirtualKeys.h"

TVxDemoPlaybackThread::TVxDemoPlaybackThread(TVxDemoPlayback &playback, TVxDemoDesktop &desktop,
                                             QObject *owner)
    : QObject(owner), Playback(playback), Desktop(desktop) {
  setObjectName(QStringLiteral("DemoPlaybackThread"));
}

TVxDemoPlaybackThread::~TVxDemoPlaybackThread() {
  End();
  Join();
}

bool TVxDemoPlaybackThread::IsStopKey(int key) {
  return key == 9 || (key >= 13 && key <= 20) || key == 27 || key == 32 ||
         (key >= 35 && key <= 40) || (key >= 44 && key <= 57) || (key >= 65 && key <= 92) ||
         (key >= 95 && key <= 145);
}

void TVxDemoPlaybackThread::Join() {
  // Timer is null before the first Begin and after each Join, so there is nothing to stop.
  if (!Timer) return;
  Quit = true;
  // The worker polls Done in 50 ms slices and checks Quit after each one, so this returns within
  // about that time.
  Timer->wait();
  delete Timer;
  Timer = nullptr;
}

void TVxDemoPlaybackThread::Begin() {
  // Begin may run again during a run; the old worker is stopped first so two never queue ticks at
  // once.
  Join();
  // A tick handed over just before the last run ended leaves its permit behind.
  Done.tryAcquire(Done.available());
  Quit = false;
  More = true;
  // Watching keeps a second Begin from installing the filter and the connection twice; End clears
  // it.
  if (!Watching) {
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &TVxDemoPlaybackThread::ApplicationStateChanged);
    Watching = true;
  }
  // A new run starts with no background pause on record, so the first change away from active
  // pauses it exactly once.
  BackgroundPause = false;
  Timer = QThread::create([this] {
    while (!Quit) {
      QMetaObject::invokeMethod(this, &TVxDemoPlaybackThread::RunTick, Qt::QueuedConnection);
      // The interface thread may sit in a message box for long; a program
      // that ends meanwhile tells us through Quit.
      while (!Done.tryAcquire(1, 50))
        if (Quit) return;
      // More holds the last Tick's result; false means nothing is left to play, so the worker ends
      // without queuing another tick.
      if (!More) return;
      QThread::msleep(10);
    }
  });
  // Named for whoever looks at the program's threads from outside.
  Timer->setObjectName(QStringLiteral("DemoTicks"));
  Timer->start();
}

void TVxDemoPlaybackThread::End() {
  if (!Watching) return;
  Watching = false;
  // qApp or qGuiApp can already be null during shutdown.
  if (qApp) qApp->removeEventFilter(this);
  if (qGuiApp)
    disconnect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
               &TVxDemoPlaybackThread::ApplicationStateChanged);
}

void TVxDemoPlaybackThread::RunTick() {
  // More is written before the release, so the worker reads this tick's result once it acquires
  // the permit.
  More = Playback.Tick();
  Done.release();
}

void TVxDemoPlaybackThread::ApplicationStateChanged(Qt::ApplicationState state) {
  // Pause is nestable, so BackgroundPause makes each leave of the active state add exactly one
  // Pause and the return take back exactly that one.
  if (!Playback.IsPlaying()) return;
  if (state == Qt::ApplicationActive) {
    if (BackgroundPause) {
      BackgroundPause = false;
      Playback.Resume();
    }
  } else if (!BackgroundPause) {
    BackgroundPause = true;
    Playback.Pause();
  }
}

bool TVxDemoPlaybackThread::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::ToolTip && !Desktop.TooltipsEnabled()) return true;
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
      Playback.State() == TVxDemoState::Playing) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // The Qt key is first mapped to a platform virtual-key code, and the stop-key ranges are
    // checked against that code.
    if (IsStopKey(platform::VirtualKeyFromQt(key->key(), key->modifiers()))) {
      // Only a first press aborts, but releases and auto-repeats of stop keys are still swallowed
      // while playing.
      if (type == QEvent::KeyPress && !key->isAutoRepeat()) Playback.UserAbort();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
