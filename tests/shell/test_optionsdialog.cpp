// The settings dialog on the real main window: opened by its command and its
// menu item, its pages and controls, "Ok" and "Cancel", the scheme check, a
// failed write, and the extension manager on its second page.
#include "clicklink.h"
#include "shellfixture.h"

#include "entrylistview.h"
#include "flatlook.h"
#include "linklabel.h"
#include "optionsdialog.h"
#include "weblink.h"

#include "extensions/extensionlists.h"
#include "program/weblinks.h"
#include "layouts/columnlayouts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zuv;
using zuvtest::ShellFixture;

namespace {

// Runs f on the modal settings dialog once it is up.
void OnDialog(std::function<void(OptionsDialog&)> f) {
  // Opening the dialog blocks the caller in a nested event loop, so f has to be queued first; the
  // zero timer fires once that loop runs. A failed ASSERT here leaves only this lambda, not the
  // test, which is why callers set a "seen" flag inside f and check it afterwards. f must also
  // close the dialog, or the call that opened it does not return.
  QTimer::singleShot(0, [f] {
    auto* d = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    f(*d);
  });
}

// The default "<missing>" stands for a key that is not in the file, so a test can tell "not
// written" from "written empty".
QString Ini(const ShellFixture& s, const char* key) {
  return s.fx.core->ReadIni(QLatin1String(key), QStringLiteral("<missing>")).toString();
}

TEST(OptionsDialog, OpensModallyFromItsCommandAndItsMenuItemAndOkWritesEveryKey) {
  ShellFixture s;
  EnsureConfigFolders(*s.fx.core);  // Default.zlc and Audio-Short.zlc
  s.docs->dispatch(QStringLiteral("document_new"));
  DocumentWindow* doc = s.active();
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->entryListView()->looks().gridLines);
  bool seen = false;
  OnDialog([&](OptionsDialog& d) {
    seen = true;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(d.objectName(), QStringLiteral("options"));
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.parentWidget(), s.main);
    d.gridLinesBox->click();  // grid lines
    d.commentEdit->setText(QStringLiteral("from the dialog"));
    // QLineEdit emits textEdited only for changes made by the user, not for setText, so the signal
    // is sent by hand to make the dialog take the new text as typed.
    Q_EMIT d.commentEdit->textEdited(d.commentEdit->text());
    d.okButton->click();
  });
  // Returns only after the queued function has clicked "Ok", so the checks below see the finished
  // result.
  s.docs->dispatch(QStringLiteral("document_options"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(Ini(s, "LISTVIEWSHOWGRID"), QStringLiteral("YES"));
  EXPECT_EQ(Ini(s, "DEFAULTCOMMENT"), QStringLiteral("from the dialog"));
  // The test touched none of these settings, so their presence shows that "Ok" writes the whole
  // set and not just what was changed.
  for (const char* key : {"PUBCASEMODE", "LISTVIEWSHOWBACK", "DEFAULTREPORTCOLUMNS", "DEFAULTSUBVIEWING",
                          "DEFAULTLISTSTYLE", "DEFAULTAUDIOTYPE", "ALLOWFOLDERSCAN", "ALLOWFILESCAN", "ALLOWDETAGGING",
                          "ALLOWNONMP3DETAGGING", "SONGGOTPRIORITY", "SCANSCHEME", "IGNORENULLSIZEDFILES",
                          "RENUMBERINGLEVEL", "VIEWRENUMBERING", "USEENHANCEDVIEW", "ENHANCENORMALVIEW"})
    EXPECT_NE(Ini(s, key), QStringLiteral("<missing>")) << key;
  // The open document shows the new look at once; the option values are read again.
  EXPECT_TRUE(doc->entryListView()->looks().gridLines);
  EXPECT_EQ(s.fx.core->options.DEFAULTCOMMENT, QStringLiteral("from the dialog"));
  EXPECT_EQ(Ini(s, "DEFAULTREPORTCOLUMNS"), QStringLiteral("Default"));
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));

  // The menu item opens it too; "Cancel" writes nothing.
  const QByteArray before = s.fx.read(QStringLiteral("zuv.ini"));
  // Cleared again so that the flag proves the second dialog came up as well.
  seen = false;
  OnDialog([&](OptionsDialog& d) {
    seen = true;
    d.gridLinesBox->click();
    d.cancelButton->click();
  });
  s.main->menuAction(QStringLiteral("mnuViewOptions"))->trigger();
  EXPECT_TRUE(seen);
  // Compares the whole file byte for byte, so even a rewrite with the same values in another order
  // would be noticed.
  EXPECT_EQ(s.fx.read(QStringLiteral("zuv.ini")), before);
  // Still true from the first "Ok": the click on the grid box before "Cancel" did not reach the
  // open document.
  EXPECT_TRUE(doc->entryListView()->looks().gridLines);
}

TEST(OptionsDialog, SevenPagesWithTheirControlsAndCaptions) {
  ShellFixture s;
  // Built directly and not run modally, so the test keeps control and can read the controls
  // between steps.
  OptionsDialog d(*s.fx.core, *s.main, {});
  ASSERT_EQ(d.tabStrip->count(), 7);
  const QStringList tabs = {"General", "Extensions", "List-View", "File-Adding", "Filename-Scanning",
                            "Intelligent Optimizing", "Scripting"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d.tabStrip->tabText(i), tabs[i]);
  d.show();
  // The window opens with the focus on a control the user can see.
  d.activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(d.focusWidget(), d.registerButton);
  // Tab order against container names: 3 is Picture5, 4 Picture3, 5 Picture4.
  QWidget* const pages[] = {d.generalPage,  d.extensionsPage, d.listViewPage, d.fileAddingPage,
                            d.scanningPage, d.optimizingPage, d.scriptingPage};
  const int containers[] = {1, 2, 5, 3, 4, 6, 7};
  for (int i = 0; i < 7; ++i) {
    d.tabStrip->setCurrentIndex(i);
    // Each tab is checked against all seven pages, so a page left visible under another one fails
    // too.
    for (int p = 0; p < 7; ++p) EXPECT_EQ(pages[p]->isVisible(), p == i) << "tab " << i + 1 << " page " << p + 1;
    EXPECT_EQ(pages[i]->objectName(), QStringLiteral("Picture%1").arg(containers[i]));
  }
  EXPECT_EQ(d.okButton->text(), QStringLiteral("Ok"));
  EXPECT_EQ(d.cancelButton->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(d.registerButton->text(), QStringLiteral("Register filetypes!"));
  EXPECT_EQ(d.downloadLink->text(), QStringLiteral("Download the newest extensions here."));
  EXPECT_EQ(d.scanFileNamesBox->text(), QStringLiteral("Scan filename if there's no tagging available"));
  EXPECT_EQ(d.lowerCaseButton->text(), QStringLiteral("Lowecase only"));
  EXPECT_EQ(d.untouchedCaseButton->text(), QStringLiteral("Leave Untouched"));
  EXPECT_EQ(d.schemeFrame->title(), QStringLiteral("Standard scan scheme:"));
  // No settings were written in this test, so this is the scheme used when the file names none.
  EXPECT_EQ(d.scheme->text(), QStringLiteral("$A - $S"));
  EXPECT_EQ(d.listStyleCombo->count(), 4);
  EXPECT_EQ(d.audioTypeCombo->count(), 9);
  EXPECT_EQ(d.audioTypeCombo->itemText(8), QStringLiteral("Audio: unknown"));
  EXPECT_EQ(d.addOnList->headerItem()->text(0), QStringLiteral("Add-On"));
  EXPECT_EQ(d.plugInList->headerItem()->text(0), QStringLiteral("Plug-In"));
  EXPECT_EQ(d.plugInList->headerItem()->text(2), QStringLiteral("Enabled"));
  // The page timer calls the main window's hidden-window unloading.
  ASSERT_NE(d.hiddenWindowsTimer, nullptr);
  EXPECT_EQ(d.hiddenWindowsTimer->interval(), 3000);
  EXPECT_TRUE(d.hiddenWindowsTimer->isActive());
}

TEST(OptionsDialog, ControlsShowWhatTheSettingsFileHoldsAndClicksInterlock) {
  ShellFixture s;
  // The values are chosen to be odd. 7 matches none of the five case buttons, so none is checked.
  // Level 0 means no renumbering, which also unticks and greys the "view" box although its own key
  // says YES. The unknown list style falls back to "Report". The file has to be written before the
  // dialog is built, since the dialog takes its state from it.
  s.fx.write(QStringLiteral("zuv.ini"),
             "PUBCASEMODE=7\r\nRENUMBERINGLEVEL=0\r\nVIEWRENUMBERING=YES\r\nALLOWFILESCAN=NO\r\n"
             "DEFAULTSUBVIEWING=YES\r\nDEFAULTLISTSTYLE=Nonsense\r\n");
  OptionsDialog d(*s.fx.core, *s.main, {});
  for (QRadioButton* b : {d.lowerCaseButton, d.upperCaseButton, d.wordCapitalsButton, d.nameCapitalButton,
                          d.untouchedCaseButton})
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
  EXPECT_FALSE(d.renumberBox->isChecked());
  EXPECT_FALSE(d.viewRenumberedBox->isChecked());
  for (QRadioButton* b : {d.twoDigitsButton, d.threeDigitsButton, d.fourDigitsButton}) {
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(b->isEnabled());
  }
  EXPECT_FALSE(d.viewRenumberedBox->isEnabled());
  EXPECT_FALSE(d.scanFileNamesBox->isChecked());
  EXPECT_FALSE(d.folderNamesBox->isChecked());
  // The scheme matters only when file names are scanned, so its frame follows ALLOWFILESCAN=NO.
  EXPECT_FALSE(d.schemeFrame->isEnabled());
  EXPECT_TRUE(d.subFoldersButton->isChecked());
  EXPECT_EQ(d.listStyleCombo->currentText(), QStringLiteral("Report"));
  EXPECT_EQ(s.fx.core->options.RENUMBERINGLEVEL, 0);

  // Ticking "Also read folder names" ticks file scanning and opens the frame.
  d.folderNamesBox->click();
  EXPECT_TRUE(d.scanFileNamesBox->isChecked());
  EXPECT_TRUE(d.schemeFrame->isEnabled());
  // Ticking renumbering with no option picks the first.
  d.renumberBox->click();
  EXPECT_TRUE(d.twoDigitsButton->isChecked());
  EXPECT_TRUE(d.threeDigitsButton->isEnabled());
  // Choosing four digits and then switching renumbering off and on again shows that the choice is
  // remembered; the first option is picked only when there is none yet.
  d.fourDigitsButton->click();
  d.renumberBox->click();
  d.renumberBox->click();
  EXPECT_TRUE(d.fourDigitsButton->isChecked());
  d.upperCaseButton->click();  // "Capitals Only"
  d.listStyleCombo->setCurrentIndex(2);
  // QComboBox emits activated only when the user picks an entry, not for setCurrentIndex, so the
  // test sends it itself.
  Q_EMIT d.listStyleCombo->activated(2);
  d.confirm();
  // The stored number is not the button's place in the row: "Capitals Only" is second in the loop
  // above but is saved as 3.
  EXPECT_EQ(Ini(s, "PUBCASEMODE"), QStringLiteral("3"));
  // Level 3 is the four-digit option, so the click made before the off-and-on was what got saved.
  EXPECT_EQ(Ini(s, "RENUMBERINGLEVEL"), QStringLiteral("3"));
  EXPECT_EQ(Ini(s, "ALLOWFILESCAN"), QStringLiteral("YES"));
  EXPECT_EQ(Ini(s, "DEFAULTSUBVIEWING"), QStringLiteral("YES"));
  // The style is saved by its name, not by its index 2, and replaces the unknown "Nonsense".
  EXPECT_EQ(Ini(s, "DEFAULTLISTSTYLE"), QStringLiteral("List"));
  EXPECT_EQ(s.fx.core->options.PUBCASEMODE, 3);
}

TEST(OptionsDialog, SchemeBoxIsCheckedWhenItLosesTheFocusAndCommentIsTrimmed) {
  ShellFixture s;
  OptionsDialog d(*s.fx.core, *s.main, {});
  d.show();
  d.activateWindow();
  // Index 4 is the "Filename-Scanning" page. The scheme box must be on the visible page, because a
  // hidden widget cannot hold the focus whose loss triggers the check.
  d.tabStrip->setCurrentIndex(4);
  QApplication::processEvents();
  d.scheme->setFocus();
  // Valid apart from its case: on leaving the box "$a-$s" becomes "$A-$S" and no message is told.
  d.scheme->setText(QStringLiteral("$a-$s"));
  Q_EMIT d.scheme->textEdited(d.scheme->text());
  // Giving the focus to another control on the same page is what starts the check of the box just
  // left.
  d.titleFirstBox->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(d.scheme->text(), QStringLiteral("$A-$S"));
  EXPECT_TRUE(s.fx.prompter.told.isEmpty());

  d.scheme->setFocus();
  // "$N" is not accepted. One message is told and the box goes to "$A - $S", with the blanks, not
  // back to the "$A-$S" accepted a moment ago.
  d.scheme->setText(QStringLiteral("$A - $N"));
  Q_EMIT d.scheme->textEdited(d.scheme->text());
  d.titleFirstBox->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Error!"));
  EXPECT_EQ(s.fx.prompter.told[0].text, OptionsForm::IllegalSchemeText());
  EXPECT_EQ(s.fx.prompter.told[0].icon, MsgIcon::Critical);
  EXPECT_EQ(d.scheme->text(), QStringLiteral("$A - $S"));

  // "Ok" straight from the box (Enter) checks it too, and writes a valid scheme.
  d.scheme->setText(QStringLiteral("$A_$S"));
  // The scheme box does not have the focus here, so this text raises no focus loss and reaches
  // confirm() without that check. The file must still end up with "$A - $S" in place of "$A_$S".
  Q_EMIT d.scheme->textEdited(d.scheme->text());
  // Index 3 is the "File-Adding" page, which has to be in front before its comment box can take
  // the focus.
  d.tabStrip->setCurrentIndex(3);
  d.commentEdit->setFocus();
  d.commentEdit->setText(QStringLiteral("  spaced out  "));
  Q_EMIT d.commentEdit->textEdited(d.commentEdit->text());
  d.okButton->setFocus();
  QApplication::processEvents();
  // Checked before confirm(), which shows that the blanks go when the box loses the focus and not
  // only when the settings are written.
  EXPECT_EQ(d.commentEdit->text(), QStringLiteral("spaced out"));
  d.confirm();
  EXPECT_EQ(Ini(s, "SCANSCHEME"), QStringLiteral("$A - $S"));
  EXPECT_EQ(Ini(s, "DEFAULTCOMMENT"), QStringLiteral("spaced out"));
}

TEST(OptionsDialog, AFailedWriteIsToldAndTheDialogStaysOpen) {
  ShellFixture s;
  s.fx.write(QStringLiteral("zuv.ini"), "PUBCASEMODE=1\r\n");
  OptionsDialog d(*s.fx.core, *s.main, {});
  d.show();
  // A directory now sits at the path zuvini.tmp, so no file can be written there. It holds a
  // subdirectory, so a plain delete cannot clear it away either. Unlike removed write permission,
  // this also stops a test run as root.
  ASSERT_TRUE(QDir(s.fx.dir.path()).mkpath(QStringLiteral("zuvini.tmp/blocked")));
  d.upperCaseButton->click();
  d.okButton->click();
  EXPECT_TRUE(d.isVisible());
  // Rejected is the value a dialog has until it is accepted, so this shows that the failed "Ok"
  // did not go through.
  EXPECT_EQ(d.result(), int(QDialog::Rejected));
  ASSERT_EQ(s.fx.prompter.told.size(), 1);
  EXPECT_EQ(s.fx.prompter.told[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(s.fx.prompter.told[0].text.contains(QStringLiteral("Nothing was changed.")));
  // The old file must survive the failed write unharmed, as the message promises.
  EXPECT_EQ(s.fx.read(QStringLiteral("zuv.ini")), QByteArray("PUBCASEMODE=1\r\n"));
  EXPECT_EQ(s.main->statusPanelText(2), QStringLiteral("State: Ready."));
  // Once the file can be written, "Ok" goes through.
  QDir(s.fx.path(QStringLiteral("zuvini.tmp"))).removeRecursively();
  // The upper-case choice was made before the failure and not repeated, so the 3 written now shows
  // that the dialog kept what the user had set.
  d.okButton->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(Ini(s, "PUBCASEMODE"), QStringLiteral("3"));
}

// "Download the newest extensions here." is a link only while there is a
// page to open; without one it is grey plain text that a click leaves alone.
TEST(OptionsDialog, DownloadLinkOnlyWithAnAddress) {
  ShellFixture s;
  // The second address is not empty but is no web address, so it has to count as no page at all.
  // Only the https one gives a link.
  const struct {
    const char* homePage;
    bool link;
  } cases[] = {{"", false}, {"file:///etc/passwd", false}, {"https://zuv.example.org/start", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.homePage);
    // Written before the dialog is built in each round, since the dialog settles the state of its
    // link from the setting; a new dialog is made for every case.
    s.fx.core->WriteIni(QStringLiteral("HOMEPAGE"), QString::fromLatin1(c.homePage));
    OptionsDialog d(*s.fx.core, *s.main, {});
    QStringList opened;
    // Stands in for the real opening, so no browser starts and the test can read which addresses
    // were asked for.
    d.openAddress = [&](const QString& a) {
      opened << a;
      return true;
    };
    d.tabStrip->setCurrentIndex(1);
    d.show();
    QApplication::processEvents();
    QLabel* link = d.downloadLink;
    ASSERT_TRUE(link->isVisible());
    EXPECT_EQ(link->isEnabled(), c.link);
    EXPECT_EQ(link->textFormat(), c.link ? Qt::RichText : Qt::PlainText);
    // The masked flags are turned into a bool to compare with the case: without an address the
    // label must not be reachable as a link by keyboard either.
    EXPECT_EQ(bool(link->textInteractionFlags() & Qt::LinksAccessibleByKeyboard), c.link);
    if (!c.link) {
      EXPECT_EQ(link->text(), QStringLiteral("Download the newest extensions here."));
    }
    zuvtest::ClickLink(link);
    EXPECT_EQ(opened, c.link ? QStringList{QStringLiteral("https://zuv.example.org/extensions/")} : QStringList());
    EXPECT_TRUE(s.fx.prompter.told.isEmpty());
  }
}

TEST(OptionsDialog, RegistrationLinkAndFlatLookFollowTheirSettings) {
  ShellFixture s;
  s.fx.core->WriteIni(QStringLiteral("HOMEPAGE"), QStringLiteral("https://zuv.example.org/start"));
  // Set before the dialog is built, because the look is applied to the controls at construction.
  s.fx.core->options.FLATTENCONTROLS = true;
  OptionsDialog d(*s.fx.core, *s.main, {});
  int registered = 0;
  QStringList opened;
  // Both hooks are replaced so that the click and the call below are only counted and recorded,
  // with no effect on the desktop.
  d.registerFileTypes = [&] { ++registered; };
  d.openAddress = [&](const QString& a) {
    opened << a;
    return true;  // nothing really opens in a test
  };
  d.registerButton->click();
  d.openExtensionsPage();
  EXPECT_EQ(registered, 1);
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://zuv.example.org/extensions/")});
  EXPECT_TRUE(IsFlattened(d.audioTypeCombo));
  EXPECT_TRUE(IsFlattened(d.commentEdit));
  EXPECT_TRUE(IsFlattened(d.addOnList));

  // Only web addresses open; the option off keeps the standard look.
  s.fx.core->WriteIni(QStringLiteral("EXTENSIONSPAGE"), QStringLiteral("file:///etc/passwd"));
  // EXTENSIONSPAGE takes precedence over the address derived from HOMEPAGE. This call goes past
  // the dialog's replaced hook to the real function, which refuses the file address, returns false
  // and tells the reason through the prompter.
  EXPECT_FALSE(OpenWebAddress(ExtensionsPageAddress(*s.fx.core), s.fx.prompter));
  ASSERT_FALSE(s.fx.prompter.told.isEmpty());
  EXPECT_TRUE(s.fx.prompter.told.last().text.contains(QLatin1String("only http and https addresses are opened")));
  s.fx.core->options.FLATTENCONTROLS = false;
  // A second dialog is needed to see the option switched off; the first keeps the look it was
  // built with.
  OptionsDialog plain(*s.fx.core, *s.main, {});
  EXPECT_FALSE(IsFlattened(plain.audioTypeCombo));
  EXPECT_FALSE(IsFlattened(plain.addOnList));
}

// --- the extension manager -----------------------------------------------------------

struct WithExtensions {
  // Makes two usable plug-ins, one refused plug-in and one add-on. bad.zup names no events, which
  // is why it is refused. Beta starts out disabled through its own key, formed from PLUGINDISABLE
  // and the file name in capitals. All this is on disk before a test builds its dialog, which
  // reads the declarations then.
  WithExtensions() {
    QDir(s.fx.dir.path()).mkpath(QStringLiteral("PLUGINS"));
    declare("alpha.zup", "<NAME>Alpha <i>Plug</i>\r\n<EXE>alpha.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n");
    declare("beta.zup", "<NAME>Beta\r\n<EXE>beta.sh\r\n<CONFIG>beta-setup.sh\r\n<EVENTS>\r\nZUVSTART\r\n</EVENTS>\r\n");
    declare("bad.zup", "<NAME>Bad\r\n<EXE>bad.sh\r\n");
    declare("tool.zua", "<CAPTION>My Tool\r\n<EXE>tool.sh\r\n<MENU>entry\r\n<VERSION>1.5\r\n");
    s.fx.core->WriteIni(QStringLiteral("PLUGINDISABLEBETA.ZUP"), QStringLiteral("YES"));
  }
  // Tests call this for further declarations too, but before they build the dialog whose lists
  // should show them.
  void declare(const char* name, const QByteArray& text) {
    zuvtest::WriteFile(s.fx.core->pluginsFolder() + u'/' + QLatin1String(name), text);
  }
  ShellFixture s;
};

// The plug-in list made again when Options closes after a plug-in was
// switched does not repeat the refusals the start-up has told.
TEST(ExtensionManager, ClosingAfterASwitchRepeatsNoStartUpRefusal) {
  WithExtensions x;
  // Asks for version 999, which brings the second start-up message next to the refusal of bad.zup.
  x.declare("old.zup", "<REQUIRES>999\r\n<EXE>old.sh\r\n<EVENTS>\r\nZUVLOAD\r\n</EVENTS>\r\n");
  // Plays the part of the start-up, so that its messages are already told when the dialog rebuilds
  // the list. The cancel test further down skips this call and therefore does get the refusal told
  // at close.
  ASSERT_TRUE(LoadPlugins(*x.s.fx.core));
  const int atStart = int(x.s.fx.prompter.told.size());
  ASSERT_EQ(atStart, 2);  // bad.zup's refusal; old.zup's version message
  OptionsDialog d(*x.s.fx.core, *x.s.main, {});
  d.show();
  // Row 1 is beta, which starts disabled, so the toggle enables it.
  d.plugInList->setCurrentItem(d.plugInList->topLevelItem(1));
  d.plugInToggleButton->click();
  ASSERT_TRUE(d.plugInsChanged);
  d.okButton->click();
  EXPECT_FALSE(d.isVisible());
  // The count is compared with the one at start-up, so a repeated message or a new one would both
  // show; the texts are printed on failure.
  EXPECT_EQ(x.s.fx.prompter.told.size(), atStart) << qPrintable(x.s.toldTexts().join(u'|'));
  // The silence must not come from skipping the rebuild: beta's program is in the new list, stored
  // in capitals, because the toggle enabled it.
  EXPECT_TRUE(zuvtest::ReadFile(x.s.fx.path(QStringLiteral("pluglist.tmp"))).contains("BETA.SH"));
}

TEST(ExtensionManager, ListsTogglesAndTheButtonCaptionFollowTheRow) {
  WithExtensions x;
  OptionsDialog d(*x.s.fx.core, *x.s.main, {});
  EXPECT_FALSE(d.plugInsChanged);
  // Three plug-in declarations exist but only two rows: bad.zup is left out of the list.
  ASSERT_EQ(d.plugInList->topLevelItemCount(), 2);
  QTreeWidgetItem* alpha = d.plugInList->topLevelItem(0);
  QTreeWidgetItem* beta = d.plugInList->topLevelItem(1);
  // The list shows the name in capitals and with its angle brackets as plain characters, so markup
  // in a declaration is not rendered.
  EXPECT_EQ(alpha->text(0), QStringLiteral("ALPHA <I>PLUG</I>"));
  EXPECT_EQ(alpha->text(1), QStringLiteral("ALPHA.ZUP"));
  // Alpha has no disable key, and a missing key means enabled. The column says the opposite of the
  // key: beta's PLUGINDISABLE...=YES shows as NO.
  EXPECT_EQ(alpha->text(2), QStringLiteral("YES"));
  EXPECT_EQ(beta->text(2), QStringLiteral("NO"));
  ASSERT_EQ(d.addOnList->topLevelItemCount(), 1);
  EXPECT_EQ(d.addOnList->topLevelItem(0)->text(0), QStringLiteral("My Tool"));
  // The first row is selected; its buttons are live where it has something
  // for them (alpha names no configuration program).
  EXPECT_EQ(d.plugInList->currentItem(), alpha);
  EXPECT_EQ(d.plugInToggleButton->text(), QStringLiteral("Disable"));
  EXPECT_TRUE(d.plugInToggleButton->isEnabled());
  EXPECT_TRUE(d.plugInInfoButton->isEnabled());
  EXPECT_FALSE(d.plugInConfigureButton->isEnabled());
  EXPECT_TRUE(x.s.fx.prompter.told.isEmpty());

  d.plugInList->setCurrentItem(beta);
  EXPECT_EQ(d.plugInToggleButton->text(), QStringLiteral("Enable"));
  // The toggle is written to the settings at once, without waiting for "Ok". Enabling stores NO
  // under the disable key and does not remove it, and the row and the caption change along with
  // it.
  d.plugInToggleButton->click();
  EXPECT_TRUE(d.plugInsChanged);
  EXPECT_EQ(x.s.fx.core->ReadIni(QStringLiteral("PLUGINDISABLEBETA.ZUP"), QString()).toString(), QStringLiteral("NO"));
  EXPECT_EQ(beta->text(2), QStringLiteral("YES"));
  EXPECT_EQ(d.plugInToggleButton->text(), QStringLiteral("Disable"));
  d.plugInList->setCurrentItem(alpha);
  // The caption names what the next click does, so after alpha is disabled it reads "Enable".
  d.plugInToggleButton->click();
  EXPECT_EQ(alpha->text(2), QStringLiteral("NO"));
  EXPECT_EQ(d.plugInToggleButton->text(), QStringLiteral("Enable"));

  // An add-on toggle is written too, without the plug-in reload.
  d.plugInsChanged = false;
  // The flag was cleared by hand just above, so it can tell whether this click sets it. It must
  // stay false: only plug-in switches call for the list to be rebuilt at close.
  d.addOnToggleButton->click();
  EXPECT_EQ(x.s.fx.core->ReadIni(QStringLiteral("ADDONDISABLETOOL.ZUA"), QString()).toString(), QStringLiteral("YES"));
  EXPECT_EQ(d.addOnToggleButton->text(), QStringLiteral("Enable"));
  EXPECT_FALSE(d.plugInsChanged);
}

TEST(ExtensionManager, CancelAfterAPlugInToggleKeepsTheToggleAndRebuildsThePlugInList) {
  WithExtensions x;
  const QString pluglist = x.s.fx.path(QLatin1String(kPlugListFile));
  bool seen = false;
  OnDialog([&](OptionsDialog& d) {
    seen = true;
    // The list must be rebuilt even though the dialog is cancelled, because the toggle has already
    // been saved and the old list would disagree with it.
    d.plugInList->setCurrentItem(d.plugInList->topLevelItem(1));  // beta, disabled
    d.plugInToggleButton->click();
    d.cancelButton->click();
  });
  // Uses the menu item's name in small letters as a command, a third way in besides
  // document_options and the menu action itself.
  x.s.docs->dispatch(QStringLiteral("mnuviewoptions"));
  EXPECT_TRUE(seen);
  EXPECT_EQ(x.s.fx.core->ReadIni(QStringLiteral("PLUGINDISABLEBETA.ZUP"), QString()).toString(), QStringLiteral("NO"));
  // The ordinary settings were not written, which separates the real "Cancel" from the toggle that
  // stays.
  EXPECT_EQ(Ini(x.s, "PUBCASEMODE"), QStringLiteral("<missing>"));
  const QList<PlugInRecord> list = ReadPlugInList(pluglist);
  // Alpha and the newly enabled beta; the refused bad.zup is not recorded.
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[1].program, QStringLiteral("BETA.SH"));
  // LoadPlugins tells about the refused declaration, as at start-up.
  ASSERT_FALSE(x.s.fx.prompter.told.isEmpty());
  EXPECT_TRUE(x.s.fx.prompter.told.last().text.contains(QStringLiteral("bad.zup")));
}

TEST(ExtensionManager, ConfigureAndInformation) {
  WithExtensions x;
  OptionsDialog d(*x.s.fx.core, *x.s.main, {});
  QStringList started;
  // Replaces the start of a program, so nothing runs and the test can read the exact tag that
  // would have been passed on.
  d.addOnStart = [&](const QString& tag) { started << tag; };
  // Alpha names no configuration program: "Configure..." is grey and cannot
  // act; its information box shows what it declares.
  EXPECT_FALSE(d.plugInConfigureButton->isEnabled());
  // Qt's click() does nothing on a disabled button, so neither a program nor a message may follow.
  d.plugInConfigureButton->click();
  EXPECT_TRUE(x.s.fx.prompter.told.isEmpty());
  ASSERT_TRUE(d.plugInInfoButton->isEnabled());
  d.plugInInfoButton->click();
  ASSERT_EQ(x.s.fx.prompter.told.size(), 1);
  EXPECT_EQ(x.s.fx.prompter.told[0].title, QStringLiteral("ZUV-Extension-Info"));
  // Fields the declaration leaves out are shown as <UNKNOWN>, and the lines are parted by a bare
  // carriage return. The name keeps its own case here, unlike in the list, while the file name is
  // in capitals.
  EXPECT_EQ(x.s.fx.prompter.told[0].text,
            QStringLiteral("NAME: Alpha <i>Plug</i>\rDECLARATION-FILE: ALPHA.ZUP\rCOPYRIGHT: <UNKNOWN>\r"
                           "VERSION: <UNKNOWN>\rDESCRIPTION: <UNKNOWN>"));
  EXPECT_EQ(x.s.fx.prompter.told[0].icon, MsgIcon::Information);
  // Beta's configuration program starts through AddOnStart.
  d.plugInList->setCurrentItem(d.plugInList->topLevelItem(1));
  ASSERT_TRUE(d.plugInConfigureButton->isEnabled());
  d.plugInConfigureButton->click();
  // The whole tag is compared: the leading blanks and the hyphen before the program name are part
  // of what is handed over.
  EXPECT_EQ(started, QStringList{QStringLiteral("        -beta-setup.sh")});
  // Back on alpha the button is grey again.
  d.plugInList->setCurrentItem(d.plugInList->topLevelItem(0));
  EXPECT_FALSE(d.plugInConfigureButton->isEnabled());
  // The add-on: information from its declaration, nothing to configure.
  EXPECT_FALSE(d.addOnConfigureButton->isEnabled());
  ASSERT_TRUE(d.addOnInfoButton->isEnabled());
  d.addOnInfoButton->click();
  EXPECT_TRUE(x.s.fx.prompter.told.last().text.contains(QStringLiteral("VERSION: 1.5")));
  // A declaration removed since: nothing happens.
  QFile::remove(x.s.fx.core->pluginsFolder() + QStringLiteral("/tool.zua"));
  // The count is taken after the file is gone. The row and its button are still there, since the
  // list is not read again, so the click has to cope with a missing declaration and tell nothing.
  const qsizetype told = x.s.fx.prompter.told.size();
  d.addOnInfoButton->click();
  EXPECT_EQ(x.s.fx.prompter.told.size(), told);
}

// A declaration with nothing for the information box and no programs (only
// what running it needs) leaves both buttons grey; the toggle stays live.
TEST(ExtensionManager, NothingToConfigureOrShowGreysBothButtons) {
  WithExtensions x;
  // Caption, program and menu do not count as information; a version line, as in tool.zua, is
  // enough to make the information button live.
  x.declare("plain.zua", "<CAPTION>Plain\r\n<EXE>plain.sh\r\n<MENU>entry\r\n");
  OptionsDialog d(*x.s.fx.core, *x.s.main, {});
  ASSERT_EQ(d.addOnList->topLevelItemCount(), 2);
  // The new row comes before tool.zua, so it is row 0; the file name is checked before the row is
  // used.
  QTreeWidgetItem* plain = d.addOnList->topLevelItem(0);
  ASSERT_EQ(plain->text(1), QStringLiteral("PLAIN.ZUA"));
  d.addOnList->setCurrentItem(plain);
  EXPECT_FALSE(d.addOnConfigureButton->isEnabled());
  EXPECT_FALSE(d.addOnInfoButton->isEnabled());
  EXPECT_TRUE(d.addOnToggleButton->isEnabled());
  // Both buttons are grey, so these clicks must leave no message behind.
  d.addOnInfoButton->click();
  d.addOnConfigureButton->click();
  EXPECT_TRUE(x.s.fx.prompter.told.isEmpty());
}

TEST(ExtensionManager, EmptyListsDisableTheirButtons) {
  // The plain fixture declares no extensions. With no row to act on, all six buttons must be off,
  // the toggles included, which otherwise stay live even for a bare declaration.
  ShellFixture s;
  OptionsDialog d(*s.fx.core, *s.main, {});
  EXPECT_EQ(d.addOnList->topLevelItemCount(), 0);
  EXPECT_EQ(d.plugInList->topLevelItemCount(), 0);
  for (QPushButton* b : {d.addOnConfigureButton, d.addOnInfoButton, d.addOnToggleButton, d.plugInConfigureButton, d.plugInInfoButton, d.plugInToggleButton})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

}  // namespace

ZUV_WIDGET_TEST_MAIN()
