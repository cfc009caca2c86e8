// The import and export dialogs in the main window, opened by their
// commands, with real filter programs (a small shell script started as a
// program, never through a shell): what a filter leaves is checked before
// anything is merged, and an export never touches the document.
#include "searchfixture.h"
#include "shellfixture.h"

#include "documentview.h"
#include "extensionrunner.h"
#include "filterdialogs.h"

#include "catalog/foldersection.h"
#include "catalog/linepipeline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <new>

using namespace zuv;
using namespace zuvtest;

// GoogleTest looks for PrintTo in the namespace of the type. QString is in the global one, so this
// stands outside the unnamed namespace below; a failed comparison then shows the text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Tests declare filters as files in PLUGINS, open the four.zuv catalog and work the dialog through
// withDialog. Prompts and file dialog requests are recorded by the shell fixture, so a test can
// check what the user was told or asked.
class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(s.fx.dir.path()).mkdir(QStringLiteral("PLUGINS"));
    runner = new ExtensionRunner(*s.main);
    const QString script = plugins() + QStringLiteral("/filter.sh");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_TEST_DATA "/extensions/filter.sh"), script));
    // The script is started as a program, so the copy needs its execute bit.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QString plugins() const { return s.fx.path(QStringLiteral("PLUGINS")); }
  void declare(const QString& file, const QByteArray& text) { WriteFile(plugins() + u'/' + file, text); }
  QString log() const { return QString::fromUtf8(ReadFile(s.fx.path(QStringLiteral("extension.log")))); }

  // LoadDoc takes the file from PendingDocument, so that has to be set first.
  DocumentWindow* open() {
    s.main->PendingDocument = s.catalog(QStringLiteral("four.zuv"), searchtest::Catalog());
    DocumentWindow* w = s.docs->LoadDoc();
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Node paths have no backslash at the end, as in "CD1\Music", while FolderPaths gives them as
  // stored, with one. Returns -1 when no node has the path.
  static int NodeOf(DocumentWindow* doc, const QString& path) {
    const auto nodes = doc->folderNodes();
    for (size_t n = 0; n < nodes.size(); ++n)
      if (nodes[n].fullPath == path) return int(n);
    return -1;
  }
  static QStringList FolderPaths(const QString& file) {
    QStringList out;
    for (const TocEntry& t : ParseFolderSection(ReadFile(file)).folders) out << t.path;
    return out;
  }

  // Runs a command whose modal dialog 'drive' works; counts the dialogs seen.
  template <typename Dialog>
  int withDialog(const QString& command, std::function<void(Dialog&)> drive) {
    int seen = 0;
    // dispatch does not return while the modal dialog is open, so the driver has to be queued
    // before it; the dialog's own event loop then runs it. If another kind of dialog or none is
    // up, seen stays 0.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      if (!d) return;
      ++seen;
      drive(*d);
      // A dialog left open would keep dispatch from returning. This also covers an ASSERT that
      // fails in drive, since that leaves just the lambda and not this function.
      if (d->isVisible()) d->reject();
    });
    s.docs->dispatch(command);
    return seen;
  }

  ShellFixture s;
  ExtensionRunner* runner = nullptr;
};

TEST_F(FilterDialogTest, TheFilterListAndItsInformation) {
  // This filter requires more than the program offers, so it is left out of the list and gives the
  // one "Version Error!" prompt checked at the end.
  declare(QStringLiteral("a.zif"), "<name>Needs newer\r\n<requires>111\r\n");
  declare(QStringLiteral("b.zif"), "<name>CSV files\r\n<description>Reads CSV\r\n<suffix>\r\ncsv\r\n</suffix>\r\n");
  declare(QStringLiteral("c.zef"), "<name>Not for import\r\n");
  open();
  const int seen = withDialog<ImportDialog>(QStringLiteral("document_import"), [&](ImportDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ZUV-Import"));
    // The built-in importer is row 0 and the CSV filter row 1; a.zif is refused and c.zef belongs
    // to the export side.
    ASSERT_EQ(d.filterList()->count(), 2);
    EXPECT_EQ(d.filterList()->item(0)->text(), QStringLiteral("ZUV-Importer (built-in)"));
    EXPECT_EQ(d.filterList()->item(1)->text(), QStringLiteral("CSV files"));
    EXPECT_TRUE(d.subDataOption()->isChecked());
    d.chooseRow(1);
    EXPECT_TRUE(d.openButton()->isEnabled());
    EXPECT_EQ(d.informationText(1), QStringLiteral("File Types: CSV"));
    EXPECT_EQ(d.informationText(2), QStringLiteral("Reads CSV"));
    EXPECT_EQ(d.informationText(4), QStringLiteral("<no version>"));
    d.chooseRow(0);
    EXPECT_EQ(d.informationText(1), QStringLiteral("File Types: *.ZUV"));
    EXPECT_EQ(d.informationText(4), QStringLiteral("Version: 1.00"));
    // No download server is set: the link is off.
    EXPECT_EQ(d.downloadLink()->text(), QStringLiteral("Download new import-filters."));
    EXPECT_FALSE(d.downloadLink()->isEnabled());
  });
  EXPECT_EQ(seen, 1);
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Version Error!"));
}

// Both dialogs open with the first filter chosen, its description shown and
// "Open filter" ready, and both can be closed without running anything.
TEST_F(FilterDialogTest, TheDialogsOpenWithTheFirstFilterChosenAndCloseWithoutARun) {
  DocumentWindow* doc = open();
  const QByteArray before = ReadFile(doc->workingFile());
  struct Case {
    const char* command;
    const char* description;
  } cases[] = {{"document_import", "Imports a part of a ZUV to the current ZUV-Folder"},
               {"document_export", "Exports the selection to a new ZUV-File."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bool closed = false;
    // FilterDialog is the base of both dialogs, so one driver serves the import and the export
    // command.
    const int seen = withDialog<FilterDialog>(QString::fromLatin1(c.command), [&](FilterDialog& d) {
      ASSERT_GE(d.filterList()->count(), 1);
      EXPECT_EQ(d.filterList()->currentRow(), 0);
      EXPECT_TRUE(d.filterList()->item(0)->isSelected());
      EXPECT_TRUE(d.openButton()->isEnabled());
      EXPECT_EQ(d.informationText(2), QString::fromLatin1(c.description));
      ASSERT_NE(d.closeButton(), nullptr);
      EXPECT_EQ(d.closeButton()->text(), QStringLiteral("Close"));
      EXPECT_TRUE(d.closeButton()->isEnabled());
      d.closeButton()->click();
      // Read here, because withDialog would reject a dialog that is still open and hide that the
      // button did not work.
      closed = !d.isVisible();
    });
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(closed);
  }
  EXPECT_TRUE(s.requests.empty()) << "no file dialog";
  EXPECT_EQ(ReadFile(doc->workingFile()), before);
  EXPECT_TRUE(s.fx.prompter.told.isEmpty());
}

TEST_F(FilterDialogTest, ImportFilterResults) {
  s.fx.write(QStringLiteral("source.zuv"), MakeCatalog({{"Live\\", "l", "0", "00000001"}},
                                                       {MakeEntry("00000001", {"set.mp3", "5"})}));
  // A filter that writes nothing, one that crashes and one that cannot be started end with the
  // same message; bytes that are no catalog give another. In each failing case the document must
  // stay byte for byte as it was.
  const struct {
    const char* what;
    const char* declaration;
    bool merged;
    const char* message;  // "" for none
  } cases[] = {
      {"a good result", "<name>F\r\n<exe>filter.sh import\r\n", true, ""},
      {"a good result, fast", "<name>F\r\n<exe>filter.sh import\r\n<modal>FAST\r\n", true, ""},
      {"nothing written", "<name>F\r\n<exe>filter.sh none\r\n", false, "External Import-Filter Canceled!"},
      {"garbage", "<name>F\r\n<exe>filter.sh garbage\r\n", false, "Error during import"},
      {"a crash", "<name>F\r\n<exe>filter.sh crash\r\n", false, "External Import-Filter Canceled!"},
      {"a program that is not there", "<name>F\r\n<exe>missing.sh\r\n", false, "External Import-Filter Canceled!"},
  };
  for (const auto& c : cases) {
    ShellFixture::settle();
    DocumentWindow* doc = open();
    doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Music")));
    declare(QStringLiteral("f.zif"), c.declaration);
    s.fx.prompter.told.clear();
    // The log is compared exactly below, so a line left from an earlier case would spoil the
    // check.
    QFile::remove(s.fx.path(QStringLiteral("extension.log")));
    const QByteArray before = ReadFile(doc->workingFile());
    bool closed = false;
    withDialog<ImportDialog>(QStringLiteral("document_import"), [&](ImportDialog& d) {
      // Row 0 is the built-in importer, so the filter just declared is row 1.
      d.chooseRow(1);
      d.openFilter();
      closed = !d.isVisible();
    });
    // The wait for the filter ended with it, not at a time-out.
    EXPECT_NE(runner->lastWaitEnd(), WaitEnd::TimedOut) << c.what;
    EXPECT_NE(runner->lastWaitEnd(), WaitEnd::Closed) << c.what;
    // The dialog closes after a merge and stays open after a failure, so that another filter can
    // be tried.
    EXPECT_EQ(closed, c.merged) << c.what;
    if (c.merged) {
      EXPECT_TRUE(FolderPaths(doc->workingFile()).contains(QStringLiteral("CD1\\Music\\Live\\"))) << c.what;
      EXPECT_TRUE(doc->changed()) << c.what;
      EXPECT_TRUE(s.fx.prompter.told.isEmpty()) << c.what;
      // The filter learnt why it was started.
      EXPECT_EQ(log(), QStringLiteral("filter import import\n")) << c.what;
    } else {
      EXPECT_EQ(ReadFile(doc->workingFile()), before) << c.what;
      EXPECT_FALSE(doc->changed()) << c.what;
      QStringList texts;
      for (const auto& m : s.fx.prompter.told) texts << m.text;
      EXPECT_TRUE(texts.join(u'|').contains(QLatin1String(c.message))) << c.what << ": " << texts.join(u'|').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(plugins() + QStringLiteral("/extlock.tmp"))) << c.what;
    // A merged document is marked as changed; clearing the mark lets the close go through with
    // nothing to save.
    doc->setChanged(false);
    s.docs->dispatch(QStringLiteral("document_close"));
  }
}

TEST_F(FilterDialogTest, BuiltInImportAtTheRoot) {
  DocumentWindow* doc = open();
  doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Music")));
  s.choose(s.fx.write(QStringLiteral("other.zuv"), MakeCatalog({{"CD1\\", "c", "0", "00000001"}}, {})));
  withDialog<ImportDialog>(QStringLiteral("document_import"), [&](ImportDialog& d) {
    d.rootOption()->setChecked(true);
    d.chooseRow(0);
    d.openFilter();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(FolderPaths(doc->workingFile()).last(), QStringLiteral("CD1 (2)\\"));
  EXPECT_EQ(s.requests.size(), 1u);
}

TEST_F(FilterDialogTest, ExportNeverMarksTheDocumentChanged) {
  DocumentWindow* doc = open();
  const QByteArray before = ReadFile(doc->workingFile());
  // The name has no extension; the export adds .zuv itself.
  const QString target = s.fx.path(QStringLiteral("Backup"));
  s.choose(target);
  const int seen = withDialog<ExportDialog>(QStringLiteral("document_export"), [&](ExportDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("ZUV-Export"));
    EXPECT_EQ(d.filterList()->item(0)->text(), QStringLiteral("ZUV-Exporter (built-in)"));
    EXPECT_TRUE(d.option(2)->isChecked());
    EXPECT_EQ(d.tocMode(), TocMode::Optimize);
    // Option 1 exports the whole catalog, so the result equals the opened file byte for byte.
    // Option 2, which is checked at the start, stands for TocMode::Optimize.
    d.option(1)->setChecked(true);
    d.chooseRow(0);
    d.openFilter();
    // The export is done: the dialog closes once that was said.
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(ReadFile(target + QStringLiteral(".zuv")), searchtest::Catalog());
  EXPECT_EQ(ReadFile(doc->workingFile()), before);
  EXPECT_FALSE(doc->changed());
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].text, QStringLiteral("Export Completed!"));
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Export-Info"));
}

// Until a catalog was written the dialog stays open, so that the user can
// choose another name, mode or filter.
TEST_F(FilterDialogTest, AnExportThatWroteNothingLeavesTheDialogOpen) {
  open();
  // The answers are used in this order: the first round gets the cancelled dialog and the second
  // the wrong extension. Cancelling gives no message, so just one error is expected after both
  // rounds.
  s.cancelDialog();
  s.choose(s.fx.path(QStringLiteral("Backup.txt")));
  for (const char* what : {"file dialog cancelled", "wrong extension"}) {
    SCOPED_TRACE(what);
    bool open = false;
    withDialog<ExportDialog>(QStringLiteral("document_export"), [&](ExportDialog& d) {
      d.openFilter();
      open = d.isVisible();
    });
    EXPECT_TRUE(open);
  }
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Error"));
  EXPECT_FALSE(QFileInfo::exists(s.fx.path(QStringLiteral("Backup.txt"))));
}

// Memory that runs out while the part is prepared is said; nothing is
// written and the dialog stays open.
TEST_F(FilterDialogTest, AnExportThatRunsOutOfMemoryIsSaidAndWritesNothing) {
  open();
  const QString target = s.fx.path(QStringLiteral("Backup"));
  s.choose(target);
  // Throws at the step where the reader grows, which sends the export down the path of a real
  // shortage without having to use up memory.
  SetPipelineFaultHook([](PipelineStep step, qint64) {
    if (step == PipelineStep::ReaderGrows) throw std::bad_alloc();
  });
  for (const int mode : {2, 3}) {  // "optimize", "new"
    SCOPED_TRACE(mode);
    s.fx.prompter.told.clear();
    bool open = false;
    withDialog<ExportDialog>(QStringLiteral("document_export"), [&](ExportDialog& d) {
      d.option(mode)->setChecked(true);
      d.chooseRow(0);
      d.openFilter();
      open = d.isVisible();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(s.fx.prompter.told.size(), 1);
    EXPECT_TRUE(s.fx.prompter.told[0].text.contains(QStringLiteral("not enough memory"))) << s.fx.prompter.told[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".zuv")));
  }
  // The hook is not part of the fixture and would stay set for later tests, so it is taken off
  // here.
  SetPipelineFaultHook(nullptr);
}

TEST_F(FilterDialogTest, AnExportFilterReadsThePreparedPart) {
  declare(QStringLiteral("copy.zef"), "<name>Copy\r\n<exe>filter.sh export\r\n");
  DocumentWindow* doc = open();
  doc->view()->selectFolderNode(NodeOf(doc, QStringLiteral("CD1\\Music\\Rock")));
  withDialog<ExportDialog>(QStringLiteral("export_selection"), [&](ExportDialog& d) {
    ASSERT_EQ(d.filterList()->count(), 2);
    d.option(3)->setChecked(true);
    // The date goes into the description of the exported folder, so it is fixed to make the output
    // predictable.
    d.dateText = QStringLiteral("12/17/26");
    d.chooseRow(1);
    d.openFilter();
  });
  // Mode 3 puts the entries into one new folder. mid(8) cuts the old eight-digit folder ID off the
  // record and 00000001 takes its place; the other fields must stay the same.
  EXPECT_EQ(ReadFile(s.fx.path(QStringLiteral("filtered.zuv"))),
            MakeCatalog({{"Exported Entries\\", "Exported with ZUV (12/17/26)", "5", "00000001"}},
                        {"00000001" + searchtest::Heavy().mid(8)}));
  EXPECT_EQ(log(), QStringLiteral("filter export export\n"));
  EXPECT_FALSE(doc->changed());
}

}  // namespace
