// The search window and the search and exchange dialogs as a user meets them
// on a 1366x768 screen: every control gets the room it needs, and every
// button looks like a button.
#include "searchfixture.h"
#include "shellfixture.h"
#include "windowfit.h"

#include "filterdialogs.h"
#include "folderfinderdialog.h"
#include "nameselectiondialog.h"
#include "searchcommands.h"
#include "searchwindow.h"
#include "valuepickerdialog.h"

#include <QApplication>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zuv;
using namespace zuvtest;

namespace {

class SearchWindowFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.main->resize(1366, 768);
    s.main->PendingDocument = s.catalog(QStringLiteral("four.zuv"), searchtest::Catalog());
    doc = s.docs->LoadDoc();
    ASSERT_NE(doc, nullptr);
  }

  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  // The dialogs of the folder, prepared as the program shows them.
  std::vector<Window> dialogs() {
    return {
        {"findfolder", [this] { return std::unique_ptr<QWidget>(new FolderFinderDialog(*s.fx.core, *doc, s.main)); }},
        {"NameSelection",
         [this] { return std::unique_ptr<QWidget>(new NameSelectionDialog(*s.fx.core, *doc, s.main)); }},
        {"pickvals", [this] { return std::unique_ptr<QWidget>(new ValuePickerDialog(*s.fx.core, s.main)); }},
        {"import", [this] { return std::unique_ptr<QWidget>(new ImportDialog(*s.fx.core, ExchangeHost{}, s.main)); }},
        {"export", [this] { return std::unique_ptr<QWidget>(new ExportDialog(*s.fx.core, ExchangeHost{}, s.main)); }},
    };
  }
  // The search window, opened by "document_find" in the main window.
  SearchWindow* searchWindow() {
    s.docs->dispatch(QStringLiteral("document_find"));
    return s.docs->searchWindows().window();
  }

  ShellFixture s;
  DocumentWindow* doc = nullptr;
};

// Shown as a window manager shows it on a 1366x768 screen, no control gets
// less room than it needs: no collapsed group, no squashed edit box, no cut
// caption.
TEST_F(SearchWindowFitTest, UsableOnA1366x768Screen) {
  for (const Window& w : dialogs()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_TRUE(InsideScreen(window.get()));
    EXPECT_EQ(Lines(SqueezedChildren(window.get())), "");
  }
  // The search window, where the main window puts it on that screen.
  ShowWithinScreen(s.main);
  SearchWindow* search = searchWindow();
  ASSERT_NE(search, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Lines(SqueezedChildren(search)), "");
}

TEST_F(SearchWindowFitTest, ButtonsLookLikeButtons) {
  for (const Window& w : dialogs()) {
    SCOPED_TRACE(w.name);
    auto window = w.make();
    ShowWithinScreen(window.get());
    EXPECT_EQ(Lines(ButtonsThatLookLikeLabels(window.get())), "");
  }
  SearchWindow* search = searchWindow();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(Lines(ButtonsThatLookLikeLabels(search)), "");
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenScreen(1366, 768);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
