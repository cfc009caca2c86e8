// End to end on a display of its own: the real zuv opens a catalog, the user
// selects its entries and starts Quillset from the Entries menu's add-ons,
// presses START and OK; the files are renamed and tagged on disk and the
// catalog shows the new names. Needs Xvfb and xdotool (skipped without).
#include "e2eharness.h"
#include "renamertestsupport.h"

#include <QProcess>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <csignal>

using renamertest::Entry;
using renamertest::EntryRow;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;
using zuvtest::WaitFor;

namespace {

QString TagTitle(const QString& path) {
  TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
  if (!f.isValid() || !f.hasID3v1Tag()) return QStringLiteral("<no tag>");
  return QString::fromStdWString(f.ID3v1Tag()->title().toWString());
}

class ZuvStartsQuillset : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!screen.start(true)) GTEST_SKIP() << "needs Xvfb and xdotool";
    program = folder.program();
    const QString pluginsSource = QFileInfo(QStringLiteral(QUILLSET_BINARY)).absolutePath();
    for (const char* f : {"Quillset", "Quillset.zua"})
      ASSERT_TRUE(QFile::copy(pluginsSource + u'/' + QLatin1String(f), folder.plugins() + u'/' + QLatin1String(f)));
    folder.write("program/zuv.ini", "FIRSTSTART=no\r\nFIRSTSTART2=no\r\n");
    env = zuvtest::ProgramEnvironment(folder.dir.path(), program);
    screen.show(env);
  }

  void TearDown() override { zuvtest::EndProcesses({&zuv}); }

  QString xdo(const QStringList& args) const { return screen.xdo(args); }
  // The first window whose title matches, "" while there is none.
  QString window(const QString& title) { return xdo({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0); }
  bool waitForWindow(const QString& title, QString* id) {
    return WaitFor([&]() { return !(*id = window(title)).isEmpty(); });
  }
  // Waits until the window is the program's only one on the screen (the
  // splash window closes itself after start-up).
  bool waitUntilAlone(const QString& id) {
    return WaitFor([&]() { return screen.visibleWindows(zuv.processId()) == QStringList{id}; });
  }
  void focus(const QString& id) {
    if (screen.hasWindowManager()) xdo({"windowactivate", "--sync", id});
    else xdo({"windowfocus", "--sync", id});
  }
  void keys(const QStringList& k) {
    for (const QString& key : k) xdo({"key", "--clearmodifiers", key});
  }
  // Presses a key of zuv's and waits for the menu it opens.
  bool openMenu(const QString& key) {
    const QStringList before = screen.visibleWindows(zuv.processId());
    keys({key});
    return !screen.waitForNewWindow(zuv.processId(), before).isEmpty();
  }

  ProgramFolder folder;
  zuvtest::VirtualDisplay screen;
  QProcess zuv;
  QProcessEnvironment env;
  QString program;
};

}  // namespace

TEST_F(ZuvStartsQuillset, RenamesAndTagsTheSelectionAndTheCatalogFollows) {
  const QString media = folder.media();
  folder.copyFixture("cbr192_44100_dual.mp3", "track01.mp3");
  folder.copyFixture("cbr128_44100_joint.mp3", "evening.mp3");
  const QByteArray a = Entry({"track01.mp3", media, "Audio: Album", "rain song (  )", "the_night owls", "first light",
                              "Trash Metal", "", "7", "2001", "live", "4000"},
                             "00000000");
  const QByteArray b = Entry({"evening.mp3", media, "Audio: Single", "evening", "some band", "", "Rock", "", "3", "1999",
                              "", "4128"},
                             "00000000");
  const QString catalog = folder.write("music.zuv", zuvtest::MakeCatalog({{"Music\\", "My music", "1", "00000000"}}, {a, b}));

  ASSERT_TRUE(zuvtest::StartProgram(zuv, QStringLiteral(ZUV_BINARY), {catalog}, env));
  const QString workingFile = program + QStringLiteral("/Document 1.tmp");
  ASSERT_TRUE(WaitFor([&]() { return QFileInfo::exists(workingFile); })) << zuv.readAll().constData();

  // Entries > Select > All In Listview, then Entries > the add-on (the
  // menu's last item). The document is a child inside the main window.
  QString doc;
  ASSERT_TRUE(waitForWindow(QStringLiteral("ZUV "), &doc));
  ASSERT_TRUE(waitUntilAlone(doc)) << screen.visibleWindows(zuv.processId()).join(u' ').toStdString();
  focus(doc);
  ASSERT_TRUE(openMenu("alt+e"));
  ASSERT_TRUE(openMenu("s"));
  keys({"a"});
  ASSERT_TRUE(waitUntilAlone(doc));  // the menus closed: the entries are selected
  ASSERT_TRUE(openMenu("alt+e"));
  keys({"Up", "Return"});

  QString options;
  ASSERT_TRUE(waitForWindow(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"), &options)) << zuv.readAll().constData();
  EXPECT_TRUE(QFileInfo::exists(folder.plugins() + "/extlock.tmp"));
  EXPECT_EQ(ReadFile(program + "/selected.zui"), "00000000\r\n0\r\n" + b + "\r\n" + a + "\r\n");
  focus(options);
  keys({"Return"});  // START

  const QStringList renamed{"03 Some Band - Evening.mp3", "07 The Night Owls - Rain Song.mp3"};
  ASSERT_TRUE(WaitFor([&]() { return folder.mediaNames() == renamed; })) << folder.mediaNames().join(", ").toStdString();
  EXPECT_EQ(TagTitle(media + "/07 The Night Owls - Rain Song.mp3"), "Rain Song");
  EXPECT_EQ(TagTitle(media + "/03 Some Band - Evening.mp3"), "Evening");
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(workingFile).contains("\x01" "07 The Night Owls - Rain Song.mp3\x01"); }));

  // OK closes the worker; the program then refreshes the document.
  QString worker;
  ASSERT_TRUE(waitForWindow(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"), &worker));
  focus(worker);
  keys({"Return"});
  ASSERT_TRUE(WaitFor([&]() { return !QFileInfo::exists(folder.plugins() + "/extlock.tmp"); }));
  ASSERT_TRUE(WaitFor([&]() { return window(QStringLiteral("Quarnel ZUV Mass-Renamer")).isEmpty(); }));

  // Saving writes the updated working file over the catalog.
  ASSERT_TRUE(waitUntilAlone(doc)) << screen.visibleWindows(zuv.processId()).join(u' ').toStdString();
  focus(doc);
  ASSERT_TRUE(openMenu("alt+f"));
  keys({"s"});
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(catalog) == ReadFile(workingFile); }));
  const QByteArray saved = ReadFile(catalog);
  EXPECT_TRUE(saved.contains("\x01" "07 The Night Owls - Rain Song.mp3\x01" "4128\x01" + media.toUtf8() + "\x01"));
  EXPECT_TRUE(saved.contains("\x01" "03 Some Band - Evening.mp3\x01" "4128\x01" + media.toUtf8() + "\x01"));
  EXPECT_FALSE(saved.contains("track01.mp3"));

  ::kill(pid_t(zuv.processId()), SIGTERM);
  EXPECT_TRUE(zuv.waitForFinished(zuvtest::kPatienceMs));
}
