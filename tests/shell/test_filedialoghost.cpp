#include "filedialoghost.h"

#include "shellfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

class FileDialogHostTest : public ::testing::Test {
 protected:
  FileDialogHostTest() : host(*fx.core, nullptr, &lastLoad, &lastSave, &lastAdd) {
    lastLoad = fx.path(QStringLiteral("load"));
    lastSave = fx.path(QStringLiteral("save"));
    lastAdd = fx.path(QStringLiteral("add"));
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

TEST_F(FileDialogHostTest, ExportAsksBeforeReplacing) {
  const QString existing = fx.write(QStringLiteral("out.zuv"), "old");
  choose(fx.dir.path(), {QStringLiteral("out.zuv")});
  choose(fx.dir.path(), {QStringLiteral("out.zuv")});
  fx.prompter.yesNoAnswers = {false, true};
  EXPECT_EQ(host.expshowing(QStringLiteral("export")), existing);
  EXPECT_EQ(requests.size(), 2u);  // No showed the dialog again
  ASSERT_EQ(fx.prompter.asked.size(), 2);
  EXPECT_EQ(fx.prompter.asked[0].title, QStringLiteral("ZUV-Explorer - Export ZUV..."));
  // A new file is not asked about.
  fx.prompter.asked.clear();
  choose(fx.dir.path(), {QStringLiteral("fresh.zuv")});
  EXPECT_EQ(host.expshowing(QStringLiteral("export")), fx.path(QStringLiteral("fresh.zuv")));
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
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
