// The folder properties dialog and the target folder picker, driven as a
// user drives them.
#include "flatlook.h"
#include "folderpropsdialog.h"
#include "foldertreemodel.h"
#include "targetpicker.h"

#include "testsupport.h"
#include "catalog/catalog.h"
#include "settings/options.h"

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

class FolderDialogTest : public ::testing::Test {
 protected:
  QString ini(const char* key) { return fx.core->ReadIni(QString::fromLatin1(key), QString()).toString(); }
  zuvtest::CoreFixture fx;
};

// --- folder properties -------------------------------------------------------------

TEST_F(FolderDialogTest, CreateModeOffersTheTargetsTheTreeAllows) {
  FolderPropsDialog d(*fx.core);
  // No folder in the document: only the top level.
  d.prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, false);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Create New Folder..."));
  EXPECT_FALSE(d.Frame3->isHidden());
  EXPECT_FALSE(d.Option1->isEnabled());
  EXPECT_TRUE(d.Option2->isChecked());
  EXPECT_EQ(d.ImageCombo1->count(), 16);
  EXPECT_EQ(d.ImageCombo1->currentText(), QStringLiteral("Folder"));
  EXPECT_EQ(d.ImageCombo1->itemText(15), QStringLiteral("ZUV-Logo"));
  d.Command1_Click();
  EXPECT_EQ(d.FolderPropName, QStringLiteral("New Empty Folder"));
  EXPECT_FALSE(d.FolderPropSubFolder);
  EXPECT_EQ(d.FolderPropImage, 10);
  EXPECT_TRUE(ini(keys::LASTFOLDERPROPMODE).isEmpty()) << "no choice, nothing remembered";

  // With folders: the remembered choice (default: sub-folder), then kept.
  fx.core->WriteIni(QString::fromLatin1(keys::LASTFOLDERPROPMODE), 0);
  d.prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, true);
  EXPECT_TRUE(d.Option1->isEnabled());
  EXPECT_TRUE(d.Option2->isChecked());
  d.Option1->setChecked(true);
  d.Command1_Click();
  EXPECT_TRUE(d.FolderPropSubFolder);
  EXPECT_EQ(ini(keys::LASTFOLDERPROPMODE), QStringLiteral("1"));
  d.prepare(true, QStringLiteral("x"), QString(), 1, true);
  EXPECT_TRUE(d.Option1->isChecked());
}

TEST_F(FolderDialogTest, PropertiesModeHidesTheTargetsAndSelectsTheKind) {
  FolderPropsDialog d(*fx.core);
  d.prepare(false, QStringLiteral("Rock"), QStringLiteral("Live"), 4, true);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Folder Properties"));
  EXPECT_TRUE(d.Frame3->isHidden());
  EXPECT_FALSE(d.firsttime);
  EXPECT_EQ(d.Text1->text(), QStringLiteral("Rock"));
  EXPECT_EQ(d.Text2->text(), QStringLiteral("Live"));
  EXPECT_EQ(d.ImageCombo1->currentText(), QStringLiteral("CD(-ROM)/DVD"));
  // A stored kind that is in no list: no kind selected until one is picked.
  d.prepare(false, QStringLiteral("Rock"), QString(), 2, true);
  EXPECT_EQ(d.ImageCombo1->currentIndex(), -1);
  d.Command1_Click();
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].text, QStringLiteral("Please select an Icon!"));
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV"));
  d.ImageCombo1->setCurrentIndex(14);
  d.Command1_Click();
  EXPECT_EQ(d.FolderPropImage, 5);
  EXPECT_TRUE(ini(keys::LASTFOLDERPROPMODE).isEmpty());
}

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
  FolderPropsDialog d(*fx.core);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.prompter.told.clear();
    d.prepare(true, QString(), QString(), 1, false);
    d.show();
    d.Text1->setText(QString::fromLatin1(c.name));
    d.Text2->setText(QString::fromLatin1(c.text));
    d.Command1_Click();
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
  d.Command1_Click();
  d.prepare(false, QStringLiteral("Jazz"), QStringLiteral("Club"), 10, true);
  d.show();
  d.Command2_Click();
  EXPECT_TRUE(d.FolderPropName.isEmpty());
  EXPECT_EQ(d.FolderPropText, QStringLiteral("Live"));
  EXPECT_EQ(d.FolderPropImage, 4);
  // The close box counts as Cancel.
  d.prepare(false, QStringLiteral("Jazz"), QString(), 10, true);
  d.Command1_Click();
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
  QTimer::singleShot(0, [&] {
    QApplication::processEvents();
    d.repaint();
    selected = d.Text1->selectedText() == QStringLiteral("New Empty Folder") && d.Text1->hasFocus();
    // Typing replaces the selected name.
    d.Text1->insert(QStringLiteral("CD 1"));
    d.Command1->click();
  });
  const FolderProperties a = d.showing(true, QStringLiteral("New Empty Folder"), QString(), 1, false, true);
  EXPECT_TRUE(selected);
  EXPECT_EQ(a.name, QStringLiteral("CD 1"));
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(&FolderPropsDialog::instance(*fx.core, &owner), &d) << "hidden, not unloaded";
}

TEST_F(FolderDialogTest, FlatBordersOnlyWithTheOption) {
  fx.core->options.FLATTENCONTROLS = true;
  FolderPropsDialog flat(*fx.core);
  EXPECT_TRUE(IsFlattened(flat.Text1));
  EXPECT_TRUE(IsFlattened(flat.Text2));
  EXPECT_TRUE(IsFlattened(flat.ImageCombo1));
  fx.core->options.FLATTENCONTROLS = false;
  FolderPropsDialog plain(*fx.core);
  EXPECT_FALSE(IsFlattened(plain.Text1));
  EXPECT_FALSE(IsFlattened(plain.ImageCombo1));
}

// The two dialogs of fixed size have the frame of a dialog: a title and a
// close box, no minimise or maximise button.
TEST_F(FolderDialogTest, FixedSizeDialogsHaveDialogFramesOnly) {
  FolderPropsDialog props(*fx.core);
  TargetPicker picker(*fx.core);
  for (QDialog* d : {static_cast<QDialog*>(&props), static_cast<QDialog*>(&picker)}) {
    SCOPED_TRACE(d->objectName().toStdString());
    const Qt::WindowFlags f = d->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "the frame is the dialog's own choice";
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    d->show();
    QApplication::processEvents();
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

class PickerTest : public FolderDialogTest {
 protected:
  void SetUp() override { file = fx.write(QStringLiteral("Document 1.tmp"), kPickerCatalog); }
  // The node numbers in the tree's order: CD 1, Music, Jazz, Rock, Old.
  void select(TargetPicker& p, int node) {
    p.List2->selectionModel()->setCurrentIndex(p.model()->indexOfNode(node), QItemSelectionModel::ClearAndSelect);
  }
  QString file;
  QStringList events;
};

TEST_F(PickerTest, EntryModeAnswersTheChosenFoldersId) {
  TargetPicker p(*fx.core);
  p.plugStart = [this](const QString& e) { events << e; };
  p.prepare(file, QStringLiteral("entry"), 3);
  EXPECT_EQ(p.windowTitle(), QStringLiteral("Select Target Location"));
  EXPECT_TRUE(p.Frame3->isHidden());
  EXPECT_EQ(events, QStringList{QStringLiteral("ZUVREFRESHF")});
  EXPECT_EQ(p.Label1->text(), QStringLiteral("Folder: Music\\Rock (Live recordings)"));
  select(p, 2);
  EXPECT_EQ(p.Label1->text(), QStringLiteral("Folder: Music\\Jazz"));
  p.Command1_Click();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("00000012\\"));
  EXPECT_EQ(p.model()->nodeCount(), 5) << "nothing hidden in entry mode";
  EXPECT_TRUE(ini(keys::LASTCMTARGET).isEmpty()) << "entry mode neither reads nor writes it";
}

TEST_F(PickerTest, FolderModeAnswersAndRemembersTheKindOfTarget) {
  struct Case {
    const char* stored;  // LASTCMTARGET before, "" for none
    int selected;        // node selected in the document window
    const char* action;  // "ok", "root", "cancel", "close"
    const char* answer;
    const char* storedAfter;
  } cases[] = {
      {"", 0, "ok", "CD 1\\", "1"},
      {"1", 3, "ok", "Music\\Rock\\", "1"},
      {"0", 3, "ok", "\\", "0"},
      {"1", 1, "root", "\\", "0"},
      {"0", 1, "cancel", "", "0"},
      {"1", 1, "close", "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + "/" + c.action);
    if (*c.stored) fx.core->WriteIni(QString::fromLatin1(keys::LASTCMTARGET), QString::fromLatin1(c.stored));
    TargetPicker p(*fx.core);
    p.prepare(file, QStringLiteral("folder"), c.selected);
    EXPECT_FALSE(p.Frame3->isHidden());
    // The root option switches the tree off.
    EXPECT_EQ(p.List2->isEnabled(), p.Option1->isChecked());
    EXPECT_EQ(p.Label1->isEnabled(), p.Option1->isChecked());
    p.show();
    const QString action = QString::fromLatin1(c.action);
    if (action == QLatin1String("root")) p.Option2->click();
    if (action == QLatin1String("ok") || action == QLatin1String("root")) p.Command1_Click();
    if (action == QLatin1String("cancel")) p.command2_Click();
    if (action == QLatin1String("close")) p.close();
    EXPECT_EQ(p.CopyMoveTarget, QString::fromLatin1(c.answer));
    EXPECT_EQ(ini(keys::LASTCMTARGET), QString::fromLatin1(c.storedAfter));
  }
}

TEST_F(PickerTest, FolderModeDoesNotOfferTheMovingFoldersSubFolders) {
  TargetPicker p(*fx.core);
  p.prepare(file, QStringLiteral("folder"), 1);  // Music
  FolderTreeModel* m = p.model();
  const QModelIndex music = m->indexOfNode(1);
  EXPECT_EQ(m->rowCount(music), 0);
  EXPECT_FALSE(m->index(0, 0, music).isValid());
  EXPECT_EQ(m->rowCount(), 2) << "CD 1 and Music stay";
  // Music itself can be chosen.
  p.Command1_Click();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("Music\\"));
}

TEST_F(PickerTest, ShownModallyAndAnsweredThroughPick) {
  fx.core->WriteIni(QString::fromLatin1(keys::LASTCMTARGET), 1);
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TargetPicker*>(w); p && p->isVisible()) p->Command1->click();
  });
  EXPECT_EQ(TargetPicker::pick(*fx.core, nullptr, file, QStringLiteral("folder"), 4), QStringLiteral("Music\\Rock\\Old\\"));
}

TEST_F(PickerTest, FoldersWithoutTheirParentAreAnsweredByTheirOwnPath) {
  // "C\D\" has no parent record: the tree shows it below A.
  const QString f = fx.write(QStringLiteral("Document 2.tmp"),
                             MakeCatalog({{"A\\", "", "10", "00000001"}, {"C\\D\\", "", "10", "00000002"}}, {}));
  TargetPicker p(*fx.core);
  p.prepare(f, QStringLiteral("folder"), 1);
  EXPECT_EQ(p.Label1->text(), QStringLiteral("Folder: A\\D"));
  p.Command1_Click();
  EXPECT_EQ(p.CopyMoveTarget, QStringLiteral("C\\D\\"));
}

TEST_F(PickerTest, EmptyCatalogAndUnreadableFile) {
  const QString f = fx.write(QStringLiteral("Document 2.tmp"), NewCatalogBytes());
  TargetPicker p(*fx.core);
  p.prepare(f, QStringLiteral("entry"), -1);
  EXPECT_EQ(p.Label1->text(), QStringLiteral("Folder: None"));
  p.Command1_Click();
  EXPECT_TRUE(p.CopyMoveTarget.isEmpty()) << "no folder to choose: as a cancel";
  TargetPicker q(*fx.core);
  q.prepare(fx.path(QStringLiteral("missing.tmp")), QStringLiteral("entry"), -1);
  ASSERT_EQ(fx.prompter.told.size(), 1);
  EXPECT_EQ(fx.prompter.told[0].title, QStringLiteral("ZUV-Error"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
