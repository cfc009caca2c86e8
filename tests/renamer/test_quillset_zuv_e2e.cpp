// End to end on a display of its own: the real zuv opens a catalog, the user
// selects its entries and starts Quillset from the Entries menu's add-ons,
// presses START and OK; the files are renamed and tagged on disk and the
// catalog shows the new names. Needs Xvfb and xdotool (skipped without).
#include "renamertestsupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <csignal>

using renamertest::Entry;
using renamertest::EntrySpec;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

namespace {

template <typename F>
bool WaitFor(F&& condition, int ms) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(100);
  }
  return true;
}

QString TagTitle(const QString& path) {
  TagLib::MPEG::File f(QFile::encodeName(path).constData(), false);
  if (!f.isValid() || !f.hasID3v1Tag()) return QStringLiteral("<no tag>");
  return QString::fromStdWString(f.ID3v1Tag()->title().toWString());
}

class ZuvStartsQuillset : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
      GTEST_SKIP() << "needs Xvfb and xdotool";
    // A display of our own: Xvfb picks a free number and tells it.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([this]() { return xvfb.canReadLine() || (xvfb.waitForReadyRead(100) && xvfb.canReadLine()); },
                        20000));
    display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine()).trimmed();
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
      wm.setProcessEnvironment(env);
      wm.start(QStringLiteral("openbox"), {});
      wm.waitForStarted(10000);
      QThread::msleep(500);
    }

    program = folder.program();
    const QString pluginsSource = QFileInfo(QStringLiteral(QUILLSET_BINARY)).absolutePath();
    for (const char* f : {"Quillset", "Quillset.zua"})
      ASSERT_TRUE(QFile::copy(pluginsSource + u'/' + QLatin1String(f), folder.plugins() + u'/' + QLatin1String(f)));
    folder.write("program/zuv.ini", "FIRSTSTART=no\r\nFIRSTSTART2=no\r\n");
    env.insert(QStringLiteral("ZUV_HOME"), program);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.dir.filePath(QStringLiteral("data")));
  }

  void TearDown() override {
    if (zuv.state() != QProcess::NotRunning) {
      zuv.kill();
      zuv.waitForFinished(5000);
    }
    for (QProcess* p : {&wm, &xvfb}) {
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
          p->kill();
          p->waitForFinished(5000);
        }
      }
    }
  }

  // xdotool on our display; its output.
  QString xdo(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  // The first window whose title matches, "" while there is none.
  QString window(const QString& title) { return xdo({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0); }
  bool waitForWindow(const QString& title, QString* id) {
    return WaitFor([&]() { return !(*id = window(title)).isEmpty(); }, 30000);
  }
  void focus(const QString& id) {
    if (wm.state() == QProcess::Running) xdo({"windowactivate", "--sync", id});
    else xdo({"windowfocus", "--sync", id});
    QThread::msleep(300);
  }
  void keys(const QStringList& k) {
    for (const QString& key : k) {
      xdo({"key", "--clearmodifiers", key});
      QThread::msleep(300);
    }
  }

  ProgramFolder folder;
  QProcess xvfb, wm, zuv;
  QProcessEnvironment env;
  QString display, program;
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

  zuv.setProcessEnvironment(env);
  zuv.setProcessChannelMode(QProcess::MergedChannels);
  zuv.start(QStringLiteral(ZUV_BINARY), {catalog});
  ASSERT_TRUE(zuv.waitForStarted(10000));
  const QString workingFile = program + QStringLiteral("/Document 1.tmp");
  ASSERT_TRUE(WaitFor([&]() { return QFileInfo::exists(workingFile); }, 30000)) << zuv.readAll().constData();

  // Entries > Select > All In Listview, then Entries > the add-on (the
  // menu's last item). The document is a child inside the main window.
  QString doc;
  ASSERT_TRUE(waitForWindow(QStringLiteral("ZUV "), &doc));
  QThread::msleep(1000);
  focus(doc);
  keys({"alt+e", "s", "a", "alt+e", "Up", "Return"});

  QString options;
  ASSERT_TRUE(waitForWindow(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"), &options)) << zuv.readAll().constData();
  EXPECT_TRUE(QFileInfo::exists(folder.plugins() + "/extlock.tmp"));
  EXPECT_EQ(ReadFile(program + "/selected.zui"), "00000000\r\n0\r\n" + b + "\r\n" + a + "\r\n");
  focus(options);
  keys({"Return"});  // START

  const QStringList renamed{"03 Some Band - Evening.mp3", "07 The Night Owls - Rain Song.mp3"};
  ASSERT_TRUE(WaitFor([&]() { return folder.mediaNames() == renamed; }, 30000)) << folder.mediaNames().join(", ").toStdString();
  EXPECT_EQ(TagTitle(media + "/07 The Night Owls - Rain Song.mp3"), "Rain Song");
  EXPECT_EQ(TagTitle(media + "/03 Some Band - Evening.mp3"), "Evening");
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(workingFile).contains("\x01" "07 The Night Owls - Rain Song.mp3\x01"); },
                      30000));

  // OK closes the worker; the program then refreshes the document.
  QString worker;
  ASSERT_TRUE(waitForWindow(QStringLiteral("Quarnel ZUV Mass-Renamer/ID3-Tagger"), &worker));
  focus(worker);
  keys({"Return"});
  ASSERT_TRUE(WaitFor([&]() { return !QFileInfo::exists(folder.plugins() + "/extlock.tmp"); }, 30000));
  ASSERT_TRUE(WaitFor([&]() { return window(QStringLiteral("Quarnel ZUV Mass-Renamer")).isEmpty(); }, 30000));

  // Saving writes the updated working file over the catalog.
  focus(doc);
  keys({"alt+f", "s"});
  ASSERT_TRUE(WaitFor([&]() { return ReadFile(catalog) == ReadFile(workingFile); }, 30000));
  const QByteArray saved = ReadFile(catalog);
  EXPECT_TRUE(saved.contains("\x01" "07 The Night Owls - Rain Song.mp3\x01" "4128\x01" + media.toUtf8() + "\x01"));
  EXPECT_TRUE(saved.contains("\x01" "03 Some Band - Evening.mp3\x01" "4128\x01" + media.toUtf8() + "\x01"));
  EXPECT_FALSE(saved.contains("track01.mp3"));

  ::kill(pid_t(zuv.processId()), SIGTERM);
  EXPECT_TRUE(zuv.waitForFinished(20000));
}
