// A user adds a directory tree through the wizard and single files through
// the list, sees them in the document, saves, and opens the catalog again.
#include "shellfixture.h"

#include "cdwizard.h"
#include "documentview.h"
#include "documentwindow.h"
#include "entrylistmodel.h"
#include "insertlist.h"
#include "catalog/foldersection.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::ReadFile;
using zuvtest::ShellFixture;
using zuvtest::WriteFile;

namespace {

void selectFolder(DocumentView* view, const QString& id) {
  for (int n = 0; n < view->folderCount(); ++n) {
    view->selectFolderNode(n);
    if (view->selectedFolderId() == id) {
      view->showEntries();
      return;
    }
  }
  ADD_FAILURE() << "no folder " << id.toStdString();
}

}  // namespace

TEST(AddingEndToEnd, WizardAndListThenSaveAndReopen) {
  ShellFixture s;
  QTemporaryDir tree, singles;
  for (const char* f : {"top.ogg", "Rock/a.mp3", "Rock/b.txt"}) WriteFile(tree.filePath(f), "data");
  for (const char* f : {"one.mp3", "two.wav"}) WriteFile(singles.filePath(f), "data");
  const QString path = s.catalog(QStringLiteral("cat.zuv"));
  s.choose(path);
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->folderCount(), 1);

  // The wizard, from its menu key: the tree as a directory of its own, into a
  // new top-level folder "Disc 2".
  bool wizardSeen = false;
  QTimer::singleShot(0, [&] {
    auto* wiz = qobject_cast<CdWizard*>(QApplication::activeModalWidget());
    if (!wiz) return;
    wizardSeen = true;
    wiz->subDirsOnly->setChecked(true);
    wiz->onSubDirsOnlyToggled();
    if (!wiz->setDirPath(tree.path())) {
      wiz->cancelWizard();
      return;
    }
    wiz->rootOption->setChecked(true);
    wiz->parentalFolder->setChecked(true);
    wiz->onParentalFolderToggled();
    wiz->parentalName->setText(QStringLiteral("Disc 2"));
    wiz->addToCatalog();
  });
  s.docs->dispatch(QStringLiteral("addmnu0"));
  ASSERT_TRUE(wizardSeen);
  EXPECT_EQ(w->folderCount(), 3);  // Disc 1, Disc 2, Disc 2\Rock
  selectFolder(w->view(), QStringLiteral("00000002"));
  EXPECT_EQ(w->view()->selectedFolderPath(), QStringLiteral("Disc 2\\Rock"));
  EXPECT_EQ(w->view()->entryModel()->rowCount(), 2);

  // Files dropped on the main window go into the list, and from there into
  // the selected folder.
  selectFolder(w->view(), QStringLiteral("00000000"));
  s.main->dropFilesHook({singles.filePath(QStringLiteral("one.mp3")), singles.filePath(QStringLiteral("two.wav"))});
  InsertList* list = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* l = qobject_cast<InsertList*>(top); l && l->isVisible()) list = l;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->rows().size(), 2);
  list->addToCatalog();
  selectFolder(w->view(), QStringLiteral("00000000"));
  EXPECT_EQ(w->view()->entryModel()->rowCount(), 3);
  EXPECT_TRUE(w->changed());
  EXPECT_TRUE(s.toldTexts().isEmpty()) << s.toldTexts().join(QStringLiteral("; ")).toStdString();

  // Saved and opened again, unchanged.
  const QByteArray working = ReadFile(w->workingFile());
  s.docs->dispatch(QStringLiteral("document_save"));
  EXPECT_EQ(ReadFile(path), working);
  s.docs->dispatch(QStringLiteral("document_close"));
  ShellFixture::settle();
  s.choose(path);
  DocumentWindow* again = s.docs->LoadDoc();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ReadFile(again->workingFile()), working);
  EXPECT_EQ(again->folderCount(), 3);
  const FolderSection sec = ParseFolderSection(working);
  ASSERT_EQ(sec.folders.size(), 3);
  EXPECT_EQ(sec.folders[1].path, QStringLiteral("Disc 2\\"));
  EXPECT_EQ(sec.folders[2].path, QStringLiteral("Disc 2\\Rock\\"));
}

ZUV_WIDGET_TEST_MAIN()
