/*
 * Carries out the single steps of a program start and of quitting: choosing the folder, guarding
 * against a second instance, showing the splash, creating the main window and calling the hooks. A
 * hook that is not set is skipped. loadMainWindow has to come before the steps that use main_
 * untested, such as showMainWindow, plugStart, showStartWindow and openDocument. The splash
 * deletes itself when it closes, so the later steps test splash_ before using it.
 */
#include "programstart.h"

#include "mainwindow.h"
#include "splashwindow.h"
#include "startwindow.h"

#include "program/core.h"
#include "settings/keystore.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTimer>

namespace zuv {

// A non-empty ZUV_HOME wins over the application's folder and is created when missing. A relative
// value counts from the working directory: "data" with a start in /tmp gives /tmp/data.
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
    : core_(core), executable_(std::move(executable)), lock_(core.programFolder()) {}

// The body runs before the members are destroyed, so a splash that setOwner made a child of main_
// is deleted here, once, and leaves its parent's list.
ProgramHost::~ProgramHost() {
  if (splash_) delete splash_.data();
}

void ProgramHost::requestQuit() {
  if (quit_) return;
  quit_ = true;
  // Dismiss open questions and modal windows (bounded: each close takes one
  // off the stack); the cleanup window is left to finish its work.
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() == QLatin1String("cleanup")) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
  }
  if (main_) {
    // The close is queued, so the caller of requestQuit gets control back before the close handler
    // runs; nothing happens if the window is gone by then.
    QPointer<MainWindow> w = main_.get();
    QTimer::singleShot(0, w, [w]() {
      if (w) w->close();
    });
  }
}

bool ProgramHost::anotherInstanceRunning() {
  // A folder where no lock can be made runs without the single-instance
  // guard rather than not at all.
  return !lock_.tryAcquire() && lock_.heldByAnother();
}

void ProgramHost::ensureConfigFolders() {
  QDir().mkpath(core_.configFolder());
  QDir().mkpath(core_.pluginsFolder());
  if (configFoldersHook) configFoldersHook(core_);
}

void ProgramHost::publishRegistryInfo() {
  KeyStore store(KeyStore::defaultPath());
  WriteRegistryInfo(store, core_.programFolder());
}

void ProgramHost::showSplash() {
  splash_ = new SplashWindow;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Sized first, because the move needs the splash's final centre: a screen centre of (959, 519)
    // less (210, 130) puts the corner at (749, 389).
    splash_->adjustSize();
    splash_->move(screen->availableGeometry().center() - splash_->rect().center());
  }
  splash_->showAndWaitUntilVisible();
}

void ProgramHost::splashStatus(const QString& text) {
  if (splash_) splash_->setStatus(text);
}

void ProgramHost::loadMainWindow(const StartupSettings& settings) {
  main_ = std::make_unique<MainWindow>(core_);
  main_->LastSaveFolder = settings.lastSaveFolder;
  main_->LastLoadFolder = settings.lastLoadFolder;
  main_->LastAddFolder = settings.lastAddFolder;
  // Called after the folders are set and before load(), so the hook can connect to the window
  // before it loads.
  if (mainWindowCreated) mainWindowCreated(*main_);
  main_->load();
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

void ProgramHost::openDocument(const QString& path) {
  // Holds the path only while the hook runs; cleared afterwards so that no later command finds a
  // stale one.
  main_->PendingDocument = path;
  if (main_->openDocumentHook) main_->openDocumentHook(path);
  main_->PendingDocument.clear();
  main_->activateWindow();
}

void ProgramHost::finishSplash() {
  if (!splash_) return;
  splash_->startCloseTimer();
  // SplashWindow::clicko compares with exactly this text before a click may close the splash, so
  // both places must change together.
  splash_->setStatus(QStringLiteral("All done."));
}

}  // namespace zuv
