// The built program: installed into PLUGINS beside its add-on declaration,
// and started as the main program would start it.
#include "patience.h"
#include "renamertestsupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/time.h>
#include <ctime>

using renamertest::ProgramFolder;
using zuvtest::ReadFile;

TEST(QuillsetProgram, InstalledInPluginsWithItsDeclaration) {
  const QFileInfo program(QStringLiteral(QUILLSET_BINARY));
  ASSERT_TRUE(program.isExecutable());
  EXPECT_EQ(program.dir().dirName(), "PLUGINS");
  const QByteArray zua = ReadFile(program.dir().filePath(QStringLiteral("Quillset.zua")));
  ASSERT_FALSE(zua.isEmpty());
  // One tag a line, CR LF; an add-on needs a program, a menu and a caption
  // of 1 to 30 characters; its post-run calls hold neither "-" nor "#".
  const QList<QByteArray> lines = zua.split('\n');
  for (const QByteArray& l : lines.mid(0, lines.size() - 1)) EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
  EXPECT_TRUE(zua.contains("<EXE>Quillset\r\n"));
  EXPECT_TRUE(zua.contains("<MENU>ENTRY\r\n"));
  EXPECT_TRUE(zua.contains("<MODAL>yes\r\n"));
  const QByteArray caption = zua.mid(zua.indexOf("<CAPTION>") + 9).split('\r').first();
  EXPECT_GE(caption.size(), 1);
  EXPECT_LE(caption.size(), 30);
  const QByteArray events = zua.mid(zua.indexOf("<EVENTS>\r\n") + 10).split('<').first();
  EXPECT_EQ(events, "TOCRESET\r\nREFRESH\r\n");
}

TEST(QuillsetProgram, SetUpSwitchShowsTheNoteAndEndsWithoutALock) {
  ProgramFolder f;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_HOME"), f.program());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  QElapsedTimer t;
  t.start();
  p.start(QStringLiteral(QUILLSET_BINARY), {QStringLiteral("/ST")});
  ASSERT_TRUE(p.waitForStarted(zuvtest::kPatienceMs));
  EXPECT_FALSE(p.waitForFinished(1000));  // the note shows for two seconds
  EXPECT_FALSE(QFileInfo::exists(f.plugins() + "/extlock.tmp"));
  ASSERT_TRUE(p.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_GE(t.elapsed(), 1900);
  EXPECT_FALSE(QFileInfo::exists(f.plugins() + "/extlock.tmp"));
}

// What a killed run left in PLUGINS (its catalog update, its settings'
// scratch copy) goes when the renamer starts again; a file changed moments
// ago may still be some other run's and stays.
TEST(QuillsetProgram, ItsStaleScratchFilesGoAtItsStart) {
  ProgramFolder f;
  const QString update = f.write(QStringLiteral("program/PLUGINS/qsetzuv.tmp"), "half a catalog");
  const QString settings = f.write(QStringLiteral("program/PLUGINS/zuvini.tmp"), "A=1\r\n");
  const struct timeval old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const QString& p : {update, settings}) ::utimes(QFile::encodeName(p).constData(), old);
  const QString other = f.write(QStringLiteral("program/PLUGINS/export.tmp"), "the export part");
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZUV_HOME"), f.program());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(QUILLSET_BINARY), {QStringLiteral("/ST")});
  ASSERT_TRUE(p.waitForStarted(zuvtest::kPatienceMs));
  ASSERT_TRUE(p.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_FALSE(QFileInfo::exists(update));
  EXPECT_FALSE(QFileInfo::exists(settings));
  EXPECT_TRUE(QFileInfo::exists(other));

  const QString fresh = f.write(QStringLiteral("program/PLUGINS/qsetzuv.tmp"), "being written");
  p.start(QStringLiteral(QUILLSET_BINARY), {QStringLiteral("/ST")});
  ASSERT_TRUE(p.waitForStarted(zuvtest::kPatienceMs));
  ASSERT_TRUE(p.waitForFinished(zuvtest::kPatienceMs));
  EXPECT_TRUE(QFileInfo::exists(fresh));
}
