/*
 * Drives the document windows through new, open, save, Save As, close, recent files, drops and the
 * command file, and checks the results on disk, in the window table and in the messages. Each test
 * works on a ShellFixture, whose dialog answers (choose, cancelDialog) and yes/no answers are
 * queued before the call that uses them up. A path in PendingDocument makes LoadDoc skip its
 * dialog. An open document has a working file "Document N.tmp" in the program folder, which saving
 * copies over the catalog, so the tests edit by writing to that file. Closing finishes only in the
 * event loop, so settle() comes before looking for windows that should be gone.
 */
#include "shellfixture.h"

#include "files/filefaults.h"
#include "catalog/catalogheader.h"
#include "catalog/catalogindex.h"
#include "catalog/entryreader.h"
#include "documentview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

#include <cerrno>

using namespace zuv;
using zuvtest::ReadFile;
using zuvtest::ShellFixture;

namespace {

// The length 7 is passed because the text holds NUL bytes, at the first of which a plain
// construction would stop. The first byte is the format version and the next four give the entry
// offset, counted from 1: five header bytes and the two bytes of the blank line put the first
// entry at 8.
const QByteArray kEmptyCatalog("\x01\x00\x00\x00\x08\r\n", 7);

// The catalogs and working files in the program folder.
QStringList CatalogFiles(const QString& folder) {
  // Hidden is included so that a file whose name starts with a dot counts as well. QDir sorts by
  // name, so two listings can be compared directly. Subfolders are not searched.
  return QDir(folder).entryList({QStringLiteral("*.zuv"), QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

// Looks at the owner's write bit itself and not at whether this process could write, which would
// also be true for a read-only file when the tests run as root.
bool IsWritable(const QString& path) { return QFileInfo(path).permissions() & QFileDevice::WriteOwner; }

// --- new documents ----------------------------------------------------------------

TEST(NewDocument, WorkingFileIsAnEmptyCatalogAndCountsAsChanged) {
  ShellFixture s;
  DocumentWindow* w = s.docs->LoadNewDoc();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->workingFile(), s.fx.path(QStringLiteral("Document 1.tmp")));
  EXPECT_EQ(ReadFile(w->workingFile()), kEmptyCatalog);
  EXPECT_EQ(w->caption(), QStringLiteral("Document 1"));
  // Slots count from 1, so the first window of a run has slot 1 and number 1.
  EXPECT_EQ(w->tableSlot, 1);
  // A document that was never saved starts as changed, which is why closing it asks about saving
  // even without an edit.
  EXPECT_TRUE(w->changed());
  EXPECT_EQ(s.active(), w);
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

TEST(NewDocument, NumbersCountEveryWindowOfTheRun) {
  ShellFixture s;
  // LoadDoc empties PendingDocument, whether it opens the file or refuses it, so the path is set
  // anew before each load. Left empty, the call would go to the dialog.
  s.main->PendingDocument = s.catalog(QStringLiteral("a.zuv"));
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  s.main->PendingDocument = s.catalog(QStringLiteral("b.zuv"));
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  DocumentWindow* w = s.docs->LoadNewDoc();
  ASSERT_NE(w, nullptr);
  // The two loaded catalogs show their paths as captions but have used up the numbers 1 and 2, so
  // the first new document is number 3.
  EXPECT_EQ(w->caption(), QStringLiteral("Document 3"));
  EXPECT_EQ(w->workingFile(), s.fx.path(QStringLiteral("Document 3.tmp")));
  EXPECT_EQ(w->tableSlot, 3);
  // Closing the first frees slot 1, which the next window takes; its number
  // still counts on.
  s.docs->documentWindows().first()->closeWindow();
  // There is no settle() after the closing above: the slot has to be free as soon as closeWindow()
  // returns, not only when the window object is deleted. Slot and number part ways here: slot 1 is
  // used again, while the number goes on from 3 to 4.
  DocumentWindow* next = s.docs->LoadNewDoc();
  EXPECT_EQ(next->tableSlot, 1);
  EXPECT_EQ(next->caption(), QStringLiteral("Document 4"));
}

// --- opening ------------------------------------------------------------------------

TEST(OpenDocument, CopiesTheCatalogToTheWorkingFile) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("cat.zuv"));
  s.choose(path);
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(s.requests.size(), 1u);
  EXPECT_EQ(s.requests[0].mode.mode, QStringLiteral("load"));
  EXPECT_EQ(w->caption(), path);
  // A loaded catalog gets a working file named by its number too, not by its own name, so two
  // catalogs of the same name from different folders do not collide.
  EXPECT_EQ(w->workingFile(), s.fx.path(QStringLiteral("Document 1.tmp")));
  EXPECT_EQ(ReadFile(w->workingFile()), ReadFile(path));
  EXPECT_FALSE(w->changed());
  EXPECT_EQ(s.main->Recentlist, QStringList{path});
  EXPECT_TRUE(s.fx.prompter.told.isEmpty());
  EXPECT_TRUE(IsWritable(path));
}

TEST(OpenDocument, RefusalsOpenNoWindow) {
  ShellFixture s;
  const QString open = s.catalog(QStringLiteral("Cat.zuv"));
  s.main->PendingDocument = open;
  // One catalog stays open during the refusals. The checks below can then tell a refusal that
  // leaves the open document alone from one that clears everything, and the second case needs it
  // to be open already.
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  s.fx.prompter.told.clear();

  // The files are written while this table is built, before the first case runs. The second path
  // reaches the open Cat.zuv through "//./", so it is found only if paths are compared after
  // normalising, while the message still quotes the spelling that was given.
  struct Case {
    const char* what;
    QString path;
    QString title;
    QString text;
  } cases[] = {
      {"wrong extension", s.fx.write(QStringLiteral("notes.txt"), "hello"), QStringLiteral("Error"),
       QStringLiteral("The file MUST have the extension \".zuv\" !")},
      {"already open, other spelling", s.fx.dir.path() + QStringLiteral("//./Cat.zuv"), QStringLiteral("ZUV"),
       QStringLiteral("The Document \"") + s.fx.dir.path() + QStringLiteral("//./Cat.zuv") +
           QStringLiteral("\" is already open.")},
      {"newer format", s.catalog(QStringLiteral("new.zuv"), QByteArray("\x02\x00\x00\x00\x08\r\n", 7)),
       QStringLiteral("ZUV-File-Version-Error"),
       QStringLiteral("The ZUV-file-format seems to be too new for this version of ZUV!\r"
                      "Check the file and visit our website for updates.")},
      {"missing file", s.fx.path(QStringLiteral("gone.zuv")), QStringLiteral("Error"),
       QStringLiteral("An Error Occured while loading the ZUV!\r"
                      "Make sure that the file does really exist and is a valid ZUV.")},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.fx.prompter.told.clear();
    // Already holds the table's files and the working file of the open window, so a later
    // difference can only come from this load. The format version is inside the file and a missing
    // file shows when it is read, so such refusals could come after a working file was begun.
    const QStringList before = CatalogFiles(s.fx.dir.path());
    s.main->PendingDocument = c.path;
    EXPECT_EQ(s.docs->LoadDoc(), nullptr);
    ShellFixture::settle();
    ASSERT_EQ(s.fx.prompter.told.size(), 1);
    EXPECT_EQ(s.fx.prompter.told[0].title, c.title);
    EXPECT_EQ(s.fx.prompter.told[0].text, c.text);
    EXPECT_EQ(s.windowCount(), 1);
    EXPECT_EQ(s.docs->table().usedCount(), 1);
    // No working file is left behind.
    EXPECT_EQ(CatalogFiles(s.fx.dir.path()), before);
    // A refused path must not enter the recent list, where it would only fail again.
    EXPECT_EQ(s.main->Recentlist, QStringList{open});
    // If the refused path stayed here, the next LoadDoc would try it again instead of showing the
    // dialog.
    EXPECT_TRUE(s.main->PendingDocument.isEmpty());
    // The progress display has to be back at 0 on the refusing paths as well, or it would stand
    // still part-way.
    EXPECT_EQ(s.fx.core->ProgressValue, 0);
  }
}

TEST(OpenDocument, CancelledDialogOpensNothing) {
  ShellFixture s;
  const QString before = s.main->LastLoadFolder;
  s.cancelDialog();
  EXPECT_EQ(s.docs->LoadDoc(), nullptr);
  EXPECT_EQ(s.windowCount(), 0);
  EXPECT_TRUE(s.fx.prompter.told.isEmpty());
  EXPECT_EQ(s.main->LastLoadFolder, before);
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

TEST(OpenDocument, ReadOnlyBoxOfTheLoadDialogProtectsTheCatalog) {
  ShellFixture s;
  // The catalog lies in a subfolder so that LastLoadFolder, which starts at the program folder,
  // visibly moves.
  const QString path = s.catalog(QStringLiteral("sub/ro.zuv"));
  s.choose(path, /*readOnly=*/true);
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  // The box takes the write permission from the file on disk; it is not just a flag of the window.
  // That is why the save below meets a protected file.
  EXPECT_FALSE(IsWritable(path));
  EXPECT_EQ(s.main->LastLoadFolder, s.fx.path(QStringLiteral("sub")));

  // Saving it later asks before overwriting; refusing leads to Save As.
  DocumentWindow* w = s.active();
  w->setChanged(true);
  s.fx.prompter.yesNoAnswers = {false};
  // The No above sends SaveDoc on to Save As, and this answer cancels that dialog. SaveDoc then
  // returns false and the document stays changed. Without the cancel being passed up, a caller
  // that closes after saving would take the changes as saved.
  s.cancelDialog();
  EXPECT_FALSE(s.docs->SaveDoc(w));
  ASSERT_EQ(s.fx.prompter.asked.size(), 1);
  EXPECT_TRUE(s.fx.prompter.asked[0].text.contains(QStringLiteral("write-protected")));
  // The first request is the load dialog from the start of the test and the second is the Save As
  // dialog.
  ASSERT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(s.requests[1].mode.mode, QStringLiteral("save"));
  EXPECT_TRUE(w->changed());
  // Gives the write permission back before the fixture goes, since Windows does not delete a
  // read-only file.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(OpenDocument, PendingDocumentDoesNotApplyAnEarlierReadOnlyChoice) {
  ShellFixture s;
  const QString first = s.catalog(QStringLiteral("first.zuv"));
  const QString second = s.catalog(QStringLiteral("second.zuv"));
  s.choose(first, true);
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  s.main->PendingDocument = second;
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  // The read-only choice belongs to the one dialog answer it came with. If it were kept between
  // loads, this catalog, opened without a dialog, would lose its write permission unasked.
  EXPECT_TRUE(IsWritable(second));
  QFile::setPermissions(first, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// --- saving ----------------------------------------------------------------------------

TEST(SaveDocument, CatalogBecomesTheWorkingFileByteForByte) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("cat.zuv"));
  s.main->PendingDocument = path;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  // The sample catalog plus one more entry stands for an edit. It goes straight into the working
  // file, because SaveDoc copies that file; the changed flag is set by hand to match.
  const QByteArray edited = ShellFixture::SampleCatalog() +
                            zuvtest::MakeEntry(QStringLiteral("00000000"), {QStringLiteral("new.mp3")}) + "\r\n";
  zuvtest::WriteFile(w->workingFile(), edited);
  w->setChanged(true);
  EXPECT_TRUE(s.docs->SaveDoc(w));
  EXPECT_EQ(ReadFile(path), edited);
  EXPECT_FALSE(w->changed());
  EXPECT_TRUE(s.requests.empty());  // no dialog for a catalog with its name
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

TEST(SaveDocument, FailedSaveLeavesTheOldCatalogAndTheChangedFlag) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("cat.zuv"));
  s.main->PendingDocument = path;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  w->setChanged(true);
  // The working file cannot be read (removed behind the program's back): the
  // copy fails part-way, before the catalog is touched.
  QFile::remove(w->workingFile());
  EXPECT_FALSE(s.docs->SaveDoc(w));
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("ZUV-Error"));
  // The message names the catalog and why: here the working file is gone.
  EXPECT_EQ(s.fx.prompter.told[0].text,
            QStringLiteral("Unable to save file!\n\"%1\": \"%2\" cannot be read: No such file or directory")
                .arg(path, w->workingFile()));
  // The catalog may be replaced only after the working file was read completely, so a failure
  // while reading leaves the old bytes.
  EXPECT_EQ(ReadFile(path), ShellFixture::SampleCatalog());
  // The flag stays set, so closing still asks and the save can be tried again.
  EXPECT_TRUE(w->changed());
  EXPECT_EQ(QDir(s.fx.dir.path()).entryList({QStringLiteral("*.zuv")}, QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("cat.zuv")});
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
}

TEST(SaveDocument, SaveFailureWhenTheCatalogFolderIsGone) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("gone/cat.zuv"));
  s.main->PendingDocument = path;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  w->setChanged(true);
  // Only the catalog's folder goes; the working file lies in the program folder and is still
  // readable. The failure is therefore on the target's side, and the message names the catalog
  // alone, unlike the one for an unreadable working file.
  QDir(s.fx.path(QStringLiteral("gone"))).removeRecursively();
  EXPECT_FALSE(s.docs->SaveDoc(w));
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].text,
            QStringLiteral("Unable to save file!\n\"%1\": No such file or directory").arg(path));
  EXPECT_TRUE(w->changed());
  EXPECT_EQ(w->caption(), path);
}

TEST(SaveAsDocument, NewDocumentProposesItsNameAndGetsTheExtension) {
  ShellFixture s;
  s.main->LastSaveFolder = s.fx.path(QStringLiteral("saves"));
  QDir().mkpath(s.main->LastSaveFolder);
  // Uses up the numbers 1 to 3 without opening windows, so that the proposed name shows the real
  // number and not simply a 1.
  for (int i = 0; i < 3; ++i) s.docs->table().nextDocument();
  DocumentWindow* w = s.docs->LoadNewDoc();  // Document 4
  ASSERT_NE(w, nullptr);
  // "mycat.txt" is refused and the dialog comes again; "mycat" saves mycat.zuv.
  s.choose(s.main->LastSaveFolder + QStringLiteral("/mycat.txt"));
  s.choose(s.main->LastSaveFolder + QStringLiteral("/mycat"));
  // A document without a catalog has no path to save to, so SaveDoc goes through Save As, which
  // asks again until it has a usable name or is cancelled. Both queued answers are used up in this
  // one call.
  EXPECT_TRUE(s.docs->SaveDoc(w));
  ASSERT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(s.requests[0].mode.mode, QStringLiteral("save"));
  EXPECT_EQ(s.requests[0].folder, s.fx.path(QStringLiteral("saves")));
  // The proposal is the caption with the extension added. For a document that has a catalog it is
  // that catalog's file name, as the next test shows.
  EXPECT_EQ(s.requests[0].fileName, QStringLiteral("Document 4.zuv"));
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].text, QStringLiteral("The file MUST have the extension \".zuv\" !"));
  const QString saved = s.main->LastSaveFolder + QStringLiteral("/mycat.zuv");
  EXPECT_EQ(ReadFile(saved), ReadFile(w->workingFile()));
  EXPECT_EQ(ReadFile(saved), kEmptyCatalog);
  EXPECT_EQ(w->caption(), saved);
  EXPECT_FALSE(w->changed());
  // value(0) gives an empty string for an empty list, so a missing entry fails this check instead
  // of stopping the run.
  EXPECT_EQ(s.main->Recentlist.value(0), saved);
  EXPECT_FALSE(QFile::exists(s.main->LastSaveFolder + QStringLiteral("/mycat.txt")));

  // A later plain save goes to the new path without a dialog.
  zuvtest::WriteFile(w->workingFile(), ShellFixture::SampleCatalog());
  EXPECT_TRUE(s.docs->SaveDoc(w));
  // Still the two requests from before: the first save has given the document its path.
  EXPECT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(ReadFile(saved), ShellFixture::SampleCatalog());
}

TEST(SaveAsDocument, NameEndingInADotAndProposalForASavedCatalog) {
  ShellFixture s;
  const QString path = s.catalog(QStringLiteral("here/orig.zuv"));
  s.main->PendingDocument = path;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  // LastSaveFolder is the program folder: the catalog's own folder is proposed.
  s.main->LastSaveFolder = s.fx.dir.path();
  // The dot at the end counts as the start of the extension, so "copy." becomes "copy.zuv" and not
  // "copy..zuv".
  s.choose(s.fx.path(QStringLiteral("here/copy.")));
  EXPECT_TRUE(s.docs->SaveAsDoc(w));
  ASSERT_EQ(s.requests.size(), 1u);
  EXPECT_EQ(s.requests[0].folder, s.fx.path(QStringLiteral("here")));
  EXPECT_EQ(s.requests[0].fileName, QStringLiteral("orig.zuv"));
  EXPECT_EQ(w->caption(), s.fx.path(QStringLiteral("here/copy.zuv")));
  EXPECT_EQ(ReadFile(s.fx.path(QStringLiteral("here/copy.zuv"))), ReadFile(path));
  // A successful Save As makes the chosen folder the last one, so the next part has to set another
  // folder by hand to test it.
  EXPECT_EQ(s.main->LastSaveFolder, s.fx.path(QStringLiteral("here")));

  // Another last folder is proposed as it is.
  s.main->LastSaveFolder = s.fx.path(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(s.main->LastSaveFolder));
  s.cancelDialog();
  EXPECT_FALSE(s.docs->SaveAsDoc(w));
  EXPECT_EQ(s.requests[1].folder, s.fx.path(QStringLiteral("elsewhere")));
  // The document now belongs to copy.zuv, so that name is proposed and no longer orig.zuv.
  EXPECT_EQ(s.requests[1].fileName, QStringLiteral("copy.zuv"));
}

TEST(SaveAsDocument, AsksBeforeReplacingTheFileWithTheAddedExtension) {
  ShellFixture s;
  // The seven bytes of an empty catalog and three more. The new document's working file has just
  // the seven, so the final comparison tells a replaced file from a kept one.
  const QString existing = s.catalog(QStringLiteral("mycat.zuv"), QByteArray("\x01\x00\x00\x00\x08\r\nold", 10));
  DocumentWindow* w = s.docs->LoadNewDoc();
  // "mycat" names the existing mycat.zuv: No keeps it and shows the dialog
  // again; the second time Yes replaces it.
  s.choose(s.fx.path(QStringLiteral("mycat")));
  s.choose(s.fx.path(QStringLiteral("mycat")));
  // The answers are taken in order, one for each dialog round: false keeps the file and brings the
  // dialog back, true lets the save go on. The question has to be asked after the extension is
  // added, because a check on "mycat" itself would find no such file.
  s.fx.prompter.yesNoAnswers = {false, true};
  EXPECT_TRUE(s.docs->SaveAsDoc(w));
  ASSERT_EQ(s.fx.prompter.asked.size(), 2);
  EXPECT_EQ(s.fx.prompter.asked[0].text, existing + QStringLiteral(" already exists.\rDo you want to replace it?"));
  EXPECT_EQ(s.requests.size(), 2u);
  EXPECT_EQ(ReadFile(existing), kEmptyCatalog);
}

TEST(SaveAsDocument, CancelledOrFailedSaveAsChangesNothing) {
  ShellFixture s;
  DocumentWindow* w = s.docs->LoadNewDoc();
  s.cancelDialog();
  EXPECT_FALSE(s.docs->SaveAsDoc(w));
  EXPECT_EQ(w->caption(), QStringLiteral("Document 1"));
  EXPECT_TRUE(w->changed());

  // The dialog cannot be shown: Save As ends without retrying.
  s.docs->dialogs().show = [](const FileDialogRequest&) {
    FileDialogAnswer a;
    // This differs from a cancel: the dialog never appeared. Were it handled like a refused name,
    // Save As would ask again, get this same answer and loop without end.
    a.shown = false;
    return a;
  };
  EXPECT_FALSE(s.docs->SaveAsDoc(w));
  EXPECT_TRUE(s.main->Recentlist.isEmpty());
  EXPECT_TRUE(w->changed());
}

// --- closing ---------------------------------------------------------------------------

TEST(CloseDocument, UnsavedChangesAreNeverLost) {
  struct Case {
    const char* what;
    bool answerYes;
    bool dialogChoosesFile;
    // The expected outcome, which also decides whether the working file and slot 1 are gone. Only
    // a Yes that leads to no saved file keeps the window open.
    bool closes;
  } cases[] = {
      {"No: closes without saving", false, false, true},
      {"Yes, Save As cancelled: stays open", true, false, false},
      {"Yes, saved under a name: closes", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellFixture s;
    DocumentWindow* w = s.docs->LoadNewDoc();
    // Kept now because the window object is gone after a successful close, while its file name is
    // still needed.
    const QString cfn = w->workingFile();
    s.fx.prompter.yesNoAnswers = {c.answerYes};
    // Without a queued choice the dialog counts as cancelled, which is what the second case needs.
    // The first case answers No and gets no dialog at all.
    if (c.dialogChoosesFile) s.choose(s.fx.path(QStringLiteral("kept.zuv")));
    s.main->menuAction(QStringLiteral("mnufile4"))->trigger();  // "Close Document"
    ShellFixture::settle();
    ASSERT_EQ(s.fx.prompter.asked.size(), 1);
    EXPECT_EQ(s.fx.prompter.asked[0].text, QStringLiteral("Would you like to save the changes in: \"Document 1\" ?"));
    EXPECT_EQ(s.windowCount(), c.closes ? 0 : 1);
    // The working file lives exactly as long as the window. If a cancelled close removed it, the
    // document still on screen would have lost its contents.
    EXPECT_EQ(QFile::exists(cfn), !c.closes);
    EXPECT_EQ(s.docs->table().used(1), !c.closes);
    EXPECT_EQ(QFile::exists(s.fx.path(QStringLiteral("kept.zuv"))), c.dialogChoosesFile);
    if (c.closes) {
      // The main window is back in its no-document state.
      EXPECT_FALSE(s.main->menuAction(QStringLiteral("mnufile2"))->isEnabled());
      EXPECT_FALSE(s.main->menuAction(QStringLiteral("mnufile4"))->isEnabled());
    }
  }
}

TEST(CloseDocument, QuittingStopsWhileADocumentStaysOpen) {
  ShellFixture s;
  s.main->PendingDocument = s.catalog(QStringLiteral("a.zuv"));
  DocumentWindow* a = s.docs->LoadDoc();
  DocumentWindow* b = s.docs->LoadNewDoc();
  ASSERT_TRUE(a && b);
  s.fx.prompter.yesNoAnswers = {true};  // save the new document, then cancel Save As
  // The loaded catalog has no changes and closes without a question. The new document asks, and
  // its Yes ends in a dialog with no queued answer, which counts as cancelled. The false result
  // has to stop the quitting, although one window is closed by then.
  EXPECT_FALSE(s.main->closeAllDocumentsHook());
  ShellFixture::settle();
  EXPECT_EQ(s.windowCount(), 1);
  EXPECT_EQ(s.active(), b);
  EXPECT_TRUE(s.main->isVisible());
  // The earlier answer is used up, so the second attempt needs its own: No drops the new document
  // and lets the hook return true.
  s.fx.prompter.yesNoAnswers = {false};
  EXPECT_TRUE(s.main->closeAllDocumentsHook());
  ShellFixture::settle();
  EXPECT_EQ(s.windowCount(), 0);
}

// Before a folder was chosen in them the settings name the program folder:
// the dialogs open in the home folder, once a catalog was used in the folder
// of the newest one (the files to add: at home), and then where the last
// choice was made. Never among CONFIG and PLUGINS.
TEST(FileDialogs, StartAtHomeThenWhereTheCatalogsAre) {
  ShellFixture s;
  // The rest depends on this starting state: a last folder equal to the program folder counts as
  // not chosen yet.
  ASSERT_EQ(s.main->LastLoadFolder, s.fx.core->programFolder());
  const QString home = QDir::homePath();
  s.cancelDialog();
  EXPECT_EQ(s.docs->LoadDoc(), nullptr);
  ASSERT_EQ(s.requests.size(), 1u);
  EXPECT_EQ(s.requests[0].folder, home);

  // A catalog from the recent list (no dialog): the new document's Save As
  // and the next Load open in its folder, adding files still at home.
  const QString recent = s.catalog(QStringLiteral("discs/recent.zuv"));
  s.main->PendingDocument = recent;
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  DocumentWindow* fresh = s.docs->LoadNewDoc();
  s.cancelDialog();
  EXPECT_FALSE(s.docs->SaveAsDoc(fresh));
  // LastSaveFolder still names the program folder, so the folder comes from the newest catalog in
  // the recent list.
  EXPECT_EQ(s.requests.back().folder, s.fx.path(QStringLiteral("discs")));
  s.cancelDialog();
  // The result does not matter here; the call is made only to record the folder the dialog was
  // asked to start in.
  s.docs->LoadDoc();
  EXPECT_EQ(s.requests.back().folder, s.fx.path(QStringLiteral("discs")));
  s.cancelDialog();
  EXPECT_EQ(s.docs->dialogs().expshowing(QStringLiteral("add")), QString());
  // Adding files keeps to its own rule: a catalog used in "discs" moves the starting folder for
  // Load and Save As but not for the files to add.
  EXPECT_EQ(s.requests.back().folder, home);

  // A catalog chosen in the Load dialog: the next Load starts in its folder.
  const QString chosen = s.catalog(QStringLiteral("chosen/a.zuv"));
  s.choose(chosen);
  ASSERT_NE(s.docs->LoadDoc(), nullptr);
  s.cancelDialog();
  s.docs->LoadDoc();
  EXPECT_EQ(s.requests.back().folder, s.fx.path(QStringLiteral("chosen")));
}

// As in programs with a Window menu, the window that was active before the
// closed one becomes the active one (title bar, focus, menus), whether the
// command or the window's close box closed it.
TEST(CloseDocument, TheWindowActiveBeforeBecomesActive) {
  // AfterQuestion: the window closes while the main window is not active yet
  // again after a message box (on a real display it becomes active only once
  // the window manager says so).
  enum class How { Command, CloseBox, AfterQuestion };
  // The ASSERT checks return only from this lambda, so a failure ends one way of closing and the
  // loop at the end still runs the others.
  auto closeInTurn = [](How how) {
    ShellFixture s;
    s.main->activateWindow();
    // A QPointer becomes null when its window is deleted, so the check after the closing sees the
    // deletion itself and touches no freed object.
    QPointer<DocumentWindow> w[3];
    for (int i = 0; i < 3; ++i) {
      s.main->PendingDocument = s.catalog(QStringLiteral("%1.zuv").arg(i));
      w[i] = s.docs->LoadDoc();
      ASSERT_NE(w[i], nullptr);
    }
    // The document window is the content of a QMdiSubWindow, and it is that parent which the MDI
    // area activates and whose close box is used.
    auto sub = [](DocumentWindow* d) { return qobject_cast<QMdiSubWindow*>(d->parentWidget()); };
    // Used in the order 2, 0, 1: closing 1 makes 0 active, then 2.
    for (int i : {2, 0, 1}) s.main->mdiArea()->setActiveSubWindow(sub(w[i]));
    // After the activations the order from the newest use is 1, 0, 2. Closing 1 must give 0 and
    // closing 0 must give 2. A choice by opening order could pass over 0 and take 2 after the
    // first closing, so the two orders differ on purpose.
    for (int closing : {1, 0}) {
      const int next = closing == 1 ? 0 : 2;
      ASSERT_TRUE(w[closing] && w[next]);
      ASSERT_EQ(s.active(), w[closing]);
      QWidget box;
      if (how == How::AfterQuestion) {
        box.show();
        box.activateWindow();
        // The change of active window arrives as an event, so it has to be processed before the
        // state can be checked.
        QApplication::processEvents();
        ASSERT_FALSE(s.main->isActiveWindow());
      }
      if (how == How::Command) s.main->menuAction(QStringLiteral("mnufile4"))->trigger();
      else sub(w[closing])->close();
      ShellFixture::settle();
      if (how == How::AfterQuestion) {
        // Hidden only after settle(), so the window was closed while the main window was inactive.
        // The right child must still be active once the main window comes back.
        box.hide();
        s.main->activateWindow();
      }
      QApplication::processEvents();
      EXPECT_FALSE(w[closing]);
      EXPECT_EQ(s.active(), w[next]) << "after closing " << closing;
      EXPECT_EQ(s.main->mdiArea()->activeSubWindow(), sub(w[next]));
      EXPECT_TRUE(s.main->menuAction(QStringLiteral("mnufile4"))->isEnabled());
      // An active title bar is not enough: the keyboard focus must be inside the same window. With
      // no focus widget at all the check fails too.
      EXPECT_TRUE(w[next]->isAncestorOf(QApplication::focusWidget())) << "after closing " << closing;
    }
  };
  for (How how : {How::Command, How::CloseBox, How::AfterQuestion}) {
    SCOPED_TRACE(int(how));
    closeInTurn(how);
  }
}

// --- recent files --------------------------------------------------------------------------

TEST(RecentFiles, OpenedAndSavedCatalogsComeFirstInTheMenu) {
  ShellFixture s;
  QStringList paths;
  for (const char* n : {"a.zuv", "b.zuv", "c.zuv"}) paths << s.catalog(QString::fromLatin1(n));
  for (const QString& p : paths) {
    s.main->PendingDocument = p;
    ASSERT_NE(s.docs->LoadDoc(), nullptr);
  }
  EXPECT_EQ(s.main->Recentlist, (QStringList{paths[2], paths[1], paths[0]}));
  for (int i = 0; i < 3; ++i) {
    QAction* a = s.main->menuAction(QStringLiteral("recentfile%1").arg(i));
    ASSERT_NE(a, nullptr) << i;
    // The newest path comes first: item 0 reads "0&1 " followed by paths[2]. The ampersand makes
    // the digit after it the shortcut key.
    EXPECT_EQ(a->text(), QStringLiteral("0&%1 ").arg(i + 1) + paths[2 - i]);
    // The action carries the bare path as its data, so opening it does not depend on taking the
    // label with its number and ampersand apart.
    EXPECT_EQ(a->data().toString(), paths[2 - i]);
  }
  EXPECT_EQ(s.main->menuAction(QStringLiteral("recentfile3")), nullptr);
  EXPECT_TRUE(s.main->menu(QStringLiteral("recentTOP"))->isEnabled());

  // Choosing the second item opens b.zuv again (after it was closed).
  for (DocumentWindow* w : s.docs->documentWindows())
    if (w->caption() == paths[1]) w->closeWindow();
  ShellFixture::settle();
  // The list is c, b, a, so index 1 is b.zuv. Opening it moves it to the front, and the menu has
  // to be rebuilt with it, which the last check looks at.
  s.main->menuAction(QStringLiteral("recentfile1"))->trigger();
  ASSERT_NE(s.active(), nullptr);
  EXPECT_EQ(s.active()->caption(), paths[1]);
  EXPECT_EQ(s.main->Recentlist.first(), paths[1]);
  EXPECT_EQ(s.main->menuAction(QStringLiteral("recentfile0"))->data().toString(), paths[1]);
}

TEST(RecentFiles, MissingCatalogFromTheListLeavesNoWindowNorFile) {
  ShellFixture s;
  s.main->Recentlist = {s.fx.path(QStringLiteral("vanished.zuv"))};
  // The list was set directly, which leaves the menu as it was; the refresh creates the item that
  // is triggered below.
  s.docs->RecentRefresh();
  const QStringList before = CatalogFiles(s.fx.dir.path());
  s.main->menuAction(QStringLiteral("recentfile0"))->trigger();
  ShellFixture::settle();
  EXPECT_EQ(s.windowCount(), 0);
  EXPECT_EQ(CatalogFiles(s.fx.dir.path()), before);
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Error"));
}

TEST(ColumnLayoutItems, FollowTheLayoutFiles) {
  ShellFixture s;
  const QString config = s.fx.core->configFolder();
  QDir().mkpath(config);
  // The items come from the file names, in alphabetical order: chset0 is Default, chset1 is Music
  // and chset2 is Wide.
  for (const char* n : {"Default.zlc", "Music.zlc", "Wide.zlc"}) zuvtest::WriteFile(config + u'/' + QLatin1String(n), "1");
  s.docs->CheadRefresh();
  for (int i = 0; i < 3; ++i) ASSERT_NE(s.main->menuAction(QStringLiteral("chset%1").arg(i)), nullptr);
  EXPECT_EQ(s.main->menuAction(QStringLiteral("chset1"))->text(), QStringLiteral("&Music"));
  EXPECT_EQ(s.main->menuTag(QStringLiteral("chset2")), QStringLiteral("Wide"));
  QFile::remove(config + QStringLiteral("/Music.zlc"));
  s.docs->CheadRefresh();
  // The items are numbered by position, so with Music gone Wide moves from chset2 to chset1, and
  // the surplus item has to go. The number does not identify a layout across refreshes; the tag
  // does.
  EXPECT_EQ(s.main->menuTag(QStringLiteral("chset1")), QStringLiteral("Wide"));
  EXPECT_EQ(s.main->menuAction(QStringLiteral("chset2")), nullptr);
}

// --- drops ---------------------------------------------------------------------------------

TEST(DropFiles, CatalogsOpenWithTheOpeningChecksAndTakeSlots) {
  ShellFixture s;
  const QString a = s.catalog(QStringLiteral("a.zuv"));
  const QString b = s.catalog(QStringLiteral("b.ZUV"));
  const QString tooNew = s.catalog(QStringLiteral("new.zuv"), QByteArray("\x02\x00\x00\x00\x08\r\n", 7));
  // The refused catalog stands in the middle on purpose: it must neither end the loop before b.ZUV
  // nor use up a slot, so b.ZUV gets slot 2. Its capital extension is accepted as well.
  s.main->dropFilesHook({a, tooNew, b});
  ShellFixture::settle();
  ASSERT_EQ(s.windowCount(), 2);
  QList<DocumentWindow*> ws = s.docs->documentWindows();
  EXPECT_EQ(ws[0]->caption(), a);
  EXPECT_EQ(ws[0]->tableSlot, 1);
  EXPECT_EQ(ws[1]->caption(), b);
  EXPECT_EQ(ws[1]->tableSlot, 2);
  EXPECT_EQ(ReadFile(ws[1]->workingFile()), ReadFile(b));
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("ZUV-File-Version-Error"));

  // Dropping an open catalog again does not open a second window on it.
  s.fx.prompter.told.clear();
  s.main->dropFilesHook({a});
  EXPECT_EQ(s.windowCount(), 2);
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].text, QStringLiteral("The Document \"") + a + QStringLiteral("\" is already open."));
}

TEST(DropFiles, OtherFilesGoToTheFileAddingListOnlyWithAnActiveWindow) {
  ShellFixture s;
  QStringList handed;
  s.docs->fileAddingHook = [&](const QStringList& p) { handed = p; };
  const QString cat = s.catalog(QStringLiteral("cat.zuv"));
  const QString notes = s.fx.write(QStringLiteral("notes.txt"), "x");
  // One file that is not a catalog decides for the entire drop: the list goes to the file adding
  // unsplit, with the catalog in it. Without an active window there is nothing to add to, and the
  // catalog is not opened either.
  s.main->dropFilesHook({notes, cat});
  EXPECT_TRUE(handed.isEmpty());  // no child window: nothing happens
  EXPECT_EQ(s.windowCount(), 0);

  s.docs->LoadNewDoc();
  s.main->dropFilesHook({notes, cat});
  EXPECT_EQ(handed, (QStringList{notes, cat}));
  EXPECT_EQ(s.windowCount(), 1);  // the catalog was not opened
}

// --- second start and command line ------------------------------------------------------------

TEST(HandOver, CommandFileOpensEachExistingCatalogOnce) {
  ShellFixture s;
  const QString a = s.catalog(QStringLiteral("a.zuv"));
  const QString b = s.catalog(QStringLiteral("b.zuv"));
  // The command file holds one UTF-8 path per line, ended by CR and LF. Here one path comes twice
  // and one names no file.
  s.fx.write(QStringLiteral("zuvopen.tmp"),
             (a + QStringLiteral("\r\n") + a + QStringLiteral("\r\n") + s.fx.path(QStringLiteral("missing.zuv")) +
              QStringLiteral("\r\n") + b + QStringLiteral("\r\n"))
                 .toUtf8());
  s.main->status(QString());
  s.main->readCommandFile();
  ShellFixture::settle();
  // The second a.zuv is passed over without a word: the one message below is about the missing
  // file, whereas dropping an open catalog does report it.
  ASSERT_EQ(s.windowCount(), 2);
  EXPECT_EQ(s.docs->documentWindows()[0]->caption(), a);
  EXPECT_EQ(s.docs->documentWindows()[1]->caption(), b);
  // The path that cannot be opened is reported by the running instance.
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_TRUE(s.fx.prompter.told[0].text.contains(s.fx.path(QStringLiteral("missing.zuv"))));
  // The file must be gone after reading, or the same catalogs would be handed over again the next
  // time.
  EXPECT_FALSE(QFile::exists(s.fx.path(QStringLiteral("zuvopen.tmp"))));
  EXPECT_TRUE(s.main->PendingDocument.isEmpty());
}

}  // namespace

// --- failing disks ----------------------------------------------------------------

// Save, Save As, Open (the working copy) and New (the working file) against a
// full disk, a read-only file system and a rename across file systems: the old
// file keeps its bytes, no scratch copy stays, and the one message names the
// cause and the file.
TEST(DiskFailures, EveryDocumentWriterKeepsTheOldFileAndNamesTheCause) {
  // The hook makes the named step fail with err, and cause is the system's text for that error,
  // which the message must contain; it is compared without regard to case.
  const struct {
    const char* name;
    FileStep step;
    int err;
    const char* cause;
  } faults[] = {{"ENOSPC on write", FileStep::Write, ENOSPC, "No space left"},
                {"EROFS on create", FileStep::Create, EROFS, "Read-only file system"},
                {"EXDEV on rename", FileStep::Rename, EXDEV, "Invalid cross-device link"}};
  enum Op { Save, SaveAs, Open, New };
  for (Op op : {Save, SaveAs, Open, New}) {
    for (const auto& fault : faults) {
      SCOPED_TRACE(std::to_string(int(op)) + " " + fault.name);
      ShellFixture s;
      const QString path = s.catalog(QStringLiteral("cat.zuv"));
      // Gives Save As an existing file to replace, so that its old bytes are at stake too.
      const QString other = s.catalog(QStringLiteral("other.zuv"), kEmptyCatalog);
      DocumentWindow* w = nullptr;
      if (op == Save || op == SaveAs) {
        s.main->PendingDocument = path;
        w = s.docs->LoadDoc();
        ASSERT_NE(w, nullptr);
        // Differs from the sample in cat.zuv, so even a partly written catalog would show in the
        // comparison.
        zuvtest::WriteFile(w->workingFile(), kEmptyCatalog);
        w->setChanged(true);
      }
      // The fixture is new in each round, so the first window is number 1 and this is the working
      // file that Open and New try to make.
      const QString work = s.fx.path(QStringLiteral("Document 1.tmp"));
      const QByteArray workBefore = QFile::exists(work) ? ReadFile(work) : QByteArray();
      // Set only after the preparation: opening cat.zuv writes a working copy through the same
      // steps and would fail as well. A return of 0 lets the step go on.
      SetFileFaultHook([&](FileStep step, const QString&) { return step == fault.step ? fault.err : 0; });
      QString named;
      switch (op) {
        case Save:
          EXPECT_FALSE(s.docs->SaveDoc(w));
          named = path;
          break;
        case SaveAs:
          s.choose(other);
          s.fx.prompter.yesNoAnswers = {true};  // replace other.zuv
          EXPECT_FALSE(s.docs->SaveAsDoc(w));
          named = other;
          break;
        case Open:
          s.main->PendingDocument = path;
          EXPECT_EQ(s.docs->LoadDoc(), nullptr);
          break;
        case New:
          EXPECT_EQ(s.docs->LoadNewDoc(), nullptr);
          break;
      }
      // The hook outlives the fixture and holds references to variables of this loop, so it is
      // taken out before the first ASSERT that could leave the test.
      SetFileFaultHook(nullptr);
      EXPECT_EQ(ReadFile(path), ShellFixture::SampleCatalog());
      EXPECT_EQ(ReadFile(other), kEmptyCatalog);
      if (op == Save || op == SaveAs) {
        EXPECT_TRUE(w->changed());
        EXPECT_EQ(ReadFile(work), workBefore);
      } else {
        // Open and New have to remove what they began, while Save and Save As must leave the
        // existing working file as it was, since it holds the only copy of the changes.
        EXPECT_FALSE(QFile::exists(work));
        EXPECT_EQ(s.windowCount(), 0);
      }
      const QStringList told = s.toldTexts();
      ASSERT_EQ(told.size(), 1) << told.join("|").toStdString();
      EXPECT_TRUE(told[0].contains(QString::fromLatin1(fault.cause), Qt::CaseInsensitive)) << told[0].toStdString();
      // A save names the catalog; a working file that cannot be made is the
      // program folder's matter, which its own message describes.
      if (!named.isEmpty()) {
        EXPECT_TRUE(told[0].contains(QStringLiteral("\"") + named + QStringLiteral("\""))) << told[0].toStdString();
      }
      // The catalogs and the working file of this test lie in the same folder, so one listing
      // finds a scratch copy beside any of them.
      EXPECT_TRUE(QDir(s.fx.dir.path()).entryList({QStringLiteral("*.zuvcopy-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
  }
}

TEST(DiskFailures, SavingKeepsASymbolicLinkAndRemovesOldLeftovers) {
  ShellFixture s;
  QDir().mkpath(s.fx.path(QStringLiteral("real")));
  const QString real = s.catalog(QStringLiteral("real/cat.zuv"));
  const QString link = s.fx.path(QStringLiteral("link.zuv"));
  // The link lies in the program folder and its target in "real", so the two places where a save
  // could write can be told apart.
  ASSERT_TRUE(QFile::link(real, link));
  // A save killed on the way left its scratch copy beside the catalog.
  const QString leftover = s.fx.write(QStringLiteral("real/cat.zuv.zuvcopy-Ab12Cd"), "partial");
  s.main->PendingDocument = link;
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);
  zuvtest::WriteFile(w->workingFile(), kEmptyCatalog);
  w->setChanged(true);
  EXPECT_TRUE(s.docs->SaveDoc(w));
  // A save that renamed its scratch copy onto the given path would turn the link into a plain file
  // and leave the real catalog old. The link has to be followed first.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadFile(real), kEmptyCatalog);
  // The leftover lies beside the target and not beside the link, so the clean-up must work in the
  // target's folder too.
  EXPECT_FALSE(QFile::exists(leftover));
}

// --- damaged catalogs ----------------------------------------------------------------

// A damaged catalog opens with one warning that says what is wrong (its
// working copy mended so that every reader finds the entries), or is refused
// with one message; the catalog itself is never touched.
TEST(DamagedCatalogs, OpenWithOneWarningOrAreRefused) {
  // One folder record of three lines, 4 + 4 + 10 = 18 bytes. It starts at byte 6, counted from 1,
  // after the five header bytes; the blank line takes two more, so the entry begins at 6 + 18 + 2
  // = 26. The sound case states this offset.
  const QByteArray folder = "A\\\r\nd)\r\n00000001\r\n";
  const QByteArray entry = zuvtest::MakeEntry(QStringLiteral("00000001"), {QStringLiteral("a.mp3")});
  const QByteArray body = folder + "\r\n" + entry + "\r\n";
  // For headers spelled out byte by byte, such as the one with 0xc8: that is 200, while a byte of
  // the offset holds at most 99.
  auto withHeader = [](QByteArray header, const QByteArray& rest) { return header + rest; };
  // The wrong offsets surround the right value 26: 0, 8 (inside the folder section, which covers 6
  // to 23) and 99999999, the largest four bytes of 0 to 99 can give. The truncated section lacks
  // the third line of its record, and its offset 14 points just past the 13 bytes of the file. The
  // huge line has 9 << 20 = 9437184 bytes, above the limit of 8 MB.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* says;  // "" for no message at all
    bool refused;
    int entries;       // entries the working copy holds for every reader
  } cases[] = {
      {"sound", EncodeCatalogHeader(6 + folder.size() + 2) + body, "", false, 1},
      {"pair above 99", withHeader(QByteArray("\x01\x00\x00\xc8\x10", 5), body),
       "its header is damaged (a byte of the entry offset is above 99)", false, 1},
      {"offset 0", withHeader(QByteArray("\x01\x00\x00\x00\x00", 5), body), "entry offset 0", false, 1},
      {"offset past the end", EncodeCatalogHeader(99999999) + body, "lies past the end of the file", false, 1},
      {"offset inside the folder section", EncodeCatalogHeader(8) + body, "lies inside the folder section", false, 1},
      {"truncated folder section", EncodeCatalogHeader(6 + 8) + "A\\\r\nd)\r\n", "ends inside a folder record",
       false, 0},
      {"NUL bytes", EncodeCatalogHeader(6 + folder.size() + 2) + folder + "\r\n" + entry + QByteArray(3, '\0') + "\r\n",
       "it holds NUL bytes", false, 1},
      {"huge folder line", EncodeCatalogHeader(6) + QByteArray(9 << 20, 'F') + "\\\r\nd)\r\n00000001\r\n\r\n",
       "a line of its folder section is longer than 8 MB", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture s;
    const QString path = s.catalog(QStringLiteral("bad.zuv"), c.bytes);
    s.main->PendingDocument = path;
    DocumentWindow* w = s.docs->LoadDoc();
    const QStringList told = s.toldTexts();
    if (QByteArray(c.says).isEmpty()) {
      EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
    } else {
      ASSERT_EQ(told.size(), 1) << told.join("|").toStdString();
      EXPECT_TRUE(told[0].contains(QString::fromLatin1(c.says))) << told[0].toStdString();
      EXPECT_TRUE(told[0].contains(path)) << told[0].toStdString();
    }
    // Any mending goes into the working copy; the file the user opened keeps its damaged bytes,
    // also when it is refused.
    EXPECT_EQ(ReadFile(path), c.bytes);
    if (c.refused) {
      EXPECT_EQ(w, nullptr);
      EXPECT_EQ(s.windowCount(), 0);
      continue;
    }
    ASSERT_NE(w, nullptr);
    int entries = 0;
    QString why;
    // Returning true asks for the next line. This counts the entries by reading the mended working
    // file from the disk, independently of the window.
    EXPECT_TRUE(ReadEntryLines(w->workingFile(), [&](QByteArrayView, qint64) {
      ++entries;
      return true;
    }, &why)) << why.toStdString();
    EXPECT_EQ(entries, c.entries);
    // The view's own index must agree with the count from the file. The -1 stands for an index
    // without a last folder, so it cannot pass for the truncated catalog's count of 0: there the
    // folder has to exist with no entries.
    EXPECT_EQ(w->view()->index().last() ? int(w->view()->index().last()->entryCount()) : -1, c.entries);
    // Mending does not count as an edit, so looking at a damaged catalog and closing it again
    // brings no question about saving.
    EXPECT_FALSE(w->changed());
  }
}

ZUV_WIDGET_TEST_MAIN()
