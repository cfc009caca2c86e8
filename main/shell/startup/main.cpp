// The zuv program: the program folder, then the start-up sequence, then the
// main window's event loop.
#include "dialogframe.h"
#include "documents.h"
#include "extensionrunner.h"
#include "mainwindow.h"
#include "newsbarhost.h"
#include "programstart.h"
#include "qtprompter.h"
#include "splashwindow.h"

#include "layouts/columnlayouts.h"
#include "memory/largememory.h"
#include "program/core.h"
#include "program/descriptors.h"
#include "session/startup.h"
#include "extensions/extensionlists.h"

#include <QApplication>
#include <QSocketNotifier>

#include <QByteArrayList>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int signo) {
  const char c = char(signo);
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP (the session ends, Ctrl+C) close the program
// the ordinary way: documents, settings, cleanup. A signal that comes while
// a question is open never answers it (see ProgramHost::requestQuit).
void InstallQuitSignals(zuv::ProgramHost& host) {
  // Close-on-exec: a program started from here (an extension, a filter, the
  // desktop's opener) that held either end could quit zuv or eat its signals.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&host]() {
    char buffer[16];
    const ssize_t n = ::read(signalPipe[0], buffer, sizeof buffer);
    for (ssize_t i = 0; i < n; ++i) host.requestQuit(int(buffer[i]));
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// While the window system connection is made, Qt's own complaints are held
// back: without a display they end in an abort with a page of text. The user
// gets one line and exit status 1 instead.
bool connectingDisplay = false;
QByteArrayList heldBack;
QtMessageHandler previousHandler = nullptr;

QByteArray NoDisplayLine() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray x11 = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  QByteArray why;
  if (!platform.isEmpty()) why = "the window system \"" + platform + "\" could not be started";
  else if (x11.isEmpty() && wayland.isEmpty()) why = "DISPLAY and WAYLAND_DISPLAY are not set";
  else if (!x11.isEmpty()) why = "the display \"" + x11 + "\" cannot be reached";
  else why = "the Wayland display \"" + wayland + "\" cannot be reached";
  return "zuv: cannot open its window: no graphical display is available (" + why + ").\n";
}

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (connectingDisplay) {
    if (type == QtFatalMsg) {
      const QByteArray line = NoDisplayLine();
      [[maybe_unused]] const size_t n = std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
      std::fflush(stderr);
      ::_exit(1);
    }
    heldBack << qFormatLogMessage(type, context, message).toLocal8Bit();
    return;
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  // What zuv inherited from whoever started it is not passed on to the
  // programs it starts (extensions, filters, the desktop's opener).
  zuv::MarkDescriptorsCloseOnExec();
  zuv::KeepFreedMemoryForReuse();
  previousHandler = qInstallMessageHandler(StartupMessageHandler);
  connectingDisplay = true;
  QApplication app(argc, argv);
  connectingDisplay = false;
  // It worked after all: what Qt had to say is said now.
  for (const QByteArray& line : std::as_const(heldBack)) std::fprintf(stderr, "%s\n", line.constData());
  heldBack.clear();
  qInstallMessageHandler(previousHandler);
  QApplication::setApplicationName(QStringLiteral("ZUV"));
  QApplication::setOrganizationName(QStringLiteral("Quarnel"));
  // The main window's close handler ends the program; a closing splash or
  // start window must not.
  QApplication::setQuitOnLastWindowClosed(false);
  // A modal window minimised (openbox takes the main window with it) comes
  // back at once: nothing else might bring the program back.
  zuv::KeepModalWindowsInSight(&app);

  zuv::Core core(zuv::ProgramFolder(QApplication::applicationDirPath()));
  zuv::QtPrompter earlyPrompter;
  core.setPrompter(&earlyPrompter);

  zuv::ProgramHost host(core, QApplication::applicationFilePath());
  host.configFoldersHook = [](zuv::Core& c) { return zuv::EnsureConfigFolders(c); };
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
