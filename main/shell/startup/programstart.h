#pragma once
#include "session/startup.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace zuv {

class Core;
class MainWindow;
class SplashWindow;

// The start-up steps with the real windows: the splash window, the main
// window, the start window. Later parts plug in through the hooks; a hook
// that is not set makes its step do nothing.
class ProgramHost : public StartupHost {
 public:
  ProgramHost(Core& core, QString executable);
  ~ProgramHost() override;

  MainWindow* mainWindow() const { return main_.get(); }
  SplashWindow* splash() const { return splash_; }

  // Called right after the main window is made, before its load handler:
  // the document side connects its hooks here.
  std::function<void(MainWindow&)> mainWindowCreated;
  // The default column layouts (CONFIG and PLUGINS are made here anyway).
  std::function<QStringList(Core&)> configFoldersHook;
  std::function<void()> fileDialogHostHook;
  std::function<void()> loadPluginsHook;
  std::function<void()> loadAddOnsHook;
  std::function<void()> addOnMenusHook;
  // NEWSCLIENT_Init of the news bar.
  std::function<void(MainWindow&, bool minimized, const QString& major, const QString& minor,
                     const QString& release)>
      newsBarHook;

  // A quit from outside (a signal: the session ends, Ctrl+C). The rest of
  // start-up skips its windows and a running program closes the ordinary
  // way. A signal never answers a question: while a question or another
  // modal window is open, the program ends at once through endNow, leaving
  // its working files for the next start to recover.
  void requestQuit(int signal = 0);
  // Ends the process without running anything more (no close handlers, no
  // cleanup of the working files). Tests replace it.
  std::function<void(int signal)> endNow;
  // The default endNow: one line on stderr, exit status 128 + signal.
  static void EndProcessNow(const QString& programFolder, int signal);
  bool quitRequested() const override { return quit_; }

  // StartupHost
  bool anotherInstanceRunning() override;
  QStringList ensureConfigFolders() override;
  void publishRegistryInfo() override;
  void showSplash() override;
  void splashStatus(const QString& text) override;
  void loadMainWindow(const StartupSettings& settings) override;
  void showMainWindow() override;
  void loadFileDialogHost() override;
  void loadPlugins() override;
  void loadAddOns() override;
  void buildAddOnMenus() override;
  void startNewsBar(bool minimized, const QString& major, const QString& minor, const QString& release) override;
  void mainStatus(const QString& text) override;
  void registerFileTypes() override;
  void plugStart(const QString& eventName) override;
  void showStartWindow() override;
  void openDocument(const QString& path) override;
  void finishSplash() override;
  void whenWindowFree(std::function<void()> steps) override;
  void startupFinished() override;

 private:
  // Lets the window manager's placing of the main window arrive (bounded).
  void settleMainWindow(int maxMs = 1000);

  Core& core_;
  QString executable_;
  InstanceLock lock_;
  std::unique_ptr<MainWindow> main_;
  QPointer<SplashWindow> splash_;
  bool quit_ = false;
};

// The program folder: $ZUV_HOME when set, else the executable's folder.
QString ProgramFolder(const QString& applicationDir);

}  // namespace zuv
