// The adding windows as a user meets them on a 1366x768 screen: every control
// gets the room it needs, and every button looks like a button.
#include "audiocdwizard.h"
#include "cdwizard.h"
#include "insertlist.h"

#include "fakedocument.h"
#include "testsupport.h"
#include "windowfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>
#include <QTreeView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zuv;
using namespace zuvtest;

namespace {

// Gives each test a core whose active window is a fake document, plus a temporary directory that
// plays the drive. GoogleTest builds a new fixture per test, so settings written by one test's
// windows start over in the next.
class AddingWindowFitTest : public ::testing::Test {
 protected:
  AddingWindowFitTest() {
    doc.file = fx.window.workingFile();
    // The same id as the single folder in the catalog written below, so the selected folder and
    // the count of 1 agree with its contents.
    doc.folderId = "00000003";
    doc.folders = 1;
    fx.core->setActiveChildSource([this]() -> ActiveWindow* { return &doc; });
    fx.write("Document 1.tmp", MakeCatalog({{"Old\\", "old", "10", "00000003"}}, {}));
  }

  // Each adding window, as the program opens it.
  struct Window {
    const char* name;
    // Builds the window only when called, so a factory can write its settings just before its
    // constructor runs. The caller owns the result.
    std::function<std::unique_ptr<QWidget>()> make;
  };
  // The order matters: a zuv.ini written by one factory is still there for the windows after it,
  // so the plain cdwizard comes before the two that switch on ADDWIZSUBDIRS.
  std::vector<Window> windows() {
    return {
        {"cdwizard",
         [this] {
           CdWizard::Environment env;
           // One made-up drive backed by the temporary directory; currentDrive below uses the same
           // path, so it names an entry of this list.
           env.drives = [this] { return QList<Drive>{{drive.path(), QStringLiteral("MUSIC")}}; };
           env.currentDrive = drive.path();
           return std::unique_ptr<QWidget>(new CdWizard(*fx.core, nullptr, env));
         }},
        {"cdwizard with its directory list",
         [this] {
           fx.write("zuv.ini", "ADDWIZSUBDIRS=YES\r\n");
           CdWizard::Environment env;
           env.drives = [this] { return QList<Drive>{{drive.path(), QStringLiteral("MUSIC")}}; };
           env.currentDrive = drive.path();
           auto* w = new CdWizard(*fx.core, nullptr, env);
           return std::unique_ptr<QWidget>(w);
         }},
        {"cdwizard, enhanced options",
         [this] {
           fx.write("zuv.ini", "ADDWIZSUBDIRS=YES\r\n");
           CdWizard::Environment env;
           env.drives = [this] { return QList<Drive>{{drive.path(), QStringLiteral("MUSIC")}}; };
           env.currentDrive = drive.path();
           auto* w = new CdWizard(*fx.core, nullptr, env);
           // Tabs count from 0, so this opens the second one; its controls would otherwise stay
           // hidden behind the first page.
           w->tabs->setCurrentIndex(1);
           return std::unique_ptr<QWidget>(w);
         }},
        {"addaudio",
         [this] {
           AudioCdWizard::Environment env;
           // A fixed device list, so the window has an entry to show without a real CD drive.
           env.devices = [] { return QList<CdDevice>{{"/dev/sr0", "/dev/sr0 [TEST DRIVE]"}}; };
           return std::unique_ptr<QWidget>(new AudioCdWizard(*fx.core, nullptr, env));
         }},
        {"insertlist",
         [this] { return std::unique_ptr<QWidget>(new InsertList(*fx.core, InsertList::Host{})); }},
    };
  }

  CoreFixture fx;
  addingtest::FakeDocument doc;
  QTemporaryDir drive;
};

// Shown as a window manager shows it on a 1366x768 screen, no control gets
// less room than it needs: no collapsed group, no squashed edit box, no cut
// caption.
TEST_F(AddingWindowFitTest, UsableOnA1366x768Screen) {
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_TRUE(InsideScreen(window.get()));
    // Comparing text with an empty string, rather than checking a flag, makes a failure print what
    // was found; SCOPED_TRACE adds which window it was.
    EXPECT_EQ(Lines(SqueezedChildren(window.get())), "");
  }
}

TEST_F(AddingWindowFitTest, ButtonsLookLikeButtons) {
  for (const Window& w : windows()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_EQ(Lines(ButtonsThatLookLikeLabels(window.get())), "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication, which picks its platform and screens while it is being
  // constructed.
  UseOffscreenScreen(1366, 768);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
