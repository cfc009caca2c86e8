// The least a Qt program with a main window costs until that window is
// mapped on the display and answers a click on its File menu: the reference
// beside zuv's start-up in bench/run_startup_bench.sh (the same libraries,
// the same X connection, fonts and window manager, nothing of ours).
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Empty window"));
  w.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"), &app, &QApplication::quit);
  w.statusBar()->showMessage(QStringLiteral("Ready"));
  w.resize(800, 600);
  w.show();
  return app.exec();
}
