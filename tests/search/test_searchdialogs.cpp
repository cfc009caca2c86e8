// The folder finder on a document window and the value picker dialog.
#include "searchfixture.h"
#include "shellfixture.h"

#include "documentview.h"
#include "entrylistmodel.h"
#include "folderfinderdialog.h"
#include "valuepickerdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QApplication>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

namespace {

// The folder names hold "rock" in three spellings (Rock, Hardrock, ROCK SAMPLER), while CD 12 has
// it only in its description, "Live Rock"; this lets case and field choices give different
// results. The one entry carries the tag of CD 12, which the jump test counts, so changing a row
// here shifts the expected lists below.
QByteArray FinderCatalog() {
  return MakeCatalog({{"Music\\", "Albums", "0", "00000001"},
                      {"Music\\Rock\\", "Loud", "0", "00000002"},
                      {"Music\\Hardrock\\", "", "0", "00000003"},
                      {"ROCK SAMPLER\\", "Mixed", "0", "00000004"},
                      {"Musical\\", "Stage", "0", "00000005"},
                      {"CD 12\\", "Live Rock", "0", "00000006"}},
                     {MakeEntry("00000006", {"live.mp3", "1"})});
}

class FolderFinderTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests may dereference doc
  // unchecked.
  void SetUp() override {
    s.main->PendingDocument = s.catalog(QStringLiteral("folders.zuv"), FinderCatalog());
    doc = s.docs->LoadDoc();
    ASSERT_NE(doc, nullptr);
  }
  // Reads the rows in the order shown, so comparisons also check sorting. Column 0 is the name, 1
  // the path and 2 the description.
  QStringList Rows(FolderFinderDialog& f, int column = 0) {
    QStringList out;
    for (int i = 0; i < f.results()->topLevelItemCount(); ++i) out << f.results()->topLevelItem(i)->text(column);
    return out;
  }
  ShellFixture s;
  DocumentWindow* doc = nullptr;
};

TEST_F(FolderFinderTest, FindsAndCounts) {
  FolderFinderDialog f(*s.fx.core, *doc, s.main);
  EXPECT_EQ(f.windowTitle(), "Find ZUV-Folder");
  EXPECT_EQ(f.fieldList()->currentText(), "Name");
  EXPECT_EQ(f.comparisonList()->currentText(), "Contains");
  EXPECT_EQ(f.countText(), "0 folders found.");
  f.searchText()->setText(QStringLiteral("Rock"));
  f.findFolders();
  EXPECT_EQ(Rows(f), (QStringList{"Hardrock", "Rock", "ROCK SAMPLER"}));
  EXPECT_EQ(f.countText(), "3 folders found.");
  // With case kept, "Hardrock" has only a small r and "ROCK SAMPLER" only capitals, so one row
  // stays. It also shows that a new search replaces the old rows.
  f.caseOption()->setChecked(true);
  f.findFolders();
  EXPECT_EQ(Rows(f), QStringList{"Rock"});
  EXPECT_EQ(Rows(f, 1), QStringList{"Music\\Rock"});
  EXPECT_EQ(Rows(f, 2), QStringList{"Loud"});
  EXPECT_EQ(f.countText(), "1 folder found.");
  // Case is still kept. CD 12 now matches through "Live Rock", but the folder Rock is described as
  // "Loud", so this field must look at more than the description.
  f.fieldList()->setCurrentIndex(2);
  f.findFolders();
  EXPECT_EQ(Rows(f), (QStringList{"CD 12", "Rock"}));  // the tree's order
}

TEST_F(FolderFinderTest, SortsByTheClickedColumn) {
  FolderFinderDialog f(*s.fx.core, *doc, s.main);
  f.searchText()->setText(QStringLiteral("r"));
  f.findFolders();
  QHeaderView* h = f.results()->header();
  // Emitting the header's signal stands in for a mouse click. The first click on a column sorts
  // ascending, the second reverses it.
  Q_EMIT h->sectionClicked(0);
  EXPECT_EQ(f.sortOrder(), Qt::AscendingOrder);
  EXPECT_EQ(Rows(f).front(), "Hardrock");
  Q_EMIT h->sectionClicked(0);
  EXPECT_EQ(f.sortOrder(), Qt::DescendingOrder);
  // The order ignores case: "rock sampler" follows "rock", so it leads when descending. A
  // case-sensitive sort would put "Rock" first.
  EXPECT_EQ(Rows(f), (QStringList{"ROCK SAMPLER", "Rock", "Hardrock"}));
  // Changing the column keeps the current direction, here descending.
  Q_EMIT h->sectionClicked(1);
  EXPECT_EQ(f.sortColumn(), 1);
  EXPECT_EQ(f.sortOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Rows(f, 1).front(), "ROCK SAMPLER");
}

TEST_F(FolderFinderTest, JumpSelectsTheFolderAndCloses) {
  FolderFinderDialog f(*s.fx.core, *doc, s.main);
  f.show();
  // The jump button can be pressed only while one found folder is chosen.
  EXPECT_FALSE(f.jumpButton()->isEnabled());
  f.searchText()->setText(QStringLiteral("12"));
  f.findFolders();
  EXPECT_FALSE(f.jumpButton()->isEnabled());
  // No row selected: nothing happens and the finder stays.
  f.jumpToSelectedFolder();
  EXPECT_TRUE(f.isVisible());
  f.results()->setCurrentItem(f.results()->topLevelItem(0));
  EXPECT_TRUE(f.jumpButton()->isEnabled());
  // Clearing the selection leaves the current item in place, so this shows that the button follows
  // the selection.
  f.results()->clearSelection();
  EXPECT_FALSE(f.jumpButton()->isEnabled());
  f.results()->setCurrentItem(f.results()->topLevelItem(0));
  f.jumpButton()->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(doc->view()->selectedFolderPath(), "CD 12");
  EXPECT_EQ(doc->view()->entryModel()->rowCount(), 1);
}

TEST_F(FolderFinderTest, TheCommandOpensItModally) {
  bool seen = false;
  // Queued before the dispatch, which blocks in the dialog's own event loop; the timer fires
  // inside that loop, and reject() lets dispatch return.
  QTimer::singleShot(0, [&] {
    auto* f = qobject_cast<FolderFinderDialog*>(QApplication::activeModalWidget());
    seen = f != nullptr;
    if (f) f->reject();
  });
  s.docs->dispatch(QStringLiteral("pathmnu10"));
  EXPECT_TRUE(seen);
}

TEST(ValuePickerDialog, PicksAndCancels) {
  CoreFixture fx;
  ValuePickerDialog p(*fx.core);
  EXPECT_EQ(p.windowTitle(), "Important Variables/Constants");
  EXPECT_EQ(p.categories()->count(), 7);
  p.prepare(QStringLiteral("Genre"));
  EXPECT_EQ(p.categories()->currentText(), "Genre");
  ASSERT_EQ(p.values()->count(), 144);
  EXPECT_EQ(p.values()->item(143)->text(), "<unknown>");
  // "Filename" has no category of its own here, so the picker falls back to the bitrates.
  p.prepare(QStringLiteral("Filename"));
  EXPECT_EQ(p.categories()->currentText(), "Bitrate (kbps)");
  ASSERT_EQ(p.values()->count(), 14);
  p.values()->item(8)->setSelected(true);
  p.values()->item(10)->setSelected(true);
  p.pickSelectedValues();
  EXPECT_EQ(fx.core->PickedValue, "\"128\" \"192\"");

  // Another category drops the rows and their selection.
  ValuePickerDialog q(*fx.core);
  // PickedValue lives in the shared core and still held p's pick; constructing another picker
  // empties it.
  EXPECT_TRUE(fx.core->PickedValue.isEmpty());
  q.prepare(QStringLiteral("Content-Type"));
  q.values()->item(0)->setSelected(true);
  q.categories()->setCurrentIndex(3);
  EXPECT_EQ(q.values()->count(), 4);
  EXPECT_TRUE(q.values()->selectedItems().isEmpty());
  q.pickSelectedValues();
  EXPECT_TRUE(fx.core->PickedValue.isEmpty());

  ValuePickerDialog r(*fx.core);
  r.prepare(QStringLiteral("Content-Type"));
  r.values()->item(0)->setSelected(true);
  r.cancelPick();
  EXPECT_TRUE(fx.core->PickedValue.isEmpty());
}

TEST(ValuePickerDialog, StyleListIsMadeWhenMissing) {
  CoreFixture fx;
  ValuePickerDialog p(*fx.core);
  // Nothing in this test writes styles.lst; asking for the styles must both fill the list and
  // leave the file in the fixture's folder.
  p.prepare(QStringLiteral("Style"));
  EXPECT_EQ(p.values()->count(), 26);
  EXPECT_TRUE(QFileInfo::exists(fx.path("styles.lst")));
}

}  // namespace
