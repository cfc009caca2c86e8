// The name selection over a document's entry list: the rows it copies, the
// criteria on the texts the list shows, the three filter actions with their
// tags, the row buttons, sorting, and the selection applied however the
// dialog closes.
#include "searchfixture.h"
#include "shellfixture.h"

#include "documentview.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "nameselectiondialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The dialog's controls by what they are; each is found by its object name.
QPushButton* AddAllButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command5")); }
QPushButton* RemoveAllButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command6")); }
QPushButton* InvertAllButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("command2")); }
QPushButton* ArrowRightButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command7")); }  // "->"
QPushButton* ArrowLeftButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command8")); }   // "<-"
QPushButton* AllFilesSelectAllButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command9")); }
QPushButton* AllFilesInvertButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command10")); }
QPushButton* SelectedFilesSelectAllButton(const NameSelectionDialog& d) {
  return d.button(QStringLiteral("Command11"));
}
QPushButton* SelectedFilesInvertButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command12")); }
QPushButton* OkButton(const NameSelectionDialog& d) { return d.button(QStringLiteral("Command1")); }
QCheckBox* AllFilesDetailsBox(const NameSelectionDialog& d) {
  return d.findChild<QCheckBox*>(QStringLiteral("Check1"));
}
QCheckBox* SelectedFilesDetailsBox(const NameSelectionDialog& d) {
  return d.findChild<QCheckBox*>(QStringLiteral("Check2"));
}
EntryListView* AllFilesList(const NameSelectionDialog& d) {
  return d.findChild<EntryListView*>(QStringLiteral("ListView1"));
}
EntryListView* SelectedFilesList(const NameSelectionDialog& d) {
  return d.findChild<EntryListView*>(QStringLiteral("ListView2"));
}

class NameSelectionTest : public ::testing::Test {
 protected:
  // The four entries with every one in the list (sub-folders shown from the
  // top folder). The file holds them in the order of their names, so the
  // list, sorted by name, shows them in file order: entry positions 1
  // Anthem, 2 Heavy, 3 Cats, 4 Readme.
  DocumentWindow* open() {
    using namespace searchtest;
    const QByteArray catalog = MakeCatalog(Folders(), {Anthem(), Heavy(), Cats(), Readme()});
    s.main->PendingDocument = s.catalog(QStringLiteral("four.zuv"), catalog);
    DocumentWindow* w = s.docs->LoadDoc();
    EXPECT_NE(w, nullptr);
    if (!w->subViewing()) w->setSubViewing(true);
    w->view()->selectFolderNode(0);
    w->showEntries();
    w->entryListView()->setSortState(0, 0);
    EXPECT_EQ(w->entryListView()->rowCount(), 4);
    return w;
  }
  // The document rows selected, 1-based.
  static std::vector<quint32> DocSelection(DocumentWindow* w) {
    std::vector<quint32> out;
    for (const auto& iv : w->entryListView()->selectedRowIntervals())
      for (int r = iv.first; r <= iv.second; ++r) out.push_back(quint32(r + 1));
    return out;
  }
  static QStringList Tags(NameSelectionListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data(NameSelectionListModel::TagRole).toString();
    return out;
  }
  // The selection list's tags in its list order (the order rows were added).
  static QStringList SelTags(NameSelectionDialog& d) {
    QStringList out;
    const std::vector<quint32> positions = d.selection().positions();
    const std::vector<int> rows = d.selectionModel()->rowsOf(positions);
    for (int r : rows)
      out << (r < 0 ? QStringLiteral("?") : d.selectionModel()->index(r, 0).data(NameSelectionListModel::TagRole).toString());
    return out;
  }
  static QStringList Names(NameSelectionListModel* m) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
    return out;
  }
  static void Criteria(NameSelectionDialog& d, int field, int op, const QString& text, bool cs = false) {
    d.fieldList()->setCurrentIndex(field);
    d.operatorList()->setCurrentIndex(op);
    d.searchText()->setText(text);
    d.caseOption()->setChecked(cs);
  }
  static void Highlight(EntryListView* list, QList<QPair<int, int>> rows) { list->selectRowIntervals(rows); }

  ShellFixture s;
};

// Selection tags: folder ID and entry position.
const QString T1 = QStringLiteral("000000021"), T2 = QStringLiteral("000000032"), T3 = QStringLiteral("000000043"),
              T4 = QStringLiteral("000000014");

// The filter tests the texts the document list shows, column by column.
TEST_F(NameSelectionTest, TheCriteriaSeeTheListsShownTexts) {
  DocumentWindow* doc = open();
  auto* model = qobject_cast<EntryListModel*>(doc->entryListView()->model());
  ASSERT_NE(model, nullptr);
  for (int row = 0; row < 4; ++row)
    for (int column = 1; column <= kEntryFieldCount; ++column)
      EXPECT_EQ(DisplayRowMatcher::columnText(model->entryLine(row), column, s.fx.core->options),
                model->index(row, column - 1).data().toString())
          << "row " << row << " column " << column;
}

// The names and a formatted size ("000 001 048 576") are shown whole in both
// lists from the start.
TEST_F(NameSelectionTest, NameAndSizeColumnsFitTheirTexts) {
  DocumentWindow* doc = open();
  NameSelectionDialog d(*s.fx.core, *doc, s.main);
  d.show();
  QApplication::processEvents();
  for (auto which : {AllFilesList, SelectedFilesList}) {
    EntryListView* list = which(d);
    ASSERT_NE(list, nullptr);
    SCOPED_TRACE(list->objectName().toStdString());
    list->selectAllRows();
    QTableView* table = list->reportView();
    table->resizeColumnsToContents();  // what the rows need, measured
    const int nameNeeds = table->columnWidth(0), sizeNeeds = table->columnWidth(1);
    ASSERT_GT(sizeNeeds, 0);
    // Back to the widths the dialog chose.
    NameSelectionDialog fresh(*s.fx.core, *doc, s.main);
    QTableView* shown = which(fresh)->reportView();
    EXPECT_GE(shown->columnWidth(0), nameNeeds) << "name";
    EXPECT_GE(shown->columnWidth(1), sizeNeeds) << "size";
  }
}

TEST_F(NameSelectionTest, OpeningCopiesTheRowsAndTheSelection) {
  DocumentWindow* doc = open();
  Highlight(doc->entryListView(), {{1, 1}, {3, 3}});
  NameSelectionDialog d(*s.fx.core, *doc, s.main);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Entry Name Selection"));
  EXPECT_EQ(Names(d.allModel()),
            (QStringList{"01 - Rock Anthem.mp3", "02 - ROCK.mp3", "Cats.avi", "readme.txt"}));
  EXPECT_EQ(Tags(d.allModel()), (QStringList{"00000002", "00000003", "00000004", "00000001"}));
  EXPECT_EQ(SelTags(d), (QStringList{T2, T4}));
  EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Currently selected: 2 files"));
  EXPECT_EQ(d.fieldList()->count(), 23);
  EXPECT_EQ(d.fieldList()->currentText(), QStringLiteral("<ANYTHING>"));
  EXPECT_EQ(d.fieldList()->itemText(2), QStringLiteral("Size"));
  EXPECT_EQ(d.operatorList()->count(), 8);
  EXPECT_EQ(d.operatorList()->currentText(), QStringLiteral("Contains"));
  EXPECT_EQ(d.operatorList()->itemText(7), QStringLiteral("Is Less/Equals Than"));
  EXPECT_TRUE(AllFilesDetailsBox(d)->isChecked());
  EXPECT_FALSE(d.caseOption()->isChecked());
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

// Add, remove and swap on the four entries, each from a selection of
// positions 1 (Anthem) and 3 (Cats), with the selection tags afterwards.
TEST_F(NameSelectionTest, FilterActionsAndTheirTags) {
  DocumentWindow* doc = open();
  const struct {
    const char* what;
    int action, field, op;
    const char* text;
    bool cs;
    QStringList tags;
  } cases[] = {
      {"add Contains rock anywhere", 1, 0, 0, "rock", false, {T1, T3, T2}},
      {"add Is on the name, case ignored", 1, 1, 2, "02 - rock.mp3", false, {T1, T3, T2}},
      {"add Is on the name, case kept", 1, 1, 2, "02 - rock.mp3", true, {T1, T3}},
      {"add Is More Than on the shown size", 1, 2, 4, "1000", false, {T1, T3, T4}},
      {"add Is on Read-Only", 1, 5, 2, "Yes", false, {T1, T3, T4}},
      {"remove Contains mp3 anywhere", 2, 0, 0, "mp3", false, {T3}},
      {"remove everything non-empty", 2, 0, 0, "", false, {}},
      {"remove nothing matches", 2, 1, 0, "zzz", false, {T1, T3}},
      {"swap Contains rock", 3, 0, 0, "rock", false, {T2}},
      {"swap by any other number", 9, 1, 0, "mp3", false, {T3, T2}},
      {"add Is NOT anywhere", 1, 0, 3, "Backup", false, {T1, T3, T2, T4}},
      // "Length" (column 19) is not part of <ANYTHING>.
      {"add Is 0:00 anywhere", 1, 0, 2, "3:45", false, {T1, T3}},
      {"add Is n/a on Length", 1, 19, 2, "n/a", false, {T1, T3, T4}},
      // A text without a number reads as 0.
      {"add Is Less/Equals Than 0 on Bitrate", 1, 20, 7, "0", false, {T1, T3, T4}},
  };
  for (const auto& c : cases) {
    Highlight(doc->entryListView(), {{0, 0}, {2, 2}});
    NameSelectionDialog d(*s.fx.core, *doc, s.main);
    Criteria(d, c.field, c.op, QLatin1String(c.text), c.cs);
    d.SelFiltering(c.action);
    d.showSelectionCount();
    EXPECT_EQ(SelTags(d), c.tags) << c.what;
    EXPECT_EQ(d.countLabel()->text(), SelectionCountText(quint32(c.tags.size()))) << c.what;
    EXPECT_TRUE(d.selectionList()->isVisibleTo(&d)) << c.what;
    EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready.")) << c.what;
    d.reject();
  }
}

TEST_F(NameSelectionTest, RowButtons) {
  DocumentWindow* doc = open();
  Highlight(doc->entryListView(), {{1, 1}});
  NameSelectionDialog d(*s.fx.core, *doc, s.main);
  AddAllButton(d)->click();
  EXPECT_EQ(SelTags(d), (QStringList{T1, T2, T3, T4}));
  EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Currently selected: 4 files"));
  // "<-" with the first, second and last rows highlighted removes exactly those.
  Highlight(d.selectionList(), {{0, 1}, {3, 3}});
  ArrowLeftButton(d)->click();
  EXPECT_EQ(SelTags(d), QStringList{T3});
  EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Currently selected: 1 file"));
  // "->" adds only the highlighted rows not yet there.
  Highlight(d.allList(), {{1, 2}});
  ArrowRightButton(d)->click();
  EXPECT_EQ(SelTags(d), (QStringList{T3, T2}));
  // Invert all, twice: the same set again, in position order.
  InvertAllButton(d)->click();
  EXPECT_EQ(SelTags(d), (QStringList{T1, T4}));
  InvertAllButton(d)->click();
  EXPECT_EQ(SelTags(d), (QStringList{T2, T3}));
  // Select all / Invert on the all-files list highlight without changing the selection.
  AllFilesSelectAllButton(d)->click();
  EXPECT_EQ(d.allList()->selectedRowIntervals(), (QList<QPair<int, int>>{{0, 3}}));
  Highlight(d.allList(), {{0, 0}});
  AllFilesInvertButton(d)->click();
  EXPECT_EQ(d.allList()->selectedRowIntervals(), (QList<QPair<int, int>>{{1, 3}}));
  SelectedFilesSelectAllButton(d)->click();
  EXPECT_EQ(d.selectionList()->selectedRowIntervals(), (QList<QPair<int, int>>{{0, 1}}));
  SelectedFilesInvertButton(d)->click();
  EXPECT_TRUE(d.selectionList()->selectedRowIntervals().isEmpty());
  EXPECT_EQ(d.selection().count(), 2u);
  RemoveAllButton(d)->click();
  EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Currently selected: 0 files"));
  // Unchecking "View details" switches only that list.
  SelectedFilesDetailsBox(d)->click();
  EXPECT_EQ(d.selectionList()->viewMode(), 2);
  EXPECT_EQ(d.allList()->viewMode(), 3);
}

// "->" and "<-" move the rows highlighted in their list: without any they
// are greyed.
TEST_F(NameSelectionTest, TheMoveButtonsFollowTheHighlightedRows) {
  DocumentWindow* doc = open();
  NameSelectionDialog d(*s.fx.core, *doc, s.main);
  QPushButton* add = ArrowRightButton(d);
  QPushButton* remove = ArrowLeftButton(d);
  auto state = [&] { return std::to_string(add->isEnabled()) + std::to_string(remove->isEnabled()); };
  EXPECT_EQ(state(), "00");
  Highlight(d.allList(), {{1, 2}});
  EXPECT_EQ(state(), "10");
  add->click();
  EXPECT_EQ(d.selection().count(), 2u);
  EXPECT_EQ(state(), "10") << "the all-files list keeps its highlight";
  Highlight(d.selectionList(), {{0, 0}});
  EXPECT_EQ(state(), "11");
  remove->click();
  EXPECT_EQ(d.selection().count(), 1u);
  EXPECT_EQ(state(), "10") << "the selection list was refilled";
  d.allList()->selectionModel()->clearSelection();
  EXPECT_EQ(state(), "00");
}

TEST_F(NameSelectionTest, SortingChangesOnlyTheOrderShown) {
  DocumentWindow* doc = open();
  NameSelectionDialog d(*s.fx.core, *doc, s.main);
  // A header click sorts by size: 999, 1234, 1048576, 5000000.
  d.allList()->headerClicked(1);
  EXPECT_EQ(Names(d.allModel()), (QStringList{"02 - ROCK.mp3", "readme.txt", "01 - Rock Anthem.mp3", "Cats.avi"}));
  // The first two shown rows go over: positions 2 and 4.
  Highlight(d.allList(), {{0, 1}});
  ArrowRightButton(d)->click();
  EXPECT_EQ(SelTags(d), (QStringList{T2, T4}));
  // Another click on the same header reverses the order, a third restores it;
  // the selection list keeps its own order.
  d.allList()->headerClicked(1);
  EXPECT_EQ(Names(d.allModel()).first(), QStringLiteral("Cats.avi"));
  d.allList()->headerClicked(1);
  EXPECT_EQ(Names(d.allModel()).first(), QStringLiteral("02 - ROCK.mp3"));
  EXPECT_EQ(Names(d.selectionModel()), (QStringList{"02 - ROCK.mp3", "readme.txt"}));
  d.accept();
  EXPECT_EQ(DocSelection(doc), (std::vector<quint32>{2, 4}));
}

TEST_F(NameSelectionTest, EveryWayOfClosingApplies) {
  DocumentWindow* doc = open();
  // At once, unchanged: the same rows.
  Highlight(doc->entryListView(), {{0, 0}, {2, 3}});
  {
    NameSelectionDialog d(*s.fx.core, *doc, s.main);
    d.accept();
  }
  EXPECT_EQ(DocSelection(doc), (std::vector<quint32>{1, 3, 4}));
  // The close box (reject) applies as Ok does.
  {
    NameSelectionDialog d(*s.fx.core, *doc, s.main);
    RemoveAllButton(d)->click();
    Highlight(d.allList(), {{1, 1}});
    ArrowRightButton(d)->click();
    d.show();
    d.close();
    EXPECT_TRUE(d.applied());
  }
  EXPECT_EQ(DocSelection(doc), std::vector<quint32>{2});
  // An empty selection list leaves nothing selected.
  {
    NameSelectionDialog d(*s.fx.core, *doc, s.main);
    RemoveAllButton(d)->click();
    d.reject();
  }
  EXPECT_TRUE(DocSelection(doc).empty());
  EXPECT_TRUE(doc->entryListView()->isEnabled());
}

TEST_F(NameSelectionTest, TheCommandOpensTheDialogModallyOnlyOnRows) {
  DocumentWindow* doc = open();
  Highlight(doc->entryListView(), {{0, 0}});
  int shown = 0;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<NameSelectionDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    ++shown;
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->countLabel()->text(), QStringLiteral("Currently selected: 1 file"));
    AddAllButton(*d)->click();
    OkButton(*d)->click();
  });
  s.docs->dispatch(QStringLiteral("document_select_named"));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(DocSelection(doc), (std::vector<quint32>{1, 2, 3, 4}));
}

}  // namespace

ZUV_WIDGET_TEST_MAIN()
