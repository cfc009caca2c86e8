// The folder properties dialog and the target folder picker, driven as a
// user drives them.
#include "flatlook.h"
#include "folderpropsdialog.h"
#include "foldertreemodel.h"
#include "targetpicker.h"

#include "testsupport.h"
#include "catalog/catalogheader.h"
#include "catalog/folderops.h"
#include "settings/options.h"
#include "text/text.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::MakeCatalog;

namespace {

// Tests of both dialogs share this fixture: gtest builds a new one for each test, so settings,
// options and recorded messages start afresh. A test calls prepare() to load a dialog, changes its
// widgets, then calls confirm(), cancel() or close() and reads the answer from the dialog's public
// fields. Messages the dialogs would show are collected in fx.prompter.told, and remembered
// choices are read back from the ini. The picker tests further down add a small catalog file on
// disk. Modal use is driven by a zero timer that fires inside the dialog's own event loop.
class FolderDialogTest : public ::testing::Test {
 protected:
  // A key that was never written reads as an empty string, which is how the tests tell "nothing
  // remembered" from a stored "0".
  QString ini(const char* key) { return fx.core->ReadIni(QString::fromLatin1(key), QString()).toString(); }
  zuvtest::CoreFixture fx;
};

// --- folder properties -------------------------------------------------------------

TEST_F(FolderDialogTest, CreateModeOffersTheTargetsTheTreeAllows) {
  FolderPropsDialog d(*fx.core);
  // No folder in the document: only the top level.
  d.prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, false);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Create New Folder..."));
  EXPECT_FALSE(d.targetFrame->isHidden());
  EXPECT_FALSE(d.subFolderOption->isEnabled());
  EXPECT_TRUE(d.rootOption->isChecked());
  EXPECT_EQ(d.iconBox->count(), 16);
  EXPECT_EQ(d.iconBox->currentText(), QStringLiteral("Folder"));
  EXPECT_EQ(d.iconBox->itemText(15), QStringLiteral("ZUV-Logo"));
  d.confirm();
  EXPECT_EQ(d.FolderPropName, QStringLiteral("New Empty Folder"));
  EXPECT_FALSE(d.FolderPropSubFolder);
  // The kind given to prepare() need not come back: 1 selects the entry "Folder", and confirming
  // that entry answers 10.
  EXPECT_EQ(d.FolderPropImage, 10);
  EXPECT_TRUE(ini(keys::LASTFOLDERPROPMODE).isEmpty()) << "no choice, nothing remembered";

  // With folders: the remembered choice (default: sub-folder), then kept.
  fx.core->WriteIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), 0);
  d.prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, true);
  EXPECT_TRUE(d.subFolderOption->isEnabled());
  EXPECT_TRUE(d.rootOption->isChecked());
  d.subFolderOption->setChecked(true);
  d.confirm();
  EXPECT_TRUE(d.FolderPropSubFolder);
  EXPECT_EQ(ini(keys::LASTFOLDERPROPMODE), QStringLiteral("1"));
  // Nothing is written to the ini between the confirm above and this prepare, so the checked
  // option shows that the 1 saved by confirm is read back.
  d.prepare(true, QStringLiteral("x"), QString(), 1, true);
  EXPECT_TRUE(d.subFolderOption->isChecked());
}

TEST_F(FolderDialogTest, PropertiesModeHidesTheTargetsAndSelectsTheKind) {
  FolderPropsDialog d(*fx.core);
  d.prepare(false, QStringLiteral("Rock"), QStringLiteral("Live"), 4, true);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Folder Properties"));
  EXPECT_TRUE(d.targetFrame->isHidden());
  EXPECT_FALSE(d.firsttime);
  EXPECT_EQ(d.nameEdit->text(), QStringLiteral("Rock"));
  EXPECT_EQ(d.descriptionEdit->text(), QStringLiteral("Live"));
  EXPECT_EQ(d.iconBox->currentText(), QStringLiteral("CD(-ROM)/DVD"));
  // A stored kind that is in no list: no kind selected until one is picked.
  d.prepare(false, QStringLiteral("Rock"), QString(), 2, true);
  EXPECT_EQ(d.iconBox->currentIndex(), -1);
  // With no icon selected, confirm tells the user instead of answering. The second confirm, after
  // an icon is picked, goes through on the same dialog.
  d.confirm();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("Please select an Icon!"));
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV"));
  // Position in the list and stored kind are different numbers: entry 14 answers kind 5.
  // Reordering the list must keep each entry tied to its kind.
  d.iconBox->setCurrentIndex(14);
  d.confirm();
  EXPECT_EQ(d.FolderPropImage, 5);
  EXPECT_TRUE(ini(keys::LASTFOLDERPROPMODE).isEmpty());
}

// Several rows break two rules at once, and the expected message shows which check comes first.
// The name A\* with the description * reports the backslash in the name, so the name goes before
// the description and the backslash before the star. An empty name with the description x* reports
// the description, so the length of the name is checked last. A name of three blanks counts as
// empty.
TEST_F(FolderDialogTest, OkChecksInOrderAndKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    const char* text;
    const char* title;  // null: accepted
    const char* message;
    MsgIcon icon;
  } cases[] = {
      {"A\\*", "*", "Error", "The Character \"\\\" is not allowed in the Folder-name!", MsgIcon::Critical},
      {"A*", "*", "Error", "The Character \"*\" is not allowed in the Folder-name!", MsgIcon::Critical},
      {"", "x*", "Error", "The Character \"*\" is not allowed in the Folder-Description!", MsgIcon::Critical},
      {"", "a\\b", "Error", "The Character \"\\\" is not allowed in the Folder-Description!", MsgIcon::Critical},
      {"   ", "", "ZUV", "The Folder-name must have at least 1 charater!", MsgIcon::None},
      {"  Rock  ", "tab\there", nullptr, nullptr, MsgIcon::None},
  };
  // One dialog serves all rows, so prepare() must also clear what a refused row left in the edits.
  FolderPropsDialog d(*fx.core);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up in the prompter, so they are cleared for the check on exactly one message
    // per row.
    fx.prompter.told.clear();
    d.prepare(true, QString(), QString(), 1, false);
    // The dialog has to be visible first, otherwise isVisible() could not tell a refused confirm
    // from an accepted one.
    d.show();
    d.nameEdit->setText(QString::fromLatin1(c.name));
    d.descriptionEdit->setText(QString::fromLatin1(c.text));
    d.confirm();
    if (c.title) {
      ASSERT_EQ(fx.prompter.told.size(), 1);
      EXPECT_EQ(fx.prompter.told[0].title, QString::fromLatin1(c.title));
      EXPECT_EQ(fx.prompter.told[0].text, QString::fromLatin1(c.message));
      EXPECT_EQ(fx.prompter.told[0].icon, c.icon);
      EXPECT_TRUE(d.isVisible());
    } else {
      EXPECT_TRUE(fx.prompter.told.isEmpty());
      EXPECT_FALSE(d.isVisible());
      // Leading blanks go while typing, trailing ones stay; control
      // characters never reach the answer.
      EXPECT_EQ(d.FolderPropName, QStringLiteral("Rock  "));
      EXPECT_EQ(d.FolderPropText, QStringLiteral("tab_here"));
    }
  }
}

TEST_F(FolderDialogTest, CancelEmptiesOnlyTheName) {
  FolderPropsDialog d(*fx.core);
  d.prepare(false, QStringLiteral("Rock"), QStringLiteral("Live"), 4, true);
  // This confirm fills the answer with Rock, Live and 4. After the cancel below, Live and 4 are
  // still there, so neither prepare() nor cancel() touches them; callers recognise a cancel by the
  // empty name alone.
  d.confirm();
  d.prepare(false, QStringLiteral("Jazz"), QStringLiteral("Club"), 10, true);
  d.show();
  d.cancel();
  EXPECT_TRUE(d.FolderPropName.isEmpty());
  EXPECT_EQ(d.FolderPropText, QStringLiteral("Live"));
  EXPECT_EQ(d.FolderPropImage, 4);
  // The close box counts as Cancel.
  d.prepare(false, QStringLiteral("Jazz"), QString(), 10, true);
  // Confirming puts a name back into the answer. Without it the name would still be empty from the
  // cancel above, and the check after close() would prove nothing.
  d.confirm();
  d.prepare(false, QStringLiteral("Jazz"), QString(), 10, true);
  d.show();
  d.close();
  EXPECT_TRUE(d.FolderPropName.isEmpty());
}

TEST_F(FolderDialogTest, ShownModallyWithTheNameSelectedAndKeptBetweenUses) {
  QWidget owner;
  FolderPropsDialog& d = FolderPropsDialog::instance(*fx.core, &owner);
  EXPECT_EQ(&FolderPropsDialog::instance(*fx.core, &owner), &d);
  bool selected = false;
  // The timer is queued before showing() blocks and fires in the dialog's event loop. The click on
  // OK at its end is what lets showing() return; without it the test would hang.
  QTimer::singleShot(0, [&] {
    // Selection and focus are read after the pending show and activation events have been handled.
    QApplication::processEvents();
    d.repaint();
    // The state is saved here and checked after showing() returns, because the insert that follows
    // destroys the selection.
    selected = d.nameEdit->selectedText() == QStringLiteral("New Empty Folder") && d.nameEdit->hasFocus();
    // Typing replaces the selected name.
    d.nameEdit->insert(QStringLiteral("CD 1"));
    d.okButton->click();
  });
  const FolderProperties a = d.showing(true, QStringLiteral("New Empty Folder"), QString(), 1, false, true);
  EXPECT_TRUE(selected);
  EXPECT_EQ(a.name, QStringLiteral("CD 1"));
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(&FolderPropsDialog::instance(*fx.core, &owner), &d) << "hidden, not unloaded";
}

TEST_F(FolderDialogTest, FlatBordersOnlyWithTheOption) {
  // The option is set before the dialog is built, and nothing but construction lies between it and
  // the checks, so the borders must be flat without a call to prepare().
  fx.core->options.FLATTENCONTROLS = true;
  FolderPropsDialog flat(*fx.core);
  EXPECT_TRUE(IsFlattened(flat.nameEdit));
  EXPECT_TRUE(IsFlattened(flat.descriptionEdit));
  EXPECT_TRUE(IsFlattened(flat.iconBox));
  fx.core->options.FLATTENCONTROLS = false;
  FolderPropsDialog plain(*fx.core);
  EXPECT_FALSE(IsFlattened(plain.nameEdit));
  EXPECT_FALSE(IsFlattened(plain.iconBox));
}

// The two dialogs of fixed size have the frame of a dialog: a title and a
// close box, no minimise or maximise button.
TEST_F(FolderDialogTest, FixedSizeDialogsHaveDialogFramesOnly) {
  FolderPropsDialog props(*fx.core);
  TargetPicker picker(*fx.core);
  // The casts give the braced list one element type; pointers to two different classes would not
  // deduce.
  for (QDialog* d : {static_cast<QDialog*>(&props), static_cast<QDialog*>(&picker)}) {
    SCOPED_TRACE(d->objectName().toStdString());
    const Qt::WindowFlags f = d->windowFlags();
    // The mask strips the hint bits and leaves the window type, so this comparison is exact while
    // the hints are tested one by one.
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "the frame is the dialog's own choice";
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    d->show();
    QApplication::processEvents();
    // Equal minimum and maximum sizes leave the user nothing to resize. They are compared after
    // the dialog has been shown and its events handled.
    EXPECT_EQ(d->minimumSize(), d->maximumSize()) << "fixed size";
  }
}

// --- target picker -----------------------------------------------------------------

const QByteArray kPickerCatalog = MakeCatalog({{"CD 1\\", "", "10", "00000000"},
                                               {"Music\\", "Mine", "10", "00000003"},
                                               {"Music\\Jazz\\", "", "10", "00000012"},
                                               {"Music\\Rock\\", "Live recordings", "10", "00000007"},
                                               {"Music\\Rock\\Old\\", "", "10", "00000008"}},
                                              {});

// Adds a catalog of five folders and a way to select one by number. Rows of the later tables name
// folders by these numbers: 0 is CD 1, 1 Music, 2 Jazz, 3 Rock and 4 Old.
class PickerTest : public FolderDialogTest {
 protected:
  // LastFolderTarget is static and outlives the fixture, so a target left by an earlier test would
  // change the folder the picker opens on.
  void SetUp() override {
    file = fx.write(QStringLiteral("Document 1.tmp"), kPickerCatalog);
    TargetPicker::LastFolderTarget.clear();  // a run of its own
  }
  // The node numbers in the tree's order: CD 1, Music, Jazz, Rock, Old.
  void select(TargetPicker& p, int node) {
    // Goes through the selection model as a click would. The nodes exist once prepare() has read
    // the catalog, so call that first.
    p.folderTree->selectionModel()->setCurrentIndex(p.model()->indexOfNode(node), QItemSelectionModel::ClearAndSelect);
  }
  QString file;
  QStringList events;
};

TEST_F(PickerTest, EntryModeAnswersTheChosenFoldersId) {
  TargetPicker p(*fx.core);
  // The hook is set before prepare() because the refresh event is sent from there.
  p.plugStart = [this](const QString& e) { events << e; };
  p.prepare(file, QStringLiteral("entry"), 3);
  EXPECT_EQ(p.windowTitle(), QStringLiteral("Select Target Location"));
  EXPECT_TRUE(p.targetFrame->isHidden());
  EXPECT_EQ(events, QStringList{QStringLiteral("ZUVREFRESHF")});
  // A description is added in brackets when the folder has one: Rock shows "(Live recordings)",
  // while Jazz below shows the bare path.
  EXPECT_EQ(p.folderLabel->text(), QStringLiteral("Folder: Music\\Rock (Live recordings)"));
  select(p, 2);
  EXPECT_EQ(p.folderLabel->text(), QStringLiteral("Folder: Music\\Jazz"));
  p.confirm();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("00000012\\"));
  EXPECT_EQ(p.model()->nodeCount(), 5) << "nothing hidden in entry mode";
  EXPECT_TRUE(ini(keys::LASTCMTARGET).isEmpty()) << "entry mode neither reads nor writes it";
}

// A lone backslash stands for the top level and an empty answer for a cancel. In the first row CD
// 1 already lies at the top level, so the picker opens on Music. In the second, Rock already lies
// in Music and has no folder above that, so it opens on CD 1. Clicking the root option by hand is
// accepted even for Music, which is already there. The last row shows that cancel also saves the
// kind of target, turning the stored 0 into 1.
TEST_F(PickerTest, FolderModeAnswersAndRemembersTheKindOfTarget) {
  struct Case {
    const char* stored;  // LASTCMTARGET before, "" for none
    int selected;        // node selected in the document window
    const char* action;  // "ok", "root", "cancel", "close"
    const char* answer;
    const char* storedAfter;
  } cases[] = {
      // Ok at once moves the folder somewhere it can go, not into itself.
      {"", 0, "ok", "Music\\", "1"},
      {"1", 3, "ok", "CD 1\\", "1"},
      {"0", 3, "ok", "\\", "0"},
      {"1", 1, "root", "\\", "0"},
      {"0", 3, "cancel", "", "0"},
      {"1", 1, "close", "", "1"},
      // The top-level Music cannot go to the top level: the picker offers a
      // folder, and that kind is what closing keeps.
      {"0", 1, "cancel", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + "/" + c.action);
    // Rows share one ini, so the row without a stored value has to stay first; after it the key is
    // set.
    if (*c.stored) fx.core->WriteIni(QString::fromLatin1(keys::LASTCMTARGET), QString::fromLatin1(c.stored));
    TargetPicker p(*fx.core);
    p.prepare(file, QStringLiteral("folder"), c.selected);
    EXPECT_FALSE(p.targetFrame->isHidden());
    // The root option switches the tree off.
    EXPECT_EQ(p.folderTree->isEnabled(), p.subFolderOption->isChecked());
    EXPECT_EQ(p.folderLabel->isEnabled(), p.subFolderOption->isChecked());
    p.show();
    const QString action = QString::fromLatin1(c.action);
    if (action == QLatin1String("root")) p.rootOption->click();
    if (action == QLatin1String("ok") || action == QLatin1String("root")) p.confirm();
    if (action == QLatin1String("cancel")) p.cancel();
    if (action == QLatin1String("close")) p.close();
    EXPECT_EQ(p.CopyMoveTarget, QString::fromLatin1(c.answer));
    EXPECT_EQ(ini(keys::LASTCMTARGET), QString::fromLatin1(c.storedAfter));
  }
}

// Folder mode opens on a target the folder can be moved to, so that Ok at
// once moves it: of the kind last chosen (LASTCMTARGET) where the move takes
// it, the folder last chosen, the folder's parent's parent, or the first
// folder that takes it. Before, it opened on the folder itself, and Ok said
// "A Folder cannot be a Sub-Folder of itself!".
TEST_F(PickerTest, FolderModeOpensOnATargetTheFolderCanMoveTo) {
  struct Case {
    const char* what;
    int moving;  // CD 1, Music, Jazz, Rock, Old
    int stored;  // LASTCMTARGET
    const char* lastTarget;
    const char* answer;
  } cases[] = {
      {"the parent's parent", 4, 1, "", "Music\\"},
      {"the last target", 4, 1, "CD 1\\", "CD 1\\"},
      {"a last target the move refuses (the parent)", 4, 1, "Music\\Rock\\", "Music\\"},
      {"a last target that is gone", 4, 1, "Gone\\", "Music\\"},
      {"a second-level folder: the first folder that takes it", 3, 1, "", "CD 1\\"},
      {"the top level as stored", 4, 0, "CD 1\\", "\\"},
      {"a top-level folder cannot go to the top level", 0, 0, "", "Music\\"},
      {"nor into itself", 1, 1, "Music\\", "CD 1\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // MoveFolder works on this file at the end of each row, so the next row needs the catalog
    // written anew.
    const QString working = fx.write(QStringLiteral("Document 3.tmp"), kPickerCatalog);
    fx.core->WriteIni(QString::fromLatin1(keys::LASTCMTARGET), c.stored);
    // Both the remembered kind and the last target must be in place before prepare(), which
    // chooses the opening target from them.
    TargetPicker::LastFolderTarget = QString::fromLatin1(c.lastTarget);
    TargetPicker p(*fx.core);
    p.prepare(working, QStringLiteral("folder"), c.moving);
    EXPECT_EQ(p.folderTree->isEnabled(), p.subFolderOption->isChecked());
    p.confirm();
    EXPECT_EQ(p.CopyMoveTarget, QString::fromLatin1(c.answer));
    // And the move takes it.
    const QString source = DecodeLine(p.model()->node(c.moving).pathLine);
    // Running the real move ties the picker's idea of a possible target to the rules of the move
    // itself, so the two cannot drift apart unnoticed.
    const FolderCommandResult r = MoveFolder(*fx.core, working, source, p.CopyMoveTarget);
    EXPECT_TRUE(r.done()) << r.message.toStdString();
  }
}

TEST_F(PickerTest, FolderModeDoesNotOfferTheMovingFoldersSubFolders) {
  TargetPicker p(*fx.core);
  p.prepare(file, QStringLiteral("folder"), 1);  // Music
  FolderTreeModel* m = p.model();
  const QModelIndex music = m->indexOfNode(1);
  // The row count and the index are both checked: neither way of walking the model may reach Jazz
  // or Rock.
  EXPECT_EQ(m->rowCount(music), 0);
  EXPECT_FALSE(m->index(0, 0, music).isValid());
  EXPECT_EQ(m->rowCount(), 2) << "CD 1 and Music stay";
  // Music itself can be chosen.
  select(p, 1);
  // Confirm does not compare the choice with the moving folder; a folder picked by hand is
  // answered as it is.
  p.confirm();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("Music\\"));
}

TEST_F(PickerTest, ShownModallyAndAnsweredThroughPick) {
  // With 1 stored the picker opens on a folder, here Music for the moving folder Old; with 0 the
  // same click on OK would answer the top level.
  fx.core->WriteIni(QString::fromLatin1(keys::LASTCMTARGET), 1);
  // pick() does not hand out its dialog, so the timer looks for it among the top-level widgets and
  // clicks OK to end the modal loop.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TargetPicker*>(w); p && p->isVisible()) p->okButton->click();
  });
  EXPECT_EQ(TargetPicker::pick(*fx.core, nullptr, file, QStringLiteral("folder"), 4), QStringLiteral("Music\\"));
}

TEST_F(PickerTest, FoldersWithoutTheirParentAreAnsweredByTheirOwnPath) {
  // "C\D\" has no parent record: the tree shows it below A.
  const QString f = fx.write(QStringLiteral("Document 2.tmp"),
                             MakeCatalog({{"A\\", "", "10", "00000001"}, {"C\\D\\", "", "10", "00000002"}}, {}));
  TargetPicker p(*fx.core);
  p.prepare(f, QStringLiteral("folder"), 1);
  select(p, 1);
  EXPECT_EQ(p.folderLabel->text(), QStringLiteral("Folder: A\\D"));
  p.confirm();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("C\\D\\"));
}

TEST_F(PickerTest, EmptyCatalogAndUnreadableFile) {
  const QString f = fx.write(QStringLiteral("Document 2.tmp"), NewCatalogBytes());
  TargetPicker p(*fx.core);
  // The -1 means that no folder is selected in the document window.
  p.prepare(f, QStringLiteral("entry"), -1);
  EXPECT_EQ(p.folderLabel->text(), QStringLiteral("Folder: None"));
  p.confirm();
  EXPECT_TRUE(p.CopyMoveTarget.isEmpty()) << "no folder to choose: as a cancel";
  TargetPicker q(*fx.core);
  q.prepare(fx.path(QStringLiteral("missing.tmp")), QStringLiteral("entry"), -1);
  // One message in total: the empty catalog above was accepted silently, and prepare() itself
  // reports the missing file, before any confirm.
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV-Error"));
}

}  // namespace

// Widgets need a QApplication, so it is created here and outlives all tests.
int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so the variable must be set before
  // that. A value already given is kept, which allows a run with visible windows.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt takes its own options out of argc and argv first, and gtest then parses what remains.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
