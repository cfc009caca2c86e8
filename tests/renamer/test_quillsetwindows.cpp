// The renamer's windows offscreen: the options window with its context,
// settings and START, the worker window, the step-variable dialog, the info
// box, and the start procedure with the lock.
#include "infobox.h"
#include "optionswindow.h"
#include "quillsetmain.h"
#include "stepvariabledialog.h"
#include "workerwindow.h"
#include "windowicon.h"

#include "patience.h"
#include "renamertestsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

using namespace quillset;
using renamertest::Entry;
using renamertest::EntryRow;
using renamertest::ProgramFolder;
using zuvtest::ReadFile;

namespace {

// A missing control is reported by its object name, but EXPECT_NE does not stop the test, so the
// null pointer still goes back to the caller. findChild searches the whole tree below w, which is
// why controls on the pages of the tabs are found from the window itself.
template <typename T>
T* child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QLatin1String(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// The windows' controls by what they are; each is found by its object name.
namespace options {
// Object names repeat from window to window: "FlatBttn1" is START here, the button of the worker
// and OK in the dialogs. The namespaces keep them apart, and a function must be given the window
// its namespace stands for, or it finds another control of the same name.
QLabel* CatalogLabel(QWidget* w) { return child<QLabel>(w, "Label4"); }
QLabel* SelectedCountLabel(QWidget* w) { return child<QLabel>(w, "Label5"); }
QPushButton* StartButton(QWidget* w) { return child<QPushButton>(w, "FlatBttn1"); }
QPushButton* CancelButton(QWidget* w) { return child<QPushButton>(w, "FlatBttn2"); }
QCheckBox* SaveSettingsBox(QWidget* w) { return child<QCheckBox>(w, "Check3"); }
QCheckBox* RenameFilesBox(QWidget* w) { return child<QCheckBox>(w, "Check10"); }
QCheckBox* RenameNonAudioBox(QWidget* w) { return child<QCheckBox>(w, "Check1"); }
QCheckBox* TagMp3sBox(QWidget* w) { return child<QCheckBox>(w, "Check9"); }
QCheckBox* KeepOldTagBox(QWidget* w) { return child<QCheckBox>(w, "Check19"); }
QCheckBox* OverwriteWithEmptyBox(QWidget* w) { return child<QCheckBox>(w, "Check17"); }
QRadioButton* WordCapitalsButton(QWidget* w) { return child<QRadioButton>(w, "Option4"); }
QRadioButton* LowerCaseButton(QWidget* w) { return child<QRadioButton>(w, "Option7"); }
// From catalog, name capital, word capitals, upper case, lower case.
QList<QRadioButton*> CapitalButtons(QWidget* w) {
  QList<QRadioButton*> out;
  // The object names do not run in the order of the choices: word capitals is Option4 but comes
  // third, after Option5.
  for (const char* n : {"Option3", "Option5", "Option4", "Option6", "Option7"}) out << child<QRadioButton>(w, n);
  return out;
}
QLineEdit* SchemeEdit(QWidget* w) { return child<QLineEdit>(w, "Text2"); }
QTabWidget* Tabs(QWidget* w) { return child<QTabWidget>(w, "TabStrip1"); }
}  // namespace options

namespace worker {
QPushButton* Button(QWidget* w) { return child<QPushButton>(w, "FlatBttn1"); }  // "Cancel", then "OK"
QListWidget* Log(QWidget* w) { return child<QListWidget>(w, "List1"); }
QLabel* Headline(QWidget* w) { return child<QLabel>(w, "Label3"); }
QLabel* SecondLine(QWidget* w) { return child<QLabel>(w, "Label2"); }
}  // namespace worker

namespace stepdialog {
QLineEdit* StartEdit(QWidget* w) { return child<QLineEdit>(w, "Text1"); }
QLineEdit* StepEdit(QWidget* w) { return child<QLineEdit>(w, "Text2"); }
QCheckBox* ZeroRenumberingBox(QWidget* w) { return child<QCheckBox>(w, "Check1"); }
QRadioButton* TwoDigitsButton(QWidget* w) { return child<QRadioButton>(w, "Option1"); }
QRadioButton* ThreeDigitsButton(QWidget* w) { return child<QRadioButton>(w, "Option2"); }
QRadioButton* FourDigitsButton(QWidget* w) { return child<QRadioButton>(w, "Option3"); }
QPushButton* OkButton(QWidget* w) { return child<QPushButton>(w, "FlatBttn1"); }
}  // namespace stepdialog

namespace infobox {
QLabel* Note(QWidget* w) { return child<QLabel>(w, "Label1"); }
QLabel* Title(QWidget* w) { return child<QLabel>(w, "Label2"); }
QPushButton* OkButton(QWidget* w) { return child<QPushButton>(w, "FlatBttn1"); }
}  // namespace infobox

// Runs f on the next modal window that shows up (bounded wait).
void OnModal(std::function<void(QWidget*)> f, QWidget* notThis = nullptr) {
  // Call this before the call that blocks. The timer first fires inside the event loop that the
  // modal window starts, so f runs while that call is still waiting. The timer has no parent and
  // deletes itself once it has done its work.
  auto* timer = new QTimer;
  // Shared because the count must outlive this function, which returns before the first tick.
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, f, tries, notThis]() {
    QWidget* m = QApplication::activeModalWidget();
    // A tick is counted when no suitable window is up. At 10 ms a tick, kPatienceMs / 10 ticks
    // make up about kPatienceMs. If no modal window has come by then, f is never called, so a
    // check that must not be missed needs a flag that the test reads afterwards.
    if ((m && m != notThis && m->isVisible()) || ++*tries > zuvtest::kPatienceMs / 10) {
      // Stopped before f runs: f may process events itself, as the worker test does, and a timer
      // still running would then call f a second time.
      timer->stop();
      timer->deleteLater();
      if (m && m != notThis) f(m);
    }
  });
  timer->start(10);
}

class Windows : public ::testing::Test {
 protected:
  // The path of an empty catalog becomes the working file. Tests that need entries in it write
  // over it later.
  void SetUp() override { working = folder.write("program/Document 1.tmp", zuvtest::MakeCatalog({}, {})); }
  void context(const QByteArray& catalogLine = "/home/u/music.zuv") {
    // Three lines: the marker, the path of the working file, and the name of the catalog as the
    // user knows it, which is empty for a document not yet saved.
    folder.write("program/current.zui", "*USER-CALL*\r\n" + working.toUtf8() + "\r\n" + catalogLine + "\r\n");
  }
  void selection(const QList<QByteArray>& entries) {
    // Two header lines come before the entries. An empty list still writes them, so the file
    // exists but holds no entry.
    QByteArray s = "00000001\r\n0\r\n";
    for (const QByteArray& e : entries) s += e + "\r\n";
    folder.write("program/selected.zui", s);
  }
  // The lock and the settings both lie in the plugins folder, the same one that tests write to as
  // "program/PLUGINS".
  QString lock() const { return folder.plugins() + "/extlock.tmp"; }
  QString ini() const { return folder.plugins() + "/quilcfg.ini"; }

  ProgramFolder folder;
  zuvtest::ScriptedPrompter prompter;
  QString working;
};

}  // namespace

TEST_F(Windows, OptionsWindowOpensWithItsDefaultsAndContext) {
  context();
  selection({"a", "b"});
  OptionsWindow w(folder.plugins(), prompter);
  ASSERT_TRUE(w.load());
  EXPECT_EQ(w.windowTitle(), "Quarnel ZUV Mass-Renamer/ID3-Tagger");
  // The label shows as much as fits; its full text is its accessible name.
  EXPECT_EQ(options::CatalogLabel(&w)->accessibleName(), "Current ZUV: /home/u/music.zuv");
  EXPECT_EQ(options::SelectedCountLabel(&w)->text(), "# Of Entries Selected: 2");
  EXPECT_EQ(w.WorkingFilePath(), working);
  EXPECT_TRUE(options::StartButton(&w)->isEnabled());
  EXPECT_EQ(options::StartButton(&w)->text(), "START !");
  EXPECT_TRUE(options::SaveSettingsBox(&w)->isChecked());
  EXPECT_TRUE(options::RenameFilesBox(&w)->isChecked());
  EXPECT_TRUE(options::TagMp3sBox(&w)->isChecked());
  EXPECT_FALSE(options::RenameNonAudioBox(&w)->isChecked());
  // Unticked but enabled: the box depends on RenameFilesBox, which is ticked by default. The
  // clicks further down show what happens when that changes.
  EXPECT_TRUE(options::RenameNonAudioBox(&w)->isEnabled());
  EXPECT_FALSE(options::KeepOldTagBox(&w)->isChecked());
  EXPECT_TRUE(options::WordCapitalsButton(&w)->isChecked());
  EXPECT_EQ(options::SchemeEdit(&w)->text(), "$N $A - $S");
  auto* tabs = options::Tabs(&w);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), "General");
  EXPECT_EQ(tabs->tabText(1), "Enhanced");
  EXPECT_EQ(tabs->tabText(2), "File-Renaming-Options");
  EXPECT_EQ(tabs->tabText(3), "ID3-Tagging-Options");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(prompter.told.isEmpty());

  // The dependencies between the boxes.
  options::RenameFilesBox(&w)->click();
  // The two dependencies differ. Switching renaming off disables the non-audio box and also
  // unticks it, while keeping the old tag disables the overwrite box and leaves its tick in place.
  EXPECT_FALSE(options::RenameNonAudioBox(&w)->isEnabled());
  EXPECT_FALSE(options::RenameNonAudioBox(&w)->isChecked());
  options::KeepOldTagBox(&w)->click();
  EXPECT_FALSE(options::OverwriteWithEmptyBox(&w)->isEnabled());
  EXPECT_TRUE(options::OverwriteWithEmptyBox(&w)->isChecked());
  // START without any operation is refused and the window stays.
  options::TagMp3sBox(&w)->click();
  // Renaming was switched off above and tagging has just followed, so no operation is left. The
  // window has to be shown before the click, or the later isVisible() check would say nothing
  // about START leaving it open.
  w.show();
  options::StartButton(&w)->click();
  ASSERT_EQ(prompter.told.size(), 1);
  EXPECT_EQ(prompter.told[0].title, "Error.");
  EXPECT_EQ(prompter.told[0].text, "You have to at least enable one of the Mass-renaming or ID3-tagging-Operations");
  EXPECT_TRUE(w.isVisible());
  w.reject();
}

TEST_F(Windows, UnsavedDocumentShowsItsWorkingFile) {
  // With an empty catalog line the label falls back to the path of the working file, here ending
  // in "Document 1.tmp".
  context("");
  selection({"a"});
  OptionsWindow w(folder.plugins(), prompter);
  ASSERT_TRUE(w.load());
  EXPECT_EQ(options::CatalogLabel(&w)->accessibleName(), "Current ZUV: " + working);
  // However narrow, the end of the name stays in sight.
  EXPECT_TRUE(options::CatalogLabel(&w)->text().endsWith("1.tmp"));
  EXPECT_EQ(options::SelectedCountLabel(&w)->text(), "# Of Entries Selected: 1");
  w.reject();
}

TEST_F(Windows, WithoutContextStartIsDisabled) {
  // No current.zui is written at all. That is milder than a file with empty lines: load() still
  // succeeds and no message appears, but START stays disabled because there is no catalog to work
  // on.
  selection({"a"});
  OptionsWindow w(folder.plugins(), prompter);
  ASSERT_TRUE(w.load());
  EXPECT_EQ(options::CatalogLabel(&w)->accessibleName(), "Current ZUV:");
  EXPECT_EQ(options::SelectedCountLabel(&w)->text(), "# Of Entries Selected: 1");
  EXPECT_FALSE(options::StartButton(&w)->isEnabled());
  EXPECT_TRUE(prompter.told.isEmpty());
  w.reject();
}

TEST_F(Windows, WithoutEntriesTheMessageAndStartDisabled) {
  context();
  selection({});
  OptionsWindow w(folder.plugins(), prompter);
  // An empty selection does not make load() fail. The user is told, the count stays blank instead
  // of showing 0, and the window can still be used for its settings.
  ASSERT_TRUE(w.load());
  ASSERT_EQ(prompter.told.size(), 1);
  EXPECT_EQ(prompter.told[0].text, "There were no files found to mass-rename!");
  EXPECT_EQ(prompter.told[0].title, "Quillset");
  EXPECT_EQ(options::SelectedCountLabel(&w)->text(), "# Of Entries Selected:");
  EXPECT_FALSE(options::StartButton(&w)->isEnabled());
  w.reject();
}

TEST_F(Windows, NoOpenedCatalogEndsTheRenamer) {
  // The marker is there but both paths are empty, which load() treats as no opened catalog: it
  // reports the error and returns false.
  folder.write("program/current.zui", "*USER-CALL*\r\n\r\n\r\n");
  selection({"a"});
  ExtensionLockFile l(folder.plugins());
  l.acquire();
  OptionsWindow w(folder.plugins(), prompter, &l);
  EXPECT_FALSE(w.load());
  ASSERT_EQ(prompter.told.size(), 1);
  EXPECT_EQ(prompter.told[0].title, "Error");
  EXPECT_EQ(prompter.told[0].text, "There was no opened ZUV found...");
  EXPECT_EQ(prompter.told[0].icon, zuv::MsgIcon::Critical);
  // The lock is gone while l is still in scope, so the failing load() gave it up itself and did
  // not leave that to the destructor. The settings file was written as well, with the default
  // scheme.
  EXPECT_FALSE(QFileInfo::exists(lock()));
  EXPECT_TRUE(ReadFile(ini()).contains("SCHEME=$N $A - $S"));
}

TEST_F(Windows, SettingsAreSavedOnlyWhenAsked) {
  context();
  selection({"a"});
  {
    OptionsWindow w(folder.plugins(), prompter);
    ASSERT_TRUE(w.load());
    options::SchemeEdit(&w)->setText("$A");
    // Unticking the save box keeps this whole visit out of the file, including the changed scheme
    // and the unticked box itself. That is why the next window shows the box ticked again.
    options::SaveSettingsBox(&w)->setChecked(false);
    w.reject();
  }
  EXPECT_FALSE(ReadFile(ini()).contains("SCHEME"));
  {
    OptionsWindow w(folder.plugins(), prompter);
    ASSERT_TRUE(w.load());
    EXPECT_TRUE(options::SaveSettingsBox(&w)->isChecked());
    // An empty scheme is stored as it is, as "SCHEME=", and is replaced by the default when the
    // next window loads it.
    options::SchemeEdit(&w)->setText("");
    options::LowerCaseButton(&w)->click();
    options::KeepOldTagBox(&w)->click();
    w.reject();
  }
  // The line breaks on both sides make sure that the whole line is matched, so a value such as 40
  // would not pass.
  EXPECT_TRUE(ReadFile(ini()).contains("\r\nCAPITALS=4\r\n"));
  EXPECT_TRUE(ReadFile(ini()).startsWith("SCHEME=\r\n"));
  OptionsWindow w(folder.plugins(), prompter);
  ASSERT_TRUE(w.load());
  EXPECT_EQ(options::SchemeEdit(&w)->text(), "$N $A - $S");
  EXPECT_TRUE(options::LowerCaseButton(&w)->isChecked());
  // The dependency also holds for loaded settings: KeepOldTagBox was saved ticked, so the
  // overwrite box comes up disabled without a click.
  EXPECT_FALSE(options::OverwriteWithEmptyBox(&w)->isEnabled());
  w.reject();
}

// Each check box shows its own setting and gives it back: one option at a
// time differs from its default in quilcfg.ini; the box of the same number
// (OPTIONn is CheckN) shows it, and the window reads back exactly what the
// file holds.
TEST_F(Windows, EachCheckBoxHoldsItsOwnSetting) {
  context();
  selection({"a"});
  const QuillsetSettings defaults;
  // Pairs the name of a setting with a pointer to its member, so one loop can read it from the
  // defaults and from the window alike. Numbers 3 and 18 are not in the table; Check3 is the box
  // that decides about saving.
  const std::pair<const char*, int QuillsetSettings::*> options[] = {
      {"option1", &QuillsetSettings::option1},   {"option2", &QuillsetSettings::option2},
      {"option4", &QuillsetSettings::option4},   {"option5", &QuillsetSettings::option5},
      {"option6", &QuillsetSettings::option6},   {"option7", &QuillsetSettings::option7},
      {"option8", &QuillsetSettings::option8},   {"option9", &QuillsetSettings::option9},
      {"option10", &QuillsetSettings::option10}, {"option11", &QuillsetSettings::option11},
      {"option12", &QuillsetSettings::option12}, {"option13", &QuillsetSettings::option13},
      {"option14", &QuillsetSettings::option14}, {"option15", &QuillsetSettings::option15},
      {"option16", &QuillsetSettings::option16}, {"option17", &QuillsetSettings::option17},
      {"option19", &QuillsetSettings::option19}};
  for (const auto& [key, member] : options) {
    SCOPED_TRACE(key);
    const int flipped = defaults.*member ? 0 : 1;
    // The file holds this one key, for example "OPTION1=1". The other settings are absent and must
    // come up with their defaults, so a box wired to the wrong setting shows up at once.
    folder.write("program/PLUGINS/quilcfg.ini", QByteArray(key).toUpper() + "=" + QByteArray::number(flipped) + "\r\n");
    OptionsWindow w(folder.plugins(), prompter);
    ASSERT_TRUE(w.load());
    for (const auto& [other, otherMember] : options) {
      // Skips the six letters of "option": "option10" gives "10" and so the box "Check10".
      const QString box = QStringLiteral("Check") + QString::fromLatin1(other + 6);
      const int shown = other == key ? flipped : defaults.*otherMember;
      EXPECT_EQ(child<QCheckBox>(&w, box.toLatin1().constData())->isChecked(), shown == 1) << other;
    }
    // Reading back matters apart from the boxes shown: a disabled box must still give its stored
    // value. With option19 flipped to 1 the overwrite box is disabled, yet option17 must keep its
    // default.
    const QuillsetSettings read = w.currentSettings();
    for (const auto& [other, otherMember] : options)
      EXPECT_EQ(read.*otherMember, other == key ? flipped : defaults.*otherMember) << other;
    w.reject();
  }
}

TEST_F(Windows, UnknownCapitalsValueSelectsNoButton) {
  context();
  selection({"a"});
  // 9 belongs to no button. The window leaves the five buttons unticked instead of choosing one,
  // and reading the settings back then gives capitals mode 0.
  folder.write("program/PLUGINS/quilcfg.ini", "CAPITALS=9\r\n");
  OptionsWindow w(folder.plugins(), prompter);
  ASSERT_TRUE(w.load());
  for (QRadioButton* b : options::CapitalButtons(&w)) EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
  EXPECT_EQ(w.currentSettings().toOptions().cleanUps.capitalsMode, 0);
  w.reject();
}

TEST_F(Windows, StartRunsTheWorkerAndClosesAfterIt) {
  folder.copyFixture("cbr192_44100_dual.mp3", "x.mp3");
  const QByteArray e = Entry({"x.mp3", folder.media(), "Audio: Album", "song", "band", "", "Rock"});
  // The same entry line goes into the working catalog and into the selection. The worker can
  // update an entry in the catalog only if it finds it there.
  zuvtest::WriteFile(working, zuvtest::MakeCatalog({}, {e}));
  context();
  selection({e});
  ExtensionLockFile l(folder.plugins());
  l.acquire();
  OptionsWindow w(folder.plugins(), prompter, &l);
  ASSERT_TRUE(w.load());
  QStringList log;
  // The options window is modal too once exec() runs, so it is passed as notThis. Without that,
  // the function would be handed the options window before the worker window is up.
  OnModal([&](QWidget* window) {
    // Wait for the finished look, then press OK.
    QPushButton* button = worker::Button(window);
    // The caption changes from "Cancel" to "OK" when the work is done. Clicking earlier would
    // cancel the job instead of confirming it.
    EXPECT_TRUE(zuvtest::EventsUntil([&] { return button->text() == QLatin1String("OK"); }));
    QListWidget* list = worker::Log(window);
    // The log is copied now because the list belongs to the worker window, which is closed by the
    // click below.
    for (int i = 0; i < list->count(); ++i) log << list->item(i)->text();
    EXPECT_EQ(worker::Headline(window)->text(), "Ready...");
    EXPECT_EQ(worker::SecondLine(window)->text(), "COMPLETED!");
    button->click();
  }, &w);
  w.show();
  // The click is queued so that it happens inside exec(). START then runs the worker in a nested
  // loop, and exec() returns after both windows have closed.
  QTimer::singleShot(0, &w, [&]() { options::StartButton(&w)->click(); });
  w.exec();
  // The entry has no track, so "$N $A - $S" loses its first part and the space after it. Word
  // capitals turn "band" and "song" into "Band - Song".
  EXPECT_EQ(folder.mediaNames(), QStringList{"Band - Song.mp3"});
  EXPECT_EQ(log.last(), "OPERATION COMPLETED!");
  EXPECT_TRUE(log.contains("INFO: 1 Entries Renamed, 1 Entries Updated in ZUV."));
  // The literal is split after "\x01" because a hex escape takes in every hex digit that follows,
  // and "B" and "a" are hex digits. The same holds for "b s" in the next test.
  EXPECT_TRUE(ReadFile(working).contains("\x01" "Band - Song.mp3\x01"));
  EXPECT_FALSE(QFileInfo::exists(lock()));
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Windows, ClosingTheWorkerMidwayStillUpdatesTheCatalog) {
  QList<QByteArray> lines;
  // Enough files that the window can be closed while the job is still running. The checks at the
  // end confirm that it was neither finished nor hardly begun.
  for (int i = 0; i < 3000; ++i) {
    folder.mediaFile(QStringLiteral("f%1.txt").arg(i), "x");
    lines << Entry({QStringLiteral("f%1.txt").arg(i), folder.media(), "Audio: Album", QStringLiteral("s%1").arg(i), "b"});
  }
  zuvtest::WriteFile(working, zuvtest::MakeCatalog({}, lines));
  selection(lines);
  RenameEngine engine;
  engine.options.tagging = false;
  engine.options.scheme = QStringLiteral("$A $S");
  WorkerWindow w(folder.plugins(), working, engine, prompter);
  w.show();
  ASSERT_TRUE(zuvtest::EventsUntil([&] { return engine.RenamedCount() >= 5; }));
  // No events are processed after this line, so close() itself must stop the job and bring the
  // catalog up to date before it returns.
  w.close();  // the frame's close box
  EXPECT_TRUE(w.job().finished());
  // Read after closing, since more files may have been renamed between the wait and the close.
  const int renamed = engine.RenamedCount();
  EXPECT_GE(renamed, 5);
  EXPECT_LT(renamed, 3000);
  EXPECT_EQ(w.job().updated(), renamed);
  // Counts the names that begin with "b s", such as "b s17.txt". Entries not reached still hold
  // "f17.txt", so the number must match the renames exactly.
  EXPECT_EQ(ReadFile(working).count("\x01" "b s"), renamed);
}

TEST_F(Windows, StepVariableDialog) {
  // The dialog works on these three variables directly and writes to them on OK. Level 3 stands
  // for four digits, so the level is one less than the number of digits, and 0 means no leading
  // zeros.
  qint64 start = 5, step = 10;
  int level = 3;
  {
    StepVariableDialog d(start, step, level);
    EXPECT_EQ(d.windowTitle(), "Step-Variable...");
    EXPECT_TRUE(stepdialog::ZeroRenumberingBox(&d)->isChecked());
    EXPECT_TRUE(stepdialog::FourDigitsButton(&d)->isChecked());
    EXPECT_EQ(stepdialog::StartEdit(&d)->text(), "5");
    EXPECT_EQ(stepdialog::StepEdit(&d)->text(), "10");
    // Spaces around a number are ignored and fractions are rounded, so " 3.5 " becomes 4. Text
    // that is no number becomes 0.
    stepdialog::StartEdit(&d)->setText(" 3.5 ");
    stepdialog::StepEdit(&d)->setText("abc");
    stepdialog::OkButton(&d)->click();
  }
  EXPECT_EQ(start, 4);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(level, 3);
  {
    StepVariableDialog d(start, step, level);
    stepdialog::ZeroRenumberingBox(&d)->click();
    for (auto digits : {stepdialog::TwoDigitsButton, stepdialog::ThreeDigitsButton, stepdialog::FourDigitsButton})
      EXPECT_FALSE(digits(&d)->isEnabled());
    stepdialog::OkButton(&d)->click();
  }
  EXPECT_EQ(level, 0);
  // A level without a button is shown as three digits. The variable keeps 7 when the dialog is
  // rejected and becomes 2, the level of the button shown, when OK is pressed.
  level = 7;
  {
    StepVariableDialog d(start, step, level);
    EXPECT_TRUE(stepdialog::ZeroRenumberingBox(&d)->isChecked());
    EXPECT_TRUE(stepdialog::ThreeDigitsButton(&d)->isChecked());
    stepdialog::StepEdit(&d)->setText("99999999999");
    // setText() does not raise this signal, which otherwise comes when the user leaves the field
    // or presses Return. It is sent by hand so that the field checks the number and falls back to
    // "1".
    Q_EMIT stepdialog::StepEdit(&d)->editingFinished();
    EXPECT_EQ(stepdialog::StepEdit(&d)->text(), "1");
    d.reject();  // the frame: nothing stored
  }
  EXPECT_EQ(level, 7);
  EXPECT_EQ(step, 0);
  {
    StepVariableDialog d(start, step, level);
    stepdialog::OkButton(&d)->click();
  }
  EXPECT_EQ(level, 2);
}

TEST_F(Windows, SetUpNoteClosesItselfWithoutALock) {
  QElapsedTimer t;
  t.start();
  bool closedByTheTest = false;
  OnModal([&](QWidget* box) {
    EXPECT_EQ(infobox::Note(box)->text(), "SETTING UP...");
    EXPECT_FALSE(infobox::OkButton(box)->isVisible());
    EXPECT_FALSE(QFileInfo::exists(lock()));
    // Only a note that never closes itself is closed here (it goes with the
    // box otherwise).
    QTimer::singleShot(zuvtest::kPatienceMs, box, [&closedByTheTest, box] {
      closedByTheTest = true;
      box->close();
    });
  });
  // The spaces and capitals are deliberate: the argument is trimmed and its case ignored. The call
  // blocks until the note has gone, which keeps the locals captured above alive.
  EXPECT_EQ(QuillsetMain({QStringLiteral(" /ST ")}, folder.plugins(), prompter), 0);
  EXPECT_FALSE(closedByTheTest);
  // It showed for its two seconds (a timer may fire a little early).
  EXPECT_GE(t.elapsed(), 1900);
  EXPECT_FALSE(QFileInfo::exists(lock()));
}

TEST_F(Windows, InfoBoxHoldsTheLockItMade) {
  bool lockWhileShown = false;
  OnModal([&](QWidget* box) {
    // Looked up while the box is open, as the lock has gone again once QuillsetMain returns. The
    // flag starts as false, so the test also fails if no box ever comes up.
    lockWhileShown = QFileInfo::exists(lock());
    EXPECT_EQ(infobox::Title(box)->text(), "Quarnel ZUV Mass-Renamer  / ID3-Tagger");
    EXPECT_EQ(infobox::Note(box)->text(), "INFO...");
    infobox::OkButton(box)->click();
  });
  QuillsetMain({QStringLiteral("/i")}, folder.plugins(), prompter);
  EXPECT_TRUE(lockWhileShown);
  EXPECT_FALSE(QFileInfo::exists(lock()));

  // Another run's lock is left where it is.
  folder.write("program/PLUGINS/extlock.tmp", "");
  OnModal([&](QWidget* box) { infobox::OkButton(box)->click(); });
  QuillsetMain({QStringLiteral("/I")}, folder.plugins(), prompter);
  EXPECT_TRUE(QFileInfo::exists(lock()));
}

TEST_F(Windows, OptionsWindowHoldsTheLockUntilItCloses) {
  context();
  selection({"a"});
  bool lockWhileShown = false;
  OnModal([&](QWidget* w) {
    lockWhileShown = QFileInfo::exists(lock());
    options::CancelButton(w)->click();
  });
  // Without arguments the options window opens. It is the modal window wanted here, so no window
  // is excluded from the wait.
  QuillsetMain({}, folder.plugins(), prompter);
  EXPECT_TRUE(lockWhileShown);
  EXPECT_FALSE(QFileInfo::exists(lock()));
}

// Quillset's windows carry the program's icon, as zuv's do, and so do its
// message boxes (QuillsetMain makes it the application's icon).
TEST_F(Windows, EveryWindowCarriesTheProgramIcon) {
  // QIcon has no comparison of its own, so the icons are compared as images drawn at one size.
  const QImage programIcon = zuv::ProgramIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(programIcon.isNull());
  auto carries = [&](const QWidget* w) {
    return !w->windowIcon().isNull() && w->windowIcon().pixmap(32, 32).toImage() == programIcon;
  };
  context();
  selection({"a"});
  RenameEngine engine;
  qint64 start = 0, size = 1;
  int level = 2;
  OptionsWindow options(folder.plugins(), prompter);
  WorkerWindow worker(folder.plugins(), working, engine, prompter);
  InfoBox info;
  StepVariableDialog step(start, size, level);
  // The list type is spelled out because pointers to four different classes give the compiler no
  // common type to deduce.
  for (const QWidget* w : std::initializer_list<const QWidget*>{&options, &worker, &info, &step})
    EXPECT_TRUE(carries(w)) << w->objectName().toStdString();

  bool shown = false;
  OnModal([&](QWidget* box) {
    shown = true;
    EXPECT_TRUE(carries(box));
    infobox::OkButton(box)->click();
  });
  QuillsetMain({QStringLiteral("/i")}, folder.plugins(), prompter);
  EXPECT_TRUE(shown);
  // Created after QuillsetMain has run, because a message box has no icon of its own here and
  // windowIcon() then falls back to that of the application.
  QMessageBox message(QMessageBox::Information, QStringLiteral("Quillset"), QStringLiteral("Told."));
  EXPECT_TRUE(carries(&message));
}

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which picks the platform then. A value already
  // in the environment is kept, so the windows can also be run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
