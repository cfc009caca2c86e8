// The runs of the import and export dialogs: the built-in importer and
// exporter, filter results, target names, and nothing overwritten or lost
// unasked.
#include "exchange/exchangerun.h"

#include "../search/searchfixture.h"
#include "catalog/foldersection.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zuv;
using namespace zuvtest;

// GoogleTest finds PrintTo by the namespace of its argument. QString and QByteArray are global
// types, so both overloads stay outside the unnamed namespace below. With them a failed comparison
// prints quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

namespace {

// The second field tells the two rows apart: the built-in row carries a marker where a real filter
// row names its declaration file, here csv.zif in PLUGINS.
const FilterRow kBuiltIn{QStringLiteral("built-in"), QLatin1String(kBuiltInFilterMarker)};
const FilterRow kFilter{QStringLiteral("CSV"), QStringLiteral("csv.zif")};
const QString kWrongExtension = QStringLiteral("The file MUST have the extension \".zuv\" !");

// Comparing this list with a one-element list checks the wording and also that nothing else was
// told.
QStringList Texts(const ScriptedPrompter& p) {
  QStringList out;
  for (const auto& m : p.told) out << m.text;
  return out;
}

// --- export ------------------------------------------------------------------

class ExportRun : public ::testing::Test {
 protected:
  // The part has to be on disk before the backup is taken, since taking a backup fails without
  // one. A failed ASSERT in SetUp keeps the test body from running on a half-built fixture.
  void SetUp() override {
    fx.write(QStringLiteral("PLUGINS/export.tmp"), part);
    ASSERT_TRUE(TakeExportBackup(*fx.core));
    // Stands in for the file dialog: it notes the proposed name, then answers with the next queued
    // target. An empty string means cancelled, so a run that shows the dialog again ends once the
    // queue is used up.
    hooks.chooseTarget = [this](const QString& proposal) {
      proposals << proposal;
      if (targets.isEmpty()) return QString();
      return targets.takeFirst();
    };
    // With no answer queued the reply is No, so a question the test did not expect cannot
    // overwrite a file.
    hooks.confirmReplace = [this](const QString& path) {
      replaceQuestions << path;
      return replaceAnswers.isEmpty() ? false : replaceAnswers.takeFirst();
    };
  }
  // The date is passed in as fixed text, which keeps the result independent of the day the tests
  // run.
  bool run(TocMode mode, const FilterRow* row = &kBuiltIn) {
    return RunExport(*fx.core, row, mode, hooks, QStringLiteral("12/17/26"));
  }

  CoreFixture fx;
  // One entry in a catalog with all the folders: "optimize" then moves the entry's folder ahead of
  // its parents, so its output differs from that of "all" in bytes.
  QByteArray part = MakeCatalog(searchtest::Folders(), {searchtest::Heavy()});
  ExportHooks hooks;
  QStringList targets, proposals, replaceQuestions;
  QList<bool> replaceAnswers;
};

// A missing extension is added, and a trailing dot is not doubled: "Backup." becomes "Backup.zuv".
// An extension in capitals is accepted and kept as typed. The last extension decides, so
// "Backup.zuv.txt" is refused.
TEST_F(ExportRun, TargetNames) {
  const struct {
    const char* typed;
    const char* written;  // "" when refused
  } cases[] = {
      {"Backup.", "Backup.zuv"},
      {"Backup", "Backup.zuv"},
      {"Backup.ZUV", "Backup.ZUV"},
      {"Backup.txt", ""},
      {"Backup.zuv.txt", ""},
  };
  for (const auto& c : cases) {
    QDir(fx.dir.path()).mkpath(QStringLiteral("out"));
    const QString folder = fx.path(QStringLiteral("out"));
    // "Backup." and "Backup" both end up as Backup.zuv. A file left by the case before would raise
    // the replace question, which gets No here, and the second case would fail.
    for (const QString& f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + u'/' + f);
    fx.prompter.told.clear();
    targets = {folder + u'/' + QLatin1String(c.typed)};
    // The run answers whether a catalog was written.
    EXPECT_EQ(run(TocMode::All), *c.written != 0) << c.typed;
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (*c.written) {
      // The whole folder is listed, so a scratch file or a second file under the typed name would
      // also fail the test.
      EXPECT_EQ(files, QStringList{QLatin1String(c.written)}) << c.typed;
      EXPECT_EQ(ReadFile(folder + u'/' + QLatin1String(c.written)), part) << c.typed;
      EXPECT_EQ(Texts(fx.prompter), QStringList{QStringLiteral("Export Completed!")}) << c.typed;
    } else {
      EXPECT_TRUE(files.isEmpty()) << c.typed;
      EXPECT_EQ(Texts(fx.prompter), QStringList{kWrongExtension}) << c.typed;
    }
  }
  // The first proposal belongs to the first case, before any target was chosen. It is a bare file
  // name without a folder.
  EXPECT_EQ(proposals.first(), QStringLiteral("Exported.zuv"));
}

// The typed name is "Backup", but the file at risk is Backup.zuv: the extension has to be added
// before the run looks for an existing file, or the old catalog would be replaced without a
// question.
TEST_F(ExportRun, TheReplaceQuestionNamesTheFileWithItsExtension) {
  const QString old = fx.write(QStringLiteral("Backup.zuv"), "old catalog");
  // No keeps the old file and shows the dialog again; cancelling it ends the run.
  targets = {fx.path(QStringLiteral("Backup"))};
  replaceAnswers = {false};
  run(TocMode::All);
  EXPECT_EQ(replaceQuestions, QStringList{old});
  // Two proposals: the first dialog returned the queued target, and the one after No found the
  // queue empty and so counted as cancelled.
  EXPECT_EQ(proposals.size(), 2);
  EXPECT_EQ(ReadFile(old), "old catalog");
  EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("Backup"))));
  // Yes replaces it.
  targets = {fx.path(QStringLiteral("Backup"))};
  replaceAnswers = {true};
  run(TocMode::All);
  EXPECT_EQ(ReadFile(old), part);
}

// Two separate questions guard this file: first the replace hook, then the prompter's yes/no about
// the write protection. No to the second leads back to the dialog just as No to the first does.
TEST_F(ExportRun, AWriteProtectedTargetIsAskedAbout) {
  const QString target = fx.write(QStringLiteral("locked.zuv"), "old");
  QFile::setPermissions(target, QFileDevice::ReadOwner);
  // Replace: yes; overwrite the protected file: no -> the dialog again, cancelled.
  targets = {target};
  replaceAnswers = {true};
  fx.prompter.yesNoAnswers = {false};
  run(TocMode::All);
  EXPECT_EQ(proposals.size(), 2);
  EXPECT_EQ(ReadFile(target), "old");
  // Yes clears the protection and writes the file.
  targets = {target};
  // The first run used up its answers, so all three queues are filled again for the second.
  replaceAnswers = {true};
  fx.prompter.yesNoAnswers = {true};
  run(TocMode::All);
  EXPECT_EQ(ReadFile(target), part);
}

TEST_F(ExportRun, AFailedWriteIsToldAndLeavesWhatWasThere) {
  // A folder where the file should go cannot be replaced by it.
  QDir(fx.dir.path()).mkpath(QStringLiteral("taken.zuv/inside"));
  // The run is told to replace, so the failure comes from the write itself. The folder inside
  // makes the target a non-empty directory, and its survival is checked below.
  targets = {fx.path(QStringLiteral("taken.zuv"))};
  replaceAnswers = {true};
  EXPECT_FALSE(run(TocMode::All));
  // An ASSERT, because the next line indexes the list and must not run when it is empty.
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_TRUE(fx.prompter.told[0].text.startsWith(QStringLiteral("Unable to write"))) << fx.prompter.told[0].text.toStdString();
  EXPECT_TRUE(QFileInfo(fx.path(QStringLiteral("taken.zuv/inside"))).isDir());
  // A folder that does not exist.
  fx.prompter.told.clear();
  targets = {fx.path(QStringLiteral("missing/out.zuv"))};
  run(TocMode::All);
  EXPECT_EQ(fx.prompter.told.size(), 1);
  // The missing folder is not created on the way to the error.
  EXPECT_FALSE(QFileInfo::exists(fx.path(QStringLiteral("missing"))));
}

// The first run rewrites the prepared part in place. Unless the second run restores it from the
// backup, "all" would write the folders in the order "optimize" left them.
TEST_F(ExportRun, TwoRunsInOneSessionEachStartFromThePreparedPart) {
  targets = {fx.path(QStringLiteral("small.zuv"))};
  run(TocMode::Optimize);
  // The indexes count from 0: the entry's own folder comes first, then its two parents in the
  // order of the section.
  EXPECT_EQ(fx.read(QStringLiteral("small.zuv")),
            MakeCatalog({searchtest::Folders()[2], searchtest::Folders()[0], searchtest::Folders()[1]},
                        {searchtest::Heavy()}));
  targets = {fx.path(QStringLiteral("full.zuv"))};
  run(TocMode::All);
  EXPECT_EQ(fx.read(QStringLiteral("full.zuv")), part);
}

TEST_F(ExportRun, NoFilterChosenOnlyRestoresThePart) {
  // Spoils the part after the backup was taken, so that finding the original bytes again proves
  // the restore.
  fx.write(QStringLiteral("PLUGINS/export.tmp"), "changed since");
  EXPECT_FALSE(RunExport(*fx.core, nullptr, TocMode::New, hooks));
  EXPECT_EQ(fx.read(QStringLiteral("PLUGINS/export.tmp")), part);
  EXPECT_TRUE(proposals.isEmpty());
  EXPECT_TRUE(fx.prompter.told.isEmpty());
}

TEST_F(ExportRun, AFilterIsStartedOnThePreparedPartWithItsTag) {
  fx.write(QStringLiteral("PLUGINS/csv.zif"), "<name>CSV\r\n<exe>csv.sh\r\n<modal>fast\r\n");
  QStringList starts;
  // The part is checked inside the hook because this is the moment a filter would read it: the
  // folder mode must already be applied when the program starts.
  hooks.startFilter = [&](const QString& tag, const QString& reason) {
    starts << tag + u'|' + reason;
    EXPECT_EQ(fx.read(QStringLiteral("PLUGINS/export.tmp")),
              MakeCatalog({searchtest::Folders()[2], searchtest::Folders()[0], searchtest::Folders()[1]},
                          {searchtest::Heavy()}));
    return AddOnOutcome::Finished;
  };
  run(TocMode::Optimize, &kFilter);
  // The tag is the modal value filled with blanks to eight characters, then a dash and the
  // program: "fast" gets four blanks. The text after the bar is the reason.
  EXPECT_EQ(starts, QStringList{QStringLiteral("fast    -csv.sh|export")});
  // With a filter no target is asked for.
  EXPECT_TRUE(proposals.isEmpty());
}

// --- import ------------------------------------------------------------------

class ImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(fx.dir.path()).mkpath(QStringLiteral("PLUGINS"));
    cfn = fx.write(QStringLiteral("work.tmp"), document);
    fx.window.cfn = cfn;
    // The hooks read the members when they are called, so a test can set the chosen file or the
    // selected folder after SetUp.
    hooks.chooseFile = [this] { return chosen; };
    hooks.workingFile = [this] { return cfn; };
    hooks.selectedFolderPath = [this] { return selectedFolder; };
    hooks.refresh = [this] { ++refreshed; };
  }
  // By default the import goes below the selected folder; false sends it to the root.
  ImportResult run(const FilterRow& row = kBuiltIn, bool asSubData = true) {
    return RunImport(*fx.core, &row, asSubData, hooks);
  }
  // Reads the working file again from disk, so the checks see what was really written.
  QStringList folderPaths() const {
    QStringList out;
    const QByteArray bytes = ReadFile(cfn);
    for (const TocEntry& t : ParseFolderSection(bytes).folders) out << t.path;
    return out;
  }

  CoreFixture fx;
  // Rock under Music, and a top-level Live.
  QByteArray document = MakeCatalog({{"Music\\", "m", "0", "00000001"},
                                     {"Music\\Rock\\", "r", "0", "00000002"},
                                     {"Live\\", "l", "0", "00000003"}},
                                    {MakeEntry("00000002", {"song.mp3", "1"})});
  // Made to collide with the document: both have a top-level Live, and the folder IDs 00000001 and
  // 00000002 occur in both with other meanings.
  QByteArray other = MakeCatalog({{"Live\\", "live text", "7", "00000001"}, {"Live\\Day 1\\", "d", "0", "00000002"}},
                                 {MakeEntry("00000002", {"set.mp3", "2"})});
  QString cfn, chosen, selectedFolder;
  ImportHooks hooks;
  int refreshed = 0;
};

// The first merge puts Live below Music\Rock, where the name is free, so it stays as it is. The
// second goes to the root, where the document has its own Live. The capital extension of the
// chosen file is accepted too.
TEST_F(ImportRun, UnderTheSelectedFolderAndAtTheRootWithANameClash) {
  chosen = fx.write(QStringLiteral("other.ZUV"), other);
  selectedFolder = QStringLiteral("Music\\Rock");
  ASSERT_EQ(run(), ImportResult::Merged);
  EXPECT_EQ(refreshed, 1);
  // The three old folders keep their places and the imported ones are appended.
  EXPECT_EQ(folderPaths(), (QStringList{"Music\\", "Music\\Rock\\", "Live\\", "Music\\Rock\\Live\\",
                                        "Music\\Rock\\Live\\Day 1\\"}));
  EXPECT_TRUE(fx.window.changedFlag);
  EXPECT_FALSE(QFileInfo::exists(ImportedCatalogPath(*fx.core)));

  // At the root (also when a folder is selected) Live is taken: Live (2).
  ASSERT_EQ(run(kBuiltIn, /*asSubData=*/false), ImportResult::Merged);
  const QStringList paths = folderPaths();
  // Five folders were there after the first merge, so position 5 is where the second one's begin.
  // The subfolder's path follows the new name of its parent.
  EXPECT_EQ(paths.mid(5), (QStringList{"Live (2)\\", "Live (2)\\Day 1\\"}));
  const QList<TocEntry> toc = ParseFolderSection(ReadFile(cfn)).folders;
  // Only the path changes with the rename; the description and the icon come over from the
  // imported catalog.
  EXPECT_EQ(toc[5].description, QStringLiteral("live text"));
  EXPECT_EQ(toc[5].icon, 7);
  EXPECT_TRUE(ReadFile(cfn).contains("set.mp3"));
}

TEST_F(ImportRun, NoFolderSelectedGoesToTheRoot) {
  chosen = fx.write(QStringLiteral("other.zuv"), MakeCatalog({{"New\\", "n", "0", "00000001"}}, {}));
  // The run asks for the selected folder, but none is set, and the root is taken instead.
  ASSERT_EQ(run(), ImportResult::Merged);
  EXPECT_EQ(folderPaths().last(), QStringLiteral("New\\"));
}

TEST_F(ImportRun, TheBuiltInImporterRefusesWhatItCannotRead) {
  QByteArray newer = other;
  // The first byte of a catalog is its format version; the rest of this one stays readable, so the
  // version alone causes the refusal.
  newer[0] = char(9);
  const struct {
    const char* what;
    QString file;
    QByteArray bytes;
    const char* message;  // "" for none
  } cases[] = {
      {"cancelled", QString(), {}, ""},
      {"txt", QStringLiteral("other.txt"), other, "The file MUST have the extension \".zuv\" !"},
      {"no extension", QStringLiteral("other"), other, "The file MUST have the extension \".zuv\" !"},
      {"a newer format", QStringLiteral("newer.zuv"), newer, "too new"},
      {"not a catalog", QStringLiteral("junk.zuv"), "abc", "junk.zuv"},
      {"an empty file", QStringLiteral("empty.zuv"), "", "empty.zuv"},
      {"a cut folder section", QStringLiteral("cut.zuv"), other.left(20), "cannot be imported"},
  };
  // All cases share one fixture. That works because each must leave the document, the refresh
  // count and the changed flag untouched.
  for (const auto& c : cases) {
    fx.prompter.told.clear();
    chosen = c.file.isEmpty() ? QString() : fx.write(c.file, c.bytes);
    EXPECT_EQ(run(), ImportResult::Stay) << c.what;
    EXPECT_EQ(ReadFile(cfn), document) << c.what;
    EXPECT_EQ(refreshed, 0) << c.what;
    EXPECT_FALSE(fx.window.changedFlag) << c.what;
    EXPECT_FALSE(QFileInfo::exists(ImportedCatalogPath(*fx.core))) << c.what;  // no copy stays behind
    // Cancelling is the user's own choice and gets no message; the other refusals get exactly one.
    if (!*c.message) {
      EXPECT_TRUE(fx.prompter.told.isEmpty()) << c.what;
    } else {
      ASSERT_EQ(fx.prompter.told.size(), 1) << c.what;
      EXPECT_TRUE(fx.prompter.told[0].text.contains(QLatin1String(c.message), Qt::CaseInsensitive))
          << c.what << ": " << fx.prompter.told[0].text.toStdString();
    }
  }
}

// The outcome counts before the file does: a crashed filter is reported as canceled even though it
// wrote something. After a normal finish an empty or missing result also counts as canceled, while
// unreadable bytes are an import error.
TEST_F(ImportRun, AFilterResultIsCheckedBeforeAnythingIsMerged) {
  fx.write(QStringLiteral("PLUGINS/csv.zif"), "<name>CSV\r\n<exe>csv.sh\r\n");
  const QString imported = ImportedCatalogPath(*fx.core);
  const QString canceled = QStringLiteral("External Import-Filter Canceled!");
  const struct {
    const char* what;
    AddOnOutcome outcome;
    const char* writes;  // nullptr: nothing
    bool merged;
    const char* message;
  } cases[] = {
      {"nothing written", AddOnOutcome::Finished, nullptr, false, "External Import-Filter Canceled!"},
      {"an empty file", AddOnOutcome::Finished, "", false, "External Import-Filter Canceled!"},
      {"garbage", AddOnOutcome::Finished, "garbage", false, "Error during import"},
      {"a crash after writing", AddOnOutcome::Crashed, "half", false, "External Import-Filter Canceled!"},
      {"not started", AddOnOutcome::NotStarted, nullptr, false, "External Import-Filter Canceled!"},
      {"still running", AddOnOutcome::StillRunning, nullptr, false, "External Import-Filter Canceled!"},
      {"a good result", AddOnOutcome::Finished, "good", true, ""},
  };
  for (const auto& c : cases) {
    fx.prompter.told.clear();
    // Cleared along with the messages so that each case is judged by its own effect.
    fx.window.changedFlag = false;
    QStringList starts;
    hooks.startFilter = [&](const QString& tag, const QString& reason) {
      starts << tag + u'|' + reason;
      // A null pointer writes no file, "" writes an empty one, and the word "good" is swapped for
      // the bytes of a real catalog.
      if (c.writes) WriteFile(imported, QByteArray(c.writes) == "good" ? other : QByteArray(c.writes));
      return c.outcome;
    };
    const QByteArray before = ReadFile(cfn);
    EXPECT_EQ(run(kFilter) == ImportResult::Merged, c.merged) << c.what;
    // This declaration has no modal line, and the tag then starts with "yes", filled with five
    // blanks to eight characters.
    EXPECT_EQ(starts, QStringList{QStringLiteral("yes     -csv.sh|import")}) << c.what;
    if (c.merged) {
      EXPECT_NE(ReadFile(cfn), before);
      EXPECT_TRUE(fx.prompter.told.isEmpty());
      continue;
    }
    EXPECT_EQ(ReadFile(cfn), before) << c.what;
    EXPECT_FALSE(fx.window.changedFlag) << c.what;
    ASSERT_EQ(fx.prompter.told.size(), 1) << c.what;
    EXPECT_TRUE(fx.prompter.told[0].text.contains(QLatin1String(c.message))) << c.what;
    // The result goes unless the filter may still be writing it.
    if (c.outcome != AddOnOutcome::StillRunning) {
      EXPECT_FALSE(QFileInfo::exists(imported)) << c.what;
    }
    (void)canceled;
  }
}

TEST_F(ImportRun, WithoutADocumentNothingIsMergedAndNoCopyStays) {
  chosen = fx.write(QStringLiteral("other.zuv"), other);
  // An empty path means that no document is open. The chosen file is a good catalog, so this is
  // the sole reason to stop.
  hooks.workingFile = [] { return QString(); };
  EXPECT_EQ(run(), ImportResult::Stay);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("There is no document to import into."));
  EXPECT_FALSE(QFileInfo::exists(ImportedCatalogPath(*fx.core)));
  EXPECT_EQ(ReadFile(cfn), document);
}

TEST_F(ImportRun, ADeclarationWithoutProgramIsToldAndNothingStarts) {
  // The declaration has a name but no exe line, so there is nothing to start.
  fx.write(QStringLiteral("PLUGINS/csv.zif"), "<name>CSV\r\n");
  int starts = 0;
  hooks.startFilter = [&](const QString&, const QString&) {
    ++starts;
    return AddOnOutcome::Finished;
  };
  EXPECT_EQ(run(kFilter), ImportResult::Stay);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(fx.prompter.told.size(), 2);  // why, then the cancel message
  EXPECT_EQ(ReadFile(cfn), document);
}

// The filter reports success without writing anything. Unless the old result is removed before the
// start, it would pass for this run's and be merged.
TEST_F(ImportRun, ALeftoverResultOfAnEarlierRunIsNotMerged) {
  fx.write(QStringLiteral("PLUGINS/csv.zif"), "<name>CSV\r\n<exe>csv.sh\r\n");
  WriteFile(ImportedCatalogPath(*fx.core), other);
  hooks.startFilter = [](const QString&, const QString&) { return AddOnOutcome::Finished; };
  EXPECT_EQ(run(kFilter), ImportResult::Stay);
  EXPECT_EQ(ReadFile(cfn), document);
}

}  // namespace
