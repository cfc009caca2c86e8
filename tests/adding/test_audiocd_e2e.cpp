// A user adds an audio CD from the Add menu: the wizard reads the disc in a
// fake drive, asks a CDDB server on 127.0.0.1, and the tracks end up in the
// document, in its saved catalog and in the catalog opened again.
#include "shellfixture.h"

#include "audiocdwizard.h"
#include "cddb.h"
#include "cdtoc.h"
#include "documentview.h"
#include "documentwindow.h"
#include "entrylistmodel.h"
#include "fakecddbserver.h"
#include "catalog/entryfields.h"
#include "catalog/foldersection.h"
#include "catalog/entryreader.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zuv;
using cddbtest::FakeCddbServer;
using zuvtest::ReadFile;
using zuvtest::ShellFixture;

TEST(AudioCdEndToEnd, FromTheAddMenuIntoTheSavedCatalog) {
  ShellFixture s;
  FakeCddbServer server;
  const QList<qint64> starts = {150, 21000, 45000, 70000};
  tunefetch::TocReaderFactory old = tunefetch::SetTocReaderFactory(
      [&] { return std::make_unique<tunefetch::FakeTocReader>(tunefetch::FakeTocReader::AudioDisc(starts, 95000)); });
  QByteArray id;
  {
    tunefetch::CDDB probe;
    ASSERT_TRUE(probe.LoadDisk(QStringLiteral("/dev/sr0")));
    id = probe.DiskID().toLatin1();
  }
  server.playDisc(id, "Various Artists / Summer Hits", {"Abc - One", "Def - Two", "Ghi - Three", "Jkl - Four"}, {5});
  s.fx.write(QStringLiteral("zuv.ini"),
             "CDDBSERVER1=127.0.0.1\r\nCDDBPORT=" + QByteArray::number(server.port()) + "\r\nDEFCDDBDRIVE=/dev/sr0\r\n");

  const QString path = s.catalog(QStringLiteral("cds.zuv"));
  s.choose(path);
  DocumentWindow* w = s.docs->LoadDoc();
  ASSERT_NE(w, nullptr);

  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* wiz = qobject_cast<AudioCdWizard*>(QApplication::activeModalWidget());
    if (!wiz) return;
    seen = true;
    // No CD drive on a test machine: the fake drive is chosen by hand.
    wiz->driveBox->addItem(QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr0"));
    wiz->driveBox->setCurrentIndex(wiz->driveBox->count() - 1);
    wiz->lookupButton->click();
    cddbtest::WaitFor([&] { return wiz->isEnabled() && wiz->addButton->isEnabled() && wiz->trackList->topLevelItemCount() == 4; });
    wiz->rootOption->click();
    wiz->addButton->click();
    if (wiz->isVisible()) wiz->cancelButton->click();
  });
  s.main->menuAction(QStringLiteral("addmnu1"))->trigger();
  tunefetch::SetTocReaderFactory(old);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(s.toldTexts().isEmpty()) << s.toldTexts().join(QStringLiteral("; ")).toStdString();

  // The new folder "Summer Hits" with its four tracks, split by artist.
  EXPECT_EQ(w->folderCount(), 2);
  EXPECT_TRUE(w->changed());
  const QByteArray working = ReadFile(w->workingFile());
  const FolderSection sec = ParseFolderSection(working);
  ASSERT_EQ(sec.folders.size(), 2);
  EXPECT_EQ(sec.folders[1].path, QStringLiteral("Summer Hits\\"));
  QStringList names, artists;
  ForEachEntryLine(working, [&](QByteArrayView line, qint64) {
    const QStringList f = EntryFields(line);
    if (f.value(2) == QLatin1String("/dev/sr0")) {
      names << f.value(0);
      artists << f.value(9);
    }
    return true;
  });
  EXPECT_EQ(names, (QStringList{"Track01.cda", "Track02.cda", "Track03.cda", "Track04.cda"}));
  EXPECT_EQ(artists, (QStringList{"Abc", "Def", "Ghi", "Jkl"}));

  s.docs->dispatch(QStringLiteral("document_save"));
  EXPECT_EQ(ReadFile(path), working);
  // The server heard the whole dialogue, and the drive is kept.
  EXPECT_TRUE(server.received.contains("CDDB READ rock " + id));
  EXPECT_TRUE(s.fx.read(QStringLiteral("zuv.ini")).contains("DEFCDDBDRIVE=/dev/sr0\r\n"));
}

ZUV_WIDGET_TEST_MAIN()
