// The program's windows call the flat look at load, each by its row.
#include "shellfixture.h"

#include "cdwizard.h"
#include "documentview.h"
#include "entrylistview.h"
#include "flatlook.h"
#include "startwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::ShellFixture;

namespace {

// Opens a document through the same dispatcher command as the New button, then checks both panes.
// The list must be flat and have its header edge; the tree beside it must stay as it was.
TEST(FlatWindows, DocumentWindowFlattensItsEntryListButNotItsTree) {
  ShellFixture s;
  s.docs->dispatch(QStringLiteral("document_new"));
  DocumentWindow* w = s.active();
  // The views below are reached through this pointer, so a missing window ends the test here.
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsFlattened(w->entryListView()));
  EXPECT_TRUE(FlatListHeader::hasStaticEdge(w->entryListView()));
  EXPECT_FALSE(IsFlattened(w->view()->treeView()));
}

TEST(FlatWindows, StartWindowFlattensItsRecentList) {
  ShellFixture s;
  StartWindow start(*s.fx.core, *s.main);
  EXPECT_TRUE(IsFlattened(start.recentList()));
}

TEST(FlatWindows, AddingWizardFollowsTheOptionAndTheTypesOfItsRow) {
  ShellFixture s;
  // A new wizard is built for each value, after the option is set, because the look is applied
  // while the window loads.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    s.fx.core->options.FLATTENCONTROLS = on;
    CdWizard w(*s.fx.core, nullptr);
    EXPECT_EQ(IsFlattened(w.driveBox), on);
    EXPECT_EQ(IsFlattened(w.parentalName), on);
    // Not in the wizard's row: picture combos and the directory list.
    EXPECT_FALSE(IsFlattened(w.topIconBox));
    EXPECT_FALSE(IsFlattened(w.directoryTree));
  }
}

}  // namespace

ZUV_WIDGET_TEST_MAIN()
