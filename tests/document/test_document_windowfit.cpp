// The document window and its dialogs as a user meets them on a 1366x768
// screen: every control gets the room it needs, and every button looks like
// a button.
#include "childwindow.h"
#include "documenthost.h"
#include "documentview.h"
#include "documentwindow.h"
#include "executewindow.h"
#include "folderpropsdialog.h"
#include "missingfiledialog.h"
#include "targetpicker.h"

#include "testsupport.h"
#include "windowfit.h"
#include "session/documenttable.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zuv;
using namespace zuvtest;

namespace {

class QuietHost : public DocumentHost {
 public:
  void status(const QString&) override {}
  void PLUGSTART(const QString&) override {}
  bool SaveDoc(DocumentWindow&) override { return false; }
  void dispatch(const QString&) override {}
  void enableForSelection(QChar, QChar, QChar, QChar, bool) override {}
  void summarizeCounts(qint64, qint64, double, double) override {}
  void setMenuEnabled(const QString&, bool) override {}
  void setMenuChecked(const QString&, bool) override {}
  void documentClosed(DocumentWindow&) override {}
};

class NoChild : public ChildWindow {
 public:
  bool isSearchWindow() const override { return false; }
  QString workingFile() const override { return QString(); }
  bool changed() const override { return false; }
  void setChanged(bool) override {}
  QString caption() const override { return QString(); }
  QList<QByteArray> selectedEntryLines() const override { return {}; }
  QWidget* widget() override { return nullptr; }
  QString windowName() const override { return QStringLiteral("frmDocument"); }
};

class DocumentWindowFitTest : public ::testing::Test {
 protected:
  DocumentWindowFitTest() {
    fx.core->LoadOptions();
    EnsureConfigFolders(*fx.core);
    catalog = fx.path(QStringLiteral("Document 1.tmp"));
    WriteFile(catalog, MakeCatalog({{"Music\\", "A folder with a long description", "10", "00000001"},
                                    {"Music\\Rock\\", "", "10", "00000002"}},
                                   {MakeEntry(QStringLiteral("00000002"), {"song.mp3", "1"})}));
  }

  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  // Each window of the folder, prepared as the program shows it.
  std::vector<Window> windows() {
    return {
        {"frmDocument",
         [this] {
           table.CreatingNewDocument = true;
           table.nextDocument();
           auto w = std::make_unique<DocumentWindow>(*fx.core, table, &host);
           // The room the main window gives a new document at 1366x768.
           w->resize(1020, 380);
           return std::unique_ptr<QWidget>(w.release());
         }},
        {"frmDocument, editor",
         [this] {
           table.CreatingNewDocument = true;
           table.nextDocument();
           auto w = std::make_unique<DocumentWindow>(*fx.core, table, &host);
           w->resize(1020, 380);
           w->startEditor(0);
           return std::unique_ptr<QWidget>(w.release());
         }},
        {"folderprops",
         [this] {
           auto d = std::make_unique<FolderPropsDialog>(*fx.core);
           d->prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, true);
           return std::unique_ptr<QWidget>(d.release());
         }},
        {"moving",
         [this] {
           auto d = std::make_unique<TargetPicker>(*fx.core);
           d->prepare(catalog, QStringLiteral("folder"), 0);
           return std::unique_ptr<QWidget>(d.release());
         }},
        {"ZUVPlay02",
         [this] {
           run = std::make_unique<ExecuteWindow>(*fx.core, &child);
           auto d = std::make_unique<MissingFileDialog>(*run);
           d->fileLabel->setText(QStringLiteral("/media/cdrom/Music/Some Artist/Some Album/01 - A Song Title.mp3"));
           d->mediumIdLabel->setText(QStringLiteral("Device ID: MUSIC_2003"));
           d->mediumDescriptionLabel->setText(QStringLiteral("Device description: Music backup 2003, disc #1"));
           return std::unique_ptr<QWidget>(d.release());
         }},
    };
  }

  CoreFixture fx;
  DocumentTable table;
  QuietHost host;
  NoChild child;
  std::unique_ptr<ExecuteWindow> run;
  QString catalog;
};

// Shown as a window manager shows it on a 1366x768 screen, no control gets
// less room than it needs: no collapsed group, no squashed edit box, no cut
// caption.
TEST_F(DocumentWindowFitTest, UsableOnA1366x768Screen) {
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_TRUE(InsideScreen(window.get()));
    EXPECT_EQ(Lines(SqueezedChildren(window.get())), "");
  }
}

TEST_F(DocumentWindowFitTest, ButtonsLookLikeButtons) {
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_EQ(Lines(ButtonsThatLookLikeLabels(window.get())), "");
  }
  // The execute window runs as soon as it shows: its buttons are looked at
  // before.
  ExecuteWindow execute(*fx.core, &child);
  EXPECT_EQ(Lines(ButtonsThatLookLikeLabels(&execute)), "");
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenScreen(1366, 768);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
