/*
 * Drives the entry editor of a document window through its controls and checks what it shows,
 * buffers and finally writes. A test opens a catalog, starts the editor, types into fields and
 * steps on; stepping puts an edited entry into a buffer under its original line, and leaving the
 * editor or running another command writes the buffer to the working file. Expected files are made
 * by splicing single edited lines into the original bytes, so an unwanted change elsewhere fails
 * as well. The fixture holds the window, the fake host and the original catalog that the tests
 * compare against.
 */
#include "documenthost.h"
#include "documentview.h"
#include "documentwindow.h"
#include "entryeditor.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "flatlook.h"

#include "editor/editorfields.h"
#include "session/documenttable.h"
#include "search/searchengine.h"
#include "search/searchpreparation.h"
#include "layouts/columnlayouts.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace zuv;
using zuvtest::MakeCatalog;
using zuvtest::MakeEntry;

namespace {

// Plays the program around the window. Most calls are ignored; status texts and the bytes present
// at a save are kept.
class FakeHost : public DocumentHost {
 public:
  void status(const QString& text) override { statuses.append(text); }
  void PLUGSTART(const QString&) override {}
  // Reads the file at the moment of the save, which shows whether pending edits had been written
  // by then. Clearing the changed flag and returning true makes it look like a save that worked.
  bool SaveDoc(DocumentWindow& w) override {
    savedBytes = zuvtest::ReadFile(w.workingFile());
    w.setChanged(false);
    return true;
  }
  void dispatch(const QString&) override {}
  void enableForSelection(QChar, QChar, QChar, QChar, bool) override {}
  void summarizeCounts(qint64, qint64, double, double) override {}
  void setMenuEnabled(const QString&, bool) override {}
  void setMenuChecked(const QString&, bool) override {}
  void documentClosed(DocumentWindow&) override {}
  QStringList statuses;
  QByteArray savedBytes;
};

// The columns of an audio entry after the folder id. The id is field 0 of a line, so field n
// stands at index n - 1 in this list. The track is stored with two digits, "07", while the editor
// shows 7.
QStringList Audio(const QString& name, const QString& title) {
  return {name, "4096", "/music", "DISC1", "0", "CD: MP3", "01-02-2003", "Audio: Album", title, "Artist", "Album",
          "Rock", "Prod", "Cool, Fast", "07", "1997", "Comment", "", "3:12", "128", "44100", "Stereo"};
}
// A document with values that are easily lost: an empty date, a producer although it is no audio
// file, a track and a year of "0", and the genre "<unknown>".
QStringList Document(const QString& name) {
  return {name, "12", "/docs", "DISC1", "1", "HD", "", "Document: Text", "", "", "", "<unknown>",
          "Producer", "", "0", "0", "c", "Notes", "", "0", "0", ""};
}

class EntryEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
    // The core's own status texts join those sent to the host.
    fx.core->statusHook = [this](const QString& t) { host.statuses.append(t); };
  }

  // A document window on a catalog of one folder; names sort in the order
  // given, so rows are in this order.
  DocumentWindow& open(const QList<QByteArray>& entries) {
    // Assigning here replaces the window of an earlier call, so tests with several cases start
    // each one with a fresh editor and an empty buffer.
    window = std::make_unique<DocumentWindow>(*fx.core, table, &host);
    window->setWorkingFile(fx.path("Document 1.tmp"));
    // Kept as the reference: most tests compare the working file with these bytes, or with a copy
    // in which single lines were replaced.
    original = MakeCatalog({{"Music\\", "", "10", "00000001"}}, entries);
    zuvtest::WriteFile(window->workingFile(), original);
    window->resize(900, 700);
    window->refreshView();
    return *window;
  }
  // An audio entry, a document and another audio entry. Positions in the editor count from 1, so
  // position p shows lines[p - 1].
  DocumentWindow& openStandard() {
    lines = {MakeEntry("00000001", Audio("a.mp3", "First")), MakeEntry("00000001", Document("b.txt")),
             MakeEntry("00000001", Audio("c.mp3", "Third"))};
    return open(lines);
  }
  EntryEditor& ed() { return *window->editor(); }
  // The cast is unchecked, so ask only for fields shown in a line edit. The content type, medium
  // and genre are combo boxes and have accessors of their own.
  QLineEdit* text(int field) { return static_cast<QLineEdit*>(ed().fieldControl(field)); }
  QByteArray file() { return zuvtest::ReadFile(window->workingFile()); }
  // Switches back to the first tab and lets the window react. The editor then writes its pending
  // edits, so file() can be compared right after this call.
  void leaveEditor() {
    window->view()->setCurrentTab(0);
    window->followTab();
  }
  // Each pair is a first and a last row, both included and counted from 0.
  void select(const QList<QPair<int, int>>& rows) { window->view()->listView()->selectRowIntervals(rows); }
  // Gives the line as it should be stored after editing one field. Splitting leaves the folder id
  // in part 0, so the field number is the index here, without the - 1 that the lists above need.
  QByteArray withField(const QByteArray& line, int field, const QString& value) {
    QList<QByteArray> parts = line.split('\x01');
    parts[field] = value.toUtf8();
    return parts.join('\x01');
  }

  // The window is declared after the core, the table and the host it uses, and is therefore
  // destroyed before them.
  zuvtest::CoreFixture fx;
  DocumentTable table;
  FakeHost host;
  std::unique_ptr<DocumentWindow> window;
  QByteArray original;
  QList<QByteArray> lines;
};

TEST_F(EntryEditorTest, SetUpFillsTheListsOncePerWindow) {
  openStandard();
  // The editor object exists as soon as the window does, but its lists stay unfilled until the
  // editor is first started.
  EXPECT_FALSE(ed().initialized());
  window->startEditor();
  ASSERT_TRUE(ed().initialized());
  EXPECT_TRUE(host.statuses.contains("Initializing Editor..."));
  // The second round starts the editor again in the same window. Filling the lists twice would
  // double the counts, for instance 30 content types to 60.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ed().contentTypeBox()->count(), 30);
    EXPECT_EQ(ed().mediumBox()->count(), 12);
    EXPECT_EQ(ed().genreBox()->count(), 144);
    leaveEditor();
    window->startEditor();
  }
  EXPECT_EQ(ed().contentTypeBox()->itemText(29), "unknown");
  EXPECT_TRUE(ed().genreBox()->findText("Trash Metal") >= 0);
  EXPECT_EQ(ed().styleList()->topLevelItemCount(), 26);
  EXPECT_TRUE(ed().mediumBox()->isEditable());
  // The flat look of the window reaches the editor's fields.
  EXPECT_TRUE(IsFlattened(text(FieldTitle)));
  EXPECT_TRUE(IsFlattened(ed().contentTypeBox()));
}

TEST_F(EntryEditorTest, ShowsEveryFieldWithItsFormat) {
  openStandard();
  window->startEditor();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 3");
  EXPECT_EQ(ed().changesLabel()->text(), "(no changes made yet)");
  EXPECT_EQ(ed().controlText(FieldName), "a.mp3");
  EXPECT_EQ(ed().controlText(FieldPath), "/music");
  // The stored 4096 is shown with its thousands grouped.
  EXPECT_EQ(ed().controlText(FieldSize), "4 096");
  EXPECT_EQ(ed().controlText(FieldReadOnly), "Read-only: No");
  // Display and storage differ: "07" is shown as 7, and the bitrate and frequency gain a unit. The
  // editor must undo this on the way back, or looking at an entry would change it.
  EXPECT_EQ(ed().controlText(FieldTrack), "7");
  EXPECT_EQ(ed().controlText(FieldBitrate), "128 kbps");
  EXPECT_EQ(ed().controlText(FieldFrequency), "44100 hz");
  EXPECT_EQ(ed().controlText(FieldContentType), "Audio: Album");
  EXPECT_EQ(ed().controlText(FieldGenre), "Rock");
  // Audio fields on, the description off.
  EXPECT_TRUE(text(FieldArtist)->isEnabled());
  EXPECT_FALSE(text(FieldDescription)->isEnabled());
  EXPECT_FALSE(ed().backButton()->isEnabled());
  EXPECT_TRUE(ed().nextButton()->isEnabled());
  EXPECT_FALSE(ed().forgetButton()->isEnabled());

  ed().nextClicked();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 2 of 3");
  EXPECT_EQ(ed().controlText(FieldReadOnly), "Read-only: Yes");
  EXPECT_FALSE(text(FieldArtist)->isEnabled());
  EXPECT_TRUE(text(FieldDescription)->isEnabled());
  EXPECT_TRUE(text(FieldProducer)->isEnabled());
  // The stored bitrate is "0", which is shown as not available.
  EXPECT_EQ(ed().controlText(FieldBitrate), "n/a");
  ed().nextClicked();
  EXPECT_FALSE(ed().nextButton()->isEnabled());
  ed().nextClicked();  // past the end: clamped
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 3 of 3");
  // The row of the shown entry in the whole list, counted from 1. It equals the position as long
  // as all rows are walked.
  EXPECT_EQ(ed().EditorLastRealFile, 3);
}

TEST_F(EntryEditorTest, ViewingEveryEntryNeverRewritesTheFile) {
  // Entries a careless rebuild would change: a document with a producer and
  // an empty date, a type and a genre outside the lists, a track above 9999,
  // an empty bitrate, a length of 0, Windows-1252 text, a short line.
  QStringList weird = Audio("d.mp3", "W");
  // Minus one because this list lacks the folder id that is field 0 of a line.
  weird[FieldContentType - 1] = "Audio: Bootleg";
  weird[FieldGenre - 1] = "Neo Folk";
  weird[FieldTrack - 1] = "12345";
  weird[FieldBitrate - 1] = "";
  weird[FieldLength - 1] = "0";
  QStringList unknownType = Document("e.txt");
  unknownType[FieldContentType - 1] = "Scroll";
  // A line of three fields only, with the single byte E9, which is not valid UTF-8; decoding and
  // encoding it again would alter it. The literal is split because a hex escape takes in every hex
  // digit that follows: "\x01f" would be one character, not two.
  QByteArray cp1252("00000001\x01" "f\xe9.txt\x01" "5");
  open({MakeEntry("00000001", Audio("a.mp3", "First")), MakeEntry("00000001", Document("b.txt")),
        MakeEntry("00000001", weird), MakeEntry("00000001", unknownType), cp1252});
  window->setChanged(false);
  window->startEditor();
  // Six steps over five entries: each one is shown and left, and the last step runs against the
  // end.
  for (int i = 0; i < 6; ++i) ed().nextClicked();
  // The unmatched type and genre are shown as the entry has them.
  ed().setEditorPosition(3);
  ed().EditorRefresh();
  EXPECT_EQ(ed().controlText(FieldContentType), "Audio: Bootleg");
  EXPECT_EQ(ed().controlText(FieldGenre), "Neo Folk");
  EXPECT_EQ(ed().controlText(FieldTrack), "12345");
  EXPECT_TRUE(text(FieldArtist)->isEnabled());
  ed().nextClicked();
  EXPECT_EQ(ed().controlText(FieldContentType), "Scroll");
  EXPECT_FALSE(text(FieldArtist)->isEnabled());
  // Passing through the year field changes nothing either.
  QFocusEvent out(QEvent::FocusOut);
  // Leaving the year field completes short years, as in 5 to 2005. The entry shown here holds "0",
  // which must not be treated as something the user typed.
  QApplication::sendEvent(text(FieldYear), &out);
  leaveEditor();
  // Compared byte for byte, so any reformatting on the way through the fields would show up.
  EXPECT_EQ(file(), original);
  EXPECT_FALSE(window->changed());
}

TEST_F(EntryEditorTest, OneEditedFieldChangesOnlyItsBytes) {
  // What is typed and what ends up in the file. Outer blanks are trimmed, a one-digit track gets a
  // leading zero, a tab becomes an underscore, and short years get a century: 2 gives 2002 and 30
  // gives 1930.
  struct Case {
    int position;
    int field;
    const char* typed;
    const char* stored;
  } cases[] = {
      {1, FieldTitle, "  New title ", "New title"},
      {1, FieldTrack, "9", "09"},
      {1, FieldYear, "2", "2002"},
      {1, FieldComment, "tab\there", "tab_here"},
      {2, FieldProducer, "Me", "Me"},      // a document keeps its producer field
      {2, FieldDescription, "Other", "Other"},
      {3, FieldMediumDescription, "Zip:", "Zip:"},
      {3, FieldStyles, "Slow", "Slow"},
      {3, FieldYear, "30", "1930"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    openStandard();
    window->setChanged(false);
    window->startEditor();
    // Setting the position alone does not load the entry; EditorRefresh then fills the fields from
    // it.
    ed().setEditorPosition(c.position);
    ed().EditorRefresh();
    // The medium is an editable combo box, so its text is set through the box and not through a
    // line edit.
    if (c.field == FieldMediumDescription)
      ed().mediumBox()->setEditText(QString::fromUtf8(c.typed));
    else
      text(c.field)->setText(QString::fromUtf8(c.typed));
    // The edit is noticed before any step to another entry has buffered it.
    EXPECT_TRUE(ed().editorDirty());
    leaveEditor();
    QByteArray expected = original;
    const QByteArray& old = lines[c.position - 1];
    // Only the one line is exchanged. The rest of the expected file stays as it was, so a change
    // to another field or entry makes the comparison fail.
    expected.replace(expected.indexOf(old), old.size(), withField(old, c.field, QString::fromUtf8(c.stored)));
    EXPECT_EQ(file(), expected);
    EXPECT_TRUE(window->changed());
    EXPECT_TRUE(ed().buffer().isEmpty());
  }
}

TEST_F(EntryEditorTest, EditAndRevertLeavesTheFileAndTheChangedFlag) {
  // Run with the flag off and on: an edit that is taken back may neither set the flag nor clear
  // one that was already set.
  for (bool changedBefore : {false, true}) {
    openStandard();
    window->setChanged(changedBefore);
    window->startEditor();
    text(FieldTitle)->setText("Other");
    // Put back before the step, so there is no difference left to buffer.
    text(FieldTitle)->setText("First");
    ed().nextClicked();
    EXPECT_TRUE(ed().buffer().isEmpty());
    // Edited, buffered, then edited back on a later visit.
    text(FieldComment)->setText("Changed");
    // Stepping back buffers entry 2 with its new comment.
    ed().backClicked();
    EXPECT_EQ(ed().changesLabel()->text(), "(1 entry was changed)");
    ed().nextClicked();
    EXPECT_EQ(ed().positionLabel()->text(), "Entry 2 of 3 (changed)");
    // "c" is the comment the file holds. The pair made on the earlier visit has to be removed, not
    // kept with an edited line equal to the original.
    text(FieldComment)->setText("c");
    ed().nextClicked();
    EXPECT_TRUE(ed().buffer().isEmpty());
    leaveEditor();
    EXPECT_EQ(file(), original);
    EXPECT_EQ(window->changed(), changedBefore);
  }
}

TEST_F(EntryEditorTest, BufferedEditsShowAndCount) {
  openStandard();
  window->startEditor();
  text(FieldTitle)->setText("Edited");
  ed().nextClicked();
  EXPECT_EQ(ed().changesLabel()->text(), "(1 entry was changed)");
  EXPECT_TRUE(ed().forgetButton()->isEnabled());
  ed().nextClicked();
  text(FieldTitle)->setText("Edited too");
  // Leaves entry 3 and passes the untouched entry 2, so two entries are buffered and not three.
  ed().backClicked();
  ed().backClicked();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 3 (changed)");
  EXPECT_EQ(ed().changesLabel()->text(), "(2 entries were changed)");
  EXPECT_EQ(ed().controlText(FieldTitle), "Edited");
  // Edited twice: still one pair, the latest version.
  text(FieldTitle)->setText("Edited again");
  ed().nextClicked();
  EXPECT_EQ(ed().buffer().count(), 2);
  // The buffer is looked up by the line as the file has it, not by the last edited version. That
  // is why a second edit of the same entry replaces the first one.
  EXPECT_EQ(ed().buffer().editedLine(lines[0]), withField(lines[0], FieldTitle, "Edited again"));
}

// Moving an entry (or any other rewrite by an Entries or Folder command)
// writes the editor's pending edits first: afterwards the edited line would
// no longer be found where the editor left it, and the edit would be lost.
TEST_F(EntryEditorTest, PendingEditsAreWrittenBeforeEntriesMove) {
  openStandard();
  // Writes a second folder over the catalog that openStandard() made, so that there is a place to
  // move to. The window must be refreshed before the editor starts.
  original = MakeCatalog({{"Music\\", "", "10", "00000001"}, {"Other\\", "", "10", "00000002"}}, lines);
  zuvtest::WriteFile(window->workingFile(), original);
  window->refreshView();
  window->startEditor();
  text(FieldTitle)->setText("Edited");
  ed().nextClicked();
  ASSERT_EQ(ed().buffer().count(), 1);
  select({{0, 0}});
  window->CopyMove(QStringLiteral("move"), QStringLiteral("00000002"));
  EXPECT_TRUE(ed().buffer().isEmpty());
  const QByteArray edited = withField(lines[0], FieldTitle, "Edited");
  // The moved line takes the new folder id and everything after the eight id characters from the
  // edited version, so both the move and the edit arrived.
  EXPECT_TRUE(file().contains("00000002" + edited.mid(8))) << file().toStdString();
  EXPECT_FALSE(file().contains(lines[0]));
}

TEST_F(EntryEditorTest, SelectedEntriesOnly) {
  openStandard();
  select({{0, 0}, {2, 2}});
  // The argument 1 starts the editor on the selected rows only and ticks the box that says so.
  window->startEditor(1);
  EXPECT_TRUE(ed().selectedOnlyBox()->isChecked());
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 2");
  ed().nextClicked();
  EXPECT_EQ(ed().controlText(FieldName), "c.mp3");
  // The second of two selected entries is row 3 of the list: the position counts the selection,
  // this number the whole list.
  EXPECT_EQ(ed().EditorLastRealFile, 3);
  // Unticked: the same entry, counted among all rows.
  ed().selectedOnlyBox()->setChecked(false);
  // setChecked() does not emit clicked(), so the handler for a user's click is called here
  // directly.
  ed().check15Clicked();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 3 of 3");
  // Ticked with no row selected: nothing to show, the bar off, the fields
  // empty and on.
  select({});
  ed().selectedOnlyBox()->setChecked(true);
  ed().check15Clicked();
  EXPECT_EQ(ed().EditorLastRealFile, 0);
  EXPECT_EQ(ed().controlText(FieldName), "");
  // With nothing selected the fields stay on, unlike in an empty folder, where the next test
  // expects this frame to be off.
  EXPECT_TRUE(ed().entryFrame()->isEnabled());
  EXPECT_FALSE(ed().generalFrame()->isEnabled());
  EXPECT_FALSE(window->view()->editorNavigation()->isEnabled());
  // Text typed while no entry is shown belongs to nothing and must not reach the file.
  text(FieldTitle)->setText("nowhere");
  leaveEditor();
  EXPECT_EQ(file(), original);
}

TEST_F(EntryEditorTest, AnEmptyFolderShowsNothing) {
  // The folder exists but has no entries, so there is no first entry for the editor to start on.
  open({});
  window->startEditor();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 0 of 0");
  EXPECT_FALSE(ed().entryFrame()->isEnabled());
  EXPECT_EQ(ed().EditorLastRealFile, 0);
}

TEST_F(EntryEditorTest, LockedFieldsKeepTheirValueAndReachOnlyEditedEntries) {
  openStandard();
  window->startEditor();
  // Typed on entry 1, so this is an ordinary edit of that entry; the lock then carries the text on
  // to the entries shown after it.
  text(FieldAlbum)->setText("Locked album");
  ed().lockBox(FieldAlbum)->setChecked(true);
  ed().nextClicked();
  ed().nextClicked();
  EXPECT_EQ(ed().controlText(FieldAlbum), "Locked album");
  EXPECT_EQ(ed().controlText(FieldTitle), "Third");  // unlocked fields follow the entry
  // Entry 3 was only looked at: not rewritten. An edit takes the lock along.
  EXPECT_EQ(ed().buffer().count(), 1);
  text(FieldComment)->setText("seen");
  ed().backClicked();
  // Entry 3 is buffered now because its comment was edited. Its line holds both the comment and
  // the locked album.
  ASSERT_TRUE(ed().buffer().contains(lines[2]));
  EXPECT_EQ(ed().buffer().editedLine(lines[2]),
            withField(withField(lines[2], FieldAlbum, "Locked album"), FieldComment, "seen"));
}

TEST_F(EntryEditorTest, ApplyLockedDataToAll) {
  openStandard();
  window->setChanged(false);
  window->startEditor();
  // Locks alone, without an edit, rewrite nothing.
  ed().lockBox(FieldComment)->setChecked(true);
  ed().applyLockedClicked();
  EXPECT_TRUE(ed().buffer().isEmpty());
  // Applying releases the locks, even if there was nothing to apply.
  EXPECT_FALSE(ed().lockBox(FieldComment)->isChecked());

  text(FieldArtist)->setText("Everyone");
  ed().lockBox(FieldArtist)->setChecked(true);
  text(FieldComment)->setText("all");
  ed().lockBox(FieldComment)->setChecked(true);
  ed().applyLockedClicked();
  EXPECT_FALSE(ed().lockBox(FieldArtist)->isChecked());
  // All three entries are buffered at once, without stepping through them. They reach the file
  // when the editor is left.
  EXPECT_EQ(ed().buffer().count(), 3);
  leaveEditor();
  QByteArray expected = original;
  // Exchanges the first occurrence of a line. This needs the line to be still present in its
  // original form, so replace each one once and build its new version in a single step.
  auto replace = [&](const QByteArray& from, const QByteArray& to) {
    expected.replace(expected.indexOf(from), from.size(), to);
  };
  replace(lines[0], withField(withField(lines[0], FieldArtist, "Everyone"), FieldComment, "all"));
  replace(lines[1], withField(lines[1], FieldComment, "all"));  // a document gets no artist
  replace(lines[2], withField(withField(lines[2], FieldArtist, "Everyone"), FieldComment, "all"));
  EXPECT_EQ(file(), expected);
  EXPECT_TRUE(window->changed());
}

TEST_F(EntryEditorTest, ApplyLockedDataToSelectedEntriesOnly) {
  openStandard();
  // Rows 1 to 2, that is b.txt and c.mp3; a.mp3 stays outside and must not be buffered.
  select({{1, 2}});
  window->startEditor(1);
  text(FieldProducer)->setText("Label");
  ed().lockBox(FieldProducer)->setChecked(true);
  ed().applyLockedClicked();
  EXPECT_EQ(ed().buffer().count(), 2);
  EXPECT_FALSE(ed().buffer().contains(lines[0]));
}

TEST_F(EntryEditorTest, ForgetAllChanges) {
  openStandard();
  window->startEditor();
  text(FieldTitle)->setText("Edited");
  ed().nextClicked();
  // Answered no first: the question is asked, but the buffered edit survives.
  fx.prompter.yesNoAnswers = {false};
  ed().forgetClicked();
  ASSERT_EQ(fx.prompter.asked.size(), 1);
  EXPECT_EQ(fx.prompter.asked[0].title, "Forget changes...");
  EXPECT_EQ(fx.prompter.asked[0].text, "Are you sure that you want to lose all current editor-changes ?");
  EXPECT_EQ(ed().buffer().count(), 1);
  fx.prompter.yesNoAnswers = {true};
  ed().forgetClicked();
  EXPECT_TRUE(ed().buffer().isEmpty());
  EXPECT_EQ(ed().changesLabel()->text(), "(no changes made yet)");
  leaveEditor();
  EXPECT_EQ(file(), original);
}

// The header and "Forget all changes" follow an edit of the entry on screen
// at once, before Next or Back buffers it: typing into a field, leaving it
// with Tab, picking from a list or the track arrows. Typed back to what the
// entry holds, the entry is unchanged again.
TEST_F(EntryEditorTest, TheChangeStateFollowsAnEditAtOnce) {
  // The undo of the last case captures this by reference. It is filled after the editor has
  // started, and so holds the shown text "7" rather than the stored "07".
  QString trackShown;
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::function<void()> undo;
  } cases[] = {
      {"typed title", [this] { text(FieldTitle)->setText("First, edited"); },
       [this] { text(FieldTitle)->setText("First"); }},
      {"typed comment, then Tab",
       [this] {
         text(FieldComment)->setFocus();
         text(FieldComment)->setText("Other comment");
         // The key is sent straight to the field, so the edit is left in the same way as with the
         // keyboard.
         QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
         QApplication::sendEvent(text(FieldComment), &tab);
       },
       [this] { text(FieldComment)->setText("Comment"); }},
      {"content type picked",
       [this] { ed().contentTypeBox()->setCurrentIndex(ed().contentTypeBox()->findText("Document: Image")); },
       [this] { ed().contentTypeBox()->setCurrentIndex(ed().contentTypeBox()->findText("Audio: Album")); }},
      {"track arrow", [this] { ed().trackSpin()->setValue(0); }, [&] { text(FieldTrack)->setText(trackShown); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openStandard();
    // Shown because one of the edits sets the focus, which a widget in a hidden window does not
    // receive.
    window->show();
    window->startEditor();
    ASSERT_EQ(ed().changesLabel()->text(), "(no changes made yet)");
    ASSERT_FALSE(ed().forgetButton()->isEnabled());
    trackShown = ed().controlText(FieldTrack);
    // No step follows this edit, so the labels checked next can come only from comparing the
    // fields on screen with the entry.
    c.edit();
    EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 3 (changed)");
    EXPECT_EQ(ed().changesLabel()->text(), "(1 entry was changed)");
    EXPECT_TRUE(ed().forgetButton()->isEnabled());
    c.undo();
    EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 3");
    EXPECT_EQ(ed().changesLabel()->text(), "(no changes made yet)");
    EXPECT_FALSE(ed().forgetButton()->isEnabled());
    // With another entry buffered, the one on screen counts once more.
    c.edit();
    // The first step buffers entry 1, the second passes entry 2. With the edit typed on entry 3
    // the count is one buffered plus one on screen, so 2.
    ed().nextClicked();
    ed().nextClicked();
    text(FieldTitle)->setText("Changed too");
    EXPECT_EQ(ed().positionLabel()->text(), "Entry 3 of 3 (changed)");
    EXPECT_EQ(ed().changesLabel()->text(), "(2 entries were changed)");
    // Forgotten: nothing buffered, nothing pending, the file as it was.
    fx.prompter.yesNoAnswers = {true};
    ed().forgetClicked();
    EXPECT_EQ(ed().changesLabel()->text(), "(no changes made yet)");
    // The edit on screen is dropped together with the buffered one, and the field shows the stored
    // title again.
    EXPECT_EQ(ed().controlText(FieldTitle), "Third");
    EXPECT_FALSE(ed().forgetButton()->isEnabled());
    leaveEditor();
    EXPECT_EQ(file(), original);
  }
}

// Both labels of the header read whole, side by side, also with the longest
// texts they take.
TEST_F(EntryEditorTest, TheHeaderLabelsReadWhole) {
  openStandard();
  // The window is shown so that its layouts are applied; the sizes and positions read below depend
  // on that.
  window->show();
  window->startEditor();
  text(FieldTitle)->setText("Edited");
  ed().nextClicked();
  ed().nextClicked();
  text(FieldTitle)->setText("Edited too");
  ed().backClicked();
  // Back on the edited entry 1, so the position label carries its "(changed)" and the other label
  // its plural form.
  ed().backClicked();
  ASSERT_EQ(ed().positionLabel()->text(), "Entry 1 of 3 (changed)");
  ASSERT_EQ(ed().changesLabel()->text(), "(2 entries were changed)");
  QWidget* bar = window->view()->editorNavigation();
  const QRect box = ed().selectedOnlyBox()->geometry();
  const QRect position = ed().positionLabel()->geometry();
  const QRect changes = ed().changesLabel()->geometry();
  for (QLabel* l : {ed().positionLabel(), ed().changesLabel()}) {
    SCOPED_TRACE(l->text().toStdString());
    // The label must be at least as wide as its text in its own font, otherwise the text would be
    // cut off.
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    EXPECT_TRUE(l->isVisibleTo(window.get()));
  }
  // Box, position and changes follow each other from left to right without overlapping, and the
  // last one ends inside the bar.
  EXPECT_LT(box.right(), position.left());
  EXPECT_LT(position.right(), changes.left());
  EXPECT_LE(changes.right(), bar->width());
}

TEST_F(EntryEditorTest, JumpListPicksTheEntry) {
  openStandard();
  select({{0, 0}, {2, 2}});
  window->show();
  window->startEditor(1);
  text(FieldTitle)->setText("Edited");
  // Buffers entry 1, so the list has one changed and one unchanged row to show.
  ed().nextClicked();
  ed().jumpToClicked();
  ASSERT_TRUE(ed().jumpList()->isVisible());
  QAbstractItemModel* m = ed().jumpListView()->model();
  ASSERT_EQ(m->rowCount(), 2);
  // The numbers count the entries the editor walks, not the rows of the list: c.mp3 is the third
  // row but gets 0002.
  EXPECT_EQ(m->index(0, 0).data().toString(), "0001");
  EXPECT_EQ(m->index(1, 0).data().toString(), "0002");
  EXPECT_EQ(m->index(1, 1).data().toString(), "c.mp3");
  EXPECT_EQ(m->index(0, 2).data().toString(), "changed");
  EXPECT_EQ(m->index(1, 2).data().toString(), "");
  // The entry shown last is selected; choosing the first and leaving the
  // list jumps there.
  EXPECT_EQ(ed().jumpListView()->selectionModel()->selectedRows().value(0).row(), 1);
  ed().jumpListView()->selectionModel()->select(m->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  // Losing the focus is what closes the list and makes the jump; no button is needed.
  QApplication::sendEvent(ed().jumpListView(), &out);
  EXPECT_FALSE(ed().jumpList()->isVisible());
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 2 (changed)");
}

TEST_F(EntryEditorTest, StylePickerTicksAppliesAndCancels) {
  openStandard();
  window->show();
  window->startEditor();
  QTreeWidget* list = ed().styleList();
  // The list may find nothing, in which case value(0) is a null pointer. Use names that the style
  // list contains.
  auto item = [&](const QString& s) { return list->findItems(s, Qt::MatchExactly).value(0); };
  ed().toggleStylePicker();
  ASSERT_TRUE(ed().stylePicker()->isVisible());
  // The ticks come from the field's text: "Cool, Fast" is taken apart at the commas.
  EXPECT_EQ(item("Cool")->checkState(0), Qt::Checked);
  EXPECT_EQ(item("Fast")->checkState(0), Qt::Checked);
  EXPECT_EQ(item("Slow")->checkState(0), Qt::Unchecked);
  item("Fast")->setCheckState(0, Qt::Unchecked);
  item("Slow")->setCheckState(0, Qt::Checked);
  item("Party")->setCheckState(0, Qt::Checked);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent() does not take ownership of the event, so this one on the stack can be sent again
  // further down.
  QApplication::sendEvent(list, &enter);
  EXPECT_FALSE(ed().stylePicker()->isVisible());
  // The ticked styles replace the whole text of the field, joined by a comma and a blank.
  EXPECT_EQ(ed().controlText(FieldStyles), "Cool, Slow, Party");

  // Escape leaves the field as it was.
  ed().toggleStylePicker();
  item("Cool")->setCheckState(0, Qt::Unchecked);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(list, &escape);
  EXPECT_EQ(ed().controlText(FieldStyles), "Cool, Slow, Party");
  // The mouse over "Cancel", then Enter: cancelled too.
  ed().toggleStylePicker();
  item("Cool")->setCheckState(0, Qt::Unchecked);
  // Only the pointer entering the button is simulated, not a click. It changes what the following
  // Enter does: the picker closes without applying the removed tick.
  QEvent hover(QEvent::Enter);
  QApplication::sendEvent(ed().styleCancelButton(), &hover);
  QApplication::sendEvent(list, &enter);
  EXPECT_EQ(ed().controlText(FieldStyles), "Cool, Slow, Party");
}

// Opening the editor and closing its pop-ups leave the keyboard in the
// editor, not on the hidden list or a hidden button.
TEST_F(EntryEditorTest, TheKeyboardStaysInTheEditor) {
  openStandard();
  window->show();
  // Keyboard focus needs a shown and active window. The list gets the focus first, so that the
  // test can see it move to the editor.
  window->activateWindow();
  window->view()->listView()->setFocus();
  // Lets the pending activation and focus events take effect before the editor is started.
  QApplication::processEvents();
  window->startEditor();
  QApplication::processEvents();
  EXPECT_TRUE(ed().contentTypeBox()->hasFocus());
  // A click on "Jump" in the jump list.
  ed().nextClicked();
  ed().jumpToClicked();
  ASSERT_TRUE(ed().jumpListView()->hasFocus());
  // Moving the focus to the button takes it from the list, as the press of a mouse click would,
  // and that already closes the list. The same entry stays selected, so the position does not
  // change.
  ed().jumpListButton()->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(ed().jumpList()->isVisible());
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 2 of 3");
  EXPECT_TRUE(ed().contentTypeBox()->hasFocus());
  // The style picker closed with Enter.
  ed().backClicked();
  ed().styleButton()->click();
  ASSERT_TRUE(ed().styleList()->hasFocus());
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(ed().styleList(), &enter);
  EXPECT_FALSE(ed().stylePicker()->isVisible());
  // The focus goes to the field that the picker fills, not back to the button that opened it.
  EXPECT_TRUE(ed().fieldControl(FieldStyles)->hasFocus());
}

TEST_F(EntryEditorTest, YearAndTrackRules) {
  openStandard();
  window->startEditor();
  QFocusEvent out(QEvent::FocusOut);
  text(FieldYear)->setText("05");
  // The year is completed when the field loses the focus: 05 becomes 2005.
  QApplication::sendEvent(text(FieldYear), &out);
  EXPECT_EQ(ed().controlText(FieldYear), "2005");
  // The two arrows beside the track are a scroll bar that rests at 1. A value of 0 raises the
  // track and 2 lowers it, after which the bar returns to 1.
  QScrollBar* spin = ed().trackSpin();
  spin->setValue(0);  // the upper arrow
  EXPECT_EQ(ed().controlText(FieldTrack), "8");
  EXPECT_EQ(spin->value(), 1);
  spin->setValue(2);
  // The second call has an effect only because the bar went back to 1 in between; setting a scroll
  // bar to the value it already has emits no signal. The track goes from 8 to 7 and then to 6.
  spin->setValue(2);
  EXPECT_EQ(ed().controlText(FieldTrack), "6");
  // A year typed and not left yet is put right when the entry is buffered.
  text(FieldYear)->setText("8");
  // The step buffers the entry without the year field losing the focus through an event, so the
  // rule is applied here too: 8 becomes 1998. The track 6 is stored as "06".
  ed().nextClicked();
  EXPECT_EQ(ed().buffer().editedLine(lines[0]),
            withField(withField(lines[0], FieldYear, "1998"), FieldTrack, "06"));
}

TEST_F(EntryEditorTest, ContentTypeSwitchesTheFields) {
  openStandard();
  window->startEditor();
  QComboBox* types = ed().contentTypeBox();
  // Changing to a document type turns the audio fields off and the description on at once, before
  // the entry is buffered.
  types->setCurrentIndex(types->findText("Document: Image"));
  EXPECT_FALSE(text(FieldArtist)->isEnabled());
  EXPECT_FALSE(ed().styleButton()->isEnabled());
  EXPECT_TRUE(text(FieldDescription)->isEnabled());
  ed().nextClicked();
  leaveEditor();
  // The type changed; the entry's audio fields were left as they were.
  QByteArray expected = original;
  // Only the content type differs in the stored line. Artist, styles and the other disabled fields
  // keep their values, so the user can switch the type back without losing them.
  expected.replace(expected.indexOf(lines[0]), lines[0].size(), withField(lines[0], FieldContentType, "Document: Image"));
  EXPECT_EQ(file(), expected);
}

TEST_F(EntryEditorTest, PendingEditsAreWrittenBeforeOtherCommandsAndTheSelectionStays) {
  openStandard();
  select({{0, 1}});
  window->startEditor(1);
  text(FieldTitle)->setText("Pending");
  // Cleared after typing, so the changed flag found below must come from writing the edit.
  window->setChanged(false);
  // What a copy, move, delete, search or extension run does first.
  ASSERT_TRUE(window->flushPendingEdits());
  // The title is still only on screen at this point, as no step has buffered it; the write has to
  // collect it first.
  const QByteArray edited = withField(lines[0], FieldTitle, "Pending");
  EXPECT_TRUE(file().contains(edited));
  EXPECT_TRUE(window->changed());
  // The selection reaches the command with the lines the file now holds.
  EXPECT_EQ(window->selectedEntryLines(), (QList<QByteArray>{edited, lines[1]}));
  // The editor stays on the entry, now unchanged against the file.
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 2");
  // The entry is now compared with its new line in the file, so it no longer counts as changed.
  EXPECT_EQ(ed().controlText(FieldTitle), "Pending");
  EXPECT_TRUE(ed().buffer().isEmpty());
  // Nothing pending: nothing written.
  const QByteArray now = file();
  ASSERT_TRUE(window->flushPendingEdits());
  EXPECT_EQ(file(), now);
}

// The file a search reads and the copy an export reads hold the editor's
// pending edits: they went into the working file first.
TEST_F(EntryEditorTest, SearchAndExportCopiesHoldThePendingEdits) {
  struct Case {
    const char* what;
    // A pointer to the window's member function, so that both commands can run through the same
    // steps.
    void (DocumentWindow::*command)();
    // Gives the path of the file that the command leaves for its reader; it is called after the
    // command has run.
    std::function<QString()> copy;
  };
  const Case cases[] = {
      {"search", &DocumentWindow::openSearch,
       [&] { return SearchSourceFile(*fx.core, SearchSource::EntireCatalog); }},
      {"export of the whole catalog", &DocumentWindow::exportWholeCatalog,
       [&] { return QDir(fx.core->pluginsFolder()).filePath("export.tmp"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openStandard();
    window->startEditor();
    // Each case types its own name as the title, so a file left behind by the previous case cannot
    // satisfy the check.
    const QString title = QString::fromLatin1(c.what);
    text(FieldTitle)->setText(title);
    (window.get()->*c.command)();
    EXPECT_TRUE(zuvtest::ReadFile(c.copy()).contains(withField(lines[0], FieldTitle, title)));
    EXPECT_TRUE(ed().buffer().isEmpty());
  }
}

// The search window's jump with the editor in front: the editor walks the
// selected entries only and shows the found one.
TEST_F(EntryEditorTest, SearchJumpShowsTheFoundEntryAmongTheSelected) {
  openStandard();
  // Started without the selected-only mode, so the box can only be ticked by the jump that
  // follows.
  window->startEditor();
  ASSERT_FALSE(ed().selectedOnlyBox()->isChecked());
  // The row is found by its full catalog line, and the result is the number of rows selected.
  ASSERT_EQ(window->selectEntryRows(lines[2]), 1);
  window->editSelectedEntries();
  EXPECT_TRUE(ed().selectedOnlyBox()->isChecked());
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 1");
  EXPECT_EQ(ed().controlText(FieldName), "c.mp3");
}

TEST_F(EntryEditorTest, ClosingWritesPendingEditsBeforeTheSaveQuestion) {
  openStandard();
  window->startEditor();
  text(FieldTitle)->setText("Saved");
  // Clears the flag while the edit is still pending. Without writing the edit first, close() would
  // see an unchanged document and ask nothing.
  window->setChanged(false);
  fx.prompter.yesNoAnswers = {true};
  ASSERT_TRUE(window->close());
  ASSERT_EQ(fx.prompter.asked.size(), 1);  // the save question: the edit made a change
  // The host read the file during the save, so the edit was in it before the save and not only
  // afterwards.
  EXPECT_TRUE(host.savedBytes.contains(withField(lines[0], FieldTitle, "Saved")));
}

TEST_F(EntryEditorTest, AFailedWriteKeepsTheEditsAndTheWindow) {
  openStandard();
  window->startEditor();
  text(FieldTitle)->setText("Kept");
  QDir(fx.dir.path()).mkdir("tempfile.tmp");  // no scratch file can be made
  EXPECT_FALSE(window->flushPendingEdits());
  ASSERT_FALSE(fx.prompter.told.isEmpty());
  EXPECT_EQ(fx.prompter.told.last().title, "ZUV-Error");
  // The edit was only on screen before. The failed write has moved it into the buffer and left it
  // there, so it can be tried again.
  EXPECT_EQ(ed().buffer().count(), 1);
  // Closing has to write the edits too. As that fails, the window stays open rather than lose
  // them.
  EXPECT_FALSE(window->close());
  EXPECT_EQ(file(), original);
  // With the folder gone the scratch file can be made, and the same buffered edit is written on
  // the second try.
  QDir(fx.dir.path()).rmdir("tempfile.tmp");
  ASSERT_TRUE(window->flushPendingEdits());
  EXPECT_TRUE(file().contains(withField(lines[0], FieldTitle, "Kept")));
}

TEST_F(EntryEditorTest, ChoosingAnotherFolderWritesTheEditsAndStartsAtItsFirstEntry) {
  const QByteArray a = MakeEntry("00000001", Audio("a.mp3", "A"));
  const QByteArray b1 = MakeEntry("00000002", Audio("x.mp3", "X"));
  const QByteArray b2 = MakeEntry("00000002", Audio("y.mp3", "Y"));
  // Set up by hand because open() makes a catalog of one folder, and this test has to change
  // between two.
  window = std::make_unique<DocumentWindow>(*fx.core, table, &host);
  window->setWorkingFile(fx.path("Document 1.tmp"));
  zuvtest::WriteFile(window->workingFile(), MakeCatalog({{"A\\", "", "10", "00000001"}, {"B\\", "", "10", "00000002"}},
                                              {a, b1, b2}));
  window->refreshView();
  window->startEditor();
  // Left unbuffered: neither Next nor Back is used, so changing the folder alone must save it.
  text(FieldTitle)->setText("A2");
  // The folder with index 1 is B. Selecting it does not fill the list yet; showEntries() does that
  // and takes the editor along.
  window->view()->selectFolderNode(1);
  window->view()->updateFolderLabel();
  window->view()->showEntries();
  EXPECT_TRUE(file().contains(withField(a, FieldTitle, "A2")));
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 1 of 2");
  EXPECT_EQ(ed().controlText(FieldName), "x.mp3");
  // Moves to the second entry, so that a restart at the first would be noticed after the list is
  // filled again.
  ed().nextClicked();
  // The same folder listed again with as many rows keeps the position.
  window->view()->showEntries();
  EXPECT_EQ(ed().positionLabel()->text(), "Entry 2 of 2");
}

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs the binary outside ctest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Created after the platform is chosen, because the choice is read here, and before the tests,
  // because they make widgets.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
