/*
 * Drives the wizard that adds a directory tree to the catalog, and the directory model behind its
 * tree view, against temporary directories that stand for drives. The wizard tests call its slots
 * directly and mostly never show it; a fake scanner notes which file would go to which folder, so
 * no media file is parsed. Settings travel through zuv.ini: a test writes them before the wizard
 * is created, or closes one wizard and opens another to see them return. Catalog results are read
 * back from the working file. The model tests need no wizard and check listing, order and file
 * names that are not valid UTF-8.
 */
#include "cdwizard.h"
#include "directorytreemodel.h"

#include "fakedocument.h"
#include "patience.h"
#include "testsupport.h"
#include "catalog/foldersection.h"
#include "program/core.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zuv;
using namespace zuvtest;

// The catalog has one folder, "Old\" (00000003), which is also the selected one, so folders added
// by a test are numbered from 00000004.
class CdWizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { addingtest::EnsureApplication(); }
  CdWizardTest() {
    doc.file = fx.window.workingFile();
    doc.folderId = "00000003";
    doc.folders = 1;
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return &doc; });
    fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {}));
    QDir(driveA.path()).mkpath("Music/Rock");
    QDir(driveB.path()).mkpath("Films");
  }
  // Builds a wizard that sees only the fixture's drives and starts on driveA. It is not shown, so
  // tests that need layout or painting must call show() themselves.
  std::unique_ptr<CdWizard> open() {
    CdWizard::Environment env;
    // The list is read when the wizard asks for it, so a drive appended before open() is seen.
    env.drives = [this] { return drives; };
    env.currentDrive = driveA.path();
    // Stands in for the real file scan and notes "path|folder ID", which shows both the order of
    // the walk and the target of each file.
    env.scanner = [this](Core&, const ScanPath& file, const QString& id, bool, bool, AddingRun&) { scanned << file.text + "|" + id; };
    return std::make_unique<CdWizard>(*fx.core, nullptr, env);
  }
  void ini(const QByteArray& text) { fx.write("zuv.ini", text); }
  QStringList told() const {
    QStringList t;
    for (const auto& m : fx.prompter.told) t << m.title + ": " + m.text;
    return t;
  }

  CoreFixture fx;
  addingtest::FakeDocument doc;
  QTemporaryDir driveA, driveB;
  // Must stay declared after driveA and driveB: members are initialized in the order of
  // declaration, and this one reads their paths.
  QList<Drive> drives = {{driveA.path(), "MUSIC"}, {driveB.path(), ""}};
  QStringList scanned;
};

// No zuv.ini has been written at this point, so each value checked is a built-in default.
TEST_F(CdWizardTest, FirstUseDefaults) {
  auto w = open();
  EXPECT_EQ(w->windowTitle(), "ZUV-Tree-Adding-Wizard");
  EXPECT_EQ(w->topIconBox->count(), 16);
  EXPECT_EQ(w->topIconBox->currentText(), "CD(-ROM)/DVD");
  EXPECT_EQ(w->subIconBox->currentText(), "Folder");
  EXPECT_EQ(w->patternEdit->text(), "*.*");
  EXPECT_FALSE(w->patternOnly->isChecked());
  EXPECT_FALSE(w->patternEdit->isEnabled());
  EXPECT_TRUE(w->ownDescriptionOption->isChecked());
  EXPECT_TRUE(w->descriptionEdit->isEnabled());
  EXPECT_EQ(w->descriptionEdit->text(), "");
  EXPECT_FALSE(w->subDirsOnly->isChecked());
  // isHidden() is used because isVisible() would be false for every child of a window that was
  // never shown.
  EXPECT_TRUE(w->directoryTree->isHidden());
  EXPECT_TRUE(w->subDataOption->isChecked());
  EXPECT_TRUE(w->subDataOption->isEnabled());
  EXPECT_TRUE(w->parentalFolder->isChecked());
  // The proposed name is the drive's label with its path in brackets; a drive without a label is
  // checked further down.
  EXPECT_EQ(w->parentalName->text(), "MUSIC (" + driveA.path() + ")");
  EXPECT_TRUE(w->autoName->isChecked());
  EXPECT_TRUE(w->realFolders->isChecked());
  EXPECT_TRUE(w->autoDetag->isChecked());
  EXPECT_TRUE(w->saveSettings->isChecked());
  EXPECT_EQ(w->driveText(), driveA.path());
  EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
}

TEST_F(CdWizardTest, CatalogWithoutFoldersForcesRootTarget) {
  doc.folders = 0;
  // The stored choice asks for sub-data, but without any folder to go below, the catalog's state
  // wins.
  ini("ADDWIZADDASSUBDATA=YES\r\n");
  auto w = open();
  EXPECT_TRUE(w->rootOption->isChecked());
  EXPECT_FALSE(w->subDataOption->isEnabled());
}

TEST_F(CdWizardTest, SixteenSettingsSavedInOrder) {
  auto w = open();
  // Icons are stored counting from one: index 15 is written as 16, and the untouched sub-folder
  // icon at index 0 as 1.
  w->topIconBox->setCurrentIndex(15);
  w->patternOnly->setChecked(true);
  w->patternEdit->setText("*.ogg");
  w->directoryNameOption->setChecked(true);
  w->descriptionEdit->setText("Disc");
  w->subDirsOnly->setChecked(true);
  ASSERT_TRUE(w->setDirPath(driveA.filePath("Music")));
  w->rootOption->setChecked(true);
  // Setting a name also unticks the automatic name, which is why ADDWIZAUTOGETNAME=NO is expected
  // below without being set here.
  w->parentalName->setText("2001");
  w->autoDetag->setChecked(false);
  // Cancelling saves the settings too, as long as the save box is ticked.
  w->cancelWizard();
  const QString a = driveA.path();
  // The whole file is compared, so order, spelling and line ends of the keys are all fixed by this
  // test.
  EXPECT_EQ(fx.read("zuv.ini"), ("DEFAULTTOPLEVELFOLDER=16\r\n"
                                 "DEFAULTLOWLEVELFOLDER=1\r\n"
                                 "ADDWIZONLYADDPATTERN=YES\r\n"
                                 "ADDWIZTHEADDPATTERN=*.ogg\r\n"
                                 "ADDWIZUSEOWNDESCRIPTION=NO\r\n"
                                 "ADDWIZTHEOWNDESCRIPTION=Disc\r\n"
                                 "ADDWIZLASTDRIVEADDED=" + a + "\r\n"
                                 "ADDWIZSUBDIRS=YES\r\n"
                                 "ADDWIZLASTSUBDIR=" + a + "/Music\r\n"
                                 "ADDWIZADDASSUBDATA=NO\r\n"
                                 "ADDWIZMAKEPARENTAL=YES\r\n"
                                 "ADDWIZLASTPARENTAL=2001\r\n"
                                 "ADDWIZAUTOGETNAME=NO\r\n"
                                 "ADDWIZMAKEREALFOLDERS=YES\r\n"
                                 "ADDWIZAUTODETAG=NO\r\n"
                                 "ADDWIZSAVEMYSETTINGS=YES\r\n").toUtf8());

  // And they come back as they were left.
  auto again = open();
  EXPECT_EQ(again->topIconBox->currentIndex(), 15);
  EXPECT_TRUE(again->patternOnly->isChecked());
  EXPECT_EQ(again->patternEdit->text(), "*.ogg");
  EXPECT_TRUE(again->directoryNameOption->isChecked());
  // The description is kept but locked, since the directory name is used in its place.
  EXPECT_FALSE(again->descriptionEdit->isEnabled());
  EXPECT_EQ(again->descriptionEdit->text(), "Disc");
  EXPECT_TRUE(again->subDirsOnly->isChecked());
  EXPECT_FALSE(again->directoryTree->isHidden());
  EXPECT_EQ(again->dirPath(), driveA.filePath("Music"));
  EXPECT_TRUE(again->rootOption->isChecked());
  EXPECT_EQ(again->parentalName->text(), "2001");
  EXPECT_FALSE(again->autoName->isChecked());
  EXPECT_FALSE(again->autoDetag->isChecked());
}

TEST_F(CdWizardTest, UntickedSaveKeepsTheOldSettings) {
  ini("ADDWIZTHEADDPATTERN=*.flac\r\nADDWIZSAVEMYSETTINGS=YES\r\n");
  auto w = open();
  w->saveSettings->setChecked(false);
  w->patternEdit->setText("*.wav");
  w->cancelWizard();
  // Only the save switch itself is written; the edited pattern is dropped and the stored one
  // stays.
  EXPECT_EQ(fx.read("zuv.ini"), "ADDWIZTHEADDPATTERN=*.flac\r\nADDWIZSAVEMYSETTINGS=NO\r\n");
  auto again = open();
  EXPECT_FALSE(again->saveSettings->isChecked());
  EXPECT_EQ(again->patternEdit->text(), "*.flac");
}

TEST_F(CdWizardTest, StoredValuesThatNoLongerFit) {
  // Lower-case "yes" is no; an icon outside the list gets the default; a
  // drive or directory that is gone is passed over.
  ini("ADDWIZMAKEPARENTAL=yes\r\nDEFAULTTOPLEVELFOLDER=42\r\nDEFAULTLOWLEVELFOLDER=abc\r\n"
      "ADDWIZLASTDRIVEADDED=/no/such/drive\r\nADDWIZLASTSUBDIR=/no/such/dir\r\n");
  auto w = open();
  EXPECT_FALSE(w->parentalFolder->isChecked());
  EXPECT_FALSE(w->parentalName->isEnabled());
  // 42 lies beyond the 16 icons and "abc" is no number, so both boxes get their own default.
  EXPECT_EQ(w->topIconBox->currentIndex(), 4);
  EXPECT_EQ(w->subIconBox->currentIndex(), 0);
  // With the stored drive gone, the wizard starts on the current drive, and the directory falls
  // back to that drive's root.
  EXPECT_EQ(w->driveText(), driveA.path());
  EXPECT_EQ(w->dirPath(), driveA.path());
}

TEST_F(CdWizardTest, ProposedNamesFollowDriveAndDirectory) {
  auto w = open();
  // A drive without a label.
  w->driveBox->setCurrentIndex(1);
  // The test calls the handler itself after moving the box, so the check does not hang on which
  // signal the box emits.
  w->onDriveChosen();
  EXPECT_EQ(w->parentalName->text(), "Drive " + driveB.path());
  // A name proposed by the wizard must not count as typed by the user, or the first proposal would
  // also be the last.
  EXPECT_TRUE(w->autoName->isChecked());
  // A sub-directory only: its last part.
  w->driveBox->setCurrentIndex(0);
  w->onDriveChosen();
  w->subDirsOnly->setChecked(true);
  w->onSubDirsOnlyToggled();
  EXPECT_EQ(w->parentalName->text(), QFileInfo(driveA.path()).fileName());  // the drive's own folder
  ASSERT_TRUE(w->setDirPath(driveA.filePath("Music/Rock")));
  EXPECT_EQ(w->parentalName->text(), "Rock");
  // Typing a name stops the proposals.
  w->parentalName->setText("Mine");
  // From here on, neither a new directory nor a new drive may replace the name.
  EXPECT_FALSE(w->autoName->isChecked());
  ASSERT_TRUE(w->setDirPath(driveA.filePath("Music")));
  w->driveBox->setCurrentIndex(1);
  w->onDriveChosen();
  EXPECT_EQ(w->parentalName->text(), "Mine");
}

TEST_F(CdWizardTest, UnreadableDriveGoesBack) {
  // Appended before open(), so the box lists it at index 2, behind the two real directories.
  drives.append(Drive{"/no/such/mount", "GONE"});
  auto w = open();
  ASSERT_TRUE(w->setDirPath(driveA.filePath("Music")));
  w->driveBox->setCurrentIndex(2);
  w->onDriveChosen();
  EXPECT_EQ(told(), QStringList({"Error.: Error while accessing device."}));
  // Box, drive and directory must all go back together; the directory is the one chosen before,
  // not the drive's root.
  EXPECT_EQ(w->driveText(), driveA.path());
  EXPECT_EQ(w->driveBox->currentIndex(), 0);
  EXPECT_EQ(w->dirPath(), driveA.filePath("Music"));
}

TEST_F(CdWizardTest, PatternBoxAndNameBox) {
  auto w = open();
  w->patternOnly->setChecked(true);
  w->onPatternOnlyToggled();
  EXPECT_TRUE(w->audioPatternButton->isEnabled());
  w->setAudioPattern();
  // The blank after "*.mpeg3" belongs to the expected text; the match with "x.MPEG3" below shows
  // that neither it nor the letter case gets in the way.
  EXPECT_EQ(w->patternEdit->text(), "*.mp3;*.wav;*.mpeg3 ;*.au;*.sun;*.voc;*.smp;*.mod;*.s3m;*.vox");
  EXPECT_TRUE(w->walkerPattern().matchesAll());  // not in effect before the box is left
  w->ApplyFilePattern();
  EXPECT_FALSE(w->walkerPattern().matches("x.txt"));
  EXPECT_TRUE(w->walkerPattern().matches("x.MPEG3"));

  // A pattern applies to file names, so one with a slash is refused and the box goes back to
  // "*.*".
  w->patternEdit->setText("music/*.mp3");
  w->ApplyFilePattern();
  EXPECT_EQ(w->patternEdit->text(), "*.*");
  w->parentalName->setText("a\\b");
  w->validateParentalName();
  EXPECT_EQ(w->parentalName->text(), "");
  EXPECT_EQ(told(), QStringList({"Error.: Invalid file-pattern!", "Syntax-Correction: A backslash is not allowed in a folder-name"}));
}

TEST_F(CdWizardTest, AddRefusesBadParentalNames) {
  auto w = open();
  const QByteArray before = fx.read("Document 1.tmp");
  // The first name is empty after trimming, the second contains the separator of catalog paths.
  // Each is refused with its own message.
  for (const char* name : {"  ", "\\Disc"}) {
    w->parentalName->setText(name);
    w->addToCatalog();
  }
  EXPECT_EQ(told(), QStringList({"Error.: Please enter a name for the parental-folder.",
                                 "Error.: Backslashes are not allowed in a (parental-)foldername."}));
  EXPECT_EQ(w->result(), 0);
  // A refused add must not save the settings either. The file may not exist at all, so that is
  // tested before it is read.
  EXPECT_FALSE(QFile::exists(fx.path("zuv.ini")) && fx.read("zuv.ini").contains("ADDWIZSAVEMYSETTINGS"));
  EXPECT_TRUE(scanned.isEmpty());
  EXPECT_EQ(fx.read("Document 1.tmp"), before);
}

TEST_F(CdWizardTest, AddRunsTheTreeAndCloses) {
  WriteFile(driveA.filePath("top.mp3"), "x");
  WriteFile(driveA.filePath("Music/Rock/song.mp3"), "x");
  auto w = open();
  w->parentalName->setText("  Disc  ");
  w->topIconBox->setCurrentIndex(2);  // "3.5 Disc", image 1
  w->addToCatalog();
  EXPECT_EQ(w->result(), int(QDialog::Accepted));
  EXPECT_EQ(w->parentalName->text(), "Disc");
  EXPECT_EQ(doc.refreshes, 1);
  // The new folders are numbered in the order of the walk: Disc is 00000004, Music 00000005 and
  // Rock 00000006. The files of a directory come before those of its sub-directories.
  EXPECT_EQ(scanned, QStringList({driveA.filePath("top.mp3") + "|00000004",
                                  driveA.filePath("Music/Rock/song.mp3") + "|00000006"}));
  const FolderSection s = ParseFolderSection(fx.read("Document 1.tmp"));
  // "Old" was there before; Disc, Music and Rock make four.
  ASSERT_EQ(s.folders.size(), 4);
  EXPECT_EQ(s.folders[1].path, "Old\\Disc\\");
  EXPECT_EQ(s.folders[1].icon, 1);
  EXPECT_EQ(s.folders[3].path, "Old\\Disc\\Music\\Rock\\");
  EXPECT_EQ(s.folders[3].icon, 10);
  EXPECT_FALSE(QFile::exists(fx.path("temptoc.tmp")));
  // A successful add saves the settings as well, with the name already trimmed.
  EXPECT_TRUE(fx.read("zuv.ini").contains("ADDWIZLASTPARENTAL=Disc\r\n"));
}

TEST_F(CdWizardTest, AddWithoutSelectedFolderStaysOpen) {
  // Sub-data is the default target and needs a selected folder, so the add must stop before
  // anything is scanned.
  doc.folderId.clear();
  auto w = open();
  w->addToCatalog();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, "Error.");
  EXPECT_EQ(w->result(), 0);
  EXPECT_EQ(doc.refreshes, 0);
  EXPECT_TRUE(scanned.isEmpty());
}

TEST_F(CdWizardTest, TheDirectoryViewListsDirectoriesWithoutOpeningFiles) {
  // Files of every kind beside the directories the view lists; a FIFO would
  // block whoever opens it.
  for (const char* dir : {"Music", "Music/Rock"})
    for (const char* f : {"a.mp3", "b.jpg", "c.txt", "d.desktop", "e"})
      WriteFile(driveA.filePath(QString::fromLatin1(dir) + "/" + f), "#!/bin/sh\nx\n");
  // Opening a FIFO for reading waits for a writer, so a view that opened this one would hang the
  // test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(driveA.filePath("Music/pipe.mp3")).constData(), 0644), 0);
  // Non-blocking, so that the read loop below ends once the queue is empty.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // An inotify watch does not reach into sub-directories, so each level gets its own. They are set
  // after the files were written, which keeps the test's own writes out of the result.
  for (const char* dir : {"", "Music", "Music/Rock"})
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(driveA.filePath(dir)).constData(), IN_OPEN | IN_ACCESS), 0);

  ini("ADDWIZSUBDIRS=YES\r\nADDWIZLASTSUBDIR=" + QFile::encodeName(driveA.filePath("Music/Rock")) + "\r\n");
  auto w = open();
  w->show();
  w->directoryTree->expandAll();
  // The view fills itself as it lays its rows out: wait until every level it
  // shows has been listed, then let it paint them all.
  const QAbstractItemModel* model = w->directoryTree->model();
  // True once this level and all levels below it have been listed. Rows that are still to be
  // fetched make it false, so the wait goes on until the tree is complete.
  std::function<bool(const QModelIndex&)> listed = [&](const QModelIndex& parent) {
    if (model->canFetchMore(parent)) return false;
    for (int r = 0; r < model->rowCount(parent); ++r)
      if (!listed(model->index(r, 0, parent))) return false;
    return true;
  };
  ASSERT_TRUE(EventsUntil([&] { return listed(QModelIndex()); }));
  // Renders the whole widget, so that anything the view does only while painting, such as choosing
  // icons, happens before the events are read.
  w->grab();
  EXPECT_EQ(w->dirPath(), driveA.filePath("Music/Rock"));

  QStringList opened;
  // The events are read in place through a cast pointer, so the buffer needs their alignment.
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(watch, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t p = 0; p < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + p);
      // Directories have to be opened to be listed, so only files count. An event without a name
      // concerns the watched directory itself.
      if (e->len > 0 && !(e->mask & IN_ISDIR)) opened << QString::fromLocal8Bit(e->name);
      // Events vary in length: the name and its padding follow the fixed part and are counted in
      // len.
      p += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
}

// A button the wizard's info tells the user to press is there, by the
// caption it reads ("Add to ZUV").
TEST_F(CdWizardTest, TheInfoNamesButtonsAsTheyRead) {
  auto w = open();
  QGroupBox* info = nullptr;
  for (QGroupBox* box : w->findChildren<QGroupBox*>())
    if (box->title() == "Info:") info = box;
  ASSERT_NE(info, nullptr);
  QStringList captions;
  for (QPushButton* b : w->findChildren<QPushButton*>()) captions << b->text();
  QStringList named;
  // Captures the text between two double quotes, without the quotes.
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
  for (QLabel* label : info->findChildren<QLabel*>())
    for (const QRegularExpressionMatch& m : quoted.globalMatch(label->text())) named << m.captured(1);
  // Must name exactly one button; otherwise the loop below could pass with nothing to compare.
  EXPECT_EQ(named, QStringList{"Add to ZUV"});
  for (const QString& n : named) EXPECT_TRUE(captions.contains(n)) << n.toStdString();
}

TEST(DirectoryTreeModelTest, DirectoriesOnlyLevelByLevelByTheirBytes) {
  addingtest::EnsureApplication();
  QTemporaryDir d;
  const QByteArray b = QFile::encodeName(d.path());
  QDir(d.path()).mkpath("b/inner");
  QDir(d.path()).mkpath("A");
  WriteFile(d.filePath("file.txt"), "x");
  // A link to a directory must not be listed, nor may the plain file above; neither appears in the
  // expected rows.
  ASSERT_TRUE(QFile::link(d.filePath("b"), d.filePath("link")));
  // The single byte 0xE9 is not valid UTF-8. Plain mkdir() is used because a name passed through
  // QString would be encoded anew.
  ASSERT_EQ(::mkdir((b + "/Caf\xe9").constData(), 0755), 0);
  DirectoryTreeModel m;
  m.setRootPath(d.path());
  ASSERT_TRUE(m.canFetchMore(QModelIndex()));
  m.fetchMore(QModelIndex());
  QStringList top;
  for (int r = 0; r < m.rowCount(); ++r) top << m.index(r, 0).data().toString();
  // The order ignores case: by byte value "C" (0x43) would come before "b" (0x62).
  EXPECT_EQ(top, QStringList({"A", "b", QString::fromUtf8("Café")}));
  const QModelIndex cafe = m.index(2, 0);
  // The native path keeps the original byte so the directory can still be opened, while the shown
  // name has a readable "é".
  EXPECT_EQ(m.scanPath(cafe).native, b + "/Caf\xe9");
  EXPECT_EQ(m.filePath(cafe), d.path() + QString::fromUtf8("/Café"));
  // A level is listed when it is opened, or when a path below it is looked up.
  EXPECT_EQ(m.rowCount(m.index(1, 0)), 0);
  // Looking up a path lists the levels on the way, so "inner" is found although "b" had no rows a
  // moment ago.
  const QModelIndex inner = m.index(d.path() + "/b/inner");
  ASSERT_TRUE(inner.isValid());
  EXPECT_EQ(m.filePath(inner), d.path() + "/b/inner");
  EXPECT_EQ(m.parent(inner), m.index(1, 0));
  m.fetchMore(cafe);
  // Once listed and found empty, a directory no longer claims to have children.
  EXPECT_FALSE(m.hasChildren(cafe));
  EXPECT_FALSE(m.index(d.path() + "/nothere").isValid());
  EXPECT_FALSE(m.index("/elsewhere").isValid());
}
