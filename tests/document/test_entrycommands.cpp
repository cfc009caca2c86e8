/*
 * Runs the delete, copy and move commands of a document window's entry list against a catalog file
 * on disk, and checks the rewritten bytes, the events, the status texts and the listed rows. The
 * fixture's open() writes a catalog to the working file, shows it in a window and clears what the
 * host recorded, so a following select() and command leave just their own traces. Answers for the
 * prompter are queued before the command that asks. A separate test holds the block reading of
 * selected lines against the plain reading, with and without helper threads.
 */
#include "documenthost.h"
#include "documentview.h"
#include "documentwindow.h"
#include "entrycommands.h"
#include "entrylistmodel.h"
#include "entrylistview.h"

#include "catalog/catalog.h"
#include "catalog/catalogindex.h"
#include "parallel/threadpool.h"
#include "settings/options.h"
#include "session/documenttable.h"
#include "layouts/columnlayouts.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// Stands in for the program around the window. Texts, events and commands are appended in call
// order, so a test can compare a whole sequence and not just look for one item.
class Host : public DocumentHost {
 public:
  void status(const QString& text) override { statuses << text; }
  void PLUGSTART(const QString& e) override { events << e; }
  bool SaveDoc(DocumentWindow&) override { return true; }
  void dispatch(const QString& c) override { commands << c; }
  void enableForSelection(QChar, QChar, QChar, QChar, bool) override {}
  void summarizeCounts(qint64, qint64, double, double) override {}
  void setMenuEnabled(const QString&, bool) override {}
  void setMenuChecked(const QString&, bool) override {}
  void documentClosed(DocumentWindow&) override {}
  QStringList statuses, events, commands;
};

// Builds one catalog line. Apart from the folder id, name and size the columns are fixed, so two
// calls with the same arguments give identical bytes, which is what makes a duplicate here.
QByteArray Entry(const char* id, const char* name, const char* size = "100") {
  return MakeEntry(QString::fromLatin1(id), {QString::fromLatin1(name), QString::fromLatin1(size), "/media/DISC1/Music",
                                             "DISC1", "0", "Disc", "01-02-2003"});
}
// The same entry filed under another folder: the leading folder id is replaced and the rest kept.
// In("00000002", A) is therefore the line that a copy or move of A into Photos has to write.
QByteArray In(const char* id, const QByteArray& line) { return QByteArray(id) + line.mid(kFolderIdLength); }

// The entries follow two fixed folders in the order given, so comparing a file with Catalog(...)
// checks the order of the lines as well as their content.
QByteArray Catalog(const QList<QByteArray>& entries) {
  return MakeCatalog({{"Music\\", "", "10", "00000001"}, {"Photos\\", "", "10", "00000002"}}, entries);
}

// A and B lie in Music and P in Photos. They are built during static initialization, before main()
// makes the QApplication, so building them must not need one.
const QByteArray A = Entry("00000001", "a.mp3");
const QByteArray B = Entry("00000001", "b.mp3");
const QByteArray P = Entry("00000002", "p.jpg");

class EntryCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
    // Status texts from the core and from the window end up in the same list, in the order they
    // were sent.
    fx.core->statusHook = [this](const QString& s) { host.statuses << s; };
  }
  // Can be called again within a test: the working file is overwritten and the window replaced.
  // The new window is constructed before the assignment destroys the old one, so for a moment both
  // exist on the same table and host.
  void open(const QByteArray& catalog) {
    w = std::make_unique<DocumentWindow>(*fx.core, table, &host);
    w->setWorkingFile(fx.path(QStringLiteral("Document 1.tmp")));
    zuvtest::WriteFile(w->workingFile(), catalog);
    // The lambda reads w when it is called, so after a second open() it gives the new window.
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return w.get(); });
    w->resize(800, 600);
    w->show();
    w->refreshView();  // the first folder, Music, is shown
    // Drops whatever opening the window reported; the tests compare the whole event list and would
    // trip over it.
    host.events.clear();
    host.statuses.clear();
  }
  QByteArray file() const { return zuvtest::ReadFile(w->workingFile()); }
  EntryListView& list() { return *w->view()->listView(); }
  // The first column, the name, of each row in the order shown. Rows of other folders are missing
  // unless the view lists them too.
  QStringList rows() {
    QStringList out;
    EntryListModel* m = w->view()->entryModel();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0)).toString();
    return out;
  }
  // Selects the rows with these names (every row of a name when all is set).
  void select(const QStringList& names, bool all = false) {
    QList<QPair<int, int>> sel;
    const QStringList r = rows();
    for (const QString& n : names) {
      for (int i = 0; i < r.size(); ++i)
        if (r[i] == n) {
          // Each match is an interval of a single row. Without all the search stops at the first
          // row of a name, which lets a test select one of two identical rows.
          sel.append({i, i});
          if (!all) break;
        }
    }
    list().selectRowIntervals(sel);
  }

  // Members are destroyed in reverse order, so the window goes first, while the host, the table
  // and the core it was given still exist. Keep w last.
  zuvtest::CoreFixture fx;
  DocumentTable table;
  Host host;
  std::unique_ptr<DocumentWindow> w;
};

}  // namespace

TEST_F(EntryCommandsTest, DeleteAsksThenRemovesEveryLineOfTheSelectedEntries) {
  // Two identical lines of a.mp3 listed as two rows, one selected: both go;
  // the same entry in Photos stays.
  open(Catalog({A, B, In("00000002", A), A}));
  ASSERT_EQ(rows(), (QStringList{"a.mp3", "a.mp3", "b.mp3"}));
  select({"a.mp3"});
  fx.prompter.yesNoAnswers = {true};
  w->deleteSelectedEntries();
  // Asserted, not just expected: the lines below index asked[0], which must exist.
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "Question");
  EXPECT_EQ(fx.prompter.asked[0].text, "Are you sure to delete the selected entries?");
  EXPECT_EQ(fx.prompter.asked[0].icon, MsgIcon::None);
  EXPECT_EQ(file(), Catalog({B, In("00000002", A)}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYDEL", "ZUVREFRESHL"}));  // then the list is filled
  EXPECT_TRUE(host.statuses.contains("Removing selected entries..."));
  // The progress text is followed by an empty one, so the status line does not keep saying that
  // entries are being removed.
  EXPECT_EQ(host.statuses.last(), QString());
  EXPECT_TRUE(w->changed());
  EXPECT_EQ(rows(), QStringList{"b.mp3"});  // the list is filled again
  EXPECT_FALSE(list().isHidden());
}

TEST_F(EntryCommandsTest, DeleteAnsweredNoOrOnAnEmptyListChangesNothing) {
  open(Catalog({A, B}));
  select({"a.mp3"});
  fx.prompter.yesNoAnswers = {false};
  w->deleteSelectedEntries();
  EXPECT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(file(), Catalog({A, B}));
  EXPECT_TRUE(host.events.isEmpty());
  EXPECT_FALSE(w->changed());
  EXPECT_EQ(rows().size(), 2);

  // Photos has no entries: no question at all.
  open(Catalog({A}));
  // The prompter belongs to the fixture and outlives the first window, so its record still holds
  // the question asked above.
  fx.prompter.asked.clear();
  w->view()->selectFolderNode(1);
  w->view()->showEntries();
  ASSERT_TRUE(rows().isEmpty());
  w->deleteSelectedEntries();
  EXPECT_TRUE(fx.prompter.asked.isEmpty());
  EXPECT_EQ(file(), Catalog({A}));
}

// What stops a delete early is an empty list, not an empty selection. With two rows listed and
// none selected the file is written with the same bytes, yet both events are raised and the
// document counts as changed.
TEST_F(EntryCommandsTest, DeleteWithNoRowSelectedStillRewritesAndTells) {
  open(Catalog({A, B}));
  fx.prompter.yesNoAnswers = {true};
  w->deleteSelectedEntries();
  EXPECT_EQ(file(), Catalog({A, B}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYDEL", "ZUVREFRESHL"}));  // then the list is filled
  EXPECT_TRUE(w->changed());
}

TEST_F(EntryCommandsTest, AFailedRewriteIsToldAndLeavesEverythingAsItWas) {
  open(Catalog({A, B}));
  select({"a.mp3"});
  // A folder takes the name of the scratch file that the rewrite needs, so that file cannot be
  // created and the command fails before the catalog is touched.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir(QStringLiteral("tempfile.tmp")));
  fx.prompter.yesNoAnswers = {true};
  w->deleteSelectedEntries();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "ZUV-Error");
  EXPECT_TRUE(fx.prompter.told[0].text.contains("The catalog is unchanged."));
  EXPECT_EQ(file(), Catalog({A, B}));
  EXPECT_TRUE(host.events.isEmpty());
  EXPECT_FALSE(w->changed());
  EXPECT_FALSE(list().isHidden());
  // The status line is cleared on the failing path too.
  EXPECT_EQ(host.statuses.last(), QString());

  // The folder is still in the way, so a move must fail in the same manner: one message, the same
  // bytes, no event.
  fx.prompter.told.clear();
  w->CopyMove(QStringLiteral("move"), QStringLiteral("00000002"));
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(file(), Catalog({A, B}));
  EXPECT_TRUE(host.events.isEmpty());
}

TEST_F(EntryCommandsTest, CopyAndMoveRaiseTheirEventsAndFillTheListAgain) {
  open(Catalog({A, B, P}));
  select({"a.mp3"});
  w->CopyMove(QStringLiteral("copy"), QStringLiteral("00000002"));
  // The copy is written directly after its source line, not at the end of the file or beside the
  // other Photos entries. The list shows Music alone, so its rows stay the same.
  EXPECT_EQ(file(), Catalog({A, In("00000002", A), B, P}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYCOPY", "ZUVREFRESHL"}));  // then the list is filled
  EXPECT_TRUE(host.statuses.contains("Copying selected entries..."));
  EXPECT_EQ(rows(), (QStringList{"a.mp3", "b.mp3"}));
  EXPECT_TRUE(w->changed());

  host.events.clear();
  select({"b.mp3"});
  w->CopyMove(QStringLiteral("move"), QStringLiteral("00000002"));
  // A move changes the folder id where the line stands: B keeps its place before P and leaves the
  // Music list.
  EXPECT_EQ(file(), Catalog({A, In("00000002", A), In("00000002", B), P}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYMOVE", "ZUVREFRESHL"}));  // then the list is filled
  EXPECT_TRUE(host.statuses.contains("Moving selected entries..."));
  EXPECT_EQ(rows(), QStringList{"a.mp3"});
  EXPECT_FALSE(list().isHidden());
}

// The source list of a copy does not change: its selection stays, also when
// nothing was copied (the clash answered "keep old", a copy into the
// entries' own folder) and when the copies show in the same list.
TEST_F(EntryCommandsTest, ACopyKeepsTheSourceSelection) {
  const QByteArray C = Entry("00000001", "c.mp3");
  const QByteArray sub = MakeCatalog({{"Music\\", "", "10", "00000001"}, {"Music\\Live\\", "", "10", "00000003"},
                                      {"Photos\\", "", "10", "00000002"}},
                                     {A, B, C});
  struct Case {
    const char* what;
    QByteArray catalog;
    bool subView;
    const char* target;
    // Empty where no clash is set up; then no answer is queued.
    QString duplicateAnswer;
    QList<QByteArray> copied;  // the lines the copy added
  } cases[] = {
      {"into another folder", Catalog({A, B, C, P}), false, "00000002", {}, {In("00000002", A), In("00000002", C)}},
      {"into their own folder", Catalog({A, B, C, P}), false, "00000001", {}, {}},
      {"clash kept old", Catalog({In("00000002", A), In("00000002", C), A, B, C}), false, "00000002",
       QStringLiteral("keepold"), {}},
      {"copies in the same sub-view", sub, true, "00000003", {}, {In("00000003", A), In("00000003", C)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.catalog);
    if (c.subView) {
      // Subfolders are listed along with the folder, and the list has to be filled again for that
      // to take effect.
      w->view()->setSubViewing(true);
      w->view()->showEntries();
    }
    select({"a.mp3", "c.mp3"});
    // The selection is compared by its lines, not its row numbers, because copies in the same list
    // may shift the rows. A copy differs from its source in the folder id, so a selection that
    // slid onto a copy would be noticed.
    const QList<QByteArray> selected = w->view()->selectedEntryLines();
    ASSERT_EQ(selected, (QList<QByteArray>{A, C}));
    const QByteArray before = file();
    // Two answers, because both a.mp3 and c.mp3 meet an entry of the same name in the target.
    if (!c.duplicateAnswer.isEmpty()) fx.prompter.duplicateAnswers = {c.duplicateAnswer, c.duplicateAnswer};
    w->CopyMove(QStringLiteral("copy"), QString::fromLatin1(c.target));
    for (const QByteArray& line : c.copied) {
      EXPECT_TRUE(file().contains(line + "\r\n"));
    }
    if (c.copied.isEmpty()) {
      EXPECT_EQ(file(), before);
    }
    EXPECT_EQ(w->view()->selectedEntryLines(), selected);
    EXPECT_EQ(list().selectedRowCount(), 2);
  }
}

TEST_F(EntryCommandsTest, MoveOntoADuplicateAsksThroughTheDuplicateQuestion) {
  open(Catalog({In("00000002", A), A, B}));
  select({"a.mp3"});
  fx.core->DuplicateMode = QStringLiteral("keepall");  // from an earlier run: emptied
  fx.prompter.duplicateAnswers = {QStringLiteral("delold")};
  w->CopyMove(QStringLiteral("move"), QStringLiteral("00000002"));
  EXPECT_EQ(fx.prompter.duplicateQuestions.size(), 1);
  // Of the lines Photos a, Music a, Music b the first is dropped as the old one, and the second
  // becomes a Photos line in its place. One Photos a and b remain.
  EXPECT_EQ(file(), Catalog({In("00000002", A), B}));
}

TEST_F(EntryCommandsTest, MenuCommandsGoThroughThePickerAndStopWhenItIsCancelled) {
  open(Catalog({A, B, P}));
  QStringList asked;
  // The picker hook captures this by reference, so setting it decides what the next pick returns.
  // An empty answer means cancelled.
  QString answer;
  EntryCommands::Hooks hooks;
  hooks.workingFile = [this] { return w->workingFile(); };
  hooks.plugStart = [this](const QString& e) { host.events << e; };
  hooks.pickTarget = [&](const QString& file) {
    asked << file;
    return answer;
  };
  // A second command object on the window's own view: it works on the same rows and file, but asks
  // and reports through the hooks above.
  EntryCommands commands(*fx.core, *w->view(), hooks);
  select({"b.mp3"});
  answer.clear();  // cancelled
  commands.moveSelectedEntries();
  EXPECT_EQ(asked, QStringList{w->workingFile()});
  EXPECT_EQ(file(), Catalog({A, B, P}));
  EXPECT_TRUE(host.events.isEmpty());

  // The picker's answer ends in a backslash, while the lines written below carry the bare
  // eight-digit id.
  answer = QStringLiteral("00000002\\");
  commands.moveSelectedEntries();
  EXPECT_EQ(file(), Catalog({A, In("00000002", B), P}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYMOVE", "ZUVREFRESHL"}));  // then the list is filled
  host.events.clear();
  select({"a.mp3"});
  commands.copySelectedEntries();
  EXPECT_EQ(file(), Catalog({A, In("00000002", A), In("00000002", B), P}));
  EXPECT_EQ(host.events, (QStringList{"ENTRYCOPY", "ZUVREFRESHL"}));  // then the list is filled
}

// The selected lines a command gets, held in large blocks and read by
// stretches on the pool's threads, are the lines the plain reading gives, row
// for row: in a sorted list, with rows outside the list, on one thread and on
// several, over more lines than one stretch holds.
TEST(EntryLineBlockTest, SameLinesAsThePlainReading) {
  zuvtest::CoreFixture fx;
  // A fixed seed gives the same names and row sets on each run, so a failure can be repeated.
  std::mt19937 random(37);
  QList<QByteArray> entries;
  for (int i = 0; i < 30000; ++i) {
    // Names get 0 to 39 extra letters, so the lines differ in length and a wrongly computed offset
    // shows up.
    const QByteArray name = "n" + QByteArray::number(random() % 100000) + QByteArray(int(random() % 40), 'x') + ".mp3";
    // Every third entry, starting with the first, goes to Photos. The running number as size makes
    // each line unique, so a mixed-up row cannot pass for the right one.
    entries << Entry(i % 3 ? "00000001" : "00000002", name.constData(), QByteArray::number(i).constData());
  }
  const QString path = fx.write(QStringLiteral("lines.zuv"), Catalog(entries));
  CatalogIndex index;
  const auto snapshot = index.get(path);
  ASSERT_TRUE(snapshot);
  EntryListModel model;
  model.setEntries(snapshot, snapshot->allEntries(), Options());
  model.setSort(0, 1);  // by name, descending: rows are not in file order
  ASSERT_EQ(model.rowCount(), entries.size());
  // The edge cases: no rows, a single row, and a list with one row below and one above the valid
  // range.
  std::vector<std::vector<int>> cases = {{}, {0}, {model.rowCount() - 1, 0, -1, model.rowCount() + 5}};
  for (int c = 0; c < 4; ++c) {
    std::vector<int> rows;
    // Takes about one row in c + 2: roughly 15000 of the 30000 for c = 0 and 6000 for c = 3. The
    // odd cases are shuffled, so the rows are not ascending either.
    for (int r = 0; r < model.rowCount(); ++r)
      if (random() % (c + 2) == 0) rows.push_back(r);
    if (c % 2) std::shuffle(rows.begin(), rows.end(), random);
    cases.push_back(rows);
  }
  // Without helpers the calling thread does the work alone; with three the stretches can be shared
  // out. Both must give the same result.
  for (const int helpers : {0, 3}) {
    ThreadPool pool(helpers);
    pool.setFixedHelpers(helpers);
    // Declared after the pool, so it is destroyed before the pool it refers to.
    const ThreadPool::Use use(pool);
    for (const std::vector<int>& rows : cases) {
      SCOPED_TRACE(testing::Message() << helpers << " helpers, " << rows.size() << " rows");
      const EntryLineBlock block = model.entryLineBlock(rows);
      EXPECT_EQ(block.lines(), model.entryLines(rows));
    }
  }
}

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
