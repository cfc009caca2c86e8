/*
 * Checks drag and drop in a document window, from the payload text to the changed catalog file.
 * The first tests build payloads, read them back and parse them; the rest open a small catalog
 * with the folders Music and Photos and send real Qt drop events to the tree or the list. A drop
 * is handled from the event queue, so the helpers process events before returning. The results are
 * read from the prompter's messages, the host's records, the view and the bytes of the working
 * file. Each call of open() starts again from a fresh window and file.
 */
#include "documenthost.h"
#include "documentview.h"
#include "documentwindow.h"
#include "dragdrop.h"
#include "dragpayload.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "foldertreemodel.h"

#include "catalog/catalog.h"
#include "session/documenttable.h"
#include "layouts/columnlayouts.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTableView>
#include <QTreeView>
#include <QUrl>

#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

class Host : public DocumentHost {
 public:
  void status(const QString&) override {}
  void PLUGSTART(const QString& e) override { events << e; }
  bool SaveDoc(DocumentWindow&) override { return true; }
  void dispatch(const QString&) override {}
  void enableForSelection(QChar, QChar, QChar, QChar, bool) override {}
  void summarizeCounts(qint64, qint64, double, double) override {}
  void setMenuEnabled(const QString&, bool) override {}
  void setMenuChecked(const QString&, bool) override {}
  void documentClosed(DocumentWindow&) override {}
  // Stands in for the user's pick: "copy", "move", or an empty text when the menu is dismissed.
  // The count shows whether the menu was reached at all.
  QString popupCopyMoveMenu(const QPoint&) override {
    ++popups;
    return choice;
  }
  void addDroppedFiles(const QStringList& paths) override { dropped << paths; }
  QStringList events;
  QString choice;
  int popups = 0;
  QList<QStringList> dropped;
};

// Builds an entry line in which just the folder id and the name vary, so whole files can be
// compared byte by byte.
QByteArray Entry(const char* id, const char* name) {
  return MakeEntry(QString::fromLatin1(id),
                   {QString::fromLatin1(name), "100", "/media/DISC1/Music", "DISC1", "0", "Disc", "01-02-2003"});
}
// Files an entry line under another folder by replacing the id at its start: In("00000002", B) is
// b.mp3 in Photos. The new id must be as long as the one it replaces.
QByteArray In(const char* id, const QByteArray& line) { return QByteArray(id) + line.mid(kFolderIdLength); }

// Music has the id 00000001 and Photos 00000002; entries belong to a folder by these ids and not
// by its name.
QByteArray Catalog(const QList<QByteArray>& entries) {
  return MakeCatalog({{"Music\\", "", "10", "00000001"}, {"Photos\\", "", "10", "00000002"}}, entries);
}

// Both entries are in Music, so a freshly opened window lists a.mp3 in row 0 and b.mp3 in row 1.
const QByteArray A = Entry("00000001", "a.mp3");
const QByteArray B = Entry("00000001", "b.mp3");

class DragDropTest : public ::testing::Test {
 public:
  void SetUp() override {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
  }
  // Can be called repeatedly in one test. The new window is built before the old one is destroyed,
  // and the file is written before refreshView() reads it.
  void open(const QByteArray& catalog) {
    w = std::make_unique<DocumentWindow>(*fx.core, table, &host);
    w->setWorkingFile(fx.path(QStringLiteral("Document 1.tmp")));
    w->setCaption(QStringLiteral("Document 1"));
    zuvtest::WriteFile(w->workingFile(), catalog);
    // Looks w up at each call, so the source follows a later open().
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return w.get(); });
    // The window needs a size and has to be shown so that folders and rows have rectangles a drop
    // can aim at.
    w->resize(800, 600);
    w->show();
    w->refreshView();  // Music is selected and listed
    // Drops the events of the opening itself, so a test sees just those caused by its own action.
    host.events.clear();
  }
  QByteArray file() const { return zuvtest::ReadFile(w->workingFile()); }
  DocumentView& view() { return *w->view(); }
  QStringList rows() {
    QStringList out;
    EntryListModel* m = view().entryModel();
    for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0)).toString();
    return out;
  }
  void selectRow(int row) { view().listView()->selectRowIntervals({{row, row}}); }
  // Returns the node with exactly this path, or -1. Tests use the -1 also to show that a folder
  // has left its old place.
  int nodeNamed(const QString& path) {
    for (int n = 0; n < view().folderModel()->nodeCount(); ++n)
      if (view().folderModel()->fullPath(n) == path) return n;
    return -1;
  }
  // A drop as the platform delivers it: onto a viewport at a point, then the
  // queued handler runs.
  void dropOn(QWidget* viewport, const QPoint& at, QMimeData* data) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QApplication::processEvents();
    delete data;
  }
  // Aims at the middle of the folder's row. The ASSERT is possible because the helper returns
  // void.
  void dropOnFolder(const QString& path, QMimeData* data) {
    QTreeView* tree = view().treeView();
    const int node = nodeNamed(path);
    ASSERT_GE(node, 0) << path.toStdString();
    const QRect r = tree->visualRect(view().folderModel()->indexOfNode(node));
    dropOn(tree->viewport(), r.center(), data);
  }
  void dropOnList(QMimeData* data) {
    QWidget* vp = view().listView()->reportView()->viewport();
    dropOn(vp, vp->rect().center(), data);
  }
  // The defaults describe the Music folder of the test catalog, so a case usually names just the
  // marker and the working file it wants to vary.
  QMimeData* payload(QChar marker, const QString& workingFile, const QString& folder = QStringLiteral("Music"),
                     const QString& tag = QStringLiteral("00000001")) {
    return DragPayloadMimeData(DragPayloadText(marker, workingFile, folder, tag));
  }

  zuvtest::CoreFixture fx;
  DocumentTable table;
  Host host;
  // Declared last so that the window is destroyed before the host, table and core it refers to.
  std::unique_ptr<DocumentWindow> w;
};

}  // namespace

// --- the payload ---------------------------------------------------------------

TEST(DragPayload, RoundTripsThroughTheDataObjectAndSplitsAtTheFolderOfTheTree) {
  struct Case {
    const char* why;
    QChar marker;
    QString workingFile, path, tag;
  };
  const QList<Case> cases = {
      {"plain", u'#', "/home/u/.zuv/Document 1.tmp", "Music\\Rock", "Live00000007"},
      {"entries", u'/', "/tmp/D.tmp", "Music", "00000001"},
      {"stars in the working file, path and folder text", u'#', "/tmp/a*b.tmp", "Mu*sic\\R*ck", "L*ve00000007"},
      {"letters beyond ASCII and a control-free high byte", u'/', QString::fromUtf8("/tmp/Käse.tmp"),
       QString::fromUtf8("Música\\Ñ"), QString::fromUtf8("été00000003")},
      {"empty folder text", u'#', "/tmp/x.tmp", "Root", "00000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<QMimeData> data(DragPayloadMimeData(DragPayloadText(c.marker, c.workingFile, c.path, c.tag)));
    // Other programs see no text in it.
    EXPECT_FALSE(data->hasText());
    QString text;
    ASSERT_TRUE(ReadDragPayload(data.get(), &text));
    EXPECT_EQ(text, DragPayloadText(c.marker, c.workingFile, c.path, c.tag));
    // Stars may occur inside the fields, as in "/tmp/a*b.tmp", so they cannot tell by themselves
    // where a field ends. The callback stands for the tree: it accepts the one path and tag that
    // exist, and the split must be found with its help.
    const DroppedPayload p = ParseDragPayload(
        text, c.workingFile, [&](const QString& path, const QString& tag) { return path == c.path && tag == c.tag; });
    EXPECT_EQ(p.marker, c.marker);
    EXPECT_TRUE(p.fromThisDocument);
    EXPECT_EQ(p.folderPath, c.path);
    EXPECT_EQ(p.folderTag, c.tag);
    // The working file is compared without regard to case.
    EXPECT_TRUE(ParseDragPayload(text, c.workingFile.toUpper()).fromThisDocument);
    // One added character makes it another document.
    EXPECT_FALSE(ParseDragPayload(text, c.workingFile + QStringLiteral("x")).fromThisDocument);
  }
}

TEST(DragPayload, TextAndFilesOfOtherProgramsAreNoPayload) {
  QMimeData text;
  // Looks like a payload but is plain text. The kind of the data decides, not its content, so text
  // dragged from an editor is never taken for a folder.
  text.setText(QStringLiteral("#/tmp/x.tmp*Music*00000001"));
  EXPECT_FALSE(ReadDragPayload(&text, nullptr));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))});
  EXPECT_FALSE(ReadDragPayload(&files, nullptr));
  EXPECT_FALSE(ReadDragPayload(nullptr, nullptr));
}

TEST_F(DragDropTest, DragsStartingHereCarryTheSelectedFolder) {
  open(Catalog({A, B}));
  DocumentDragDrop& dd = w->dragDrop();
  // The caller owns the returned data, hence the unique_ptrs.
  std::unique_ptr<QMimeData> folder(dd.folderDragData());
  std::unique_ptr<QMimeData> entries(dd.entriesDragData());
  QString text;
  ASSERT_TRUE(ReadDragPayload(folder.get(), &text));
  EXPECT_EQ(text, DragPayloadText(kFolderMarker, w->workingFile(), "Music", "00000001"));
  ASSERT_TRUE(ReadDragPayload(entries.get(), &text));
  // The text names the folder and not the selected rows; apart from the marker it equals the
  // folder payload. Which entries are meant has to come from the list's selection.
  EXPECT_EQ(text, DragPayloadText(kEntriesMarker, w->workingFile(), "Music", "00000001"));

  // An empty list carries nothing.
  view().selectFolderNode(nodeNamed("Photos"));
  view().showEntries();
  ASSERT_TRUE(rows().isEmpty());
  // With no rows there is nothing to carry, so callers have to expect a null pointer.
  EXPECT_EQ(dd.entriesDragData(), nullptr);
}

// --- drops that are refused ----------------------------------------------------

TEST_F(DragDropTest, RefusedDropsTellWhyAndLeaveTreeListAndFileAsTheyWere) {
  struct Case {
    const char* why;
    bool onTree;
    // A function and not a ready payload, because dropOn() deletes the data and the working file's
    // name is known only after open().
    std::function<QMimeData*(DragDropTest&)> data;
    QString title, text;  // empty: refused without a message
  };
  const QString other = QStringLiteral("/elsewhere/Document 2.tmp");
  // Where a payload lands changes the answer. On the tree, anything from another document gets the
  // same message. On the list, a folder is refused with one text whichever document it comes from,
  // while entries of another document are ignored silently.
  const QList<Case> cases = {
      {"a folder of another document on the tree", true,
       [&](DragDropTest& t) { return t.payload(kFolderMarker, other); }, "Error!",
       "You cannot Drag And Drop out of another ZUV-Document!"},
      {"entries of another document on the tree", true,
       [&](DragDropTest& t) { return t.payload(kEntriesMarker, other); }, "Error!",
       "You cannot Drag And Drop out of another ZUV-Document!"},
      {"an unknown marker on the tree", true,
       [](DragDropTest& t) { return t.payload(u'?', t.w->workingFile()); }, "Error!", "Unknown Drag And Drop Format!"},
      {"plain text on the tree", true,
       [](DragDropTest&) {
         auto* d = new QMimeData;
         d->setText(QStringLiteral("hello"));
         return d;
       },
       "", ""},
      {"files on the tree", true,
       [](DragDropTest&) {
         auto* d = new QMimeData;
         d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))});
         return d;
       },
       "", ""},
      {"a folder on the list", false, [](DragDropTest& t) { return t.payload(kFolderMarker, t.w->workingFile()); }, "Error!",
       "A Folder cannot been copied into an Entry List!"},
      {"a folder of another document on the list", false,
       [&](DragDropTest& t) { return t.payload(kFolderMarker, other); }, "Error!",
       "A Folder cannot been copied into an Entry List!"},
      {"entries on their own list", false, [](DragDropTest& t) { return t.payload(kEntriesMarker, t.w->workingFile()); },
       "Error", "Yo cannot copy / move entries if source and target are the same objects!"},
      {"entries of another document on the list", false,
       [&](DragDropTest& t) { return t.payload(kEntriesMarker, other); }, "", ""},
      {"an unknown marker on the list", false, [](DragDropTest& t) { return t.payload(u'?', t.w->workingFile()); }, "Error",
       "There was an error during an incoming Drag and Drop event!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    open(Catalog({A, B}));
    selectRow(1);
    fx.prompter.told.clear();
    // With "move" waiting as the answer, a drop that was wrongly let through would change the
    // file; the zero pop-up count shows that the refusal comes before the menu.
    host.choice = QStringLiteral("move");
    host.popups = 0;
    if (c.onTree)
      dropOnFolder("Photos", c.data(*this));
    else
      dropOnList(c.data(*this));
    if (c.text.isEmpty()) {
      EXPECT_TRUE(fx.prompter.told.isEmpty());
    } else {
      // Stops here on a wrong count, because the next checks index the first message.
      ASSERT_EQ(fx.prompter.told.size(), 1);
      EXPECT_EQ(fx.prompter.told[0].title, c.title);
      EXPECT_EQ(fx.prompter.told[0].text, c.text);
      EXPECT_EQ(fx.prompter.told[0].icon, MsgIcon::Critical);
    }
    EXPECT_EQ(host.popups, 0);
    EXPECT_EQ(file(), Catalog({A, B}));
    EXPECT_TRUE(host.events.isEmpty());
    EXPECT_TRUE(host.dropped.isEmpty());
    EXPECT_EQ(view().selectedFolderNode(), nodeNamed("Music"));
    EXPECT_EQ(rows(), (QStringList{"a.mp3", "b.mp3"}));
    EXPECT_EQ(view().listView()->selectedRowCount(), 1);
    // No folder may stay marked as the drop target once the drop is over.
    EXPECT_EQ(w->dragDrop().dropHighlight(), -1);
  }
}

// --- entries dropped on a folder ----------------------------------------------

TEST_F(DragDropTest, EntriesDroppedOnAFolderAreCopiedOrMovedAsChosenInThePopUp) {
  // The result is written at the end of the entries. Moving b.mp3 turns A, B into A and B under
  // Photos; copying keeps both lines and adds a third. A dismissed menu raises no event, not even
  // the refresh.
  struct Case {
    const char* choice;
    QByteArray after;
    QStringList events;
  };
  const QList<Case> cases = {
      {"move", Catalog({A, In("00000002", B)}), {"ENTRYMOVE", "ZUVREFRESHL"}},
      {"copy", Catalog({A, B, In("00000002", B)}), {"ENTRYCOPY", "ZUVREFRESHL"}},
      {"", Catalog({A, B}), {}},  // the pop-up dismissed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    open(Catalog({A, B}));
    selectRow(1);
    host.choice = QString::fromLatin1(c.choice);
    host.popups = 0;
    // The payload is made while Music is still the listed folder and row 1 is selected, so b.mp3
    // is the entry that travels.
    dropOnFolder("Photos", w->dragDrop().entriesDragData());
    EXPECT_EQ(host.popups, 1);
    EXPECT_TRUE(fx.prompter.told.isEmpty());
    EXPECT_EQ(file(), c.after);
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(view().selectedFolderNode(), nodeNamed("Music"));  // the tree keeps its selection
  }
}

// A folder dropped on a folder moves below it, as Folder > Move does; the
// Entries menu's Copy and Move take their target from the folder picker.
TEST_F(DragDropTest, AFolderDroppedOnAFolderMovesBelowIt) {
  open(Catalog({A, B}));
  dropOnFolder("Photos", w->dragDrop().folderDragData());
  EXPECT_TRUE(fx.prompter.told.isEmpty());
  EXPECT_TRUE(file().contains("Photos\\Music\\\r\n"));
  EXPECT_GE(nodeNamed("Photos\\Music"), 0);
  EXPECT_EQ(nodeNamed("Music"), -1);
  EXPECT_EQ(view().selectedFolderNode(), nodeNamed("Photos"));  // the target, as after Folder > Move
}

TEST_F(DragDropTest, CopyAndMoveCommandsTakeTheirTargetFromThePicker) {
  const struct {
    const char* action;
    // The picker answers with the folder id followed by a backslash, and with an empty text when
    // cancelled.
    QString target;
    QByteArray after;
  } cases[] = {
      {"copy", QStringLiteral("00000002\\"), Catalog({A, B, In("00000002", B)})},
      {"move", QStringLiteral("00000002\\"), Catalog({A, In("00000002", B)})},
      {"move", QString(), Catalog({A, B})},  // the picker cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    open(Catalog({A, B}));
    QStringList asked;
    // Replaces the folder picker and notes what it was asked. The hook belongs to the view of the
    // current window, so it is set again after each open().
    view().hooks.pickTarget = [&](const QString& file, const QString& faction) {
      asked << file << faction;
      return c.target;
    };
    selectRow(1);
    if (QLatin1String(c.action) == QLatin1String("copy"))
      w->copySelectedEntries();
    else
      w->moveSelectedEntries();
    // Two strings mean that the picker was asked exactly once, also in the cancelled case.
    EXPECT_EQ(asked, (QStringList{w->workingFile(), QStringLiteral("entry")}));
    EXPECT_EQ(file(), c.after);
  }
}

TEST_F(DragDropTest, ADropOnEmptySpaceOfTheTreeDoesNothing) {
  open(Catalog({A, B}));
  selectRow(0);
  host.choice = QStringLiteral("move");
  QTreeView* tree = view().treeView();
  // Three pixels above the bottom edge, well below the two top-level folders in a window 600 high,
  // so no folder lies under the pointer. The waiting "move" would show up if the drop were taken.
  dropOn(tree->viewport(), QPoint(5, tree->viewport()->height() - 3), w->dragDrop().entriesDragData());
  EXPECT_EQ(host.popups, 0);
  EXPECT_TRUE(fx.prompter.told.isEmpty());
  EXPECT_EQ(file(), Catalog({A, B}));
}

// --- files from the desktop ------------------------------------------------------

// Each list style takes drops and starts a drag of the selected rows by
// the mouse, the icon and list styles too (the list view's own modes would
// switch both off).
TEST_F(DragDropTest, EveryListStyleTakesDropsAndStartsDrags) {
  open(Catalog({A}));
  int started = 0;
  // Counts the starts in place of a real drag, which would run its own loop and wait for the
  // mouse.
  view().listView()->dragStarter = [&] { ++started; };
  // Mode 0 comes twice to check that a style still works after the others have been shown.
  for (int mode : {0, 1, 2, 3, 0}) {
    SCOPED_TRACE(mode);
    view().setListViewMode(mode);
    QApplication::processEvents();
    // Fetched anew in each round, since the style decides which view is current.
    QAbstractItemView* v = view().listView()->currentView();
    EXPECT_TRUE(v->viewport()->acceptDrops());
    selectRow(0);
    const QPoint from = v->visualRect(v->model()->index(0, 0)).center();
    ASSERT_TRUE(v->viewport()->rect().contains(from));
    // Qt starts a drag once the pointer has gone further than the start distance. With a distance
    // of 10 this moves it 20 pixels.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 10, 0);
    const int before = started;
    QMouseEvent press(QEvent::MouseButtonPress, from, v->viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    for (int k = 0; k < 2; ++k) {  // the first move begins the drag, the second starts it
      QMouseEvent move(QEvent::MouseMove, to, v->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(v->viewport(), &move);
    }
    // Lets go of the button so that the press does not carry over into the next style.
    QMouseEvent release(QEvent::MouseButtonRelease, to, v->viewport()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &release);
    EXPECT_EQ(started, before + 1);
  }
}

TEST_F(DragDropTest, DesktopFilesDroppedOnTheListGoToTheFileAddingList) {
  open(Catalog({A}));
  auto* data = new QMimeData;
  // The web address is left out because it names no local file. "/data/b" is still handed on,
  // although it has no extension.
  data->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/a.mp3")), QUrl::fromLocalFile(QStringLiteral("/data/b")),
                 QUrl(QStringLiteral("https://example.org/c.mp3"))});
  dropOnList(data);
  ASSERT_EQ(host.dropped.size(), 1);
  EXPECT_EQ(host.dropped[0], (QStringList{"/data/a.mp3", "/data/b"}));  // the list drops what has no extension
  EXPECT_TRUE(fx.prompter.told.isEmpty());

  // A folder payload with files: the message, then the files still go.
  host.dropped.clear();
  data = payload(kFolderMarker, w->workingFile());
  data->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/a.mp3"))});
  dropOnList(data);
  // The prompter was empty before this drop, so the one message belongs to the folder payload; it
  // does not stop the files.
  EXPECT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(host.dropped, QList<QStringList>{QStringList{"/data/a.mp3"}});
}

TEST_F(DragDropTest, AWindowWithoutFoldersOpensTheFileAddingListWithoutTheDroppedFiles) {
  open(MakeCatalog({}, {}));
  ASSERT_EQ(view().folderCount(), 0);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QStringLiteral("/data/a.mp3"))});
  dropOnList(data);
  // One call with an empty list, which differs from no call at all: the file-adding list opens,
  // but the dropped path is not passed on.
  EXPECT_EQ(host.dropped, QList<QStringList>{QStringList{}});
}

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks the platform plugin. Offscreen lets the
  // windows be shown and hit by events without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
