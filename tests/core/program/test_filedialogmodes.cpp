/*
 * Checks what surrounds a file dialog without opening one. A mode word such as "load" or "add"
 * selects a set of captions, flags and filters, and that set later decides how the chosen paths
 * are joined into one result text. Smaller helpers turn the filter list into Qt's form, complete a
 * save name and choose the start folder. Only the start folder test touches the disk, because its
 * outcome depends on what exists there.
 */
#include "program/filedialogmodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zuv;
using SF = FileDialogMode::StartFolder;
using LF = FileDialogMode::LastFolder;

TEST(FileDialogModes, SetUpPerMode) {
  // preselected counts the pairs of the filter list from one: "load" has a single pair and expects
  // 1, while "export" expects 2, which is the *.zuv pair after "All Files".
  struct Case {
    const char* mode;
    const char* title;
    const char* ok;
    SF start;
    int preselected;
    bool save, mustExist, multi, hideReadOnly, overwrite;
    LF last;
  } cases[] = {
      {"load", "ZUV-Explorer - Load ZUV...", "Load", SF::Caller, 1, false, true, false, false, false, LF::Load},
      {"import", "ZUV-Explorer - Import ZUV...", "Import", SF::LastLoad, 1, false, true, false, true, false,
       LF::Load},
      {"save", "ZUV-Explorer - Save ZUV...", "Save", SF::Caller, 2, true, false, false, true, true, LF::Save},
      {"export", "ZUV-Explorer - Export ZUV...", "Export", SF::LastSave, 2, true, false, false, true, true,
       LF::Save},
      {"add", "ZUV-Explorer - Add File(s)...", "Add", SF::LastAdd, 1, false, true, true, true, false, LF::Add},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const auto m = FileDialogModeFor(QString::fromUtf8(c.mode));
    // Stops the test when a mode is unknown, as the lines below, also those after the loop,
    // dereference the optional without asking.
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->title, QString::fromUtf8(c.title));
    EXPECT_EQ(m->okCaption, QString::fromUtf8(c.ok));
    EXPECT_EQ(m->cancelCaption, QStringLiteral("Cancel"));
    EXPECT_EQ(m->startFolder, c.start);
    EXPECT_EQ(m->preselectedFilter, c.preselected);
    EXPECT_EQ(m->saveDialog, c.save);
    EXPECT_EQ(m->fileMustExist, c.mustExist);
    EXPECT_EQ(m->multiSelect, c.multi);
    EXPECT_EQ(m->hideReadOnly, c.hideReadOnly);
    EXPECT_EQ(m->overwritePrompt, c.overwrite);
    EXPECT_EQ(m->lastFolder, c.last);
  }
  EXPECT_EQ(FileDialogModeFor(QStringLiteral("load"))->filter, QStringLiteral("ZUV-Documents (*.zuv)|*.zuv"));
  EXPECT_EQ(FileDialogModeFor(QStringLiteral("export"))->filter,
            QStringLiteral("All Files (*.*)|*.*|ZUV-Documents (*.zuv)|*.zuv"));
  EXPECT_EQ(FileDialogModeFor(QStringLiteral("add"))->filter,
            QStringLiteral("All Files (*.*)|*.*|MP3-Audio-Files (*.mp3)|*.mp3"));
  // The mode word must match exactly: a capital letter or a trailing blank already yields no mode.
  for (const char* other : {"Load", "", "open", "save "})
    EXPECT_FALSE(FileDialogModeFor(QString::fromUtf8(other)).has_value()) << other;
}

TEST(FileDialogModes, FilterListsBecomeQtNameFilters) {
  // A list alternates descriptions and patterns, split by bars; each pair becomes one entry with
  // the patterns in parentheses. Parentheses already in the description are not doubled.
  EXPECT_EQ(QtNameFilters(QStringLiteral("ZUV-Documents (*.zuv)|*.zuv")),
            QStringList{QStringLiteral("ZUV-Documents (*.zuv)")});
  // "*.*" also matches names without a dot.
  EXPECT_EQ(QtNameFilters(QStringLiteral("All Files (*.*)|*.*|MP3-Audio-Files (*.mp3)|*.mp3")),
            (QStringList{QStringLiteral("All Files (*)"), QStringLiteral("MP3-Audio-Files (*.mp3)")}));
  // A description without parentheses gets them, and the semicolon between patterns becomes the
  // blank that Qt expects: "*.lst;*.txt" turns into "(*.lst *.txt)".
  EXPECT_EQ(QtNameFilters(QStringLiteral("Lists|*.lst;*.txt")), QStringList{QStringLiteral("Lists (*.lst *.txt)")});
  EXPECT_TRUE(QtNameFilters(QString()).isEmpty());
}

TEST(FileDialogModes, ResultText) {
  const auto add = *FileDialogModeFor(QStringLiteral("add"));
  const auto load = *FileDialogModeFor(QStringLiteral("load"));
  const QString nul(QChar(0));
  // Nothing chosen gives empty text. QString's comparison treats null and empty alike, so either
  // would pass.
  EXPECT_EQ(ComposeDialogResult(load, QStringLiteral("/m"), {}), QString());
  EXPECT_EQ(ComposeDialogResult(load, QStringLiteral("/m"), {QStringLiteral("/m/cat.zuv")}),
            QStringLiteral("/m/cat.zuv"));
  // Two files in "add": the folder, then each name after a NUL, in order.
  EXPECT_EQ(ComposeDialogResult(add, QStringLiteral("/music"),
                                {QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")}),
            QStringLiteral("/music") + nul + QStringLiteral("a.mp3") + nul + QStringLiteral("b.mp3"));
  // One file in "add" is its path.
  EXPECT_EQ(ComposeDialogResult(add, QStringLiteral("/music"), {QStringLiteral("/music/a.mp3")}),
            QStringLiteral("/music/a.mp3"));
  // Cut at the first NUL (three NULs for "add").
  EXPECT_EQ(ComposeDialogResult(load, QString(), {QStringLiteral("/a.zuv") + nul + QStringLiteral("x")}),
            QStringLiteral("/a.zuv"));
  // For "add" a single NUL only separates names, so the text ends at the run of three: "/a", NUL,
  // "b" stays and "c" is dropped.
  EXPECT_EQ(ComposeDialogResult(add, QString(),
                                {QStringLiteral("/a") + nul + QStringLiteral("b") + QString(3, QChar(0)) +
                                 QStringLiteral("c")}),
            QStringLiteral("/a") + nul + QStringLiteral("b"));
}

TEST(FileDialogModes, SaveAsNameGetsTheCatalogExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/d/mycat", "/d/mycat.zuv"},
      {"/d/mycat.", "/d/mycat.zuv"},
      {"/d/mycat.zuv", "/d/mycat.zuv"},
      {"/d/mycat.txt", "/d/mycat.txt"},
      {"/d.x/mycat", "/d.x/mycat.zuv"},
      {"", ""},
  };
  // The dot in the folder of "/d.x/mycat" does not count as an extension, and "mycat." gets "zuv"
  // after its own dot instead of a second one. An empty name stays empty.
  for (const Case& c : cases)
    EXPECT_EQ(WithCatalogExtension(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Before the first choice the settings name the program folder: dialogs then
// open in the newest recent catalog's folder or the home folder, never among
// CONFIG and PLUGINS; a folder chosen since is kept while it exists.
TEST(FileDialogModes, StartFolderIsTheLastChoiceElseTheNewestCatalogElseHome) {
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("program"));
  const QString music = dir.filePath(QStringLiteral("music"));
  const QString catalogs = dir.filePath(QStringLiteral("catalogs"));
  // These folders must really exist, since a folder that is gone is passed over. The "gone" names
  // in the table are never created.
  for (const QString& f : {program, music, catalogs}) ASSERT_TRUE(QDir().mkpath(f));
  const QString newest = catalogs + QStringLiteral("/discs.zuv");
  const QString inProgram = program + QStringLiteral("/a.zuv");
  for (const QString& f : {newest, inProgram}) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString home = QDir::homePath();
  // Each row gives the folder from the settings, the newest recent catalog and the result. The
  // catalog counts through its folder: "catalogs/discs.zuv" leads to "catalogs", unless the file
  // is gone or that folder is the program's own.
  const struct {
    const char* what;
    QString folder, newestCatalog, expected;
  } cases[] = {
      {"a folder chosen before", music, newest, music},
      {"the program folder, a recent catalog", program, newest, catalogs},
      {"the program folder spelled otherwise", program + QStringLiteral("/"), newest, catalogs},
      {"nothing yet, a recent catalog", QString(), newest, catalogs},
      {"the program folder, no recent catalog", program, QString(), home},
      {"the recent catalog is gone", program, catalogs + QStringLiteral("/gone.zuv"), home},
      {"the recent catalog lies in the program folder", program, inProgram, home},
      {"the folder chosen before is gone", dir.filePath(QStringLiteral("gone")), newest, catalogs},
      {"a file, not a folder", newest, QString(), home},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DialogStartFolder(c.folder, program, c.newestCatalog).toStdString(), c.expected.toStdString()) << c.what;
}
