/*
 * Checks a store of registry-like keys kept in one ini file, the entries the program publishes
 * there, and the registration of its file type. Registration puts class keys into the store and
 * writes the MIME package, desktop file, icon and default application below the XDG folders. Tests
 * that register therefore first create an object that points the XDG variables at a temporary
 * folder. Failures are provoked with places where nothing can be created.
 */
#include "program/keystore.h"

#include "testsupport.h"
#include "files/filefaults.h"
#include "program/core.h"
#include "program/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failures: QString as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuvtest::CoreFixture;
using zuvtest::ReadFile;
using zuvtest::WriteFile;

namespace {

// Points the XDG folders at a temporary folder for one test.
class XdgFolders {
 public:
  // The old values are saved before they are overwritten. Neither folder is created here, only
  // named, so a test that puts a file straight into one makes the folder itself.
  XdgFolders() {
    oldConfig_ = qgetenv("XDG_CONFIG_HOME");
    oldData_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
    qputenv("XDG_DATA_HOME", data().toUtf8());
  }
  // Runs before the members are destroyed, so the variables no longer name the temporary folder
  // once it is deleted. A variable that was unset comes back empty, which the XDG rules treat as
  // unset.
  ~XdgFolders() {
    qputenv("XDG_CONFIG_HOME", oldConfig_);
    qputenv("XDG_DATA_HOME", oldData_);
  }
  QString config() const { return dir_.filePath(QStringLiteral("config")); }
  QString data() const { return dir_.filePath(QStringLiteral("data")); }

 private:
  QTemporaryDir dir_;
  QByteArray oldConfig_, oldData_;
};

const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER");
const QString kInfo = QStringLiteral("Software\\Quarnel\\ZUV\\Information");

// Reads a key's default value, the one with an empty name. The text starts as "<missing>" and the
// returned bool is dropped, so a check for an empty value cannot pass just because an untouched
// string is empty.
QString Value(const zuv::KeyStore& s, const QString& root, const QString& key) {
  QString v = QStringLiteral("<missing>");
  s.readValue(root, key, QString(), &v);
  return v;
}

// Undoes the escapes of a desktop file's Exec value for one quoted argument,
// as a desktop environment reads it.
QString ReadExecArgument(const QString& value) {
  // The file's string escapes are undone before the quoting of the argument. A path's single
  // backslash stands as four in the value; this pass leaves two and the second pass one.
  QString unescaped;  // string-level escapes first
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == u'\\' && i + 1 < value.size()) {
      // Stepping over the escaped character keeps it from starting another escape. One that is not
      // n, t or r stands for itself.
      const QChar n = value[++i];
      unescaped += n == u'n' ? QChar(u'\n') : n == u't' ? QChar(u'\t') : n == u'r' ? QChar(u'\r') : n;
    } else {
      unescaped += value[i];
    }
  }
  // The size is asked first: front() needs a non-empty string, and a lone quote would pass as both
  // ends.
  if (unescaped.size() < 2 || unescaped.front() != u'"' || unescaped.back() != u'"') return QStringLiteral("<unquoted>");
  const QString inner = unescaped.mid(1, unescaped.size() - 2);
  QString out;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    // Here "++i" takes the character after the backslash, while "i++" adds the first percent sign
    // and leaves the second to the loop's own step, so "100%%" becomes "100%". A single percent
    // sign is kept.
    if (inner[i] == u'\\' && i + 1 < inner.size()) out += inner[++i];
    else if (inner[i] == u'%' && i + 1 < inner.size() && inner[i + 1] == u'%') out += inner[i++];
    else out += inner[i];
  }
  return out;
}

}  // namespace

TEST(KeyStore, DefaultPathFollowsXdgConfigHome) {
  XdgFolders xdg;
  EXPECT_EQ(zuv::KeyStore::defaultPath(), xdg.config() + QStringLiteral("/Quarnel/registry.ini"));
}

TEST(KeyStore, WritesCreateEveryKeyOnThePathAndReadBack) {
  QTemporaryDir dir;
  // The folder "sub" does not exist yet, so the first write has to create it along with the file.
  zuv::KeyStore store(dir.filePath(QStringLiteral("sub/registry.ini")));
  ASSERT_TRUE(store.RegWriteValue(kHkcu, QStringLiteral("Software\\A\\B"), QString(), QStringLiteral("v1")));
  ASSERT_TRUE(store.RegWriteValue(kHkcu, QStringLiteral("Software\\A\\B"), QStringLiteral("Named"), QStringLiteral("n")));
  EXPECT_TRUE(store.hasKey(kHkcu, QStringLiteral("Software")));
  EXPECT_TRUE(store.hasKey(kHkcu, QStringLiteral("software\\a")));  // keys ignore case
  EXPECT_EQ(Value(store, kHkcu, QStringLiteral("Software\\A\\B")), QStringLiteral("v1"));
  QString named;
  ASSERT_TRUE(store.readValue(kHkcu, QStringLiteral("Software\\A\\B"), QStringLiteral("named"), &named));
  EXPECT_EQ(named, QStringLiteral("n"));
  // Overwriting keeps one value.
  ASSERT_TRUE(store.RegWriteValue(kHkcu, QStringLiteral("SOFTWARE\\A\\B"), QString(), QStringLiteral("v2")));
  EXPECT_EQ(Value(store, kHkcu, QStringLiteral("Software\\A\\B")), QStringLiteral("v2"));
  // Counts default values that begin with v in the whole file. After "v1" and then "v2" under
  // another spelling of the key, two would mean a second section or a line left behind.
  EXPECT_EQ(ReadFile(store.path()).count("@=v"), 1);
}

TEST(KeyStore, ValuesStayOnOneLine) {
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  ASSERT_TRUE(store.RegWriteValue(kHkcu, QStringLiteral("K"), QString(), QStringLiteral("a\r\n[HKEY_X]\r\n@=evil")));
  // Carriage return and line feed each become one underscore, so "a\r\n[" is stored as "a__[".
  // With the breaks kept, the rest would read as a section of its own with a default value.
  EXPECT_FALSE(store.hasKey(QStringLiteral("HKEY_X"), QString()));
  EXPECT_EQ(Value(store, kHkcu, QStringLiteral("K")), QStringLiteral("a__[HKEY_X]__@=evil"));
}

TEST(KeyStore, UnwritablePlaceIsReported) {
  zuv::KeyStore store(QStringLiteral("/proc/zuv-no-such-place/registry.ini"));
  QString error;
  EXPECT_FALSE(store.RegWriteValue(kHkcu, QStringLiteral("K"), QString(), QStringLiteral("v"), &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(RegistryInfo, PublishesTheSevenEntries) {
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  zuv::WriteRegistryInfo(store, QStringLiteral("/opt/zuv/"));
  // The three keys on the way carry empty default values; Value() would give "<missing>" if one
  // had not been written. The four entries below them hold the content, with the path stored
  // without its trailing slash.
  EXPECT_EQ(Value(store, kHkcu, QStringLiteral("Software\\Quarnel")), QString());
  EXPECT_EQ(Value(store, kHkcu, QStringLiteral("Software\\Quarnel\\ZUV")), QString());
  EXPECT_EQ(Value(store, kHkcu, kInfo), QString());
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\ZUVPath")), QStringLiteral("/opt/zuv"));
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\ZUVVersion")), zuv::ProgramVersionText());
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\InterfaceVersion")), QStringLiteral("110"));
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\FileVersion")), QStringLiteral("1"));
  EXPECT_EQ(zuv::ProgramVersionText(),
            QStringLiteral("%1.%2.%3").arg(ZUV_VERSION_MAJOR).arg(ZUV_VERSION_MINOR).arg(zuv::VersionRevision()));
}

TEST(RegistryInfo, AMovedProgramUpdatesItsPath) {
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  zuv::WriteRegistryInfo(store, QStringLiteral("/opt/zuv"));
  zuv::WriteRegistryInfo(store, QStringLiteral("/home/me/zuv"));
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\ZUVPath")), QStringLiteral("/home/me/zuv"));
}

// Every start publishes the same entries: one write the first time, none
// once the file holds them (a durable write per entry held the start up),
// and one again when a value changes.
TEST(RegistryInfo, WrittenOnceAndNotAgainWhileUnchanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("registry.ini"));
  zuv::KeyStore store(path);
  int writes = 0;
  // Counts only the creation of the store's own file. Returning 0 lets the step go on, as the
  // values read at the end show.
  zuv::SetFileFaultHook([&](zuv::FileStep step, const QString& target) {
    if (step == zuv::FileStep::Create && target == path) ++writes;
    return 0;
  });
  zuv::WriteRegistryInfo(store, QStringLiteral("/opt/zuv"));
  EXPECT_EQ(writes, 1);
  const QByteArray first = ReadFile(path);
  // The trailing slash makes no difference to the stored path, so this call has nothing new to
  // write.
  zuv::WriteRegistryInfo(store, QStringLiteral("/opt/zuv/"));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(ReadFile(path), first);
  zuv::WriteRegistryInfo(store, QStringLiteral("/home/me/zuv"));
  EXPECT_EQ(writes, 2);
  // The hook refers to writes and path, which end with this test, so it has to be removed before
  // they do.
  zuv::SetFileFaultHook(nullptr);
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\ZUVPath")), QStringLiteral("/home/me/zuv"));
  EXPECT_EQ(Value(store, kHkcu, kInfo + QStringLiteral("\\ZUVVersion")), zuv::ProgramVersionText());
}

TEST(RegistryInfo, FailuresAreIgnored) {
  // A file where the store's folder should be, and a folder where the store
  // should be: no write can succeed there, not even as root.
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("blocker"));
  WriteFile(blocker, "not a folder");
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder/registry.ini"))));
  const QString places[] = {blocker + QStringLiteral("/registry.ini"), dir.filePath(QStringLiteral("folder/registry.ini"))};
  for (const QString& path : places) {
    zuv::KeyStore store(path);
    zuv::WriteRegistryInfo(store, QStringLiteral("/opt/zuv"));  // returns without a word
    QString value;
    EXPECT_FALSE(store.readValue(kHkcu, kInfo + QStringLiteral("\\ZUVPath"), QString(), &value)) << qPrintable(path);
    EXPECT_TRUE(value.isEmpty()) << qPrintable(path);
  }
  // Nothing was written: the blocker keeps its bytes, no scratch file is left.
  EXPECT_EQ(ReadFile(blocker), "not a folder");
  // Hidden names are listed too, since a scratch file could begin with a dot.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("blocker"), QStringLiteral("folder")}));
  EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder/registry.ini"))).isEmpty());
}

TEST(DesktopExec, ArgumentsSurviveQuotingAndEscaping) {
  const QString paths[] = {
      QStringLiteral("/opt/zuv/zuv"),
      QStringLiteral("/opt/my programs/zuv"),
      QStringLiteral("/opt/\"quoted\"/zuv"),
      QStringLiteral("/opt/$HOME/`x`/zuv"),
      QStringLiteral("/opt/back\\slash/zuv"),
      QStringLiteral("/opt/100%/zuv"),
  };
  for (const QString& p : paths) {
    const QString arg = zuv::DesktopExecArgument(p);
    EXPECT_TRUE(arg.startsWith(u'"')) << qPrintable(arg);
    EXPECT_EQ(ReadExecArgument(arg), p) << qPrintable(arg);
  }
  // The round trip would also accept needless escapes, because the reader drops them. This fixes
  // the exact text for a path that needs only quotes.
  EXPECT_EQ(zuv::DesktopExecArgument(QStringLiteral("/a b/zuv")), QStringLiteral("\"/a b/zuv\""));
}

TEST(FileTypes, RegistrationWritesTheClassKeysTheMimeTypeAndTheDesktopFile) {
  XdgFolders xdg;
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  const QString exe = QStringLiteral("/opt/my zuv/zuv");
  const zuv::RegistrationResult r = zuv::WriteFileTypeRegistration(store, exe, false);
  EXPECT_TRUE(r.ok) << qPrintable(r.problems.join(u'\n'));

  for (const QString& prefix : {QStringLiteral("HKEY_CLASSES_ROOT|"), QStringLiteral("HKEY_LOCAL_MACHINE|SOFTWARE\\Classes\\")}) {
    // The bar parts the root from the start of the key. For the first prefix that start is empty
    // and the key is ".zuv"; for the second it ends in a backslash and gives
    // "SOFTWARE\Classes\.zuv".
    const QString root = prefix.section(u'|', 0, 0);
    const QString base = prefix.section(u'|', 1);
    EXPECT_EQ(Value(store, root, base + QStringLiteral(".zuv")), QStringLiteral("zuv_auto_file"));
    EXPECT_EQ(Value(store, root, base + QStringLiteral("zuv_auto_file")), QStringLiteral("ZUV-Document (Quarnel)"));
    EXPECT_EQ(Value(store, root, base + QStringLiteral("zuv_auto_file\\DefaultIcon")), exe + QStringLiteral(",0"));
    EXPECT_EQ(Value(store, root, base + QStringLiteral("zuv_auto_file\\shell")), QString());
    EXPECT_EQ(Value(store, root, base + QStringLiteral("zuv_auto_file\\shell\\open")), QString());
    EXPECT_EQ(Value(store, root, base + QStringLiteral("zuv_auto_file\\shell\\open\\command")),
              exe + QStringLiteral(" \"%1\""));
  }

  // The same type name has to stand in the MIME package, the desktop file and mimeapps.list,
  // because the desktop links a file to its program through it.
  const QByteArray mime = ReadFile(xdg.data() + QStringLiteral("/mime/packages/zuv-catalog.xml"));
  EXPECT_TRUE(mime.contains("type=\"application/x-zuv-catalog\""));
  EXPECT_TRUE(mime.contains("<glob pattern=\"*.zuv\"/>"));
  const QByteArray desktop = ReadFile(xdg.data() + QStringLiteral("/applications/zuv.desktop"));
  // The placeholder %f stands outside the quotes with a single percent sign; doubled, it would be
  // plain text instead of the file to open.
  EXPECT_TRUE(desktop.contains("Exec=\"/opt/my zuv/zuv\" %f\n")) << desktop.constData();
  EXPECT_TRUE(desktop.contains("MimeType=application/x-zuv-catalog;\n"));
  // The entry names our own icon, which is installed beside it.
  EXPECT_TRUE(desktop.contains("Icon=zuv\n")) << desktop.constData();
  const QByteArray icon = ReadFile(xdg.data() + QStringLiteral("/icons/hicolor/scalable/apps/zuv.svg"));
  EXPECT_TRUE(icon.startsWith("<?xml")) << icon.constData();
  EXPECT_TRUE(icon.contains("<svg") && icon.contains("</svg>"));
  const QByteArray mimeapps = ReadFile(xdg.config() + QStringLiteral("/mimeapps.list"));
  // Group header and entry are searched as one text, as the entry only counts inside this group.
  EXPECT_TRUE(mimeapps.contains("[Default Applications]\napplication/x-zuv-catalog=zuv.desktop\n"))
      << mimeapps.constData();
}

TEST(FileTypes, RegisteringTwiceLeavesTheSameValues) {
  XdgFolders xdg;
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  zuv::WriteFileTypeRegistration(store, QStringLiteral("/opt/zuv/zuv"), false);
  const QByteArray once = ReadFile(store.path());
  const QByteArray mimeappsOnce = ReadFile(xdg.config() + QStringLiteral("/mimeapps.list"));
  zuv::WriteFileTypeRegistration(store, QStringLiteral("/opt/zuv/zuv"), false);
  EXPECT_EQ(ReadFile(store.path()), once);
  EXPECT_EQ(ReadFile(xdg.config() + QStringLiteral("/mimeapps.list")), mimeappsOnce);
  // The equals sign keeps the class keys out of the count, whose names hold the same word.
  EXPECT_EQ(once.count("=zuv_auto_file"), 2);  // .zuv under both roots, no more
}

TEST(FileTypes, OtherDefaultApplicationsAreKept) {
  XdgFolders xdg;
  QDir().mkpath(xdg.config());
  WriteFile(xdg.config() + QStringLiteral("/mimeapps.list"),
            "[Added Associations]\ntext/plain=editor.desktop;\n\n"
            "[Default Applications]\ntext/html=browser.desktop\napplication/x-zuv-catalog=other.desktop\n");
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  zuv::WriteFileTypeRegistration(store, QStringLiteral("/opt/zuv/zuv"), false);
  const QByteArray m = ReadFile(xdg.config() + QStringLiteral("/mimeapps.list"));
  // Only the program assigned to the catalog type changes, on its old line. Exact equality also
  // holds the other group, the blank line and the order in place.
  EXPECT_EQ(m,
            "[Added Associations]\ntext/plain=editor.desktop;\n\n"
            "[Default Applications]\ntext/html=browser.desktop\napplication/x-zuv-catalog=zuv.desktop\n");
}

TEST(FileTypes, MessageSaysCompletedOnlyWhenEverythingWasWritten) {
  CoreFixture f;
  XdgFolders xdg;
  QStringList statuses;
  f.core->statusHook = [&](const QString& s) { statuses << s; };
  zuv::KeyStore store(f.path(QStringLiteral("registry.ini")));
  zuv::RegisterFileTypes(*f.core, store, QStringLiteral("/opt/zuv/zuv"), false);
  EXPECT_EQ(statuses, (QStringList{QStringLiteral("Registering ZUV-FileTypes..."), QString()}));
  // Stops the test if no message came, since told[0] is read next.
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_EQ(f.prompter.told[0].title, QStringLiteral("ZUV"));
  EXPECT_EQ(f.prompter.told[0].text, QStringLiteral("FileType-Registration completed."));
  EXPECT_EQ(f.prompter.told[0].icon, zuv::MsgIcon::Information);
}

TEST(FileTypes, FailedWritesAreReportedNotCalledCompleted) {
  CoreFixture f;
  XdgFolders xdg;
  // The data folder is a file: nothing can be created below it.
  QDir().mkpath(QFileInfo(xdg.data()).absolutePath());
  WriteFile(xdg.data(), "not a folder");
  zuv::KeyStore store(QStringLiteral("/proc/zuv-no-such-place/registry.ini"));
  const zuv::RegistrationResult r = zuv::RegisterFileTypes(*f.core, store, QStringLiteral("/opt/zuv/zuv"), false);
  EXPECT_FALSE(r.ok);
  // Failures are collected instead of ending the registration at the first one.
  EXPECT_GE(r.problems.size(), 3);
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_TRUE(f.prompter.told[0].text.startsWith(QStringLiteral("FileType-Registration failed:")));
  EXPECT_EQ(f.prompter.told[0].icon, zuv::MsgIcon::Critical);
}

TEST(FileTypes, DatabaseToolsRunOrAreNotedWhenMissing) {
  XdgFolders xdg;
  QTemporaryDir dir;
  zuv::KeyStore store(dir.filePath(QStringLiteral("registry.ini")));
  const zuv::RegistrationResult r = zuv::WriteFileTypeRegistration(store, QStringLiteral("/opt/zuv/zuv"), true);
  // Which tools are installed depends on the machine. A tool that is not there yields a note, not
  // a problem, so r.ok holds either way.
  EXPECT_TRUE(r.ok) << qPrintable(r.problems.join(u'\n'));
  // Each of the two tools either ran (update-mime-database leaves its cache)
  // or is named as missing.
  const bool mimeRan = QFileInfo::exists(xdg.data() + QStringLiteral("/mime/mime.cache"));
  EXPECT_TRUE(mimeRan || r.notes.join(u' ').contains(QStringLiteral("update-mime-database")));
}
