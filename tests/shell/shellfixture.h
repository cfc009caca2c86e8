#pragma once
// A main window with the document commands on a temporary program folder.
// Questions are answered by the fixture's scripted prompter and file dialogs
// from a queue of answers, so no test ever waits for a user.
#include "dispatcher.h"
#include "documents.h"
#include "documentwindow.h"
#include "filedialoghost.h"
#include "mainwindow.h"

#include "testsupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <deque>

namespace zuvtest {

class ShellFixture {
 public:
  ShellFixture() {
    main = new zuv::MainWindow(*fx.core);
    fx.core->setPrompter(&fx.prompter);
    main->LastLoadFolder = main->LastSaveFolder = main->LastAddFolder = fx.dir.path();
    docs = new zuv::Documents(*main);
    docs->dialogs().show = [this](const zuv::FileDialogRequest& r) {
      requests.push_back(r);
      if (answers.empty()) return zuv::FileDialogAnswer{};  // cancelled
      zuv::FileDialogAnswer a = answers.front();
      answers.pop_front();
      return a;
    };
    main->resize(800, 600);
    main->show();
  }
  ~ShellFixture() {
    // Windows go without their close questions; the folder is removed anyway.
    delete main;
  }

  // The dialog will choose this file (full path), or this path in a folder.
  void choose(const QString& path, bool readOnly = false) {
    zuv::FileDialogAnswer a;
    a.files = {path};
    a.folder = QFileInfo(path).absolutePath();
    a.readOnly = readOnly;
    answers.push_back(a);
  }
  void cancelDialog() { answers.push_back(zuv::FileDialogAnswer{}); }

  // A small catalog with one folder and one entry.
  QString catalog(const QString& name, const QByteArray& bytes = QByteArray()) {
    return fx.write(name, bytes.isEmpty() ? SampleCatalog() : bytes);
  }
  static QByteArray SampleCatalog() {
    return MakeCatalog({{QStringLiteral("Disc 1\\"), QStringLiteral("first disc"), QStringLiteral("5"),
                         QStringLiteral("00000000")}},
                       {MakeEntry(QStringLiteral("00000000"), {QStringLiteral("song.mp3"), QStringLiteral("1234")})});
  }

  zuv::DocumentWindow* active() const {
    return dynamic_cast<zuv::DocumentWindow*>(main->activeChildWindow());
  }
  int windowCount() const { return int(main->mdiArea()->subWindowList().size()); }
  // Lets deferred deletions of closed windows happen.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  QStringList toldTexts() const {
    QStringList out;
    for (const auto& m : fx.prompter.told) out << m.text;
    return out;
  }

  CoreFixture fx;
  zuv::MainWindow* main = nullptr;
  zuv::Documents* docs = nullptr;
  std::deque<zuv::FileDialogAnswer> answers;
  std::vector<zuv::FileDialogRequest> requests;
};

}  // namespace zuvtest

// main() for a widget test binary: an offscreen QApplication around gtest.
#define ZUV_WIDGET_TEST_MAIN()                                                                         \
  int main(int argc, char** argv) {                                                                    \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");       \
    QApplication app(argc, argv);                                                                      \
    ::testing::InitGoogleTest(&argc, argv);                                                            \
    return RUN_ALL_TESTS();                                                                            \
  }
