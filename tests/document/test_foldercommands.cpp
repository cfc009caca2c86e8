// The document window's folder commands and folder tree events, with the
// dialogs answered from a script.
#include "documentview.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "foldertreemodel.h"

#include "testsupport.h"
#include "catalog/catalogheader.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// Builds one entry line: the id of the folder it belongs to, then its name, a "1" and a path. It
// has no line break at the end, so tests that append it to a file add "\r\n" themselves.
QByteArray Entry(const char* id, const char* name) {
  return MakeEntry(QString::fromLatin1(id), {QString::fromLatin1(name), "1", "/media/disc"});
}

// Rock (with Live) and Rockabilly at the top, Jazz below Music.
const QByteArray kTree = MakeCatalog({{"Rock\\", "", "10", "00000000"},
                                      {"Rock\\Live\\", "Concerts", "8", "00000001"},
                                      {"Rockabilly\\", "", "10", "00000002"},
                                      {"Music\\", "", "10", "00000003"},
                                      {"Music\\Jazz\\", "", "10", "00000004"}},
                                     {Entry("00000000", "rock.mp3"), Entry("00000001", "live.mp3"),
                                      Entry("00000002", "billy.mp3"), Entry("00000004", "jazz.mp3")});

// What the view handed to the folder properties dialog in one call. Tests read it to see which
// defaults the user would have been offered, apart from what the script then answered.
struct Question {
  bool neu;
  QString name, text;
  int icon;
  bool treeHasNodes;
};

// Runs the view against a real working file in the fixture's folder. Tests queue their dialog
// answers first, call a command, then compare the file's bytes, the tree, the list and the
// recorded events.
class FolderCommandTest : public ::testing::Test {
 protected:
  // The hooks replace the dialogs and only record and answer, so a command runs to its end without
  // a user. They are set before a test opens its catalog, so the events of opening are recorded
  // too.
  void SetUp() override {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
    file = fx.path(QStringLiteral("Document 1.tmp"));
    view = std::make_unique<DocumentView>(*fx.core);
    auto& h = view->hooks;
    h.plugStart = [this](const QString& e) { events << e; };
    h.folderProperties = [this](bool neu, const QString& name, const QString& text, int icon, bool nodes) {
      questions.push_back({neu, name, text, icon, nodes});
      // With nothing queued the dialog returns a default FolderProperties, which the commands
      // treat as Cancel. A test that forgets its answer therefore sees no change instead of a
      // blocked run.
      FolderProperties a = answers.empty() ? FolderProperties{} : answers.front();
      if (!answers.empty()) answers.pop_front();
      return a;
    };
    h.pickTarget = [this](const QString& f, const QString& faction) {
      // Joins both arguments into one string, so a single comparison checks the file and the kind
      // of target asked for.
      pickerCalls << f + u'|' + faction;
      // Unlike the queued answers, the target is not used up: it is returned again until the test
      // sets another one. An empty string stands for a cancelled picker.
      return target;
    };
    h.applyEditorChanges = [this] { ++editorFlushes; };
    view->resize(800, 600);
  }

  // Writes the catalog over the same working file and lets the view read it, so a test may call
  // this repeatedly to start again from a known state.
  void open(const QByteArray& catalog) {
    zuvtest::WriteFile(file, catalog);
    view->refreshFromFile(file);
  }
  // Reads the file from disk on each call, so a value kept from before a command can be compared
  // with the state after it.
  QByteArray bytes() { return zuvtest::ReadFile(file); }
  FolderTreeModel* tree() { return view->folderModel(); }
  // Node numbers change when the tree is rebuilt or a new folder sorts earlier, so tests look
  // nodes up by path again instead of keeping a number.
  int node(const QString& fullPath) { return view->nodeOfFullPath(fullPath); }
  // Selects the node, then brings the label and the list into line with it, so that the three
  // agree on one folder before a command starts.
  void select(const QString& fullPath) {
    view->selectFolderNode(node(fullPath));
    view->updateFolderLabel();
    view->showEntries();
  }
  // The first column of the list, top to bottom. With the entries made here that is the file name.
  QStringList rows() {
    QStringList out;
    EntryListModel* m = view->entryModel();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0)).toString();
    return out;
  }
  // Full paths in node order. They carry no trailing backslash, while the records in the catalog
  // and the move targets do: "Rock" here is "Rock\" there.
  QStringList paths() {
    QStringList out;
    for (int n = 0; n < tree()->nodeCount(); ++n) out << tree()->fullPath(n);
    return out;
  }

  // Declared before the view, so it is destroyed after it: the view holds on to this core.
  zuvtest::CoreFixture fx;
  QString file;
  std::unique_ptr<DocumentView> view;
  QStringList events, pickerCalls;
  // Taken from the front, one per properties dialog, so answers must be queued in the order in
  // which the commands will ask.
  std::deque<FolderProperties> answers;
  std::vector<Question> questions;
  QString target;
  int editorFlushes = 0;
};

// --- create --------------------------------------------------------------------------

TEST_F(FolderCommandTest, FirstFolderOfANewDocument) {
  open(NewCatalogBytes());
  // The fields are name, text, icon and a flag. With the flag true the new folder goes below the
  // selected one, with false it goes to the top level.
  answers.push_back({QStringLiteral("CD 1"), QString(), 10, false});
  // Opening the file records events as well. Without clearing them, the exact comparison below
  // would also see those.
  events.clear();
  view->createFolder();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].neu);
  EXPECT_EQ(questions[0].name, QStringLiteral("New Empty Folder"));
  EXPECT_FALSE(questions[0].treeHasNodes);
  // The length is given because the header contains zero bytes, at which a plain C string would
  // end: 5 header bytes, 7 for the path line, 3 for the text line, 10 for the id line and 2 for
  // the blank line make 27. The literal is split after \x1c because the C and D of "CD 1" are hex
  // digits and would be read as part of the escape.
  EXPECT_EQ(bytes(), QByteArray("\x01\x00\x00\x00\x1c" "CD 1\\\r\n2\r\n00000000\r\n\r\n", 27));
  EXPECT_EQ(events, (QStringList{"FOLDERCREATE", "ZUVREFRESHF"}));
  EXPECT_EQ(paths(), QStringList{QStringLiteral("CD 1")});
  EXPECT_EQ(view->folderLabelText(), QStringLiteral("Folder: CD 1"));
}

TEST_F(FolderCommandTest, SubFolderOfTheSelectedFolderIsSelectedAndExpanded) {
  open(kTree);
  view->show();
  select(QStringLiteral("Rock"));
  answers.push_back({QStringLiteral("New Empty Folder"), QStringLiteral("text"), 4, true});
  view->createFolder();
  EXPECT_TRUE(questions[0].treeHasNodes);
  // The new record goes behind the last one and gets the next free id, 00000005 after 00000004.
  // The icon is stored as one character behind the text, 40 above its number: 4 gives a comma
  // (44), 10 gives "2" (50).
  EXPECT_TRUE(bytes().contains("Music\\Jazz\\\r\n2\r\n00000004\r\nRock\\New Empty Folder\\\r\ntext,\r\n00000005\r\n\r\n"));
  // The parent keeps the selection. The new folder is only made visible by expanding the parent.
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rock"));
  EXPECT_TRUE(view->treeView()->isExpanded(tree()->indexOfNode(node(QStringLiteral("Rock")))));
  EXPECT_GE(node(QStringLiteral("Rock\\New Empty Folder")), 0);
}

// The branches the user opened stay open after Create, Edit Properties and a
// refresh from the file (what adding files ends with); a branch left closed
// stays closed. Only the path to the selected folder was open before.
TEST_F(FolderCommandTest, OpenBranchesStayOpenAfterACommand) {
  open(MakeCatalog({{"Rock\\", "", "10", "00000000"},
                    {"Rock\\Live\\", "", "8", "00000001"},
                    {"Rockabilly\\", "", "10", "00000002"},
                    {"Music\\", "", "10", "00000003"},
                    {"Music\\Jazz\\", "", "10", "00000004"},
                    {"Music\\Jazz\\Modern\\", "", "10", "00000005"},
                    {"Zydeco\\", "", "10", "00000006"},
                    {"Zydeco\\Old\\", "", "10", "00000007"}},
                   {Entry("00000002", "billy.mp3")}));
  view->show();
  QTreeView* t = view->treeView();
  // Finds the node by path at the moment of asking, because the commands rebuild the tree and
  // "Blues", for example, moves the nodes that sort after it.
  auto isOpen = [&](const char* path) { return t->isExpanded(tree()->indexOfNode(node(QString::fromLatin1(path)))); };
  // The steps work on one catalog in turn: the second puts Live below Rockabilly, and the third
  // renames that same folder.
  struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"a top-level folder created",
       [&] {
         answers.push_back({QStringLiteral("Blues"), QString(), 10, false});
         view->createFolder();
       }},
      {"a sub-folder created",
       [&] {
         answers.push_back({QStringLiteral("Live"), QString(), 10, true});
         view->createFolder();
       }},
      {"properties edited",
       [&] {
         answers.push_back({QStringLiteral("Rockabillies"), QStringLiteral("text"), 4, false});
         view->editFolderProperties();
       }},
      {"entries added",
       [&] {
         // Appends one more line to the entries at the end of the file, then refreshes from the
         // file as a whole instead of running a folder command.
         zuvtest::WriteFile(file, bytes() + Entry("00000002", "more.mp3") + "\r\n");
         view->refreshFromFile(file);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Opened by the user: Rock, Music and Zydeco, then Zydeco closed again.
    select(QStringLiteral("Rock"));
    for (const char* path : {"Rock", "Music", "Zydeco"})
      t->expand(tree()->indexOfNode(node(QString::fromLatin1(path))));
    // Zydeco was open and is closed again, so a command that merely reopened whatever had once
    // been expanded would fail here.
    t->collapse(tree()->indexOfNode(node(QStringLiteral("Zydeco"))));
    // The id is used because the third step changes the name, and the fourth step would no longer
    // find the folder by its old path.
    view->selectFolderNode(view->nodeOfFolderId(QStringLiteral("00000002")));  // Rockabilly, whatever its name
    const int before = tree()->nodeCount();
    step.run();
    // Stops the step if nodes were lost, since the checks on open branches mean little on a tree
    // that was not rebuilt completely.
    ASSERT_GE(tree()->nodeCount(), before);
    EXPECT_TRUE(isOpen("Rock"));
    EXPECT_TRUE(isOpen("Music"));
    // Jazz has a sub-folder, so it could be expanded, but nobody opened it. Opening Music must not
    // open the levels below it.
    EXPECT_FALSE(isOpen("Music\\Jazz"));
    EXPECT_FALSE(isOpen("Zydeco"));
  }
}

TEST_F(FolderCommandTest, DuplicateOrCancelledCreateChangesNothing) {
  open(kTree);
  const QByteArray before = bytes();
  select(QStringLiteral("Music"));
  // Differs from the existing "Jazz" only in case, which is enough to count as a duplicate. The
  // message shows the path as typed, "Music\jazz".
  answers.push_back({QStringLiteral("jazz"), QString(), 10, true});
  answers.push_back({});  // Cancel
  events.clear();
  view->createFolder();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("Error"));
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("The Folder \"Music\\jazz\" does already exist!"));
  EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);
  view->createFolder();
  EXPECT_EQ(bytes(), before);
  EXPECT_TRUE(events.isEmpty());
  // Still the one message from the duplicate: a cancelled dialog ends the command silently.
  EXPECT_EQ(fx.prompter.told.size(), 1);
}

TEST_F(FolderCommandTest, CreateAndPropertiesKeepTheShownEntriesAndTheirSelection) {
  // The list is not reloaded by these commands: it keeps its rows, shows
  // them from the rewritten file, and the status bar keeps counting them.
  open(MakeCatalog({{"Rock\\", "", "10", "00000000"}, {"Jazz\\", "", "10", "00000001"}},
                   {Entry("00000000", "a.mp3"), Entry("00000000", "b.mp3"), Entry("00000001", "jazz.mp3"),
                    Entry("00000000", "c.mp3")}));
  QString summary;
  // Keeps only the row count and the selected count, so "3 1" means three rows of which one is
  // selected.
  view->hooks.summarize = [&](qint64 rows, qint64 selected, double, double) {
    summary = QStringLiteral("%1 %2").arg(rows).arg(selected);
  };
  select(QStringLiteral("Rock"));
  // Selects row 1 alone, b.mp3. Row intervals are pairs of first and last row, both included.
  view->listView()->selectRowIntervals({{1, 1}});
  const QStringList shown = {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")};
  ASSERT_EQ(rows(), shown);
  struct Step {
    const char* what;
    FolderProperties answer;
    bool create;
  } steps[] = {
      {"a sub-folder", {QStringLiteral("Live"), QString(), 10, true}, true},
      {"a top-level folder", {QStringLiteral("Blues"), QString(), 10, false}, true},
      {"new properties", {QStringLiteral("Rock"), QStringLiteral("Loud"), 4, false}, false},
      {"a new name", {QStringLiteral("Rocks"), QStringLiteral("Loud"), 4, false}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const QByteArray before = bytes();
    answers.push_back(step.answer);
    events.clear();
    if (step.create)
      view->createFolder();
    else
      view->editFolderProperties();
    // Makes sure the command really rewrote the file. Otherwise the unchanged rows and selection
    // below would prove nothing.
    ASSERT_NE(bytes(), before);
    EXPECT_FALSE(events.contains(QStringLiteral("ZUVREFRESHL"))) << "the list is not reloaded";
    // The tree and its label stay with the folder whose rows are shown, also
    // when a new folder sorts before it.
    EXPECT_EQ(view->selectedFolderId(), QStringLiteral("00000000"));
    // Only the beginning is compared, because the last two steps add a text in brackets and then
    // turn the name into "Rocks". The id above is what identifies the folder.
    EXPECT_TRUE(view->folderLabelText().startsWith(QStringLiteral("Folder: Rock")));
    EXPECT_EQ(rows(), shown);
    EXPECT_EQ(view->listView()->selectedRowIntervals(), (QList<QPair<int, int>>{{1, 1}}));
    EXPECT_EQ(summary, QStringLiteral("3 1"));
    // The rows read the rewritten file: its lines, at their new places.
    const auto& shownFrom = view->entryModel()->snapshot();
    ASSERT_TRUE(shownFrom);
    EXPECT_EQ(shownFrom->fileSize(), bytes().size());
    EXPECT_EQ(shownFrom->entryPosition(view->entryModel()->entryOf(1)), bytes().indexOf(Entry("00000000", "b.mp3")));
    // Goes through the selection to the bytes of the line, so a stale position would show up as a
    // wrong or cut line.
    EXPECT_EQ(view->selectedEntryLines(), QList<QByteArray>{Entry("00000000", "b.mp3")});
  }
}

// --- delete --------------------------------------------------------------------------

TEST_F(FolderCommandTest, DeleteAsksThenTakesTheSubTreeAndItsEntries) {
  open(kTree);
  select(QStringLiteral("Rock"));
  const QByteArray before = bytes();
  // No answer is queued for the prompter, which counts as No. The question is recorded all the
  // same.
  view->deleteFolder();  // No
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, QStringLiteral("ZUV"));
  EXPECT_EQ(fx.prompter.asked[0].text,
            QStringLiteral("Are you sure that you want delete the selected Folder,\rall its Sub-Folders and ALL "
                           "contained entries?"));
  EXPECT_EQ(fx.prompter.asked[0].icon, MsgIcon::None);
  EXPECT_EQ(bytes(), before);

  fx.prompter.yesNoAnswers.push_back(true);
  events.clear();
  view->deleteFolder();
  // The remaining folders keep their ids; nothing is renumbered. The entries of Live go too,
  // although only Rock was selected.
  EXPECT_EQ(bytes(), MakeCatalog({{"Rockabilly\\", "", "10", "00000002"},
                                  {"Music\\", "", "10", "00000003"},
                                  {"Music\\Jazz\\", "", "10", "00000004"}},
                                 {Entry("00000002", "billy.mp3"), Entry("00000004", "jazz.mp3")}));
  EXPECT_EQ(events.first(), QStringLiteral("ZUVFOLDERDEL"));
  EXPECT_TRUE(events.contains(QStringLiteral("ZUVREFRESHL")));
  // The next sibling takes the removed folder's place and shows its entries.
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rockabilly"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("billy.mp3")});
}

// A working file too large for its stamp to hide a second change (before
// and after the delete): the list after the delete is shown from the index
// the window had, the gone lines left out, instead of reading the whole file
// again.
TEST_F(FolderCommandTest, AfterADeleteTheListIsShownFromTheIndexTakenOver) {
  QList<QByteArray> entries{Entry("00000000", "rock.mp3"), Entry("00000001", "live.mp3"),
                            Entry("00000002", "billy.mp3")};
  // Adds lines until they come to 17 MiB (17 << 20 = 17,825,792 bytes), counting 2 bytes for each
  // line break. Every thousandth entry belongs to Live, so the lines to be left out are scattered
  // through the file and not just at its start.
  for (qint64 size = 0; size < (17 << 20); size += entries.last().size() + 2)
    entries.append(Entry(entries.size() % 1000 ? "00000004" : "00000001", "jazz.mp3"));
  open(MakeCatalog({{"Rock\\", "", "10", "00000000"},
                    {"Rock\\Live\\", "Concerts", "8", "00000001"},
                    {"Rockabilly\\", "", "10", "00000002"},
                    {"Music\\", "", "10", "00000003"},
                    {"Music\\Jazz\\", "", "10", "00000004"}},
                   entries));
  select(QStringLiteral("Rock"));
  fx.prompter.yesNoAnswers.push_back(true);
  view->deleteFolder();
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rockabilly"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("billy.mp3")});
  const auto& shownFrom = view->entryModel()->snapshot();
  ASSERT_TRUE(shownFrom);
  // Tells the two ways apart: the rows would look the same after a full read, so only this flag
  // shows that the old index was reused.
  EXPECT_TRUE(shownFrom->entriesTakenOver());
  EXPECT_EQ(shownFrom->fileSize(), bytes().size());
  // The line moved forward when the records and entries before it were removed, so the index taken
  // over must hold the new position.
  EXPECT_EQ(shownFrom->entryPosition(view->entryModel()->entryOf(0)), bytes().indexOf(Entry("00000002", "billy.mp3")));
}

TEST_F(FolderCommandTest, AfterADeleteTheTreeSelectsTheSiblingBeforeOrTheParent) {
  open(kTree);
  // One Yes for each of the three deletes below, including the one after the second open.
  fx.prompter.yesNoAnswers = {true, true, true};
  select(QStringLiteral("Rockabilly"));  // the last root (Music, Rock, Rockabilly): the one before
  view->deleteFolder();
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rock"));
  select(QStringLiteral("Music\\Jazz"));  // an only child: its parent
  view->deleteFolder();
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Music"));
  EXPECT_TRUE(rows().isEmpty());
  open(MakeCatalog({{"Only\\", "", "10", "00000000"}}, {}));
  // No folder is selected by hand: after opening, the view already has one selected, here the only
  // one.
  view->deleteFolder();
  EXPECT_EQ(tree()->nodeCount(), 0);
  EXPECT_EQ(view->folderLabelText(), QStringLiteral("Folder: None"));
  // Deleting the last folder leaves exactly the bytes of a new document, with no remains of the
  // folder part.
  EXPECT_EQ(bytes(), NewCatalogBytes());
}

TEST_F(FolderCommandTest, TheDeleteKeyAsksForTheCommandWhateverShiftKeysAreHeld) {
  open(kTree);
  QStringList commands;
  // The key press only asks for the command by its name; carrying it out is up to whoever listens
  // to this signal.
  QObject::connect(view.get(), &DocumentView::commandRequested, [&](const QString& c) { commands << c; });
  for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                  Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, m);
    QApplication::sendEvent(view->treeView(), &press);
  }
  // One request per key press, for no modifier, Shift and Ctrl. sendEvent delivers directly, so
  // the list is complete once the loop ends.
  EXPECT_EQ(commands, QStringList(3, QStringLiteral("folder_delete")));
}

// --- properties ----------------------------------------------------------------------

TEST_F(FolderCommandTest, PropertiesShowTheFolderAndRenameItsSubTree) {
  open(kTree);
  select(QStringLiteral("Rock\\Live"));
  answers.push_back({QStringLiteral("Unplugged"), QStringLiteral("Acoustic"), 19, false});
  events.clear();
  view->editFolderProperties();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_FALSE(questions[0].neu);
  EXPECT_EQ(questions[0].name, QStringLiteral("Live"));
  EXPECT_EQ(questions[0].text, QStringLiteral("Concerts"));
  EXPECT_EQ(questions[0].icon, 8);
  // Path and text change while the id 00000001 stays, which keeps the entries attached without
  // rewriting their lines. Icon 19 is stored as ";" (19 + 40 = 59).
  EXPECT_TRUE(bytes().contains("Rock\\Unplugged\\\r\nAcoustic;\r\n00000001\r\n"));
  EXPECT_EQ(events, QStringList{QStringLiteral("ZUVREFRESHF")}) << "no event of its own, no list reload";
  EXPECT_EQ(view->folderLabelText(), QStringLiteral("Folder: Rock\\Unplugged (Acoustic)"));
}

TEST_F(FolderCommandTest, RenameToAnExistingNameIsRefusedButACaseChangeIsNot) {
  open(kTree);
  select(QStringLiteral("Rock"));
  const QByteArray before = bytes();
  answers.push_back({QStringLiteral("MUSIC"), QString(), 10, false});
  // The same name in other letters. The duplicate check ignores case, so it has to leave out the
  // folder being renamed, or this would be refused as well.
  answers.push_back({QStringLiteral("ROCK"), QString(), 10, false});
  view->editFolderProperties();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("The Folder \"MUSIC\" does already exist!"));
  EXPECT_EQ(bytes(), before);
  view->editFolderProperties();
  EXPECT_TRUE(bytes().contains("ROCK\\\r\n2\r\n00000000\r\nROCK\\Live\\\r\n"));
}

// --- move ----------------------------------------------------------------------------

TEST_F(FolderCommandTest, MoveThroughThePickerSelectsTheTargetAndShowsItsEntries) {
  open(kTree);
  select(QStringLiteral("Rock"));
  // A target is the path of the new parent with a trailing backslash; the moved folder keeps its
  // own name below it.
  target = QStringLiteral("Music\\Jazz\\");
  events.clear();
  view->moveFolder();
  EXPECT_EQ(pickerCalls, QStringList{file + QStringLiteral("|folder")});
  EXPECT_TRUE(bytes().contains("Music\\Jazz\\Rock\\\r\n2\r\n00000000\r\nMusic\\Jazz\\Rock\\Live\\\r\n"));
  EXPECT_EQ(events.first(), QStringLiteral("ZUVFOLDERMOVE"));
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Music\\Jazz"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("jazz.mp3")});
  // To the top level: the first folder stays selected.
  select(QStringLiteral("Music\\Jazz\\Rock"));
  // A single backslash stands for the top level, and after the move CopyMoveTarget is empty, since
  // there is no parent to name.
  target = QStringLiteral("\\");
  view->moveFolder();
  EXPECT_EQ(view->CopyMoveTarget, QString());
  EXPECT_EQ(view->selectedFolderNode(), 0);
  EXPECT_TRUE(paths().contains(QStringLiteral("Rock\\Live")));
}

TEST_F(FolderCommandTest, AfterAMoveTheLabelTheTreeAndTheListShowTheSameFolder) {
  struct Case {
    const char* what;
    const char* source;
    const char* target;
    // Chooses between the picker and the drop, which must leave the window in the same state, as
    // the first and last cases show.
    bool byDrop;
    const char* shown;  // the folder selected, labelled and listed afterwards
    // The entries of the folder shown afterwards. In the top level case that is Jazz itself,
    // because it now sorts before Music and so is the first folder.
    QStringList rows;
  } cases[] = {
      {"picker, below a later folder", "Music\\Jazz", "Rockabilly\\", false, "Rockabilly", {"billy.mp3"}},
      {"picker, below a sub-folder", "Rockabilly", "Rock\\Live\\", false, "Rock\\Live", {"live.mp3"}},
      {"picker, to the top level (the first folder)", "Music\\Jazz", "\\", false, "Jazz", {"jazz.mp3"}},
      {"drop, below a later folder", "Music\\Jazz", "Rockabilly\\", true, "Rockabilly", {"billy.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from the untouched tree, so that the moves do not build on one another.
    open(kTree);
    select(QString::fromLatin1(c.source));
    target = QString::fromLatin1(c.target);
    if (c.byDrop) {
      // Fills in the fields that a drag would leave behind. The name is the part after the last
      // backslash: "Music\Jazz" gives "Jazz".
      view->MoveSourcePath = QString::fromLatin1(c.source);
      view->MoveFolderName = view->MoveSourcePath.section(u'\\', -1);
      view->CopyMoveTarget = target;
      view->moveDraggedFolder();
    } else {
      view->moveFolder();
    }
    EXPECT_EQ(view->selectedFolderPath(), QString::fromLatin1(c.shown));
    const QString label = view->folderLabelText();
    // The label must end after the path or go on with the text in brackets, as in "Folder:
    // Rock\Live (Concerts)". A plain comparison of the beginning would accept Rockabilly for Rock.
    EXPECT_TRUE(label == QStringLiteral("Folder: ") + QString::fromLatin1(c.shown) ||
                label.startsWith(QStringLiteral("Folder: ") + QString::fromLatin1(c.shown) + QStringLiteral(" (")))
        << label.toStdString();
    // The folder whose entries are listed is kept apart from the one selected in the tree, so both
    // are checked.
    EXPECT_EQ(view->shownFolderPath(), QString::fromLatin1(c.shown));
    EXPECT_EQ(rows(), c.rows);
  }
}

TEST_F(FolderCommandTest, RefusedOrCancelledMovesLeaveFileAndTree) {
  open(kTree);
  select(QStringLiteral("Music\\Jazz"));
  const QByteArray before = bytes();
  const QStringList treeBefore = paths();
  target = QString();  // cancelled
  view->moveFolder();
  // Jazz already lies in Music, so the move finds a folder of the same name there, namely itself,
  // and is refused.
  target = QStringLiteral("Music\\");  // its own parent
  events.clear();
  view->moveFolder();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("Error"));
  EXPECT_EQ(fx.prompter.told[0].text,
            QStringLiteral("A Folder with the same name does already exist in the specified target-folder."));
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(paths(), treeBefore);
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Music\\Jazz"));
  EXPECT_TRUE(events.isEmpty());
}

TEST_F(FolderCommandTest, MoveByDropAlwaysLeavesTheTreeBuilt) {
  open(kTree);
  // Refused: onto its own sub-folder.
  view->MoveSourcePath = QStringLiteral("Rock");
  view->MoveFolderName = QStringLiteral("Rock");
  view->CopyMoveTarget = QStringLiteral("Rock\\Live\\");
  view->moveDraggedFolder();
  // value(0) gives an empty record if no message was told, so a missing message fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(fx.prompter.told.value(0).text, QStringLiteral("A Folder cannot be a Sub-Folder of itself!"));
  EXPECT_EQ(tree()->nodeCount(), 5);
  EXPECT_TRUE(view->MovedFolderPath.isEmpty());
  // Done: the target is selected with its entries.
  view->CopyMoveTarget = QStringLiteral("Rockabilly\\");
  view->moveDraggedFolder();
  EXPECT_EQ(tree()->nodeCount(), 5);
  // Holds the target path, not the new path of the moved folder, and stayed empty after the
  // refusal above.
  EXPECT_EQ(view->MovedFolderPath, QStringLiteral("Rockabilly\\"));
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rockabilly"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("billy.mp3")});
  EXPECT_TRUE(paths().contains(QStringLiteral("Rockabilly\\Rock\\Live")));
}

// --- damaged catalogs ---------------------------------------------------------------

TEST_F(FolderCommandTest, AFolderWhoseParentHasNoRecordIsFoundByItsOwnPath) {
  // The tree shows "C\D\" below A; the commands still reach its record.
  open(MakeCatalog({{"A\\", "", "10", "00000001"}, {"C\\D\\", "Text", "10", "00000002"}},
                   {Entry("00000001", "a.mp3"), Entry("00000002", "d.mp3")}));
  select(QStringLiteral("A\\D"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("d.mp3")});
  answers.push_back({QStringLiteral("E"), QStringLiteral("Text"), 10, false});
  view->editFolderProperties();
  EXPECT_TRUE(bytes().contains("C\\E\\\r\nText2\r\n00000002\r\n"));
  fx.prompter.yesNoAnswers.push_back(true);
  // In the tree the folder is still reached below A, now under its new name.
  select(QStringLiteral("A\\E"));
  view->deleteFolder();
  EXPECT_EQ(bytes(), MakeCatalog({{"A\\", "", "10", "00000001"}}, {Entry("00000001", "a.mp3")}));
}

TEST_F(FolderCommandTest, AWorkingFileThatCannotBeRewrittenIsReportedAndKept) {
  open(kTree);
  select(QStringLiteral("Rock"));
  // A directory now occupies the name tempfile.tmp, so no file of that name can be written there
  // and rewriting the catalog fails.
  ASSERT_TRUE(QDir(fx.dir.path()).mkdir(QStringLiteral("tempfile.tmp")));
  const QByteArray before = bytes();
  answers.push_back({QStringLiteral("New"), QString(), 10, false});
  view->createFolder();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV-Error"));
  EXPECT_TRUE(fx.prompter.told[0].text.endsWith(QStringLiteral("The file is as it was.")));
  EXPECT_EQ(bytes(), before);
  // The tree must not show the new folder either, since the file does not contain it.
  EXPECT_EQ(tree()->nodeCount(), 5);
}

// --- tree events ---------------------------------------------------------------------

TEST_F(FolderCommandTest, ClicksReloadAndCollapsingAboveTheShownFolderFlushesTheEditor) {
  open(kTree);
  view->show();
  select(QStringLiteral("Rock\\Live"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("live.mp3")});
  // Collapsing a folder that is not above the shown one changes only the tree.
  const QModelIndex music = tree()->indexOfNode(node(QStringLiteral("Music")));
  // Expanded first because collapsing a branch that is already closed does nothing in Qt, and the
  // handler under test would not run.
  view->treeView()->expand(music);
  view->treeView()->collapse(music);
  EXPECT_EQ(editorFlushes, 0);
  // Collapsing Rock hides the shown folder: editor changes first, then Rock.
  const QModelIndex rock = tree()->indexOfNode(node(QStringLiteral("Rock")));
  view->treeView()->expand(rock);
  view->treeView()->collapse(rock);
  // Collapsing moves the selection from Rock\Live up to Rock, and the open editor changes belong
  // to an entry of the old list, so they are applied once before it is replaced.
  EXPECT_EQ(editorFlushes, 1);
  EXPECT_EQ(view->selectedFolderPath(), QStringLiteral("Rock"));
  EXPECT_EQ(view->shownFolderPath(), QStringLiteral("Rock"));
  EXPECT_EQ(rows(), QStringList{QStringLiteral("rock.mp3")});
  // A click on the selected node lists its entries again.
  events.clear();
  // The rectangle is in viewport coordinates, which is why the mouse events go to the viewport and
  // not to the tree widget itself.
  const QRect r = view->treeView()->visualRect(rock);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(r.center()), view->treeView()->viewport()->mapToGlobal(QPointF(r.center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // On release the left button is the one that changed but is no longer held, hence LeftButton
  // followed by NoButton.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(r.center()),
                      view->treeView()->viewport()->mapToGlobal(QPointF(r.center())), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view->treeView()->viewport(), &press);
  QApplication::sendEvent(view->treeView()->viewport(), &release);
  // Rock was selected before the click, so the selection does not change; the reload has to come
  // from the click itself.
  EXPECT_TRUE(events.contains(QStringLiteral("ZUVREFRESHL")));
}

TEST_F(FolderCommandTest, ExpandAndCollapseAllOnAnEmptyTreeOnlySetTheStatus) {
  QStringList statuses;
  fx.core->statusHook = [&](const QString& s) { statuses << s; };
  open(NewCatalogBytes());
  statuses.clear();
  view->expandAllFolders();
  view->collapseAllFolders();
  view->expandSelectedFolder();
  view->collapseSelectedFolder();
  // Four texts from four calls: expanding and collapsing everything each set a status and clear it
  // again, while the two commands for the selected folder do nothing without a selection.
  EXPECT_EQ(statuses, (QStringList{"Expanding Folder(s)...", "", "Collapsing Folder(s)...", ""}));
}

}  // namespace

// The tests create widgets, which need a QApplication first, so this program has its own main.
int main(int argc, char** argv) {
  // Lets the tests run without a display, but keeps a platform set from outside. It must come
  // before the QApplication, which loads the platform plugin when it is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
