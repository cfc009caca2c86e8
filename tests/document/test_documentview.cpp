/*
 * Drives a DocumentView with catalog files on disk and reads the outcome from its models, labels,
 * geometry and recorded hooks. The fixture builds the view on first use; open() writes a catalog
 * and loads it, and selectNodeByPath() then moves the tree, the label and the entry list to one
 * folder. A test that replaces the working file has to call refreshFromFile() before it looks
 * again, and options or layout files have to be in place before the first call of view(). The last
 * tests load 200,000 entries or more to watch the sort order that is made ahead after opening.
 */
#include "documentview.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "foldertreemodel.h"

#include "heldorderahead.h"
#include "testsupport.h"
#include "catalog/catalogheader.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTreeView>
#include <QListView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// Makes one catalog line whose id ties it to the folder with the same id. Tests compare its bytes
// with what the view returns for a row, so it has to give the same line each time for the same
// arguments.
QByteArray Entry(const char* id, const char* name, const char* size = "1") {
  return MakeEntry(QString::fromLatin1(id), {QString::fromLatin1(name), QString::fromLatin1(size), "/media/disc"});
}

class DocumentViewTest : public ::testing::Test {
 protected:
  // The options and the configuration folders have to exist before the view is built, because its
  // constructor already loads the default column layout and takes its start settings from the
  // options.
  void SetUp() override {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
    file = fx.path(QStringLiteral("Document 1.tmp"));
  }

  // A view with every hook recording what it is told.
  DocumentView& view() {
    // Built on the first call and kept, so a test can still change options or layout files until
    // then. Later calls return the same view with the same hooks.
    if (!view_) {
      view_ = std::make_unique<DocumentView>(*fx.core);
      auto& h = view_->hooks;
      h.plugStart = [this](const QString& e) { events << e; };
      // This hook and isMenuEnabled share one map: what the view switches on or off is also what
      // it reads back, for example before it acts on the Delete key. An item it has not been told
      // about reads as off.
      h.setMenuEnabled = [this](const QString& k, bool on) { menus[k] = on; };
      h.isMenuEnabled = [this](const QString& k) { return menus.value(k, false); };
      // The four letters are joined in order and "/q" is added when the flag is set, so "def0" is
      // a call without the flag and "de00/q" one with it.
      h.applySelectionStates = [this](QChar d, QChar e, QChar f, QChar x, bool q) {
        states << QString(d) + e + f + x + (q ? QStringLiteral("/q") : QString());
      };
      // The figures are joined with blanks: rows, selected rows, total size, selected size. Tests
      // compare a start such as "6 1 " with its closing blank, so that 1 selected row is not
      // mistaken for 10.
      h.summarize = [this](qint64 rows, qint64 sel, double total, double selSize) {
        summary = QStringLiteral("%1 %2 %3 %4").arg(rows).arg(sel).arg(total).arg(selSize);
      };
      h.popupMenu = [this](const QString& k) { popups << k; };
      QObject::connect(view_.get(), &DocumentView::commandRequested, [this](const QString& c) { commands << c; });
      QObject::connect(view_.get(), &DocumentView::entryActivated, [this] { ++activated; });
      // The pixel positions in the layout and splitter tests are worked out from this width of
      // 800.
      view_->resize(800, 600);
    }
    return *view_;
  }

  // Replaces the content of the working file and loads it, which renews both the folder tree and
  // the entry list.
  void open(const QByteArray& catalog) {
    zuvtest::WriteFile(file, catalog);
    view().refreshFromFile(file);
  }

  // Reads the first column from the model, not from the screen, so it works on a view that has not
  // been shown and gives the rows in their current sort order.
  QStringList rowNames() {
    QStringList out;
    EntryListModel* m = view().entryModel();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0)).toString();
    return out;
  }

  // The path is compared exactly, letter case included, and without the closing backslash that the
  // catalog stores: "Music\Rock", not "Music\Rock\". The label and the entries are refreshed here
  // as well, so both match the node on return.
  void selectNodeByPath(const QString& path) {
    FolderTreeModel* m = view().folderModel();
    for (int n = 0; n < m->nodeCount(); ++n)
      if (m->fullPath(n) == path) {
        view().selectFolderNode(n);
        view().updateFolderLabel();
        view().showEntries();
        return;
      }
    // FAIL returns from this helper alone; the calling test goes on with the selection it had
    // before.
    FAIL() << "no folder " << path.toStdString();
  }

  // Sends the press and release straight to the list view in use, so the keyboard focus does not
  // matter. The text is filled in as a keyboard would: Ctrl+A carries the control character 1,
  // because A is the first letter.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QString text;
    if (k == Qt::Key_Return) text = QStringLiteral("\r");
    if (k == Qt::Key_A) text = (mods & Qt::ControlModifier) ? QString(QChar(1)) : QStringLiteral("a");
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(view().currentListView(), &press);
    QApplication::sendEvent(view().currentListView(), &release);
  }

  // The position is relative to the widget and may lie outside it, as in a drag to -500. A move
  // event names no button of its own; the held buttons tell that a drag is under way.
  static void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  zuvtest::CoreFixture fx;
  QString file;
  // Declared after fx and therefore destroyed before it, so the core outlives the view that refers
  // to it.
  std::unique_ptr<DocumentView> view_;
  QStringList events, states, popups, commands;
  // Holds the last state told for each item. A missing key means that the view left the item
  // alone, which some tests check with contains().
  QMap<QString, bool> menus;
  QString summary;
  int activated = 0;
};

// Two folders here are traps for the path comparison. "Music\Rockabilly\" starts with the letters
// of "Music\Rock" but is not below it, and "music\rock\Demos\" is below it although its case
// differs. The entries are stored out of name order, so a sorted list shows that sorting took
// place.
const QByteArray kMusic = MakeCatalog(
    {{"Music\\", "", "10", "00000001"},
     {"Music\\Rock\\", "Live", "10", "00000002"},
     {"Music\\Rock\\Live\\", "", "10", "00000003"},
     {"Music\\Rockabilly\\", "", "10", "00000004"},
     {"music\\rock\\Demos\\", "", "10", "00000005"}},
    {Entry("00000002", "rock1.mp3", "1234"), Entry("00000003", "live1.mp3"), Entry("00000004", "billy.mp3"),
     Entry("00000001", "top.mp3"), Entry("00000005", "demo.mp3"), Entry("00000002", "rock2.mp3")});

}  // namespace

TEST_F(DocumentViewTest, CatalogWithoutFoldersShowsNothing) {
  open(NewCatalogBytes());
  EXPECT_EQ(view().folderCount(), 0);
  EXPECT_EQ(view().folderLabelText(), QStringLiteral("Folder: None"));
  EXPECT_EQ(view().shownFolderPath(), QString());
  EXPECT_EQ(view().entryModel()->rowCount(), 0);
  // Both refreshes are announced even when there is neither a folder nor an entry to show.
  EXPECT_TRUE(events.contains(QStringLiteral("ZUVREFRESHF")));
  EXPECT_TRUE(events.contains(QStringLiteral("ZUVREFRESHL")));
}

TEST_F(DocumentViewTest, TreeSelectsTheFirstFolderAndLabelsIt) {
  open(MakeCatalog({{"B\\", "", "10", "00000001"}, {"A\\", "", "10", "00000002"}, {"A\\X\\", "", "10", "00000003"}},
                   {Entry("00000002", "in-a.txt")}));
  // A row count without a parent covers the top level, so A and B count and A\X does not. B is
  // stored first, yet A is selected, because the tree is sorted by name.
  EXPECT_EQ(view().folderModel()->rowCount(), 2);
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("A"));
  EXPECT_EQ(view().selectedFolderId(), QStringLiteral("00000002"));
  EXPECT_EQ(view().folderLabelText(), QStringLiteral("Folder: A"));
  EXPECT_EQ(view().shownFolderPath(), QStringLiteral("A"));
  EXPECT_EQ(rowNames(), QStringList{QStringLiteral("in-a.txt")});

  selectNodeByPath(QStringLiteral("A\\X"));
  EXPECT_EQ(view().folderLabelText(), QStringLiteral("Folder: A\\X"));
  // A\X has no entries of its own; the list must be emptied and not keep those of A.
  EXPECT_TRUE(rowNames().isEmpty());
}

TEST_F(DocumentViewTest, FolderTextAppearsInTheLabel) {
  open(kMusic);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  EXPECT_EQ(view().folderLabelText(), QStringLiteral("Folder: Music\\Rock (Live)"));
  EXPECT_EQ(view().folderLabel()->toolTip(), view().folderLabelText());
  // The description belongs to the label; the path stays free of it, as it is used to find the
  // folder.
  EXPECT_EQ(view().shownFolderPath(), QStringLiteral("Music\\Rock"));
  EXPECT_EQ(rowNames(), (QStringList{"rock1.mp3", "rock2.mp3"}));
}

// The folder label is a flat button: an "&" in a folder name is shown, not
// taken for a mnemonic.
TEST_F(DocumentViewTest, AnAmpersandInAFolderNameIsShownAsItIs) {
  open(MakeCatalog({{"Rock & Roll\\", "", "10", "00000001"}}, {}));
  EXPECT_EQ(view().folderLabelText(), QStringLiteral("Folder: Rock & Roll"));
  // The button text needs a doubled ampersand to draw one. A single one would vanish, underline
  // the next character and give the button a shortcut, which the next check rules out.
  EXPECT_EQ(view().folderLabel()->text(), QStringLiteral("Folder: Rock && Roll"));
  EXPECT_EQ(view().folderLabel()->shortcut(), QKeySequence());
}

// A right click opens the folder menu and nothing else: the selected folder
// (the target of the next add, move or delete), the label and the list stay
// in step.
TEST_F(DocumentViewTest, RightClickOnAnotherFolderOpensTheMenuWithoutMovingTheSelection) {
  open(kMusic);
  // Without being shown, the tree has no laid-out rows to click on.
  view().show();
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  QTreeView* tree = view().findChild<QTreeView*>(QStringLiteral("List2"));
  ASSERT_NE(tree, nullptr);
  // Rockabilly is a child of Music, and a row below a closed parent has no rectangle.
  tree->expandAll();
  FolderTreeModel* m = view().folderModel();
  QModelIndex other;
  for (int n = 0; n < m->nodeCount(); ++n)
    if (m->fullPath(n) == QLatin1String("Music\\Rockabilly")) other = m->indexOfNode(n);
  ASSERT_TRUE(other.isValid());
  const QPoint at = tree->visualRect(other).center();
  // An empty rectangle has (0, 0) as its centre, so this stops the test before it clicks on the
  // wrong row.
  ASSERT_FALSE(at.isNull());
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                  type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &e);
  }
  // Press and release together open one menu, not one for each event.
  EXPECT_EQ(popups, QStringList{QStringLiteral("pathmnutop")});
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("Music\\Rock"));
  EXPECT_EQ(view().selectedFolderId(), QStringLiteral("00000002"));
  EXPECT_EQ(view().shownFolderPath(), QStringLiteral("Music\\Rock"));
  EXPECT_EQ(rowNames(), (QStringList{"rock1.mp3", "rock2.mp3"}));

  // A left click still moves all three together.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &e);
  }
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("Music\\Rockabilly"));
  EXPECT_EQ(view().shownFolderPath(), QStringLiteral("Music\\Rockabilly"));
  EXPECT_EQ(rowNames(), QStringList{QStringLiteral("billy.mp3")});
}

// Catalog text is plain text everywhere, tooltips included: a file name or a
// folder description that looks like markup reads exactly as it is.
TEST_F(DocumentViewTest, TooltipsShowCatalogTextAsItIs) {
  // The name has real tags, an entity and two blanks in a row. Shown as markup it would lose the
  // tags, turn "&amp;" into "&" and merge the blanks, so any of these mistakes changes the text.
  const QString name = QStringLiteral("<h1 style=\"color:red\">Big</h1>  &amp; <b>x</b>.mp3");
  const QString description = QStringLiteral("<i>live</i> & <u>loud</u>");
  open(MakeCatalog({{"Disc\\", description, "10", "00000001"}},
                   {MakeEntry(QStringLiteral("00000001"), {name, QStringLiteral("1"), QStringLiteral("/m")}),
                    MakeEntry(QStringLiteral("00000001"), {QStringLiteral("plain.mp3"), QStringLiteral("2")})}));
  // Does what a tooltip does: Qt takes a text for markup if it looks like it, and shows it
  // unchanged otherwise. The result is the text a user would read, whichever way the view protects
  // it.
  auto shownAs = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
  };
  EntryListModel* m = view().entryModel();
  QStringList tips;
  for (int r = 0; r < m->rowCount(); ++r) tips << m->data(m->index(r, 0), Qt::ToolTipRole).toString();
  EXPECT_TRUE(tips.contains(QStringLiteral("plain.mp3")));  // ordinary text stays as it was
  bool found = false;
  for (const QString& t : tips) found = found || shownAs(t) == name;
  EXPECT_TRUE(found) << qPrintable(tips.join(u'|'));
  EXPECT_EQ(shownAs(view().folderLabel()->toolTip()), view().folderLabelText());
  EXPECT_TRUE(view().folderLabelText().contains(description));
}

TEST_F(DocumentViewTest, RebuildKeepsTheSelectionByPositionAndCanExpandIt) {
  open(MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}, {"C\\", "", "10", "00000003"}}, {}));
  selectNodeByPath(QStringLiteral("B"));
  // A folder sorted before B: the same position now holds A\New.
  zuvtest::WriteFile(file, MakeCatalog({{"A\\", "", "10", "00000001"}, {"A\\New\\", "", "10", "00000004"},
                                        {"B\\", "", "10", "00000002"}, {"C\\", "", "10", "00000003"}}, {}));
  // Has to be set before the refresh, which uses it once and clears it again.
  view().expandSelectedAfterRefresh = true;
  view().refreshFromFile(file);
  // Counted from 0, B stood at position 1 of A, B, C. In A, A\New, B, C that position belongs to
  // A\New.
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("A\\New"));
  EXPECT_FALSE(view().expandSelectedAfterRefresh);
  // The last folder gone: the position past the end takes the last one.
  selectNodeByPath(QStringLiteral("C"));
  zuvtest::WriteFile(file, MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, {}));
  view().refreshFromFile(file);
  // C was at position 3, and with two folders left the last position is 1, which is B.
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("B"));
}

TEST_F(DocumentViewTest, SubViewTakesTheFolderAndEverythingBelowItOnly) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  const QStringList names = rowNames();
  // Compared as a set, since this test is about which entries belong and not about their order.
  // demo.mp3 is in despite the other case of its path, and billy.mp3 is out.
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()),
            (QSet<QString>{"rock1.mp3", "rock2.mp3", "live1.mp3", "demo.mp3"}));
  selectNodeByPath(QStringLiteral("Music"));
  EXPECT_EQ(rowNames().size(), 6);
  view().setSubViewing(false);
  view().showEntries();
  // Without the sub-view the list holds what lies directly in Music, one entry out of the six.
  EXPECT_EQ(rowNames(), QStringList{QStringLiteral("top.mp3")});
}

TEST_F(DocumentViewTest, ListFollowsRewritesOfTheWorkingFile) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  EXPECT_EQ(rowNames().size(), 4);
  // A new sub-folder with an entry, written the way every rewrite is: a new
  // file put in place of the old one.
  QByteArray changed = MakeCatalog(
      {{"Music\\", "", "10", "00000001"}, {"Music\\Rock\\", "Live", "10", "00000002"},
       {"Music\\Rock\\New\\", "", "10", "00000008"}},
      {Entry("00000002", "rock1.mp3"), Entry("00000008", "fresh.mp3")});
  const QString scratch = fx.write(QStringLiteral("tempfile.tmp"), changed);
  // QFile::rename does not overwrite an existing file, so the old one has to go first. The file
  // under this name is then a different one, and a refresh that read on from the old one would
  // miss the new entry.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(scratch, file));
  view().refreshFromFile(file);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  // The list is sorted by name, and the entries of Live, Demos and the second Rock line are gone
  // with the old file.
  EXPECT_EQ(rowNames(), (QStringList{"fresh.mp3", "rock1.mp3"}));
}

TEST_F(DocumentViewTest, RowsShowTheDisplayRulesAndCarryTheWholeLine) {
  open(kMusic);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  EntryListModel* m = view().entryModel();
  // The size is padded to twelve digits and grouped by three, so 1234 becomes "000 000 001 234".
  // The line role below still returns the bytes as stored, with the plain 1234.
  EXPECT_EQ(m->data(m->index(0, ColSize)).toString(), QStringLiteral("000 000 001 234"));
  // A field that the entry was not given is shown as "n/a", not as an empty cell.
  EXPECT_EQ(m->data(m->index(0, ColMode)).toString(), QStringLiteral("n/a"));
  EXPECT_EQ(m->data(m->index(0, 0), EntryListModel::LineRole).toByteArray(), Entry("00000002", "rock1.mp3", "1234"));
  EXPECT_EQ(m->headerData(19, Qt::Horizontal).toString(), QStringLiteral("Bitrate (kbps)"));
}

TEST_F(DocumentViewTest, MenuStatesFollowListAndTree) {
  open(kMusic);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  // Cleared so that the checks see what the next call reports and nothing left over from opening
  // the catalog.
  menus.clear();
  states.clear();
  view().updateSelectionState(false, false);
  // Rows but none selected.
  EXPECT_EQ(states.last(), QStringLiteral("def0"));
  for (const char* on : {"foldermnutop", "pathmnutop", "mnufile2", "mnufile5", "selectmnu0", "selectmnu1", "selectmnu2",
                         "editmnu1", "expandmnu2", "expandmnu3", "pathmnu1", "pathmnu3", "pathmnu4", "expmnu0", "expmnu1",
                         "expandmnu0", "expandmnu1"})
    EXPECT_TRUE(menus.value(QString::fromLatin1(on))) << on;
  // The fallback is true, so an item that the view did not mention fails here: it has to be
  // switched off expressly.
  for (const char* off : {"editmnu0", "foldermnu7", "copymovemnu0", "copymovemnu1"})
    EXPECT_FALSE(menus.value(QString::fromLatin1(off), true)) << off;

  // A selected row.
  view().listView()->selectRowIntervals({{1, 1}});
  view().updateSelectionState(true, false);
  // The "/q" and the "0" in third place come from the first argument, which limits the update to
  // the list. They do not depend on whether a row is selected.
  EXPECT_EQ(states.last(), QStringLiteral("de00/q"));
  for (const char* on : {"editmnu0", "foldermnu7", "copymovemnu0", "copymovemnu1"})
    EXPECT_TRUE(menus.value(QString::fromLatin1(on))) << on;

  // An empty folder: all eight entry items off, By Name included.
  selectNodeByPath(QStringLiteral("Music\\Rockabilly"));
  selectNodeByPath(QStringLiteral("Music\\Rock\\Live"));
  zuvtest::WriteFile(file, MakeCatalog({{"Empty\\", "", "10", "00000009"}}, {}));
  view().refreshFromFile(file);
  for (const char* off : {"selectmnu0", "selectmnu1", "selectmnu2", "editmnu0", "editmnu1", "foldermnu7", "copymovemnu0",
                          "copymovemnu1"})
    EXPECT_FALSE(menus.value(QString::fromLatin1(off), true)) << off;
  EXPECT_TRUE(states.last().startsWith(QStringLiteral("d0")));
}

// Whatever changes the selection, the entry commands that need a selected row
// follow it at once: a greyed Delete that could delete, or an enabled one
// that could not, is never left behind.
TEST_F(DocumentViewTest, EntryCommandsFollowEveryChangeOfTheSelection) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music"));  // six rows
  view().show();
  QApplication::processEvents();
  // Worked out anew at each call, because a row lies elsewhere once the view style has changed.
  auto rowPoint = [this](int row) {
    QAbstractItemView* v = view().currentListView();
    return v->visualRect(view().entryModel()->index(row, 0)).center();
  };
  auto press = [](QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(w, Qt::LeftButton, mods, at);
  };
  // Moves in four equal steps between press and release, as a hand would: from 0 to 40 the pointer
  // passes 10, 20, 30 and 40. All positions are in the coordinates of the widget that receives the
  // events.
  auto drag = [](QWidget* w, QPoint from, QPoint to) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(from), w->mapToGlobal(QPointF(from)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    for (int step = 1; step <= 4; ++step) {
      const QPointF at = QPointF(from) + (QPointF(to) - QPointF(from)) * step / 4.0;
      QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &move);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
  };
  struct Step {
    const char* what;
    int viewMode;
    std::function<void()> act;
    // A negative number stands for at least one row, where the exact count depends on how the
    // icons are laid out.
    qint64 selected;
  };
  // The steps run on one view and build on each other, so their order matters. The control click
  // takes off the row that the first click selected, and inverting gives 0 because it follows
  // select all.
  const std::vector<Step> steps = {
      {"a click on a row", 3, [&] { press(view().currentListView()->viewport(), rowPoint(1)); }, 1},
      {"a control click on it", 3,
       [&] { press(view().currentListView()->viewport(), rowPoint(1), Qt::ControlModifier); }, 0},
      {"shift and the down key", 3,
       [&] {
         view().currentListView()->setFocus();
         // Row 1 is still the current row after the control click took it off, so Shift and Down
         // select rows 1 and 2.
         QTest::keyClick(view().currentListView(), Qt::Key_Down, Qt::ShiftModifier);
       },
       2},
      {"a drag over three rows", 3, [&] { drag(view().currentListView()->viewport(), rowPoint(1), rowPoint(3)); }, 3},
      {"a click beside the rows", 3,
       [&] { press(view().currentListView()->viewport(), QPoint(5, view().currentListView()->viewport()->height() - 5)); },
       0},
      {"select all", 3, [&] { view().selectAll(); }, 6},
      {"invert", 3, [&] { view().invertSelection(); }, 0},
      {"a click on an icon", 0, [&] { press(view().currentListView()->viewport(), rowPoint(2)); }, 1},
      {"a rubber band around two icons", 0,
       [&] {
         QWidget* vp = view().currentListView()->viewport();
         const QRect a = view().currentListView()->visualRect(view().entryModel()->index(0, 0));
         const QRect b = view().currentListView()->visualRect(view().entryModel()->index(1, 0));
         // The band starts in the empty lower right corner, so the press picks no icon, and it
         // ends in the middle of the first two.
         drag(vp, QPoint(vp->width() - 3, vp->height() - 3), a.united(b).center() - QPoint(0, 0));
       },
       -1},
      {"a click beside the icons", 0,
       [&] {
         QWidget* vp = view().currentListView()->viewport();
         press(vp, QPoint(vp->width() - 3, vp->height() - 3));
       },
       0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (view().listViewMode() != step.viewMode) {
      view().setListViewMode(step.viewMode);
      QApplication::processEvents();
    }
    // Cleared after a change of style and before the action, so the states checked below come from
    // the action itself.
    menus.clear();
    states.clear();
    step.act();
    QApplication::processEvents();
    const qint64 selected = view().listView()->selectedRowCount();
    if (step.selected >= 0)
      EXPECT_EQ(selected, step.selected);
    else
      EXPECT_GT(selected, 0);
    // The fallback is the wrong answer on purpose. With nothing selected it is true while false is
    // expected, so an item that was not reported fails in either case.
    for (const char* item : {"editmnu0", "foldermnu7", "copymovemnu0", "copymovemnu1"})
      EXPECT_EQ(menus.value(QString::fromLatin1(item), selected == 0), selected > 0) << item;
    // Asking an empty list for its last element is not allowed, so the test has to stop here if
    // nothing was reported.
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last(), QStringLiteral("de00/q"));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("6 %1 ").arg(selected))) << summary.toStdString();
  }
}

// The four view styles show one selection of whole rows: what is selected in
// one style is selected, row for row, in every other.
TEST_F(DocumentViewTest, SwitchingTheViewStyleKeepsTheSelectedRows) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music"));  // six rows
  view().show();
  EntryListView* list = view().listView();
  // Together with the first two columns, the last one shows that a selection made in an icon
  // style, where a row appears as one item, still covers the row from end to end.
  const int lastColumn = view().entryModel()->columnCount() - 1;
  auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QAbstractItemView* v = view().currentListView();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(view().entryModel()->index(row, 0)).center());
    QApplication::processEvents();
  };
  auto wholeRows = [&](const QList<QPair<int, int>>& rows) {
    EXPECT_EQ(list->selectedRowIntervals(), rows);
    for (const auto& iv : rows)
      for (int r = iv.first; r <= iv.second; ++r)
        for (int c : {0, 1, lastColumn}) EXPECT_TRUE(list->isCellSelected(view().entryModel()->index(r, c))) << r << "," << c;
  };
  struct Step {
    const char* what;
    int mode;
    std::function<void()> act;
    QList<QPair<int, int>> rows;
  };
  // Each step starts from the selection of the one before. Steps with an empty action test the
  // change of style alone, so their rows repeat the previous ones. Taking row 2 out of rows 0 to 5
  // splits them into 0 to 1 and 3 to 5.
  const std::vector<Step> steps = {
      {"a row chosen in the report", 3, [&] { click(1); }, {{1, 1}}},
      {"to large icons", 0, [] {}, {{1, 1}}},
      {"another icon added with control", 0, [&] { click(4, Qt::ControlModifier); }, {{1, 1}, {4, 4}}},
      {"to the report", 3, [] {}, {{1, 1}, {4, 4}}},
      {"to the list", 2, [] {}, {{1, 1}, {4, 4}}},
      {"the first taken off with control", 2, [&] { click(1, Qt::ControlModifier); }, {{4, 4}}},
      {"to small icons", 1, [] {}, {{4, 4}}},
      {"select all", 1, [&] { view().selectAll(); }, {{0, 5}}},
      {"one taken off with control", 1, [&] { click(2, Qt::ControlModifier); }, {{0, 1}, {3, 5}}},
      {"to the report again", 3, [] {}, {{0, 1}, {3, 5}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (view().listViewMode() != step.mode) {
      view().setListViewMode(step.mode);
      QApplication::processEvents();
    }
    step.act();
    wholeRows(step.rows);
    // The summary has to agree with the intervals: rows 0 to 1 and 3 to 5 are five rows, so it
    // starts with "6 5 ".
    EXPECT_TRUE(summary.startsWith(QStringLiteral("6 %1 ").arg(list->selectedRowCount()))) << summary.toStdString();
  }
}

TEST_F(DocumentViewTest, AWindowThatIsNotActiveLeavesTheMenusToTheActiveOne) {
  open(kMusic);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  bool active = false;
  // The hook refers to the local variable, so changing that variable later makes the window active
  // without setting the hook again.
  view().hooks.isActiveChild = [&] { return active; };
  menus.clear();
  states.clear();
  // The search window selects the found entry here while it is in front.
  view().listView()->selectRowIntervals({{0, 0}});
  // Runs whatever the selection change may have left in the event queue; without it the empty maps
  // below would prove little.
  QApplication::processEvents();
  EXPECT_TRUE(menus.isEmpty());
  EXPECT_TRUE(states.isEmpty());
  active = true;
  view().listView()->selectRowIntervals({{1, 1}});
  QApplication::processEvents();
  EXPECT_TRUE(menus.value(QStringLiteral("foldermnu7")));
  // One change of the selection gives one report, not one for each row or cell.
  EXPECT_EQ(states.size(), 1);
}

TEST_F(DocumentViewTest, ListOnlyModeLeavesTheFolderItemsAlone) {
  open(kMusic);
  menus.clear();
  // The first argument limits the update to the list: the folder items and the top menus are left
  // as they are, which shows as missing keys.
  view().updateSelectionState(true, false);
  EXPECT_FALSE(menus.contains(QStringLiteral("pathmnu4")));
  EXPECT_FALSE(menus.contains(QStringLiteral("expandmnu2")));
  EXPECT_FALSE(menus.contains(QStringLiteral("foldermnutop")));
  EXPECT_EQ(states.last().at(2), QChar(u'0'));
  menus.clear();
  // The second argument limits the update to the tree: pathmnu4 is set, while foldermnutop and
  // mnufile2 are not touched.
  view().updateSelectionState(false, true);
  EXPECT_FALSE(menus.contains(QStringLiteral("foldermnutop")));
  EXPECT_FALSE(menus.contains(QStringLiteral("mnufile2")));
  EXPECT_TRUE(menus.value(QStringLiteral("pathmnu4")));
}

TEST_F(DocumentViewTest, TreeWithoutSelectionSwitchesOffTheSelectedFolderItems) {
  open(kMusic);
  // Removes the current index along with the selection, so the tree has folders but none is
  // chosen.
  view().treeView()->selectionModel()->clear();
  view().updateSelectionState(false, false);
  // These two need folders in the tree, not a selected one, so they stay on. The items below work
  // on the selected folder and go off.
  EXPECT_TRUE(menus.value(QStringLiteral("expandmnu2")));
  EXPECT_TRUE(menus.value(QStringLiteral("expandmnu3")));
  for (const char* off : {"pathmnu1", "pathmnu3", "pathmnu4", "expandmnu0", "expandmnu1", "expmnu0", "expmnu1"})
    EXPECT_FALSE(menus.value(QString::fromLatin1(off), true)) << off;
}

TEST_F(DocumentViewTest, SelectAllAndInvert) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music"));
  view().show();
  view().listView()->selectRowIntervals({{0, 1}, {4, 4}});
  view().invertSelection();
  // Out of rows 0 to 5, rows 0, 1 and 4 were selected, which leaves 2, 3 and 5.
  EXPECT_EQ(view().listView()->selectedRowIntervals(), (QList<QPair<int, int>>{{2, 3}, {5, 5}}));
  // Whatever inverting does to the list meanwhile, it has to be visible and usable again at the
  // end.
  EXPECT_TRUE(view().listView()->isVisible());
  EXPECT_TRUE(view().listView()->isEnabled());
  view().selectAll();
  EXPECT_EQ(view().selectedEntryCount(), 6);
  EXPECT_EQ(view().selectedEntryLines().size(), 6);
  EXPECT_TRUE(summary.startsWith(QStringLiteral("6 6 ")));
  view().invertSelection();
  EXPECT_EQ(view().selectedEntryCount(), 0);
  // On the editor tab the list stays hidden.
  view().setCurrentTab(1);
  view().selectAll();
  EXPECT_FALSE(view().listView()->isVisible());
  // Selecting works on the hidden list too; it must not bring the list to the front of the editor.
  EXPECT_EQ(view().selectedEntryCount(), 6);
}

TEST_F(DocumentViewTest, ListKeys) {
  open(kMusic);
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  view().show();
  key(Qt::Key_A, Qt::ControlModifier);
  // The key asks for the command through a signal and leaves the work to whoever handles it. In
  // this test that is just the recorder.
  EXPECT_EQ(commands, QStringList{QStringLiteral("document_select_all")});
  key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(commands.size(), 1);
  key(Qt::Key_Return);
  EXPECT_EQ(activated, 1);
  // Delete only while the entry menu's Delete is on, and never with a modifier.
  menus[QStringLiteral("foldermnu7")] = false;
  key(Qt::Key_Delete);
  EXPECT_EQ(commands.size(), 1);
  menus[QStringLiteral("foldermnu7")] = true;
  key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(commands.size(), 1);
  view().listView()->selectRowIntervals({{0, 0}});
  // Selecting a row and updating the state lets the view itself turn the Delete item on, in place
  // of the values set by hand above.
  view().updateSelectionState(true, false);
  key(Qt::Key_Delete);
  EXPECT_EQ(commands.last(), QStringLiteral("entry_delete"));
  // The context-menu key shows the entry menu, not with Shift.
  key(Qt::Key_Menu, Qt::ShiftModifier);
  EXPECT_TRUE(popups.isEmpty());
  key(Qt::Key_Menu);
  EXPECT_EQ(popups, QStringList{QStringLiteral("foldermnutop")});
}

TEST_F(DocumentViewTest, HeaderClicksSortAndSelectionFollowsItsEntries) {
  open(kMusic);
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("Music"));
  EntryListView* list = view().listView();
  EXPECT_EQ(rowNames().first(), QStringLiteral("billy.mp3"));  // sorted by name at first
  const int top = rowNames().indexOf(QStringLiteral("top.mp3"));
  list->selectRowIntervals({{top, top}});
  // In ascending order top.mp3 is the last of six rows and in descending order the first. The
  // selection therefore has to move from row 5 to row 0 to stay on its entry.
  list->headerClicked(0);  // the same column: descending
  EXPECT_EQ(list->sortOrder(), 1);
  EXPECT_EQ(rowNames().first(), QStringLiteral("top.mp3"));
  EXPECT_EQ(view().selectedEntryLines(), QList<QByteArray>{Entry("00000001", "top.mp3")});
  list->headerClicked(ColSize);  // another column keeps the direction
  EXPECT_EQ(list->sortKey(), int(ColSize));
  EXPECT_EQ(list->sortOrder(), 1);
  // rock1.mp3 has size 1234 and the other five have size 1, so it comes first when sizes descend.
  EXPECT_EQ(rowNames().first(), QStringLiteral("rock1.mp3"));
  EXPECT_EQ(view().selectedEntryLines(), QList<QByteArray>{Entry("00000001", "top.mp3")});
}

TEST_F(DocumentViewTest, LayoutOfANewWindow800Wide) {
  view().show();
  view().resize(800, 600);
  view().layoutPanels();
  // The bar stands at 0.3 of the width, 0.3 * 800 = 240, and the other positions follow from it.
  // The list starts 36 to the right at 276 and takes the remaining 524, and the toggle ends at the
  // bar, 240 - 30 = 210.
  EXPECT_DOUBLE_EQ(view().splitRatio(), 0.3);
  EXPECT_EQ(view().splitterBar()->x(), 240);
  EXPECT_EQ(view().treeView()->geometry(), QRect(0, 32, 240, 568));
  EXPECT_EQ(view().tabStrip()->x(), 251);
  EXPECT_EQ(view().listView()->geometry(), QRect(276, 32, 524, 568));
  EXPECT_EQ(view().editorPanel()->x(), 283);
  EXPECT_EQ(view().editorPanel()->width(), 517);
  EXPECT_EQ(view().folderLabel()->geometry(), QRect(250, 0, 550, 31));
  EXPECT_EQ(view().treeToggle()->geometry(), QRect(210, 0, 30, 31));
  // Resizing keeps the ratio.
  view().resize(1000, 600);
  // The share is kept and not the pixels: 0.3 * 1000 = 300.
  EXPECT_EQ(view().splitterBar()->x(), 300);
}

TEST_F(DocumentViewTest, SplitterDragIsClampedAndHidingTheTreeKeepsItsPixels) {
  view().show();
  QWidget* bar = view().splitterBar();
  mouse(bar, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
  EXPECT_TRUE(view().splitterShadow()->isVisible());
  mouse(bar, QEvent::MouseMove, QPoint(-500, 10), Qt::LeftButton);
  // The shadow and the bar have limits of their own. On the way to -500 the shadow stops at 16,
  // but on release the bar goes no further left than 50.
  EXPECT_EQ(view().splitterShadow()->x(), 16);
  mouse(bar, QEvent::MouseButtonRelease, QPoint(-500, 10), Qt::NoButton);
  EXPECT_FALSE(view().splitterShadow()->isVisible());
  EXPECT_EQ(view().splitterBar()->x(), 50);
  // To the right: never beyond the width less 120.
  mouse(bar, QEvent::MouseButtonPress, QPoint(2, 10), Qt::LeftButton);
  mouse(bar, QEvent::MouseMove, QPoint(5000, 10), Qt::LeftButton);
  // To the right the shadow may reach 775, while the bar ends at 680 once the button is released.
  EXPECT_EQ(view().splitterShadow()->x(), 800 - 25);
  mouse(bar, QEvent::MouseButtonRelease, QPoint(5000, 10), Qt::NoButton);
  EXPECT_EQ(view().splitterBar()->x(), 800 - 120);

  // Hide the tree, widen the window, show it again: the same pixel position.
  view().toggleTree();
  EXPECT_TRUE(view().treeHidden());
  EXPECT_EQ(view().treeToggle()->text(), QStringLiteral(">"));
  EXPECT_FALSE(view().treeView()->isVisible());
  view().resize(1000, 600);
  // With the tree hidden the list starts at 26 and takes the rest of the width, wherever the bar
  // was before.
  EXPECT_EQ(view().listView()->geometry().left(), 26);
  EXPECT_EQ(view().listView()->width(), 1000 - 26);
  view().toggleTree();
  EXPECT_EQ(view().treeToggle()->text(), QStringLiteral("X"));
  // 680 of 800 is a share of 0.85, which would give 850 at the new width. The bar returns to 680,
  // so hiding stores pixels and not the share.
  EXPECT_EQ(view().splitterBar()->x(), 680);
}

TEST_F(DocumentViewTest, EditorPanelScrollBarsOnlyWhenNeeded) {
  view().show();
  view().resize(1200, 800);
  view().setCurrentTab(1);
  EXPECT_FALSE(view().editorHScroll()->isVisible());
  EXPECT_FALSE(view().editorVScroll()->isVisible());
  EXPECT_EQ(view().editorClip()->size(), QSize(514, 483));
  view().resize(700, 400);
  EXPECT_TRUE(view().editorHScroll()->isVisible());
  EXPECT_TRUE(view().editorVScroll()->isVisible());
  const int w = view().editorPanel()->width();
  const int h = view().editorPanel()->height();
  // Each bar takes 17 pixels from the room of the other direction, so the range is the content
  // size less what is left. A panel 447 wide would give 514 - 430 = 84.
  EXPECT_EQ(view().editorHScroll()->maximum(), 514 - (w - 17));
  EXPECT_EQ(view().editorVScroll()->maximum(), 415 - (h - 17));
  view().editorVScroll()->setValue(30);
  // Scrolling moves the content up inside the clip, so a value of 30 puts its top at -30.
  EXPECT_EQ(view().editorContent()->y(), -30);
}

TEST_F(DocumentViewTest, LayoutsAppliedAndSavedOnTheList) {
  view().show();
  EntryListView* list = view().listView();
  // Goes from the place on the screen to the column: place 4 is the fifth from the left, and
  // column 6 has been moved there.
  QHeaderView* h = list->header();
  // The window opens with DEFAULTREPORTCOLUMNS, here missing, so "Default".
  EXPECT_EQ(h->logicalIndex(4), 6);  // File-Date fifth
  EXPECT_EQ(h->sectionSize(0), 215);
  ASSERT_TRUE(LoadColumnLayout(*list, *fx.core, QStringLiteral("Audio-Short")));
  QList<int> shown;
  // Walks the header from left to right, leaves out hidden columns and adds 1, so the list reads
  // as column numbers counted from 1 in the order a user sees them.
  for (int v = 0; v < h->count(); ++v)
    if (!h->isSectionHidden(h->logicalIndex(v))) shown << h->logicalIndex(v) + 1;
  EXPECT_EQ(shown, (QList<int>{15, 10, 9, 19, 11, 16}));
  EXPECT_TRUE(list->isVisible());

  // Save the arrangement under a new name, change it, load it back.
  list->headerClicked(9);
  bool refreshed = false;
  ASSERT_TRUE(SaveColumnLayout(*list, *fx.core, QStringLiteral("Mine"), false, [&] { refreshed = true; }));
  EXPECT_TRUE(refreshed);
  const ColumnState saved = list->columnState();
  LoadColumnLayout(*list, *fx.core, QStringLiteral("Default"));
  // Loading the default has to change the order first; otherwise loading "Mine" below would prove
  // nothing.
  EXPECT_NE(list->columnState().order, saved.order);
  ASSERT_TRUE(LoadColumnLayout(*list, *fx.core, QStringLiteral("Mine")));
  EXPECT_EQ(list->columnState().order, saved.order);
  EXPECT_EQ(list->columnState().widths, saved.widths);
  EXPECT_EQ(list->sortKey(), 9);
}

TEST_F(DocumentViewTest, DamagedOrForeignLayoutsChangeNothing) {
  view().show();
  EntryListView* list = view().listView();
  const ColumnState before = list->columnState();
  fx.write("CONFIG/Broken.zlc", "0\r\n0\r\n99\r\n50\r\n");
  EXPECT_FALSE(LoadColumnLayout(*list, *fx.core, QStringLiteral("Broken")));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains(QStringLiteral("Broken")));
  // A layout is named, not addressed by path: this is refused although it would lead to a layout
  // that loads under its plain name.
  EXPECT_FALSE(LoadColumnLayout(*list, *fx.core, QStringLiteral("../CONFIG/Audio-Short")));
  EXPECT_EQ(fx.prompter.told.size(), 2);
  // A failed load must not leave half of a layout behind, so order and widths are compared with
  // the state before both attempts.
  EXPECT_EQ(list->columnState().order, before.order);
  EXPECT_EQ(list->columnState().widths, before.widths);
  EXPECT_TRUE(list->isVisible());
}

// Every window loads the default layout; a damaged one is told once per run
// (and again only once it has changed), not at every document opened.
TEST_F(DocumentViewTest, DamagedDefaultLayoutIsToldOnce) {
  fx.write("CONFIG/Default.zlc", "garbage\r\n");
  // The views are built directly, since view() would build one and keep it. What has been told
  // must therefore be remembered outside the single view.
  for (int i = 0; i < 3; ++i) {
    DocumentView v(*fx.core);
    (void)v;
  }
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.contains(QStringLiteral("Default")));
  // Damaged differently: told again, once.
  fx.write("CONFIG/Default.zlc", "0\r\n7\r\nmore garbage\r\n");
  for (int i = 0; i < 2; ++i) DocumentView v(*fx.core);
  EXPECT_EQ(fx.prompter.told.size(), 2);
}

TEST_F(DocumentViewTest, WindowOpensWithTheChosenLayoutAndLooks) {
  fx.write("zuv.ini", "DEFAULTREPORTCOLUMNS=Audio-Short\r\nLISTVIEWSHOWGRID=YES\r\nDEFAULTLISTSTYLE=List\r\n"
                      "DEFAULTSUBVIEWING=YES\r\n");
  // The options were read once in SetUp; they have to be read again here, before view() builds the
  // window that takes its looks from them.
  fx.core->LoadOptions();
  DocumentView& v = view();
  // Audio-Short leaves out column 0, which is hidden now, so the chosen layout was loaded and not
  // the default one.
  EXPECT_TRUE(v.listView()->header()->isSectionHidden(0));
  EXPECT_TRUE(v.listView()->looks().gridLines);
  EXPECT_EQ(v.listViewMode(), 2);
  EXPECT_TRUE(v.subViewing());
}

TEST_F(DocumentViewTest, ViewBufferMessageForTooManyLinesThenAllEntriesAnyway) {
  fx.write("zuv.ini", "ALLOWVIEWBUFFERING=YES\r\n");
  fx.core->LoadOptions();
  QByteArray catalog = MakeCatalog({{"A\\", "", "10", "00000001"}}, {});
  const QByteArray line = Entry("00000001", "x") + "\r\n";
  // Reserves the final size at once, so that appending 64,000 lines does not copy the growing
  // array again and again.
  catalog.reserve(catalog.size() + line.size() * 64000);
  for (int i = 0; i < 64000; ++i) catalog += line;
  open(catalog);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV"));
  EXPECT_TRUE(fx.prompter.told[0].text.startsWith(QStringLiteral("View-Buffering is not possible")));
  // Giving up the buffer must not cost any entries: the list is filled without it, and the list
  // refresh is announced a second time.
  EXPECT_EQ(view().entryModel()->rowCount(), 64000);
  EXPECT_FALSE(view().viewBuffered());
  EXPECT_EQ(events.count(QStringLiteral("ZUVREFRESHL")), 2);

  // Below the limit the buffer becomes valid.
  events.clear();
  open(MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "x")}));
  EXPECT_TRUE(view().viewBuffered());
  EXPECT_EQ(view().viewBufferLength(), 2);
  // The count is still the one from the large catalog, so a buffer that can be used brings no
  // message.
  EXPECT_EQ(fx.prompter.told.size(), 1);
}

TEST_F(DocumentViewTest, ExpandAndCollapseTheSelectedTreeByLeadingLetters) {
  open(kMusic);
  view().show();
  selectNodeByPath(QStringLiteral("Music\\Rock"));
  view().expandSelectedFolder();
  FolderTreeModel* m = view().folderModel();
  auto idx = [&](const QString& path) {
    for (int n = 0; n < m->nodeCount(); ++n)
      if (m->fullPath(n) == path) return m->indexOfNode(n);
    return QModelIndex();
  };
  EXPECT_TRUE(view().treeView()->isExpanded(idx(QStringLiteral("Music\\Rock"))));
  // This way of selecting takes a path with a closing backslash and ignores its case, unlike the
  // helper of the fixture.
  view().selectFolderByPath(QStringLiteral("music\\rockabilly\\"));
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("Music\\Rockabilly"));
  view().selectFolderByPath(QStringLiteral("Nowhere\\"));
  // An unknown path leaves the selection where it was.
  EXPECT_EQ(view().selectedFolderPath(), QStringLiteral("Music\\Rockabilly"));
  view().collapseAllFolders();
  EXPECT_FALSE(view().treeView()->isExpanded(idx(QStringLiteral("Music"))));
}

// The tests defined below this function run as well, because each one registers itself before main
// starts.
int main(int argc, char** argv) {
  // Test discovery runs the binary outside ctest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform is picked while this object is built, so the variable has to be set by now.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// A catalog large enough for the order of all entries to be made ahead:
// 120,000 entries in A and 80,000 in B, stored against their name order.
QByteArray LargeCatalog() {
  QList<QByteArray> entries;
  entries.reserve(200000);
  // Of every five numbers in a row, three go to A and two to B, which gives 120,000 and 80,000.
  // Padding to six digits makes the order by text the same as the order by number, and counting
  // down stores the entries backwards.
  for (int i = 199999; i >= 0; --i)
    entries << Entry(i % 5 < 3 ? "00000001" : "00000002", QStringLiteral("n%1.mp3").arg(i, 6, 10, QLatin1Char('0')).toLatin1().constData());
  return MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, entries);
}

TEST_F(DocumentViewTest, TheWholeOrderIsMadeAheadAfterOpeningButNotAgainAfterEveryChange) {
  open(LargeCatalog());
  EXPECT_TRUE(view().preparingOrder());
  // Lets the first order finish, so that a true answer from preparingOrder() later on could only
  // come from a new one.
  view().waitForPreparedOrder();

  // Deleting a folder changes the file: the window shows the rest without
  // sorting the whole catalog ahead again.
  selectNodeByPath(QStringLiteral("B"));
  // Deleting asks for confirmation, and this answer lets it go ahead.
  fx.prompter.yesNoAnswers = {true};
  view().deleteFolder();
  EXPECT_FALSE(view().preparingOrder());
  EXPECT_EQ(view().folderCount(), 1);
  ASSERT_EQ(view().entryModel()->rowCount(), 120000);
  EXPECT_EQ(rowNames().first(), QStringLiteral("n000000.mp3"));

  // A change by another program likewise.
  QByteArray changed = LargeCatalog();
  // 199997 leaves 2 when divided by 5, so the entry is in A. The new name starts with "a" and
  // sorts before the others.
  changed.replace("n199997.mp3", "a99999.mp3");  // in A
  const QString scratch = fx.write(QStringLiteral("tempfile.tmp"), changed);
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QFile::rename(scratch, file));
  view().refreshFromFile(file);
  EXPECT_FALSE(view().preparingOrder());

  // Lists that need the whole order, and column clicks, still get it.
  view().setSubViewing(true);
  selectNodeByPath(QStringLiteral("A"));
  ASSERT_EQ(view().entryModel()->rowCount(), 120000);
  EXPECT_EQ(rowNames().first(), QStringLiteral("a99999.mp3"));
  EXPECT_EQ(rowNames().at(1), QStringLiteral("n000000.mp3"));
  view().listView()->headerClicked(0);
  // 199999 and 199998 leave 4 and 3 and belong to B, and 199997 has been renamed, so n199996.mp3
  // is the highest name left in A.
  EXPECT_EQ(rowNames().first(), QStringLiteral("n199996.mp3"));
  EXPECT_EQ(rowNames().last(), QStringLiteral("a99999.mp3"));
  EXPECT_FALSE(view().preparingOrder());
}

// A small first folder is shown at once, and the order of all 200,000
// entries is made ahead for the large one. Their sizes run against their
// names: the smallest belongs to n100000.mp3.
QByteArray SmallFirstFolderCatalog() {
  QList<QByteArray> entries;
  for (int i = 0; i < 10; ++i) entries << Entry("00000001", QByteArray("a" + QByteArray::number(i)).constData());
  // The size is (i + 100000) % 200000 + 1: number 100000 gets 1, 199999 gets 100000, 0 gets 100001
  // and 99999 gets 200000. An order by name can therefore not pass for one by size.
  for (int i = 199999; i >= 0; --i)
    entries << Entry("00000002", QStringLiteral("n%1.mp3").arg(i, 6, 10, QLatin1Char('0')).toLatin1().constData(),
                     QByteArray::number((i + 100000) % 200000 + 1).constData());
  return MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}}, entries);
}

TEST_F(DocumentViewTest, AColumnClickDoesNotWaitForTheOrderMadeAhead) {
  // The order by name made ahead is held at its start; a click on the size
  // column and then the large folder, which needs the order of all entries
  // by size, must not wait for it, and it is told to stop.
  zuvtest::HeldOrderAhead held;
  open(SmallFirstFolderCatalog());
  ASSERT_TRUE(view().preparingOrder());
  ASSERT_TRUE(held.reached());
  view().listView()->headerClicked(1);
  selectNodeByPath(QStringLiteral("B"));
  EntryListModel* m = view().entryModel();
  ASSERT_EQ(m->rowCount(), 200000);
  // A different column keeps the ascending direction, so the smallest size comes first, which is 1
  // for n100000.mp3.
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), QStringLiteral("n100000.mp3"));
  // Must come before the wait below, which would otherwise wait for an order that is still held.
  held.letGo();
  view().waitForPreparedOrder();
  EXPECT_TRUE(held.letGoByTest()) << "the list waited for the order made ahead";
  EXPECT_TRUE(held.stopped());
}
