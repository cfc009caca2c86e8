#pragma once
#include "childwindow.h"

#include <QApplication>
#include <QString>

#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace addingtest {

// The application object widget tests need (one per test program).
inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "adding-tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

// A document window as the adding dialogs see it.
class FakeDocument : public zuv::ChildWindow {
 public:
  QWidget* widget() override { return nullptr; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return file; }
  bool changed() const override { return changedFlag; }
  void setChanged(bool c) override { changedFlag = c; }
  QString caption() const override { return QStringLiteral("test.zuv"); }
  QString selectedFolderId() const override { return folderId; }
  int folderCount() const override { return folders; }
  void refreshView() override { ++refreshes; }
  bool flushPendingEdits() override {
    ++flushes;
    return onFlush ? onFlush() : true;
  }

  std::function<bool()> onFlush;
  int flushes = 0;

  QString file, folderId;
  int folders = 0;
  int refreshes = 0;
  bool changedFlag = false;
};

}  // namespace addingtest
