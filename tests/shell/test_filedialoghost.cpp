#include "filedialoghost.h"

#include "patience.h"
#include "shellfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zuv;

namespace {

class FileDialogHostTest : public ::testing::Test {
 protected:
  FileDialogHostTest() : host(*fx.core, nullptr, &lastLoad, &lastSave, &lastAdd) {
    lastLoad = fx.path(QStringLiteral("load"));
    lastSave = fx.path(QStringLiteral("save"));
    lastAdd = fx.path(QStringLiteral("add"));
    for (const QString* f : {&lastLoad, &lastSave, &lastAdd}) QDir().mkpath(*f);
    host.show = [this](const FileDialogRequest& r) {
      requests.push_back(r);
      if (answers.empty()) return FileDialogAnswer{};
      FileDialogAnswer a = answers.front();
      answers.pop_front();
      return a;
    };
  }
  void choose(const QString& folder, const QStringList& names) {
    FileDialogAnswer a;
    a.folder = folder;
    for (const QString& n : names) a.files << folder + u'/' + n;
    answers.push_back(a);
  }

  zuvtest::CoreFixture fx;
  QString lastLoad, lastSave, lastAdd;
  FileDialogHost host;
  std::deque<FileDialogAnswer> answers;
  std::vector<FileDialogRequest> requests;
};

TEST_F(FileDialogHostTest, ModesStartInAndUpdateTheirLastFolder) {
  struct Case {
    const char* mode;
    QString* last;
  } cases[] = {{"import", &lastLoad}, {"export", &lastSave}, {"add", &lastAdd}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    requests.clear();
    const QString start = *c.last;
    const QString chosenFolder = fx.path(QStringLiteral("picked-") + QString::fromLatin1(c.mode));
    choose(chosenFolder, {QStringLiteral("x.zuv")});
    const QString result = host.expshowing(QString::fromLatin1(c.mode));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].folder, start);
    EXPECT_EQ(requests[0].mode.mode, QString::fromLatin1(c.mode));
    EXPECT_EQ(result, chosenFolder + QStringLiteral("/x.zuv"));
    EXPECT_EQ(*c.last, chosenFolder);
  }
  // Cancelling changes no folder.
  const QString before = lastLoad;
  answers.push_back(FileDialogAnswer{});
  EXPECT_EQ(host.expshowing(QStringLiteral("import")), QString());
  EXPECT_EQ(lastLoad, before);
}

TEST_F(FileDialogHostTest, LoadStartsWhereTheCallerSaysAndReportsTheReadOnlyBox) {
  QDir().mkpath(fx.path(QStringLiteral("there")));
  host.setInitialFolder(FileDialogHost::Dialog::Main, fx.path(QStringLiteral("there")));
  FileDialogAnswer a;
  a.folder = fx.path(QStringLiteral("there"));
  a.files = {a.folder + QStringLiteral("/c.zuv")};
  a.readOnly = true;
  answers.push_back(a);
  EXPECT_EQ(host.expshowing(QStringLiteral("load")), a.files[0]);
  EXPECT_EQ(requests[0].folder, fx.path(QStringLiteral("there")));
  EXPECT_TRUE(host.readOnlyTicked());
  // Another mode does not touch the box's state.
  choose(fx.dir.path(), {QStringLiteral("a.mp3")});
  host.expshowing(QStringLiteral("add"));
  EXPECT_TRUE(host.readOnlyTicked());
}

TEST_F(FileDialogHostTest, MultipleFilesComeBackAsFolderAndNames) {
  choose(QStringLiteral("/music"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
  const QString nul(QChar(0));
  EXPECT_EQ(host.expshowing(QStringLiteral("add")),
            QStringLiteral("/music") + nul + QStringLiteral("a.mp3") + nul + QStringLiteral("b.mp3"));
}

TEST_F(FileDialogHostTest, ExportLeavesTheReplaceQuestionToTheExporter) {
  // The exporter adds ".zuv" first and then asks about the file it will
  // really write; the dialog asking about "out" would name the wrong file.
  fx.write(QStringLiteral("out.zuv"), "old");
  choose(fx.dir.path(), {QStringLiteral("out")});
  EXPECT_EQ(host.expshowing(QStringLiteral("export")), fx.path(QStringLiteral("out")));
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_TRUE(host.confirmReplace(fx.path(QStringLiteral("fresh.zuv")), QStringLiteral("t")));
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
}

// A name proposed for one showing (the exporter's, Save As's) is in the name
// box of that showing only: the next dialog starts empty, whether the
// proposal was taken or cancelled, so that its own button is not greyed by a
// name that does not belong there.
TEST_F(FileDialogHostTest, AProposedNameServesOneShowingOnly) {
  using D = FileDialogHost::Dialog;
  struct Case {
    D dialog;
    const char* proposedFor;
    bool chosen;
    const char* next;
  } cases[] = {
      {D::Main, "export", true, "add"},     {D::Main, "export", false, "add"},
      {D::Main, "export", true, "load"},    {D::Main, "import", false, "import"},
      {D::Controls, "save", true, "save"},  {D::Controls, "save", false, "save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.proposedFor) + (c.chosen ? " chosen, then " : " cancelled, then ") + c.next);
    requests.clear();
    host.setFileName(c.dialog, QStringLiteral("Exported.zuv"));
    if (c.chosen) choose(fx.dir.path(), {QStringLiteral("Exported.zuv")});
    else answers.push_back(FileDialogAnswer{});
    answers.push_back(FileDialogAnswer{});
    bool failed = false;
    for (const char* mode : {c.proposedFor, c.next}) {
      if (c.dialog == D::Main) host.expshowing(QString::fromLatin1(mode));
      else host.expshowingControls(QString::fromLatin1(mode), &failed);
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fileName, QStringLiteral("Exported.zuv"));
    EXPECT_EQ(requests[1].fileName, QString());
  }
}

TEST_F(FileDialogHostTest, FailureToShowIsRetriedOnlyOnTheMainDialog) {
  int shown = 0;
  host.show = [&](const FileDialogRequest&) {
    ++shown;
    FileDialogAnswer a;
    a.shown = false;
    return a;
  };
  EXPECT_EQ(host.expshowing(QStringLiteral("load")), QString());
  EXPECT_GT(shown, 1);
  shown = 0;
  bool failed = false;
  EXPECT_EQ(host.expshowingControls(QStringLiteral("save"), &failed), QString());
  EXPECT_TRUE(failed);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(host.expshowing(QStringLiteral("unknown")), QString());
}

TEST_F(FileDialogHostTest, RealDialogCarriesTheModeAndTheInformationPanel) {
  fx.write(QStringLiteral("readme.txt"), "hello");
  QString title, ok;
  bool panel = false, readOnlyBox = false, previewEnabled = false;
  QStringList filters;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (!dlg || !dlg->isVisible()) continue;
      title = dlg->windowTitle();
      ok = dlg->labelText(QFileDialog::Accept);
      filters = dlg->nameFilters();
      auto* fram = dlg->findChild<FilePreviewPanel*>(QStringLiteral("Fram"));
      panel = fram && fram->isVisibleTo(dlg) && fram->title() == QLatin1String("Quarnel-Information Window");
      previewEnabled = fram && fram->enabledBox()->isChecked();
      readOnlyBox = dlg->findChild<QCheckBox*>(QStringLiteral("readOnlyBox")) != nullptr;
      dlg->reject();
    }
  });
  FileDialogRequest r{*FileDialogModeFor(QStringLiteral("load")), fx.dir.path(), QString()};
  const FileDialogAnswer a = FileDialogHost::ShowQtDialog(nullptr, r);
  EXPECT_TRUE(a.files.isEmpty());
  EXPECT_EQ(title, QStringLiteral("ZUV-Explorer - Load ZUV..."));
  EXPECT_EQ(ok, QStringLiteral("Load"));
  EXPECT_EQ(filters, QStringList{QStringLiteral("ZUV-Documents (*.zuv)")});
  EXPECT_TRUE(panel);
  EXPECT_TRUE(previewEnabled);
  EXPECT_TRUE(readOnlyBox);  // only the Load dialog has it
}

// Beside the information panel the list and the places still show whole
// names and the size column: the dialog opens wider than Qt's own default,
// as far as the screen allows.
TEST_F(FileDialogHostTest, RealDialogOpensWideEnoughForItsListAndPanel) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QSize dialog;
  int list = 0, places = 0;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dialog = dlg->frameGeometry().size();
    if (auto* v = dlg->findChild<QWidget*>(QStringLiteral("treeView"))) list = v->width();
    if (auto* v = dlg->findChild<QWidget*>(QStringLiteral("sidebar"))) places = v->width();
    dlg->reject();
  });
  FileDialogHost::ShowQtDialog(nullptr, {*FileDialogModeFor(QStringLiteral("load")), fx.dir.path(), QString()});
  EXPECT_GE(dialog.width(), std::min(800, screen.width() - 40)) << dialog.width();
  EXPECT_LE(dialog.width(), screen.width());
  EXPECT_LE(dialog.height(), screen.height());
  EXPECT_GE(list, 300);
  EXPECT_GE(places, 120);
}

// The dialog's boxes take the flat look only while the option is on.
TEST_F(FileDialogHostTest, RealDialogIsFlatOnlyWithTheOption) {
  for (const bool flat : {true, false}) {
    SCOPED_TRACE(flat);
    bool nameBoxFlat = !flat;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        if (!dlg || !dlg->isVisible()) continue;
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        nameBoxFlat = edit && edit->property("zuvFlatBorder").isValid();
        dlg->reject();
      }
    });
    FileDialogRequest r{*FileDialogModeFor(QStringLiteral("load")), fx.dir.path(), QString()};
    r.flattenControls = flat;
    FileDialogHost::ShowQtDialog(nullptr, r);
    EXPECT_EQ(nameBoxFlat, flat);
  }
}

// The last load folder is where the chosen file lies, also when its path was
// typed into the name box while the dialog showed another folder.
TEST_F(FileDialogHostTest, TheLastFolderIsTheChosenFilesFolder) {
  FileDialogAnswer a;
  a.folder = fx.path(QStringLiteral("shown"));
  a.files = {fx.path(QStringLiteral("typed/elsewhere/c.zuv"))};
  QDir().mkpath(fx.path(QStringLiteral("typed/elsewhere")));
  answers.push_back(a);
  EXPECT_EQ(host.expshowing(QStringLiteral("load")), fx.path(QStringLiteral("typed/elsewhere/c.zuv")));
  EXPECT_EQ(lastLoad, fx.path(QStringLiteral("typed/elsewhere")));
  // Save As then starts there, not in the program folder.
  answers.push_back(FileDialogAnswer{});
  host.expshowing(QStringLiteral("import"));
  EXPECT_EQ(requests.back().folder, fx.path(QStringLiteral("typed/elsewhere")));
  EXPECT_EQ(ChosenFolder(FileDialogAnswer{true, {QStringLiteral("x.zuv")}, QStringLiteral("/data"), false}),
            QStringLiteral("/data"));
}

namespace {

// Runs the real dialog in a mode and hands it to 'act' once it shows; the
// dialog is closed by act (accept or reject).
FileDialogAnswer RunRealDialog(const QString& mode, const QString& folder,
                               const std::function<void(QFileDialog*, FilePreviewPanel*)>& act) {
  QTimer::singleShot(0, [act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (!dlg || !dlg->isVisible()) continue;
      act(dlg, dlg->findChild<FilePreviewPanel*>(QStringLiteral("Fram")));
    }
  });
  return FileDialogHost::ShowQtDialog(nullptr, {*FileDialogModeFor(mode), folder, QString()});
}

void Settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// Several files selected: the panel describes all of them at once, without
// touching "Enabled".
TEST_F(FileDialogHostTest, RealDialogPanelShowsEverySelectedFile) {
  fx.write(QStringLiteral("a.txt"), "aaa");
  fx.write(QStringLiteral("b.txt"), "bbbb");
  fx.write(QStringLiteral("c.txt"), "c");
  QString line1, nameBox;
  qsizetype selected = 0;
  RunRealDialog(QStringLiteral("add"), fx.dir.path(), [&](QFileDialog* dlg, FilePreviewPanel* panel) {
    auto* list = dlg->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // The dialog lists the folder in the background.
    const auto shown = [list](const char* name) {
      return list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                  QString::fromLatin1(name), 1, Qt::MatchExactly);
    };
    if (!zuvtest::EventsUntil([&] {
          return shown("a.txt").size() == 1 && shown("b.txt").size() == 1 && shown("c.txt").size() == 1;
        })) {
      ADD_FAILURE() << "the dialog did not list the files";
      dlg->reject();
      return;
    }
    Settle();
    // The user clicks the first file, then Ctrl+clicks the others.
    list->setFocus();
    bool first = true;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      const QModelIndexList found = shown(name);
      ASSERT_EQ(found.size(), 1) << name;
      list->selectionModel()->setCurrentIndex(
          found[0], (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                        QItemSelectionModel::Rows);
      first = false;
      Settle();
    }
    line1 = panel->line(1);
    nameBox = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    selected = list->selectionModel()->selectedRows().size();
    dlg->reject();
  });
  EXPECT_EQ(line1, QStringLiteral("3 files selected. (8 bytes)")) << qPrintable(nameBox) << " " << selected;
}

// A folder path typed into the name box is described as that folder; once
// confirmed, the dialog goes there and the panel describes the new folder.
TEST_F(FileDialogHostTest, RealDialogPanelFollowsATypedFolder) {
  QDir(fx.dir.path()).mkpath(QStringLiteral("music/rock"));
  const QString rock = fx.path(QStringLiteral("music/rock"));
  QString whileTyped, afterEnter, shownFolder;
  RunRealDialog(QStringLiteral("load"), fx.dir.path(), [&](QFileDialog* dlg, FilePreviewPanel* panel) {
    Settle();
    auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(rock);
    Settle();
    whileTyped = panel->line(1);
    static_cast<QDialog*>(dlg)->accept();  // a folder in the name box: the dialog opens it
    Settle();
    shownFolder = dlg->directory().absolutePath();
    afterEnter = panel->line(1);
    dlg->reject();
  });
  EXPECT_EQ(whileTyped, QStringLiteral("Folder: ") + rock);
  EXPECT_EQ(shownFolder, rock);
  EXPECT_EQ(afterEnter, QStringLiteral("Folder: ") + rock);
}

// The answer's folder is the chosen file's, also for a typed full path.
TEST_F(FileDialogHostTest, RealDialogAnswerCarriesTheChosenFilesFolder) {
  QDir(fx.dir.path()).mkpath(QStringLiteral("other"));
  const QString elsewhere = fx.write(QStringLiteral("other/cat.zuv"), "x");
  const FileDialogAnswer a = RunRealDialog(QStringLiteral("load"), fx.dir.path(), [&](QFileDialog* dlg, FilePreviewPanel*) {
    Settle();
    dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(elsewhere);
    static_cast<QDialog*>(dlg)->accept();
  });
  ASSERT_EQ(a.files, QStringList{elsewhere});
  EXPECT_EQ(a.folder, fx.path(QStringLiteral("other")));
}

TEST(FilePreviewPanelTest, ShowsThePreviewAsPlainText) {
  FilePreviewPanel p;
  FilePreview v;
  v.line1 = QStringLiteral("<b>x</b> (3 bytes)");
  v.line3 = QStringLiteral("one\rtwo");
  p.show(v);
  EXPECT_EQ(p.line(1), QStringLiteral("<b>x</b> (3 bytes)"));
  EXPECT_EQ(p.findChild<QLabel*>(QStringLiteral("Label1"))->textFormat(), Qt::PlainText);
  EXPECT_EQ(p.line(3), QStringLiteral("one\ntwo"));
  p.show(DisabledPreview());
  EXPECT_EQ(p.line(1), QStringLiteral("<INFORMATION-DISPLAY IS CURRENTLY DISABLED>"));
  EXPECT_EQ(p.line(2), QString());
}

}  // namespace

ZUV_WIDGET_TEST_MAIN()
