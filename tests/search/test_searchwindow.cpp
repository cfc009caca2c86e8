// The search window in the program's main window: opened by "document_find"
// on a document, searching, jumping to an entry, clearing; its source list,
// scopes, result list and panel.
#include "searchfixture.h"
#include "shellfixture.h"

#include "documentview.h"
#include "entrylistview.h"
#include "foldertreemodel.h"
#include "searchcommands.h"
#include "searchresultmodel.h"
#include "searchwindow.h"

#include "extensions/context.h"
#include "search/folderpathmap.h"
#include "search/searchpreparation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

namespace {

class SearchWindowTest : public ::testing::Test {
 protected:
  DocumentWindow* open(const QString& name, const QByteArray& bytes = searchtest::Catalog()) {
    s.main->PendingDocument = s.catalog(name, bytes);
    DocumentWindow* w = s.docs->LoadDoc();
    EXPECT_NE(w, nullptr);
    return w;
  }
  SearchWindow* find(DocumentWindow* doc) {
    s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
    s.docs->dispatch(QStringLiteral("document_find"));
    SearchWindow* w = s.docs->searchWindows().window();
    EXPECT_NE(w, nullptr);
    return w;
  }
  template <typename T>
  static T* child(SearchWindow* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The window's controls by what they are; each is found by its object name.
  static QLineEdit* SearchText(SearchWindow* w) { return child<QLineEdit>(w, "Text1"); }
  static QPushButton* NewResultButton(SearchWindow* w) { return child<QPushButton>(w, "Command1"); }
  static QPushButton* RemoveButton(SearchWindow* w) { return child<QPushButton>(w, "FlatBttn2"); }
  static QPushButton* ClearButton(SearchWindow* w) { return child<QPushButton>(w, "FlatBttn1"); }
  static QPushButton* ExportButton(SearchWindow* w) { return child<QPushButton>(w, "Command4"); }
  static QPushButton* PickValuesButton(SearchWindow* w) { return child<QPushButton>(w, "FlatBttn3"); }
  static QPushButton* JumpButton(SearchWindow* w) { return child<QPushButton>(w, "FlatBttn4"); }
  static QLabel* FoundLabel(SearchWindow* w) { return child<QLabel>(w, "Label1"); }
  static QComboBox* SourceList(SearchWindow* w) { return child<QComboBox>(w, "Combo3"); }
  static QComboBox* FieldList(SearchWindow* w) { return child<QComboBox>(w, "Combo1"); }
  static QComboBox* OperatorList(SearchWindow* w) { return child<QComboBox>(w, "Combo2"); }
  static QComboBox* WordModeList(SearchWindow* w) { return child<QComboBox>(w, "Combo4"); }
  static QCheckBox* CaseOption(SearchWindow* w) { return child<QCheckBox>(w, "Check3"); }
  static QRadioButton* EntireOption(SearchWindow* w) { return child<QRadioButton>(w, "Option1"); }
  static QRadioButton* TreeOption(SearchWindow* w) { return child<QRadioButton>(w, "Option2"); }
  static QRadioButton* FolderOption(SearchWindow* w) { return child<QRadioButton>(w, "Option3"); }
  static QWidget* SourceFrame(SearchWindow* w) { return child<QWidget>(w, "Frame2"); }
  static QPushButton* PanelToggle(SearchWindow* w) { return child<QPushButton>(w, "nothemes"); }
  static QStringList Names(SearchWindow* w) {
    QStringList out;
    for (int r = 0; r < w->resultModel()->rowCount(); ++r) out << w->resultModel()->index(r, 0).data().toString();
    return out;
  }
  static void SelectRows(SearchWindow* w, QList<QPair<int, int>> rows) {
    w->resultList()->selectRowIntervals(rows);
    w->followResultSelection();
  }
  static void Search(SearchWindow* w, const QString& text) {
    SearchText(w)->setText(text);
    NewResultButton(w)->click();
  }
  static int NodeOf(DocumentWindow* doc, const QString& path) {
    const auto nodes = doc->folderNodes();
    for (size_t n = 0; n < nodes.size(); ++n)
      if (nodes[n].fullPath == path) return int(n);
    return -1;
  }

  ShellFixture s;
};

TEST_F(SearchWindowTest, SearchJumpAndClear) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  SearchWindow* w = find(doc);
  ASSERT_TRUE(w);
  EXPECT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(w));
  EXPECT_EQ(w->windowTitle(), "Search ZUV");
  auto* sources = SourceList(w);
  EXPECT_EQ(sources->currentText(), doc->caption());
  EXPECT_TRUE(NewResultButton(w)->isEnabled());
  // The search of the whole catalog reads the document's working file.
  EXPECT_EQ(SearchSourceFile(*s.fx.core, SearchSource::EntireCatalog), doc->workingFile());
  EXPECT_EQ(zuvtest::ReadFile(doc->workingFile()), searchtest::Catalog());
  // The search window switches the document menus off; its Execute waits
  // for a selected hit.
  EXPECT_FALSE(s.main->menu(QStringLiteral("foldermnuTOP"))->isEnabled());
  EXPECT_FALSE(s.main->menuAction(QStringLiteral("mnuFile2"))->isEnabled());
  EXPECT_FALSE(s.main->menuAction(QStringLiteral("exemnu01"))->isEnabled());

  Search(w, QStringLiteral("rock"));
  EXPECT_EQ(Names(w), (QStringList{"01 - Rock Anthem.mp3", "02 - ROCK.mp3", "Cats.avi"}));
  EXPECT_EQ(FoundLabel(w)->text(), "Found: 3 Entries");
  EXPECT_EQ(w->resultTag(), doc->caption());
  SearchResultModel* m = w->resultModel();
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "ZUV-Folder");
  EXPECT_EQ(m->index(1, 1).data().toString(), "CD1\\Music\\Rock\\");
  EXPECT_EQ(m->index(0, 2).data().toString(), "000 001 048 576");
  EXPECT_EQ(m->index(2, 20).data().toString(), "n/a");
  EXPECT_EQ(m->index(1, 0).data(SearchResultModel::LineRole).toByteArray(), searchtest::Heavy());
  EXPECT_FALSE(JumpButton(w)->isEnabled());

  // The extension context sees the selected rows; Execute can open them.
  SelectRows(w, {{1, 1}});
  EXPECT_TRUE(s.main->menuAction(QStringLiteral("exemnu01"))->isEnabled());
  EXPECT_EQ(w->selectedEntryLines(), QList<QByteArray>{searchtest::Heavy()});
  EXPECT_TRUE(w->isSearchWindow());
  EXPECT_TRUE(JumpButton(w)->isEnabled());
  EXPECT_EQ(w->jumpRow(), 1);

  JumpButton(w)->click();
  EXPECT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(doc));
  EXPECT_EQ(doc->view()->selectedFolderPath(), "CD1\\Music\\Rock");
  EXPECT_EQ(doc->selectedEntryLines(), QList<QByteArray>{searchtest::Heavy()});
  EXPECT_TRUE(doc->view()->folderLabelText().contains("CD1\\Music\\Rock"));
  // The document's commands on its selected entry can be chosen.
  for (const char* key : {"foldermnu7", "copymovemnu0", "foldermnu10", "exemnu01"})
    EXPECT_TRUE(s.main->menuAction(QString::fromLatin1(key))->isEnabled()) << key;

  // Back in the search window: Clear empties the list and the result file.
  s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
  EXPECT_TRUE(QFileInfo::exists(s.fx.path("sresult.tmp")));
  ClearButton(w)->click();
  EXPECT_FALSE(s.main->menuAction(QStringLiteral("exemnu01"))->isEnabled());
  EXPECT_EQ(m->rowCount(), 0);
  EXPECT_EQ(FoundLabel(w)->text(), "Found: 0 Entries");
  EXPECT_FALSE(QFileInfo::exists(s.fx.path("sresult.tmp")));
  EXPECT_FALSE(JumpButton(w)->isEnabled());
}

// The found names, a formatted size ("000 001 048 576"), the catalog folder
// and the path are shown whole by the columns' first widths: those of the
// hits and typical ones, so that the hits of two folders can be told apart.
TEST_F(SearchWindowTest, NameSizeFolderAndPathColumnsFitTheirTexts) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  ASSERT_TRUE(w);
  Search(w, QString());
  ASSERT_EQ(w->resultModel()->rowCount(), 4);
  QTableView* table = w->resultList()->reportView();
  const struct {
    int column;
    const char* caption;
    const char* typical;
  } columns[] = {{0, "Filename", "01 - Some Artist - A Song Title.mp3"},
                 {1, "ZUV-Folder", "CD 01\\Music\\Some Artist\\Some Album\\"},
                 {2, "Size", "000 001 048 576"},
                 {3, "Path", "/media/cdrom/Music/Some Artist/Some Album"}};
  QList<int> first;
  for (const auto& c : columns) {
    ASSERT_EQ(w->resultModel()->headerData(c.column, Qt::Horizontal).toString(), c.caption);
    first << table->columnWidth(c.column);
  }
  table->resizeColumnsToContents();  // what the rows need, measured
  for (int i = 0; i < int(std::size(columns)); ++i) {
    SCOPED_TRACE(columns[i].caption);
    EXPECT_GE(first[i], table->columnWidth(columns[i].column)) << "the hits";
    EXPECT_GT(first[i], table->fontMetrics().horizontalAdvance(QString::fromLatin1(columns[i].typical))) << "typical";
  }
}

// The result buttons can be pressed only when they have something to act on:
// Remove needs hits, Clear and Export a search that has run in the window.
TEST_F(SearchWindowTest, ResultButtonsCanBePressedOnlyWhenTheyCanAct) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  ASSERT_TRUE(w);
  auto state = [&] {
    return std::to_string(RemoveButton(w)->isEnabled()) +
           std::to_string(ClearButton(w)->isEnabled()) +
           std::to_string(ExportButton(w)->isEnabled());
  };
  EXPECT_EQ(state(), "000") << "remove, clear, export before a search";
  Search(w, QStringLiteral("rock"));
  EXPECT_EQ(state(), "111") << "with hits";
  Search(w, QStringLiteral("nothing like this"));
  EXPECT_EQ(state(), "011") << "a search without hits (its empty result can be exported)";
  ClearButton(w)->click();
  EXPECT_EQ(state(), "000") << "cleared";
}

TEST_F(SearchWindowTest, RowsWithoutTheirFolderAndTheExtensionContext) {
  // An entry whose folder the catalog does not hold.
  const QByteArray orphan = MakeEntry("00000009", {"orphan.mp3", "10", "/media/cd9", "CD9", "0", "", "", "", "", "",
                                                   "", "", "", "", "0", "0", "", "", "0", "0", "0", ""});
  QList<QByteArray> entries = searchtest::Entries();
  entries.append(orphan);
  DocumentWindow* doc = open(QStringLiteral("orphan.zuv"), MakeCatalog(searchtest::Folders(), entries));
  SearchWindow* w = find(doc);
  Search(w, QStringLiteral("orphan"));
  ASSERT_EQ(Names(w), QStringList{"orphan.mp3"});
  EXPECT_EQ(w->resultModel()->index(0, 1).data().toString(), QString::fromLatin1(kUnknownFolder));
  SelectRows(w, {{0, 0}});
  ASSERT_TRUE(JumpButton(w)->isEnabled());

  // With the search window active an extension sees no working file or
  // folder, the sub-view on and the selected result rows.
  ASSERT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(w));
  ASSERT_TRUE(WriteExtensionContext(*s.fx.core, QStringLiteral("*USER-CALL*")));
  EXPECT_EQ(s.fx.read("current.zui"), QByteArray("*USER-CALL*\r\n\r\n\r\n"));
  EXPECT_EQ(s.fx.read("selected.zui"), QByteArray("\r\n1\r\n") + orphan + "\r\n");

  // No folder node has the row's folder: the jump stays where it is.
  JumpButton(w)->click();
  EXPECT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(w));
  EXPECT_TRUE(doc->selectedEntryLines().isEmpty());
}

// File names, tags and folder paths that look like markup show as they are.
TEST_F(SearchWindowTest, TooltipsShowCatalogTextAsItIs) {
  const QString name = QStringLiteral("<h1>Big</h1> &amp; <b>x</b>.mp3");
  const QString folder = QStringLiteral("<i>Live</i>\\");
  DocumentWindow* doc =
      open(QStringLiteral("markup.zuv"),
           MakeCatalog({{folder, "", "0", "00000001"}},
                       {MakeEntry(QStringLiteral("00000001"), {name, QStringLiteral("1"), QStringLiteral("/m")})}));
  SearchWindow* w = find(doc);
  Search(w, QString());
  ASSERT_EQ(w->resultModel()->rowCount(), 1);
  auto shownAs = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument html;
    html.setHtml(tip);
    return html.toPlainText();
  };
  SearchResultModel* m = w->resultModel();
  EXPECT_EQ(shownAs(m->index(0, 0).data(Qt::ToolTipRole).toString()), name);
  EXPECT_EQ(shownAs(m->index(0, 1).data(Qt::ToolTipRole).toString()), folder);
  EXPECT_EQ(m->index(0, 2).data(Qt::ToolTipRole).toString(), "000 000 000 001");
}

TEST_F(SearchWindowTest, RemovingAndTheCriteriaControls) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  auto* fields = FieldList(w);
  ASSERT_EQ(fields->count(), 23);
  EXPECT_EQ(fields->itemText(0), "<ANYTHING>");
  EXPECT_EQ(fields->itemText(1), "Filename");
  EXPECT_EQ(fields->itemText(2), "Size");
  EXPECT_EQ(fields->itemText(22), "Mode");
  EXPECT_EQ(OperatorList(w)->currentText(), "Contains");
  EXPECT_EQ(WordModeList(w)->currentText(), "Exact Phrase");

  // Removing from an empty list does nothing.
  RemoveButton(w)->click();
  EXPECT_FALSE(QFileInfo::exists(s.fx.path("sresult2.tmp")));

  Search(w, QString());
  ASSERT_EQ(w->resultModel()->rowCount(), 4);
  fields->setCurrentIndex(9);  // Title
  OperatorList(w)->setCurrentIndex(2);  // Is
  SearchText(w)->setText(QStringLiteral("ROCK"));
  CaseOption(w)->setChecked(true);
  RemoveButton(w)->click();
  EXPECT_EQ(Names(w), (QStringList{"readme.txt", "01 - Rock Anthem.mp3", "Cats.avi"}));
  EXPECT_EQ(FoundLabel(w)->text(), "Found: 3 Entries");
}

TEST_F(SearchWindowTest, SourceListFollowsTheDocuments) {
  DocumentWindow* a = open(QStringLiteral("a.zuv"));
  DocumentWindow* b = open(QStringLiteral("b.zuv"));
  SearchWindow* w = find(a);
  auto* sources = SourceList(w);
  ASSERT_EQ(sources->count(), 2);
  EXPECT_EQ(sources->itemText(0), a->caption());
  EXPECT_EQ(sources->itemText(1), b->caption());
  Search(w, QStringLiteral("rock"));
  ASSERT_EQ(w->resultModel()->rowCount(), 3);
  SelectRows(w, {{0, 0}});

  // The chosen document goes: the choice is emptied, the rows stay, the jump does nothing.
  s.fx.core->SearchSplitMode = true;
  FolderOption(w)->setChecked(true);
  a->closeWindow();
  ShellFixture::settle();
  s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
  w->onActivated();
  EXPECT_EQ(sources->count(), 1);
  EXPECT_TRUE(sources->currentText().isEmpty());
  EXPECT_TRUE(EntireOption(w)->isChecked());
  EXPECT_FALSE(s.fx.core->SearchSplitMode);
  EXPECT_FALSE(NewResultButton(w)->isEnabled());
  EXPECT_EQ(w->resultModel()->rowCount(), 3);
  JumpButton(w)->click();
  EXPECT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(w));
}

TEST_F(SearchWindowTest, FolderScopeFollowsTheSelectedFolder) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Music")));
  SearchWindow* w = find(doc);
  FolderOption(w)->click();
  EXPECT_TRUE(s.fx.core->SearchSplitMode);
  Search(w, QString());
  EXPECT_EQ(Names(w), QStringList{"01 - Rock Anthem.mp3"});
  TreeOption(w)->click();
  Search(w, QString());
  EXPECT_EQ(Names(w), (QStringList{"01 - Rock Anthem.mp3", "02 - ROCK.mp3"}));

  // Another folder chosen in the document, then back to the search window.
  doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Musicals")));
  s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
  s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
  FolderOption(w)->click();
  Search(w, QString());
  EXPECT_EQ(Names(w), QStringList{"Cats.avi"});

  // From the menu again: the whole catalog, the folder copies gone.
  s.main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(doc->parentWidget()));
  s.docs->dispatch(QStringLiteral("document_find"));
  EXPECT_FALSE(s.fx.core->SearchSplitMode);
  EXPECT_FALSE(QFileInfo::exists(s.fx.path("searchf.tmp")));
}

TEST_F(SearchWindowTest, JumpButtonFollowsTheSelection) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  Search(w, QString());
  auto* jump = JumpButton(w);
  SelectRows(w, {{0, 1}});
  EXPECT_FALSE(jump->isEnabled());
  EXPECT_EQ(w->jumpRow(), -1);
  QTableView* table = w->resultList()->reportView();
  QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  QCoreApplication::sendEvent(table, &ctrlA);
  EXPECT_EQ(w->resultList()->selectedRowCount(), 4);
  EXPECT_FALSE(jump->isEnabled());

  // One row: Control and A selects it and the jump is possible.
  FieldList(w)->setCurrentIndex(1);
  OperatorList(w)->setCurrentIndex(2);
  Search(w, QStringLiteral("cats.avi"));
  ASSERT_EQ(w->resultModel()->rowCount(), 1);
  QCoreApplication::sendEvent(table, &ctrlA);
  EXPECT_TRUE(jump->isEnabled());

  // A document saved under another name since: the jump does nothing.
  auto docs = s.docs->documentWindows();
  docs.front()->setCaption(QStringLiteral("/elsewhere/renamed.zuv"));
  jump->click();
  EXPECT_EQ(s.main->activeChildWindow(), static_cast<ChildWindow*>(w));
}

TEST_F(SearchWindowTest, SortingTheResult) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  Search(w, QString());
  // Read order until a header is clicked.
  EXPECT_EQ(Names(w).front(), "readme.txt");
  // A click on the sort column reverses it; another column keeps the order.
  w->resultList()->setSortState(0, 1);
  Q_EMIT w->resultList()->header()->sectionClicked(0);
  EXPECT_EQ(Names(w), (QStringList{"01 - Rock Anthem.mp3", "02 - ROCK.mp3", "Cats.avi", "readme.txt"}));
  Q_EMIT w->resultList()->header()->sectionClicked(1);
  EXPECT_EQ(w->resultModel()->index(0, 1).data().toString(), "CD1\\");
  Q_EMIT w->resultList()->header()->sectionClicked(1);
  EXPECT_EQ(w->resultModel()->index(0, 1).data().toString(), "CD1\\Musicals\\");
  // A new result comes sorted.
  Search(w, QStringLiteral("rock"));
  EXPECT_EQ(Names(w).front(), "Cats.avi");
  // The selection follows its rows.
  SelectRows(w, {{0, 0}});
  Q_EMIT w->resultList()->header()->sectionClicked(0);
  EXPECT_EQ(w->selectedEntryLines(), QList<QByteArray>{searchtest::Cats()});
}

TEST_F(SearchWindowTest, ValuesFromThePicker) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  QString preset;
  w->pickValues = [&](const QString& p) {
    preset = p;
    return QStringLiteral("\"128\" \"192\"");
  };
  FieldList(w)->setCurrentIndex(20);
  auto* text = SearchText(w);
  text->setText(QStringLiteral("ab"));
  text->setCursorPosition(1);
  FieldList(w)->setFocus();
  PickValuesButton(w)->click();
  EXPECT_EQ(preset, "Bitrate (kbps)");
  EXPECT_EQ(text->text(), "a\"128\" \"192\"b");
  EXPECT_EQ(w->focusWidget(), text);
  // Cancel: only the selected part goes.
  w->pickValues = [](const QString&) { return QString(); };
  text->setText(QStringLiteral("abcd"));
  text->setSelection(1, 2);
  PickValuesButton(w)->click();
  EXPECT_EQ(text->text(), "ad");
}

TEST_F(SearchWindowTest, PanelCollapses) {
  SearchWindow* w = find(open(QStringLiteral("four.zuv")));
  w->resize(700, 500);
  auto* toggle = PanelToggle(w);
  EXPECT_EQ(w->panel()->height(), 180);
  toggle->click();
  EXPECT_EQ(w->panel()->height(), 20);
  EXPECT_EQ(w->panel()->y(), w->height() - 20);
  EXPECT_EQ(toggle->text(), "<>");
  EXPECT_EQ(toggle->width(), 32);
  EXPECT_EQ(toggle->x() + toggle->width(), w->panel()->width());
  EXPECT_TRUE(FoundLabel(w)->isVisibleTo(w));
  EXPECT_FALSE(SourceFrame(w)->isVisibleTo(w));
  EXPECT_EQ(w->resultList()->height(), w->height() - 20);
  w->resultList()->reportView()->setFocus();  // where the focus goes from the hidden controls
  toggle->click();
  EXPECT_EQ(w->panel()->height(), 180);
  EXPECT_EQ(toggle->text(), "X");
  EXPECT_TRUE(SourceFrame(w)->isVisibleTo(w));
  // The search text has the focus again, not a hidden or a far control.
  EXPECT_EQ(w->focusWidget(), SearchText(w));
}

TEST_F(SearchWindowTest, ExportNeedsAResultAndADialog) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  int shown = 0;
  SearchHost host;
  host.documents = [doc] { return std::vector<ChildWindow*>{doc}; };
  host.showExportDialog = [&] { ++shown; };
  SearchWindow w(*s.fx.core, host);
  w.refreshSources();
  w.chooseSource(doc->caption());
  w.refreshSources();  // the chosen document's copy
  ClearButton(&w)->click();
  ExportButton(&w)->click();
  EXPECT_EQ(shown, 0);
  SearchText(&w)->setText(QStringLiteral("nothing like this"));
  NewResultButton(&w)->click();
  ExportButton(&w)->click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(s.fx.read("PLUGINS/export.tmp"), MakeCatalog(searchtest::Folders(), {}));
  // Without an export dialog the button is off.
  SearchWindow bare(*s.fx.core, SearchHost{});
  EXPECT_FALSE(ExportButton(&bare)->isEnabled());
}

// The document's export commands put the whole catalog, the selected folder
// or its sub-tree into PLUGINS\export.tmp for the export dialog.
TEST_F(SearchWindowTest, DocumentExportCopies) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Music")));
  // Each command ends in the modal export dialog; it is closed at once.
  int shown = 0;
  auto dismiss = [&] {
    QTimer::singleShot(0, [&] {
      if (QWidget* d = QApplication::activeModalWidget()) {
        ++shown;
        d->close();
      }
    });
  };
  dismiss();
  doc->exportSelectedFolder();
  EXPECT_EQ(s.fx.read("PLUGINS/export.tmp"), MakeCatalog(searchtest::Folders(), {searchtest::Anthem()}));
  dismiss();
  doc->exportSelectedTree();
  EXPECT_EQ(s.fx.read("PLUGINS/export.tmp"),
            MakeCatalog(searchtest::Folders(), {searchtest::Anthem(), searchtest::Heavy()}));
  dismiss();
  doc->exportWholeCatalog();
  EXPECT_EQ(s.fx.read("PLUGINS/export.tmp"), searchtest::Catalog());
  EXPECT_TRUE(s.fx.prompter.told.isEmpty());
  EXPECT_EQ(shown, 3);

  // A working file that cannot be read: one message, and the last export
  // file stays as it was.
  ASSERT_TRUE(QFile::remove(doc->workingFile()));
  dismiss();
  doc->exportSelectedTree();
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.read("PLUGINS/export.tmp"), searchtest::Catalog());
}

// A right click on the results pops up the "View" menu. It lies inside the
// Entries menu, which is greyed in the menu bar while the search window is
// active, yet its items act on the results: they work from the pop-up (a key
// or a click), and Execute only while a hit is selected.
TEST_F(SearchWindowTest, RightClickOnTheResultsPopsUpAWorkingMenu) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  SearchWindow* w = find(doc);
  ASSERT_TRUE(w);
  Search(w, QStringLiteral("rock"));
  ASSERT_EQ(w->resultModel()->rowCount(), 3);
  QAbstractItemView* view = w->resultList()->reportView();
  const auto popUp = [&](const QPoint& at) -> QMenu* {
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };

  // Below the rows: nothing selected.
  QMenu* menu = popUp(view->viewport()->rect().bottomLeft() + QPoint(20, -5));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, s.main->menu(QStringLiteral("viewrootmnu0")));
  EXPECT_TRUE(menu->isEnabled());
  // The Entries menu stays greyed in the menu bar.
  EXPECT_FALSE(s.main->menu(QStringLiteral("foldermnuTOP"))->menuAction()->isEnabled());
  const auto enabled = [this](const char* key) { return s.main->menuAction(QLatin1String(key))->isEnabled(); };
  for (const char* key : {"viewmnu7", "viewmnu2", "viewmnu3", "viewmnu4", "viewmnu5"}) EXPECT_TRUE(enabled(key)) << key;
  EXPECT_TRUE(s.main->menu(QStringLiteral("viewmnu7"))->isEnabled());
  // Nothing selected: Execute is greyed.
  EXPECT_FALSE(enabled("exemnu01"));
  // "L&ist" by its key (i) switches the result list's view.
  QTest::keyClick(menu, Qt::Key_I);
  EXPECT_EQ(w->listViewMode(), 2);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // On a hit: it is selected, and Execute can act; "&Report" by a click.
  w->setListViewMode(3);
  menu = popUp(view->visualRect(view->model()->index(0, 1)).center());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(w->resultList()->selectedRowCount(), 1);
  EXPECT_TRUE(enabled("exemnu01"));
  QAction* report = s.main->menuAction(QStringLiteral("viewmnu5"));
  w->setListViewMode(1);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(report).center());
  EXPECT_EQ(w->listViewMode(), 3);
}

TEST_F(SearchWindowTest, ClosingUnloadsTheWindow) {
  DocumentWindow* doc = open(QStringLiteral("four.zuv"));
  SearchWindow* w = find(doc);
  Search(w, QStringLiteral("rock"));
  qobject_cast<QMdiSubWindow*>(w->parentWidget())->close();
  ShellFixture::settle();
  EXPECT_EQ(s.docs->searchWindows().window(), nullptr);
  // The result file stays; a new window starts empty.
  EXPECT_TRUE(QFileInfo::exists(s.fx.path("sresult.tmp")));
  SearchWindow* again = find(doc);
  EXPECT_EQ(again->resultModel()->rowCount(), 0);
  EXPECT_EQ(SearchText(again)->text(), "");
}

}  // namespace

ZUV_WIDGET_TEST_MAIN()
