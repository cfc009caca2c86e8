#include "programstart.h"

#include "mainwindow.h"
#include "qtprompter.h"
#include "splashwindow.h"
#include "startwindow.h"

#include "program/core.h"
#include "program/keystore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

namespace zuv {

QString ProgramFolder(const QString& applicationDir) {
  const QString home = qEnvironmentVariable("ZUV_HOME");
  if (!home.isEmpty()) {
    const QString folder = QDir(home).absolutePath();
    QDir().mkpath(folder);
    return folder;
  }
  return QDir(applicationDir).absolutePath();
}

ProgramHost::ProgramHost(Core& core, QString executable)
    : core_(core), executable_(std::move(executable)), lock_(core.programFolder()) {
  const QString folder = core.programFolder();
  endNow = [folder](int signal) { EndProcessNow(folder, signal); };
}

void ProgramHost::EndProcessNow(const QString& programFolder, int signal) {
  const QByteArray line = QStringLiteral(
                              "zuv: ended by signal %1 while a question was open; unsaved work stays in the "
                              "working files in \"%2\" and is recovered at the next start.\n")
                              .arg(signal)
                              .arg(QDir::toNativeSeparators(programFolder))
                              .toLocal8Bit();
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
  ::_exit(128 + (signal > 0 ? signal : 15));
}

ProgramHost::~ProgramHost() {
  if (splash_) delete splash_.data();
}

static bool QuestionOpen() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* w : windows)
    if (w->isVisible() && w->property(kQuestionProperty).toBool()) return true;
  return false;
}

void ProgramHost::requestQuit(int signal) {
  // Closing an open question would answer it (a "save changes?" closed counts
  // as No and loses the document's work): the program ends as it stands and
  // the next start recovers the working files.
  if (QuestionOpen()) {
    if (endNow) endNow(signal);
    return;
  }
  if (quit_) return;
  quit_ = true;
  // From here on nobody answers: a changed document keeps its working file
  // for the next start instead of asking whether to save it.
  core_.KeepChangedWork = true;
  // Other modal windows (the start window, a file dialog, a message) are
  // dismissed, bounded: each close takes one off the stack. The cleanup
  // window is the close sequence's own last step and is left to finish.
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() == QLatin1String("cleanup")) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  }
  if (main_) {
    QPointer<MainWindow> w = main_.get();
    QTimer::singleShot(0, w, [this, w, signal]() {
      if (!w) return;
      w->close();
      // A window that would not close (edits that cannot be written) keeps
      // nobody waiting: the program ends as it stands, its work kept.
      if (!w->isClosed()) {
        if (endNow) endNow(signal);
        return;
      }
      if (!core_.KeptWorkingFiles.isEmpty()) {
        const QByteArray line =
            QStringLiteral("zuv: ended by signal %1; the unsaved work of %2 document(s) stays in the working files "
                           "in \"%3\" and is recovered at the next start.\n")
                .arg(signal)
                .arg(core_.KeptWorkingFiles.size())
                .arg(QDir::toNativeSeparators(core_.programFolder()))
                .toLocal8Bit();
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
      }
    });
  }
}

bool ProgramHost::anotherInstanceRunning() {
  // A folder where no lock can be made runs without the single-instance
  // guard rather than not at all.
  return !lock_.tryAcquire() && lock_.heldByAnother();
}

QStringList ProgramHost::ensureConfigFolders() {
  QDir().mkpath(core_.configFolder());
  QDir().mkpath(core_.pluginsFolder());
  return configFoldersHook ? configFoldersHook(core_) : QStringList();
}

void ProgramHost::publishRegistryInfo() {
  KeyStore store(KeyStore::defaultPath());
  WriteRegistryInfo(store, core_.programFolder());
}

void ProgramHost::showSplash() {
  splash_ = new SplashWindow;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    splash_->adjustSize();
    splash_->move(screen->availableGeometry().center() - splash_->rect().center());
  }
  // Painted with the main window once the event loop runs: start-up no
  // longer keeps the thread busy for long before it does.
  splash_->show();
}

void ProgramHost::splashStatus(const QString& text) {
  if (splash_) splash_->setStatus(text);
}

void ProgramHost::loadMainWindow(const StartupSettings& settings) {
  main_ = std::make_unique<MainWindow>(core_);
  main_->LastSaveFolder = settings.lastSaveFolder;
  main_->LastLoadFolder = settings.lastLoadFolder;
  main_->LastAddFolder = settings.lastAddFolder;
  if (mainWindowCreated) mainWindowCreated(*main_);
  main_->load();
  main_->setStartingUp(true);
}

void ProgramHost::showMainWindow() {
  main_->show();
  main_->status(QString());
  if (splash_) splash_->setOwner(main_.get());

}

void ProgramHost::loadFileDialogHost() {
  if (fileDialogHostHook) fileDialogHostHook();
}

void ProgramHost::loadPlugins() {
  if (loadPluginsHook) loadPluginsHook();
}

void ProgramHost::loadAddOns() {
  if (loadAddOnsHook) loadAddOnsHook();
}

void ProgramHost::buildAddOnMenus() {
  if (addOnMenusHook) addOnMenusHook();
}

void ProgramHost::startNewsBar(bool minimized, const QString& major, const QString& minor, const QString& release) {
  // Kept for the close handler, which writes it back as NEWSCLIENTMINIMIZED.
  main_->newsMinimized = minimized;
  if (newsBarHook) newsBarHook(*main_, minimized, major, minor, release);
}

void ProgramHost::mainStatus(const QString& text) { main_->status(text); }

void ProgramHost::registerFileTypes() {
  KeyStore store(KeyStore::defaultPath());
  RegisterFileTypes(core_, store, executable_);
}

void ProgramHost::plugStart(const QString& eventName) { main_->PLUGSTART(eventName); }

void ProgramHost::showStartWindow() {
  if (splash_) splash_->close();
  main_->activateWindow();
  StartWindow start(core_, *main_);
  start.exec();
}

void ProgramHost::settleMainWindow(int maxMs) {
  if (!main_ || !main_->isVisible()) return;
  // Start-up keeps the thread busy, so the window manager's answer to the
  // main window (maximised, at a normal start) is still waiting in the queue.
  // A child window takes its size from the frame: it has to be in first.
  const auto settled = [this] {
    const QWindow* window = main_->windowHandle();
    if (!window || !window->isExposed()) return false;
    if (!main_->isMaximized()) return true;
    const QScreen* screen = main_->screen();
    return !screen || main_->frameGeometry().width() >= screen->availableGeometry().width() - 16;
  };
  QElapsedTimer waited;
  waited.start();
  while (!settled() && waited.elapsed() < maxMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  // The resize reaches the frame's layout only now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgramHost::openDocument(const QString& path) {
  settleMainWindow();
  main_->PendingDocument = path;
  if (main_->openDocumentHook) main_->openDocumentHook(path);
  main_->PendingDocument.clear();
  main_->activateWindow();
}

void ProgramHost::whenWindowFree(std::function<void()> steps) {
  QPointer<MainWindow> w = main_.get();
  auto* loop = QAbstractEventDispatcher::instance();
  if (!w || !loop) {
    steps();
    return;
  }
  // The steps go once the event loop has nothing left to do (paints and the
  // user's input handled) and the window is on the screen; a window that is
  // never shown keeps nobody waiting longer than this.
  constexpr int kMaxWaitMs = 1000;
  struct Pending {
    std::function<void()> steps;
    QMetaObject::Connection idle;
    QElapsedTimer waited;
    bool started = false;
  };
  auto pending = std::make_shared<Pending>();
  pending->steps = std::move(steps);
  pending->waited.start();
  const auto start = [w, pending] {
    if (pending->started) return;
    pending->started = true;
    QObject::disconnect(pending->idle);
    // From a timer, not from inside the loop's idle signal: a step may open
    // a modal window with a loop of its own.
    QTimer::singleShot(0, w, [w, pending] {
      if (w && !w->isClosed()) pending->steps();
    });
  };
  pending->idle = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, w, [w, pending, start] {
    const QWindow* window = w ? w->windowHandle() : nullptr;
    if ((window && window->isExposed()) || pending->waited.elapsed() >= kMaxWaitMs) start();
  });
  QTimer::singleShot(kMaxWaitMs, w, start);
}

void ProgramHost::startupFinished() {
  if (main_) main_->setStartingUp(false);
}

void ProgramHost::finishSplash() {
  if (!splash_) return;
  splash_->startCloseTimer();
  splash_->setStatus(QStringLiteral("All done."));
}

}  // namespace zuv
