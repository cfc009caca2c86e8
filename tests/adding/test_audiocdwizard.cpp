// The audio-CD wizard with a fake drive and a CDDB server on 127.0.0.1: the
// lookup fills the track list, the user mends it, "Add to ZUV" writes the
// folder and one entry per ticked track into the working file.
#include "audiocdwizard.h"

#include "cddb.h"
#include "fakecddbserver.h"
#include "fakedocument.h"
#include "testsupport.h"
#include "catalog/entryfields.h"
#include "catalog/foldersection.h"
#include "catalog/entryreader.h"
#include "program/core.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;
using cddbtest::FakeCddbServer;
using cddbtest::WaitFor;

namespace {

// The disc ID is computed from these starts and the lead-out, so changing one of them changes the
// ID that every server script answers for. The disc has three tracks, yet a test may script fewer
// titles: the wizard then shows one row per title delivered, not one per track.
const QList<qint64> kStarts = {150, 18000, 40000};
constexpr qint64 kLeadOut = 60000;

// Ties a wizard to a fake drive, a local CDDB server and a working file on disk. Tests script the
// server with play(), create the wizard with open(), run lookup() and then read the catalog back
// through entries() and folders(). The wizard's signal handler writes to the fixture, so the
// wizard must not outlive it; a local unique_ptr in the test takes care of that.
class AudioCdWizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { addingtest::EnsureApplication(); }
  // The fake document and the file must agree: two folders, with "Music\" (00000003) selected and
  // "Music\Old\" (00000004) holding the one entry. The highest ID is 00000004, so a folder added
  // by a test gets 00000005.
  AudioCdWizardTest() {
    doc.file = fx.window.workingFile();
    doc.folderId = "00000003";
    doc.folders = 2;
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return &doc; });
    fx.write("Document 1.tmp", MakeCatalog({{"Music\\", "mine", "10", "00000003"}, {"Music\\Old\\", "", "10", "00000004"}},
                                           {MakeEntry("00000004", {"keep.mp3", "12"})}));
    // The wizard takes server and port from this file when it is created, so a test that needs
    // another server rewrites the file before open().
    fx.write("zuv.ini", "CDDBSERVER1=127.0.0.1\r\nCDDBPORT=" + QByteArray::number(server.port()) + "\r\n");
    reader = std::make_shared<tunefetch::FakeTocReader>(tunefetch::FakeTocReader::AudioDisc(kStarts, kLeadOut));
    // The disc ID the control computes for that table.
    tunefetch::CDDB probe;
    // The probe and the wizard share one reader, which is why the ID found here is also the one
    // the wizard asks for.
    probe.setTocReader(reader);
    probe.LoadDisk("/dev/sr0");
    discId = probe.DiskID().toLatin1();
  }
  // Nothing here touches hardware: the drive list is fixed and the table of contents comes from
  // the shared reader. A test can still change what the drive answers after the wizard is open,
  // because both hold the same reader object.
  std::unique_ptr<AudioCdWizard> open() {
    AudioCdWizard::Environment env;
    env.devices = [] { return QList<CdDevice>{{"/dev/sr0", "/dev/sr0 [TEST DRIVE]"}, {"/dev/sr1", "/dev/sr1"}}; };
    env.reader = reader;
    auto w = std::make_unique<AudioCdWizard>(*fx.core, nullptr, env);
    // A disconnect marks the end of a lookup, whether it succeeded or failed. With the wizard as
    // context object, the connection ends when the wizard is destroyed.
    QObject::connect(w->cddb, &tunefetch::CDDB::Disconnected, w.get(), [this] { ++lookups; });
    w->show();
    return w;
  }
  void play(const QByteArray& artist, const QByteArray& album, const QList<QByteArray>& titles) {
    server.playDisc(discId, artist + " / " + album, titles, {3});
  }
  // "Get / Refresh CDDB-Data" and the whole lookup.
  bool lookup(AudioCdWizard& w) {
    // The count runs on across lookups, so the wait is for one more than before, not for a fixed
    // number. The disconnect alone is not enough: the wizard must be enabled again before its
    // buttons can be clicked. A drive error makes no connection, so that case cannot be waited for
    // with this method.
    const int before = lookups;
    w.lookupButton->click();
    return WaitFor([&] { return lookups > before && w.isEnabled(); });
  }
  QStringList column(const AudioCdWizard& w, int c) const {
    QStringList out;
    for (int i = 0; i < w.trackList->topLevelItemCount(); ++i) out << w.trackList->topLevelItem(i)->text(c);
    return out;
  }
  QStringList told() const {
    QStringList t;
    for (const auto& m : fx.prompter.told) t << m.title + ": " + m.text;
    return t;
  }
  // The folder ID is put in front of the fields, so each index is one higher than in
  // EntryFields(): the path is field 2 there and index 3 here.
  QList<QStringList> entries() const {
    QList<QStringList> out;
    ReadEntryLines(doc.workingFile(), [&](QByteArrayView line, qint64) {
      out << (QStringList{QString::fromUtf8(EntryFolderId(line))} + EntryFields(line));
      return true;
    });
    return out;
  }
  FolderSection folders() const {
    FolderSection s;
    ReadFolderSection(doc.workingFile(), s);
    return s;
  }

  CoreFixture fx;
  addingtest::FakeDocument doc;
  FakeCddbServer server;
  std::shared_ptr<tunefetch::FakeTocReader> reader;
  QByteArray discId;
  // Disconnects counted over all wizards that the fixture has opened.
  int lookups = 0;
};

TEST_F(AudioCdWizardTest, OpensWithItsControls) {
  auto w = open();
  EXPECT_EQ(w->windowTitle(), "CDDB Audio-CD-Adding-Wizard");
  EXPECT_EQ(w->objectName(), "addaudio");
  EXPECT_EQ(w->cddbFrame->title(), "CDDB-Data:");
  EXPECT_EQ(w->titleLabel->text(), "CD-Title:");
  EXPECT_EQ(w->trackList->headerItem()->text(0), "Track #");
  EXPECT_EQ(w->trackList->headerItem()->text(1), "CDDB-Artist");
  EXPECT_EQ(w->trackList->headerItem()->text(2), "CDDB-Title");
  // Qt reads a single ampersand in a button text as a shortcut mark; the doubled one is shown as a
  // plain "&".
  EXPECT_EQ(w->switchButton->text(), "Switch artist && title");
  EXPECT_EQ(w->variousArtistsButton->text(), "Detag-various-artists");
  EXPECT_TRUE(w->variousArtistsButton->isCheckable());
  EXPECT_FALSE(w->variousArtistsButton->isEnabled());
  EXPECT_FALSE(w->variousArtistsButton->isChecked());
  EXPECT_EQ(w->optionsFrame->title(), "Info && Options:");
  EXPECT_EQ(w->driveLabel->text(), "Select the drive where your desired Audio-CD is located in:");
  EXPECT_EQ(w->lookupButton->text(), "Get / Refresh CDDB-Data");
  EXPECT_TRUE(w->cddbInfoLabel->text().endsWith("Album-/Song-Titles. "));
  EXPECT_EQ(w->targetFrame->title(), "Target-Selection:");
  EXPECT_EQ(w->newFolderCheck->text(), "Create a new ZUV-folder for this CD");
  EXPECT_TRUE(w->newFolderCheck->isChecked());
  EXPECT_TRUE(w->subDataOption->isChecked());
  EXPECT_EQ(w->subDataOption->text(), "Add as sub-data of the selected ZUV-folder");
  EXPECT_EQ(w->rootOption->text(), "Add as root-folder");
  EXPECT_EQ(w->addButton->text(), "Add to ZUV");
  // Nothing to add or to switch before a lookup delivered tracks.
  EXPECT_FALSE(w->addButton->isEnabled());
  EXPECT_FALSE(w->switchButton->isEnabled());
  EXPECT_TRUE(w->lookupButton->isEnabled());
  EXPECT_EQ(w->cancelButton->text(), "Cancel");
  EXPECT_EQ(w->cddb->size(), QSize(58, 40));
  EXPECT_EQ(w->cddb->servers().value(0), "127.0.0.1");
  EXPECT_EQ(w->cddb->port(), server.port());
  // The drive of "DEFCDDBDRIVE" (default /dev/sr0).
  EXPECT_EQ(w->driveBox->count(), 2);
  EXPECT_EQ(w->device(), "/dev/sr0");
  // device() gives the bare path, while the box shows the longer label from the drive list.
  EXPECT_EQ(w->driveBox->currentText(), "/dev/sr0 [TEST DRIVE]");
}

TEST_F(AudioCdWizardTest, DefaultsAndTheDriveKept) {
  // This replaces the whole file, so the server lines of the constructor are gone and the defaults
  // apply. The test makes no lookup, because it would go to the public default server.
  fx.write("zuv.ini", "DEFCDDBDRIVE=/dev/sr1\r\n");
  {
    auto w = open();
    EXPECT_EQ(w->device(), "/dev/sr1");
    EXPECT_EQ(w->cddb->servers().value(0), "gnudb.gnudb.org");
    EXPECT_EQ(w->cddb->port(), 8880);
    w->driveBox->setCurrentIndex(0);
    // Cancelling keeps the drive as well: the stored /dev/sr1 becomes /dev/sr0 although nothing
    // was added.
    w->cancelButton->click();
  }
  EXPECT_TRUE(fx.read("zuv.ini").contains("DEFCDDBDRIVE=/dev/sr0\r\n"));
  // A drive that does not exist leaves the list as it was.
  fx.write("zuv.ini", "DEFCDDBDRIVE=/dev/no-such-drive\r\n");
  auto w = open();
  EXPECT_EQ(w->device(), "/dev/sr0");
  EXPECT_EQ(w->driveBox->count(), 2);
}

TEST_F(AudioCdWizardTest, EmptyCatalogForcesANewTopLevelFolder) {
  // Count, selection and file are changed together, so that the document and its catalog both
  // describe an empty catalog.
  doc.folders = 0;
  doc.folderId.clear();
  fx.write("Document 1.tmp", MakeCatalog({}, {}));
  auto w = open();
  EXPECT_TRUE(w->newFolderCheck->isChecked());
  EXPECT_FALSE(w->newFolderCheck->isEnabled());
  EXPECT_TRUE(w->rootOption->isChecked());
  EXPECT_FALSE(w->subDataOption->isEnabled());
  play("The Amber Rooks", "First Album", {"Opening", "Middle", "End"});
  ASSERT_TRUE(lookup(*w));
  // No folder is selected, yet this add goes through, because the target is the root and needs no
  // parent.
  w->addButton->click();
  EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
  const FolderSection s = folders();
  ASSERT_EQ(s.folders.size(), 1);
  EXPECT_EQ(s.folders[0].path, "First Album\\");
  EXPECT_EQ(entries().size(), 3);
}

TEST_F(AudioCdWizardTest, LookupThenAddWritesFolderAndTracks) {
  auto w = open();
  play("The Amber Rooks", "First Album", {"Opening Song", "Middle", "The End"});
  ASSERT_TRUE(lookup(*w));
  EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
  EXPECT_EQ(w->titleEdit->text(), "First Album");
  EXPECT_EQ(column(*w, 0), (QStringList{"01", "02", "03"}));
  EXPECT_EQ(column(*w, 1), (QStringList{"The Amber Rooks", "The Amber Rooks", "The Amber Rooks"}));
  EXPECT_EQ(column(*w, 2), (QStringList{"Opening Song", "Middle", "The End"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w->trackList->topLevelItem(i)->checkState(0), Qt::Checked);
  // None of the titles has a separator, so there is nothing to split into artist and title.
  EXPECT_FALSE(w->variousArtistsButton->isEnabled());
  EXPECT_TRUE(w->addButton->isEnabled());
  EXPECT_TRUE(w->cddbFrame->isEnabled());
  // The control no longer holds a disc ID once the lookup is over.
  EXPECT_EQ(w->cddb->DiskID(), "");

  // Untick the middle track; the others keep their positions.
  w->trackList->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  // The blanks around the title must reach neither the folder path nor the album field; both are
  // checked below.
  w->titleEdit->setText("  First Album ");
  w->addButton->click();
  EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_TRUE(doc.changedFlag);
  // The view is refreshed once for the whole add, not once per track.
  EXPECT_EQ(doc.refreshes, 1);
  // The add goes through temporary files, and neither may be left behind.
  EXPECT_FALSE(QFile::exists(fx.path("temptoc.tmp")));
  EXPECT_FALSE(QFile::exists(fx.path("tempfil.tmp")));

  const FolderSection s = folders();
  ASSERT_EQ(s.folders.size(), 3);
  // The new folder comes last and lies below the selected "Music\". Its ID is the highest existing
  // one plus one: 00000004 gives 00000005.
  const TocEntry& cd = s.folders[2];
  EXPECT_EQ(cd.path, "Music\\First Album\\");
  EXPECT_EQ(cd.description, "");
  EXPECT_EQ(cd.icon, 8);
  EXPECT_EQ(cd.id, "00000005");
  // The icon character of "Audio/MP CD" is "0".
  EXPECT_TRUE(ReadFile(doc.workingFile()).contains("Music\\First Album\\\r\n0\r\n00000005\r\n"));

  // The old entry stays first and the two ticked tracks follow it, so the new ones are at 1 and 2.
  const QList<QStringList> e = entries();
  ASSERT_EQ(e.size(), 3);
  EXPECT_EQ(e[0][1], "keep.mp3");
  for (int i : {1, 2}) {
    const QStringList& f = e[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(f[0], "00000005");
    // The number belongs to the track on the disc, not to its place among the ticked ones: with
    // track 2 left out, the second entry written is still Track03.
    EXPECT_EQ(f[1], i == 1 ? "Track01.cda" : "Track03.cda");
    EXPECT_EQ(f[2], "0");          // size
    EXPECT_EQ(f[3], "/dev/sr0");   // path: the device
    EXPECT_EQ(f[4], "");           // medium ID
    EXPECT_EQ(f[5], "1");          // read-only
    EXPECT_EQ(f[6], "");
    EXPECT_EQ(f[7], "");
    EXPECT_EQ(f[8], "Audio: Album");
    EXPECT_EQ(f[9], i == 1 ? "Opening Song" : "The End");
    EXPECT_EQ(f[10], "The Amber Rooks");
    EXPECT_EQ(f[11], "First Album");  // the trimmed CD title
    EXPECT_EQ(f[15], i == 1 ? "01" : "03");
    EXPECT_EQ(f[20], "0");  // bitrate
    EXPECT_EQ(f[21], "0");  // frequency
    EXPECT_EQ(f[22], "");
  }
  EXPECT_TRUE(fx.read("zuv.ini").contains("DEFCDDBDRIVE=/dev/sr0\r\n"));
}

// Two separate decisions are checked. The button is enabled only if every title has a separator,
// and it starts pressed if the artist begins with a word such as "Various", "Compilations" or
// "sampler", or equals the CD title; case does not matter. The split is made at the first
// separator, so "Def - Two - Parts" gives "Def" and "Two - Parts". If " / " is present it goes
// before " - ": "Abc / One - x" gives "Abc" and "One - x".
TEST_F(AudioCdWizardTest, VariousArtists) {
  struct Case {
    const char* name;
    QByteArray artist, album;
    QList<QByteArray> titles;
    // "enabled" says whether the user can toggle the button, "pressed" whether the lookup has
    // already split the titles by itself.
    bool enabled, pressed;
    QStringList artists, songs;  // after the validation
  } cases[] = {
      {"various artists", "Various Artists", "Hits", {"Abc - One", "Def - Two - Parts"}, true, true,
       {"Abc", "Def"}, {"One", "Two - Parts"}},
      {"VARIOUS in capitals", "VARIOUS ARTISTS", "Hits", {"Abc - One", "Def - Two"}, true, true, {"Abc", "Def"},
       {"One", "Two"}},
      {"compilations", "Compilations 1999", "Hits", {"Abc - One", "Def - Two"}, true, true, {"Abc", "Def"}, {"One", "Two"}},
      {"sampler", "sampler", "Hits", {"Abc - One", "Def - Two"}, true, true, {"Abc", "Def"}, {"One", "Two"}},
      {"CD title equals the artist", "Summer Mix", "SUMMER MIX", {"Abc - One", "Def - Two"}, true, true, {"Abc", "Def"},
       {"One", "Two"}},
      {"slashes win", "Various", "Hits", {"Abc / One - x", "Def / Two - y"}, true, true, {"Abc", "Def"},
       {"One - x", "Two - y"}},
      {"The Various is no compilation", "The Various", "Hits", {"Abc - One", "Def - Two"}, true, false,
       {"The Various", "The Various"}, {"Abc - One", "Def - Two"}},
      {"one title without the separator", "Various", "Hits", {"Abc - One", "Two"}, false, false, {"Various", "Various"},
       {"Abc - One", "Two"}},
  };
  // Each case has its own server and port, so the ini file must be rewritten before open().
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCddbServer s;
    fx.write("zuv.ini", "CDDBSERVER1=127.0.0.1\r\nCDDBPORT=" + QByteArray::number(s.port()) + "\r\n");
    s.playDisc(discId, c.artist + " / " + c.album, c.titles);
    auto w = open();
    ASSERT_TRUE(lookup(*w));
    EXPECT_EQ(w->variousArtistsButton->isEnabled(), c.enabled);
    EXPECT_EQ(w->variousArtistsButton->isChecked(), c.pressed);
    EXPECT_EQ(column(*w, 1), c.artists);
    EXPECT_EQ(column(*w, 2), c.songs);
    if (!c.enabled) continue;
    // The toggle back and forth: released shows the disc artist and the
    // whole titles, pressed splits them.
    for (int round = 0; round < 2; ++round) {
      // Most cases start pressed, so the first click releases the button; "The Various" starts
      // released and goes the other way round. Two clicks cover both directions and return to the
      // starting state.
      w->variousArtistsButton->click();
      const bool pressed = w->variousArtistsButton->isChecked();
      if (pressed) {
        // The expected columns of the case cannot be used here, because for "The Various" they
        // hold the unsplit state.
        EXPECT_NE(column(*w, 1), QStringList(2, QString::fromUtf8(c.artist)));
      } else {
        EXPECT_EQ(column(*w, 1), QStringList(2, QString::fromUtf8(c.artist)));
        QStringList whole;
        for (const QByteArray& t : c.titles) whole << QString::fromUtf8(t);
        EXPECT_EQ(column(*w, 2), whole);
      }
    }
    lookups = 0;
  }
}

// "Add to ZUV" and "Switch artist & title" act on tracks: grey (and
// without effect) until a lookup delivered some; a later lookup that brings
// none leaves the tracks there and both buttons live.
TEST_F(AudioCdWizardTest, AddingAndSwitchingWaitForTracks) {
  // This server greets the client and then knows no disc, so the lookup ends properly but brings
  // no tracks.
  FakeCddbServer unknown;
  unknown.on("cddb hello", {FakeCddbServer::Hello()});
  unknown.on("cddb query", {"202 No match for disc ID.\r\n"});
  play("The Amber Rooks", "Album", {"One", "Two"});
  const QByteArray before = ReadFile(doc.workingFile());
  auto w = open();
  // Puts both buttons into one string, so that a failed comparison shows the whole state, for
  // example "add -".
  auto state = [&] {
    return std::string(w->addButton->isEnabled() ? "add" : "-") + (w->switchButton->isEnabled() ? " switch" : " -");
  };
  // The order matters: the last step expects the two rows that the step before it delivered.
  const struct {
    const char* step;
    FakeCddbServer* server;
    int rows;
    const char* after;
  } steps[] = {
      {"a lookup that finds nothing", &unknown, 0, "- -"},
      {"a lookup with tracks", &server, 2, "add switch"},
      {"a refresh that finds nothing", &unknown, 2, "add switch"},
  };
  EXPECT_EQ(state(), "- -") << "before any lookup";
  // click() does nothing on a disabled button, so the wizard must stay open, silent and without
  // effect on the document.
  w->addButton->click();
  w->switchButton->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(told().isEmpty()) << told().join("; ").toStdString();
  EXPECT_FALSE(doc.changedFlag);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    fx.prompter.told.clear();
    // The port is changed on the live control, since a new wizard would start with an empty track
    // list.
    w->cddb->setPort(step.server->port());
    ASSERT_TRUE(lookup(*w));
    EXPECT_EQ(w->trackList->topLevelItemCount(), step.rows);
    EXPECT_EQ(state(), step.after);
    // Add is clicked only while the list is empty; with tracks it would write them and close the
    // wizard before the next step.
    if (step.rows == 0) {
      w->addButton->click();
      EXPECT_TRUE(w->isVisible());
      EXPECT_EQ(ReadFile(doc.workingFile()), before);
    }
  }
  EXPECT_EQ(ReadFile(doc.workingFile()), before);
  // The tracks that survived the failed refresh are still usable: the titles move to the artist
  // column.
  w->switchButton->click();
  EXPECT_EQ(column(*w, 1), (QStringList{"One", "Two"}));
}

TEST_F(AudioCdWizardTest, SwitchArtistAndTitle) {
  auto w = open();
  play("The Amber Rooks", "Album", {"One", "Two"});
  ASSERT_TRUE(lookup(*w));
  // The whole columns change places, so the disc artist ends up as the title of each track.
  w->switchButton->click();
  EXPECT_EQ(column(*w, 1), (QStringList{"One", "Two"}));
  EXPECT_EQ(column(*w, 2), (QStringList{"The Amber Rooks", "The Amber Rooks"}));
}

// Covers two kinds of failure with different message titles: the drive cannot be read, or the
// server gives no usable answer. After either, the lookup button stays live for another try.
TEST_F(AudioCdWizardTest, FailedLookupsSayWhyAndLeaveTheCatalogAlone) {
  const QByteArray before = ReadFile(doc.workingFile());
  {
    reader->result = tunefetch::FakeTocReader::Failure(tunefetch::CdError::NoDisc);
    auto w = open();
    // The click is made directly, since the error comes before any connection and lookup() would
    // wait for a disconnect in vain. The message is already there when click() returns.
    w->lookupButton->click();
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_EQ(fx.prompter.told[0].title, "ZUV-CDDB-Access failed.");
    EXPECT_TRUE(fx.prompter.told[0].text.startsWith("Sorry - CDDB-Access not possible\nPlease make sure you selected "
                                                    "the Drive where your Audio-CD is located and that you are online."));
    EXPECT_TRUE(fx.prompter.told[0].text.contains("no disc"));
    // The user may put a disc in and try again.
    EXPECT_TRUE(w->lookupButton->isEnabled());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(server.connections, 0);
  }
  // With a readable disc again, the cases below get past the drive and fail at the server.
  reader->result = tunefetch::FakeTocReader::AudioDisc(kStarts, kLeadOut);
  struct Case {
    const char* name;
    // Runs on a fresh server before the wizard connects to it.
    std::function<void(FakeCddbServer&)> script;
    const char* inMessage;
  } cases[] = {
      {"no match",
       [](FakeCddbServer& s) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         s.on("cddb query", {"202 No match for disc ID.\r\n"});
       },
       "does not know this CD"},
      {"server error",
       [](FakeCddbServer& s) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         s.on("cddb query", {"500 Internal server error\r\n", {2}});
       },
       "500 Internal server error"},
      {"closes early", [](FakeCddbServer& s) { s.closeOnConnect = true; }, "closed the connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.prompter.told.clear();
    FakeCddbServer s;
    c.script(s);
    fx.write("zuv.ini", "CDDBSERVER1=127.0.0.1\r\nCDDBPORT=" + QByteArray::number(s.port()) + "\r\n");
    auto w = open();
    // True means only that the lookup has ended; a refusal or an early close by the server ends it
    // too.
    ASSERT_TRUE(lookup(*w));
    // One failure gives one message, even though the connection also closes afterwards.
    ASSERT_EQ(fx.prompter.told.size(), 1) << told().join("; ").toStdString();
    EXPECT_EQ(fx.prompter.told[0].title, "ZUV-CDDB-Access");
    EXPECT_TRUE(fx.prompter.told[0].text.contains(QString::fromLatin1(c.inMessage))) << fx.prompter.told[0].text.toStdString();
    EXPECT_EQ(w->trackList->topLevelItemCount(), 0);
    EXPECT_TRUE(w->lookupButton->isEnabled());
    // Nothing to add.
    EXPECT_FALSE(w->addButton->isEnabled());
    w->addButton->click();
    EXPECT_TRUE(w->isVisible());
    lookups = 0;
  }
  EXPECT_EQ(ReadFile(doc.workingFile()), before);
}

TEST_F(AudioCdWizardTest, InvalidFolderNamesAreRefused) {
  const QByteArray before = ReadFile(doc.workingFile());
  play("The Amber Rooks", "Album", {"One"});
  // The first two names are empty after trimming. The third has a backslash, which separates the
  // levels of a catalog path and would make two folders of one name.
  for (const char* name : {"", "   ", "A\\B"}) {
    SCOPED_TRACE(name);
    auto w = open();
    ASSERT_TRUE(lookup(*w));
    fx.prompter.told.clear();
    // Reset for each name, because a refused add still marks the document as changed while the
    // file stays as it was.
    doc.changedFlag = false;
    w->titleEdit->setText(name);
    w->addButton->click();
    ASSERT_EQ(fx.prompter.told.size(), 1);
    EXPECT_EQ(fx.prompter.told[0].title, "Error.");
    EXPECT_EQ(fx.prompter.told[0].text, "The foldername you entered is invalid.");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->titleEdit->text(), QString::fromLatin1(name).trimmed());
    EXPECT_TRUE(doc.changedFlag);
  }
  EXPECT_EQ(ReadFile(doc.workingFile()), before);
}

TEST_F(AudioCdWizardTest, AnExistingFolderTakesTheTracksAndDuplicatesAreAsked) {
  // Both rounds work on the same file, so the second one meets the tracks that the first one
  // added.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    FakeCddbServer s;
    fx.write("zuv.ini", "CDDBSERVER1=127.0.0.1\r\nCDDBPORT=" + QByteArray::number(s.port()) + "\r\n");
    s.playDisc(discId, "Someone / old", {"One", "Two"});
    auto w = open();
    ASSERT_TRUE(lookup(*w));
    // "old" is "Music\Old\" in other letters: that folder takes the tracks.
    if (round == 1) fx.prompter.duplicateAnswers = {"keepold", "keepold"};
    w->addButton->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(folders().folders.size(), 2);
    const QList<QStringList> e = entries();
    // One old entry plus two tracks makes three. The second round stays at three, because
    // "keepold" is the answer for both duplicates.
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[1][0], "00000004");
    EXPECT_EQ(e[2][1], "Track02.cda");
    EXPECT_EQ(fx.prompter.duplicateQuestions.size(), round == 0 ? 0 : 2);
    lookups = 0;
  }
}

TEST_F(AudioCdWizardTest, WithoutNewFolderTheSelectedFolderTakesTheTracks) {
  auto w = open();
  play("The Amber Rooks", "Album", {"One", "Two"});
  ASSERT_TRUE(lookup(*w));
  // Root is chosen first to show that unticking the new folder takes the choice back to sub-data
  // and locks the root option, which has no meaning without a new folder.
  w->rootOption->click();
  EXPECT_TRUE(w->newFolderCheck->isChecked());
  w->newFolderCheck->click();
  EXPECT_FALSE(w->newFolderCheck->isChecked());
  EXPECT_TRUE(w->subDataOption->isChecked());
  EXPECT_FALSE(w->rootOption->isEnabled());
  w->newFolderCheck->click();
  EXPECT_TRUE(w->rootOption->isEnabled());
  // The third click leaves the box unticked, so the add below creates no folder.
  w->newFolderCheck->click();
  w->addButton->click();
  EXPECT_EQ(folders().folders.size(), 2);
  const QList<QStringList> e = entries();
  ASSERT_EQ(e.size(), 3);
  EXPECT_EQ(e[1][0], "00000003");
  EXPECT_EQ(e[2][0], "00000003");
  // The CD title still fills the album field, although no folder is named after it.
  EXPECT_EQ(e[2][11], "Album");
}

TEST_F(AudioCdWizardTest, RootFolderAndNoSelection) {
  // The catalog keeps its two folders and only the selection is missing, so sub-data is still on
  // offer and the refusal comes at the add.
  doc.folderId.clear();
  auto w = open();
  play("The Amber Rooks", "Album", {"One"});
  ASSERT_TRUE(lookup(*w));
  // Sub-data without a selected folder is refused.
  w->addButton->click();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(w->isVisible());
  // The same wizard can go on after the refusal; the root target needs no selected folder.
  w->rootOption->click();
  w->addButton->click();
  EXPECT_EQ(w->result(), QDialog::Accepted);
  EXPECT_EQ(folders().folders.last().path, "Album\\");
}

TEST_F(AudioCdWizardTest, CancelWritesNothing) {
  const QByteArray before = ReadFile(doc.workingFile());
  auto w = open();
  play("The Amber Rooks", "Album", {"One"});
  ASSERT_TRUE(lookup(*w));
  w->cancelButton->click();
  // Rejected is also the result of a dialog that was never closed, so the unchanged file and flag
  // below carry the real proof.
  EXPECT_EQ(w->result(), QDialog::Rejected);
  EXPECT_EQ(ReadFile(doc.workingFile()), before);
  EXPECT_FALSE(doc.changedFlag);
}

}  // namespace
