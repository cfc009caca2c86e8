// The zuv program: the program folder, then the start-up sequence, then the
// main window's event loop.
#include "documents.h"
#include "extensionrunner.h"
#include "mainwindow.h"
#include "newsbarhost.h"
#include "programstart.h"
#include "qtprompter.h"
#include "splashwindow.h"

#include "settings/columnlayouts.h"
#include "program/core.h"
#include "program/startup.h"
#include "extensions/extensionlists.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char c = 1;
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP (the session ends, Ctrl+C) close the program
// the ordinary way: documents, settings, cleanup.
void InstallQuitSignals(zuv::ProgramHost& host) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&host]() {
    char buffer[16];
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buffer, sizeof buffer);
    host.requestQuit();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZUV"));
  QApplication::setOrganizationName(QStringLiteral("Quarnel"));
  // The main window's close handler ends the program; a closing splash or
  // start window must not.
  QApplication::setQuitOnLastWindowClosed(false);

  zuv::Core core(zuv::ProgramFolder(QApplication::applicationDirPath()));
  zuv::QtPrompter earlyPrompter;
  core.setPrompter(&earlyPrompter);

  zuv::ProgramHost host(core, QApplication::applicationFilePath());
  host.configFoldersHook = [](zuv::Core& c) { zuv::EnsureConfigFolders(c); };
  // The document commands, the dispatcher and the file dialog host hook
  // themselves into the main window (it owns them).
  host.mainWindowCreated = [](zuv::MainWindow& w) {
    new zuv::Documents(w);
    new zuv::ExtensionRunner(w);
  };
  // Plug-ins and add-ons: their lists, then the add-on menu items.
  const auto splashStatus = [&host](const QString& text) { host.splashStatus(text); };
  host.loadPluginsHook = [&core, splashStatus] { zuv::LoadPlugins(core, splashStatus); };
  host.loadAddOnsHook = [&core, splashStatus] { zuv::LoadAddOns(core, splashStatus); };
  host.addOnMenusHook = [&host, splashStatus] {
    zuv::MainWindow* w = host.mainWindow();
    auto* runner = w ? w->findChild<zuv::ExtensionRunner*>() : nullptr;
    if (!runner) return;
    runner->AddOnsShow();
    runner->MenuMakerYo(splashStatus);
  };
  host.newsBarHook = [](zuv::MainWindow& w, bool minimized, const QString& major, const QString& minor,
                        const QString& release) { zuv::StartNewsBar(w, minimized, major, minor, release); };
  InstallQuitSignals(host);

  if (zuv::RunStartup(core, QApplication::arguments().mid(1), host) == zuv::StartupOutcome::Ended) return 0;

  zuv::MainWindow* main = host.mainWindow();
  if (!main || main->isClosed()) return 0;
  if (host.quitRequested()) {
    main->close();
    return 0;
  }
  return app.exec();
}
