// Every window and dialog of zuv and of Quillset, as a user meets it on a
// 1366x768 laptop screen: it fits the screen, no shown control is squeezed
// below the least size its layout promises (on every page of a window with
// tabs), and every flat push button was made by the flat look's button
// routine, so that it has a frame and reads as a button.
#include "patience.h"
#include "shellfixture.h"
#include "windowfit.h"

// main/shell
#include "aboutwindow.h"
#include "cleanupwindow.h"
#include "duplicatedialog.h"
#include "newsbarhost.h"
#include "zuvnews.h"
#include "flatlook.h"
#include "filedialoghost.h"
#include "optionsdialog.h"
#include "plugrun.h"
#include "qtprompter.h"
#include "scanerrordialog.h"
#include "splashwindow.h"
#include "startwindow.h"
// main/document
#include "executewindow.h"
#include "folderpropsdialog.h"
#include "missingfiledialog.h"
#include "targetpicker.h"
// main/search
#include "filterdialogs.h"
#include "folderfinderdialog.h"
#include "nameselectiondialog.h"
#include "searchcommands.h"
#include "searchwindow.h"
#include "valuepickerdialog.h"
// main/adding
#include "audiocdwizard.h"
#include "cdwizard.h"
#include "insertlist.h"
// the component libraries
#include "cddbaboutbox.h"
#include "updatewindow.h"
// Quillset
#include "infobox.h"
#include "messageprompter.h"
#include "optionswindow.h"
#include "stepvariabledialog.h"
#include "workerwindow.h"

#include "program/filedialogmodes.h"
#include "layouts/columnlayouts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace zuv;
using namespace zuvtest;

namespace {

// A window and where it lives.
struct WindowRow {
  QString name;    // the window's name ("doubledetect", "Quillset Form1", ...)
  QString folder;  // the source folder that builds it
  // Opens the window as its caller does (not yet shown).
  std::function<QWidget*()> open;
  // For a part of the main window (a child window, the news bar): the part.
  std::function<QWidget*()> part{};
};

using Skip = std::function<bool(const QWidget*)>;

// Inside the main window: everything but the part (and what holds it).
Skip AllBut(QWidget* window, QWidget* part) {
  return [window, part](const QWidget* w) {
    return w != window && w != part && !part->isAncestorOf(w) && !w->isAncestorOf(part);
  };
}

// Findings that are known and being mended in another branch: "window: check".
// An entry here that no longer fails makes KnownFailuresStillFail fail, so
// that it is removed when that branch is merged.
struct KnownFailure {
  const char* window;
  const char* check;  // "fit", "buttons" or "frame"
  const char* mendedBy;
};
// None at present.
const std::vector<KnownFailure> kKnownFailures = {};

bool Known(const QString& window, const char* check) {
  for (const KnownFailure& k : kKnownFailures)
    if (window == QLatin1String(k.window) && qstrcmp(k.check, check) == 0) return true;
  return false;
}

// What the checks found, "window:check", the known failures included.
QSet<QString>& Failing() {
  static QSet<QString> set;
  return set;
}

// Entries of the known failures that pass by now are to be removed.
void ExpectKnownFailuresStillFail() {
  for (const KnownFailure& k : kKnownFailures)
    EXPECT_TRUE(Failing().contains(QLatin1String(k.window) + u':' + QLatin1String(k.check)))
        << k.window << " (" << k.check << ") passes now: remove its entry (mended by branch " << k.mendedBy << ")";
}

// Whether skip leaves out the control or what holds it.
bool Skipped(const QWidget* control, const QWidget* window, const Skip& skip) {
  if (!skip) return false;
  for (const QWidget* w = control; w; w = w == window ? nullptr : w->parentWidget())
    if (skip(w)) return true;
  return false;
}

// Each tab of each tab bar of the window in turn (the window as it is when
// there is none); f gets a label for the page.
void ForEachPage(QWidget* window, const Skip& skip, const std::function<void(const QString& page)>& f) {
  const QList<QTabBar*> bars = window->findChildren<QTabBar*>();
  bool any = false;
  for (QTabBar* bar : bars) {
    if (!bar->isVisibleTo(window) || Skipped(bar, window, skip)) continue;
    for (int i = 0; i < bar->count(); ++i) {
      any = true;
      bar->setCurrentIndex(i);
      QApplication::processEvents();
      f(bar->tabText(i));
    }
    bar->setCurrentIndex(0);
  }
  if (!any) f(QString());
}

// Flat push buttons without the flat look's frame, leaving out what skip
// answers true for (with everything inside it).
QStringList LabelLikeButtons(QWidget* window, const Skip& skip) {
  if (!skip) return ButtonsThatLookLikeLabels(window);
  QStringList out;
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (!Skipped(b, window, skip) && b->isFlat() && !zuv::HasFlatButtonLook(b))
      out << QStringLiteral("%1 (%2)").arg(b->objectName(), b->text());
  return out;
}

// Runs the checks on one window, shown as a window manager shows it on the
// screen, and records the findings under its name; findings not known fail
// the test.
// The main window is shown maximised: its place is the window manager's.
void CheckWindow(const QString& name, QWidget* window, const Skip& skip = {}, bool maximised = false) {
  const QStringList buttons = LabelLikeButtons(window, skip);
  QStringList fit;
  ShowWithinScreen(window);
  ForEachPage(window, skip, [&](const QString& page) {
    const QString where = page.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(page);
    for (const QString& s : SqueezedChildren(window, skip)) fit << where + s;
    if (!maximised && !InsideScreen(window))
      fit << where + QStringLiteral("outside the screen: %1,%2 %3x%4, least size %5x%6")
                         .arg(window->frameGeometry().x())
                         .arg(window->frameGeometry().y())
                         .arg(window->frameGeometry().width())
                         .arg(window->frameGeometry().height())
                         .arg(LeastSize(window).width())
                         .arg(LeastSize(window).height());
  });
  const QStringList checkBoxes = CutCheckBoxes(window, skip);
  const std::pair<const char*, QStringList> results[] = {
      {"buttons", buttons}, {"fit", fit}, {"check boxes", checkBoxes}};
  for (const auto& [check, findings] : results) {
    if (findings.isEmpty()) continue;
    Failing().insert(name + u':' + QLatin1String(check));
    if (!Known(name, check))
      ADD_FAILURE() << name.toStdString() << " (" << check << "):\n" << Lines(findings);
  }
}

// The dialogs whose size never changes: a dialog's frame, without minimise,
// maximise or help buttons, and a fixed size once shown.
const char* const kFixedSizeDialogs[] = {"doubledetect", "frmAbout", "plugrun", "cleanup", "folderprops",
                                         "moving", "ZUVPlay01", "ZUVPlay02", "Quillset Form4",
                                         "Quillset Form5"};

QStringList FrameFindings(QWidget* dialog) {
  QStringList out;
  const Qt::WindowFlags flags = dialog->windowFlags();
  if (flags & Qt::WindowMinimizeButtonHint) out << QStringLiteral("asks for a minimise button");
  if (flags & Qt::WindowMaximizeButtonHint) out << QStringLiteral("asks for a maximise button");
  if (flags & Qt::WindowContextHelpButtonHint) out << QStringLiteral("asks for a help button");
  // Without it Qt adds the buttons of its own choice.
  if (!(flags & Qt::CustomizeWindowHint)) out << QStringLiteral("leaves its buttons to Qt");
  if ((flags & Qt::WindowType_Mask) != Qt::Dialog) out << QStringLiteral("is not a dialog");
  if (dialog->minimumSize() != dialog->maximumSize())
    out << QStringLiteral("can be resized: %1x%2 to %3x%4")
               .arg(dialog->minimumWidth())
               .arg(dialog->minimumHeight())
               .arg(dialog->maximumWidth())
               .arg(dialog->maximumHeight());
  return out;
}

void CheckFrame(const QString& name, QWidget* dialog) {
  const QStringList findings = FrameFindings(dialog);
  if (findings.isEmpty()) return;
  Failing().insert(name + QStringLiteral(":frame"));
  if (!Known(name, "frame")) ADD_FAILURE() << name.toStdString() << " (frame):\n" << Lines(findings);
}

// Runs f on the next modal window that shows up, then closes it.
void OnNextModal(const std::function<void(QWidget*)>& f) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, f, tries]() {
    QWidget* m = QApplication::activeModalWidget();
    if ((m && m->isVisible()) || ++*tries > zuvtest::kPatienceMs / 10) {
      timer->stop();
      timer->deleteLater();
      if (!m) return;
      f(m);
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
      else m->close();
    }
  });
  timer->start(10);
}

class AllWindows : public ::testing::Test {
 protected:
  AllWindows() {
    EnsureConfigFolders(*s.fx.core);
    s.fx.core->LoadOptions();
    s.main->resize(1366, 768);
    s.main->PendingDocument = s.catalog(QStringLiteral("music.zuv"), Catalog());
    doc = s.docs->LoadDoc();
    newsBar = StartNewsBar(*s.main, false, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"));
    quillsetContext();
  }

  static QByteArray Catalog() {
    return MakeCatalog({{QStringLiteral("Music\\"), QStringLiteral("A folder with a longer description"),
                         QStringLiteral("10"), QStringLiteral("00000001")},
                        {QStringLiteral("Music\\Rock\\"), QString(), QStringLiteral("10"), QStringLiteral("00000002")}},
                       {MakeEntry(QStringLiteral("00000001"),
                                  {QStringLiteral("02 - Another Song.mp3"), QStringLiteral("3012345"),
                                   QStringLiteral("/media/cdrom/Music"), QString(), QStringLiteral("0"), QString(),
                                   QString(), QStringLiteral("Audio: Album")}),
                        MakeEntry(QStringLiteral("00000002"), {QStringLiteral("01 - A Song Title.mp3"),
                                                               QStringLiteral("4123456")})});
  }

  // Quillset's folder (PLUGINS) with the context zuv writes before it starts
  // it: the working file and one selected entry.
  void quillsetContext() {
    const QString working = s.catalog(QStringLiteral("Document 9.tmp"), Catalog());
    s.fx.write(QStringLiteral("current.zui"),
               "*USER-CALL*\r\n" + working.toUtf8() + "\r\n" + s.fx.path("music.zuv").toUtf8() + "\r\n");
    s.fx.write(QStringLiteral("selected.zui"), "00000002\r\n0\r\n" + MakeEntry(QStringLiteral("00000002"),
                                                                             {QStringLiteral("a.mp3")}) + "\r\n");
  }
  QString plugins() const { return s.fx.core->pluginsFolder(); }

  // Every window of the program and of Quillset, made as its caller makes it.
  std::vector<WindowRow> rows() {
    auto own = [this](QWidget* w) {
      current.reset(w);
      return w;
    };
    return {
        // main/shell
        // The main window with a catalog open in its document window.
        {"frmMain", "main/shell",
         [this] {
           // Maximised: its frame fills the screen's free area.
           const QMargins frame = s.main->windowHandle()->frameMargins();
           s.main->resize(QGuiApplication::primaryScreen()->availableGeometry().size() -
                          QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
           return s.main;
         },
         {}},
        {"Form1", "main/shell", [this, own]() -> QWidget* { return own(new StartWindow(*s.fx.core, *s.main)); }},
        {"Form1 with its recent panel", "main/shell",
         [this, own]() -> QWidget* {
           s.fx.core->WriteIni(QStringLiteral("firststart2"), QStringLiteral("no"));
           return own(new StartWindow(*s.fx.core, *s.main));
         }},
        {"frmAbout", "main/shell", [this, own]() -> QWidget* { return own(new AboutWindow(*s.fx.core, s.main)); }},
        {"frmSplash", "main/shell", [own]() -> QWidget* { return own(new SplashWindow); }},
        {"cleanup", "main/shell",
         [this, own]() -> QWidget* {
           auto* w = new CleanupWindow(*s.fx.core, static_cast<MainWindow*>(nullptr));
           // It cleans up and closes once it is shown and painted.
           if (auto* t = w->findChild<QTimer*>(QStringLiteral("Timer1"))) t->blockSignals(true);
           return own(w);
         }},
        {"doubledetect", "main/shell",
         [own]() -> QWidget* {
           auto* d = new DuplicateDialog;
           d->showing({QStringLiteral("01 - A Song Title With A Long Name (Remastered Edition).mp3"),
                       QStringLiteral("4 123 456"), QStringLiteral("2003-01-02"),
                       QStringLiteral("01 - A Song Title With A Long Name (Remastered Edition).mp3"),
                       QStringLiteral("4 123 999"), QStringLiteral("2004-05-06")});
           return own(d);
         }},
        {"plugrun", "main/shell", [this, own]() -> QWidget* { return own(new PlugRun({}, {}, s.main)); }},
        {"options", "main/shell", [this, own]() -> QWidget* { return own(new OptionsDialog(*s.fx.core, *s.main, {})); }},
        // main/document
        {"frmDocument", "main/document", [this] { return s.main; }, [this] { return doc->parentWidget(); }},
        {"folderprops", "main/document",
         [this, own]() -> QWidget* {
           auto* d = new FolderPropsDialog(*s.fx.core);
           d->prepare(true, QStringLiteral("New Empty Folder"), QString(), 1, true);
           return own(d);
         }},
        {"moving", "main/document",
         [this, own]() -> QWidget* {
           auto* d = new TargetPicker(*s.fx.core);
           d->prepare(doc ? doc->workingFile() : QString(), QStringLiteral("folder"), 0);
           return own(d);
         }},
        {"ZUVPlay01", "main/document",
         [this, own]() -> QWidget* {
           auto* w = new ExecuteWindow(*s.fx.core, doc);
           // It starts its run the moment it is shown.
           for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
           return own(w);
         }},
        {"ZUVPlay02", "main/document",
         [this, own]() -> QWidget* {
           run = std::make_unique<ExecuteWindow>(*s.fx.core, doc);
           return own(new MissingFileDialog(*run));
         }},
        // main/search
        {"searcher", "main/search", [this] { return s.main; },
         [this]() -> QWidget* {
           s.docs->dispatch(QStringLiteral("document_find"));
           SearchWindow* w = s.docs->searchWindows().window();
           return w ? w->parentWidget() : nullptr;
         }},
        {"findfolder", "main/search", [this, own]() -> QWidget* { return own(new FolderFinderDialog(*s.fx.core, *doc, s.main)); }},
        {"NameSelection", "main/search",
         [this, own]() -> QWidget* { return own(new NameSelectionDialog(*s.fx.core, *doc, s.main)); }},
        {"pickvals", "main/search", [this, own]() -> QWidget* { return own(new ValuePickerDialog(*s.fx.core, s.main)); }},
        {"import", "main/search", [this, own]() -> QWidget* { return own(new ImportDialog(*s.fx.core, ExchangeHost{}, s.main)); }},
        {"export", "main/search", [this, own]() -> QWidget* { return own(new ExportDialog(*s.fx.core, ExchangeHost{}, s.main)); }},
        // main/adding
        {"cdwizard", "main/adding",
         [this, own]() -> QWidget* {
           CdWizard::Environment env;
           env.drives = [this] { return QList<Drive>{{drive.path(), QStringLiteral("MUSIC")}}; };
           env.currentDrive = drive.path();
           return own(new CdWizard(*s.fx.core, nullptr, env));
         }},
        {"addaudio", "main/adding",
         [this, own]() -> QWidget* {
           AudioCdWizard::Environment env;
           env.devices = [] { return QList<CdDevice>{{"/dev/sr0", "/dev/sr0 [TEST DRIVE]"}}; };
           return own(new AudioCdWizard(*s.fx.core, nullptr, env));
         }},
        {"addaudio with tracks", "main/adding",
         [this, own]() -> QWidget* {
           AudioCdWizard::Environment env;
           env.devices = [] { return QList<CdDevice>{{"/dev/sr0", "/dev/sr0 [TEST DRIVE]"}}; };
           auto* w = new AudioCdWizard(*s.fx.core, nullptr, env);
           // The rows a lookup makes.
           for (qint16 n = 1; n <= 3; ++n) {
             QString title = QStringLiteral("Track Title %1").arg(n);
             w->onTrack(n, title);
           }
           return own(w);
         }},
        {"insertlist", "main/adding", [this, own]() -> QWidget* { return own(new InsertList(*s.fx.core, InsertList::Host{})); }},
        // the component libraries
        {"cddbaboutfrm", "cddb", [own]() -> QWidget* { return own(new tunefetch::AboutBox); }},
        {"ZUVNews", "newsbar", [this] { return s.main; }, [this] { return newsBar; }},
        {"autoupdate", "newsbar", [own]() -> QWidget* { return own(new ZUVNewsClient::UpdateWindow); }},
        // Quillset
        {"Quillset Form1", "renamer",
         [this, own]() -> QWidget* {
           auto* w = new quillset::OptionsWindow(plugins(), s.fx.prompter);
           w->load();
           return own(w);
         }},
        {"Quillset Form2", "renamer",
         [this, own]() -> QWidget* {
           auto* w = new quillset::WorkerWindow(plugins(), s.fx.path("Document 9.tmp"), engine, s.fx.prompter);
           // It starts its run the moment it is shown.
           for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
           return own(w);
         }},
        {"Quillset Form4", "renamer", [own]() -> QWidget* { return own(new quillset::InfoBox); }},
        {"Quillset Form5", "renamer",
         [this, own]() -> QWidget* { return own(new quillset::StepVariableDialog(stepStart, stepSize, level)); }},
        // Last: it leaves the catalog in its editor. The styles of the
        // audio entry in the first folder.
        {"frmDocument with the style picker", "main/document", [this] { return s.main; },
         [this]() -> QWidget* {
           doc->startEditor(0);
           if (auto* pick = doc->findChild<QPushButton*>(QStringLiteral("FlatBttn5"))) pick->click();
           return doc->parentWidget();
         }},
    };
  }

  ShellFixture s;
  DocumentWindow* doc = nullptr;
  QWidget* newsBar = nullptr;
  std::unique_ptr<QWidget> current;  // the window of the row being checked
  QTemporaryDir drive;
  std::unique_ptr<ExecuteWindow> run;
  quillset::RenameEngine engine;
  qint64 stepStart = 0, stepSize = 1;
  int level = 2;
};

TEST_F(AllWindows, FitALaptopScreenAndTheirButtonsLookLikeButtons) {
  ASSERT_NE(doc, nullptr);
  for (const WindowRow& row : rows()) {
    SCOPED_TRACE((row.name + QStringLiteral(" (") + row.folder + u')').toStdString());
    QWidget* window = row.open();
    ASSERT_NE(window, nullptr);
    if (row.part) {
      QWidget* part = row.part();
      ASSERT_NE(part, nullptr);
      CheckWindow(row.name, window, AllBut(window, part), true);
    } else if (window == s.main) {
      // Its child windows and its news bar are rows of their own.
      CheckWindow(row.name, window, [this](const QWidget* w) {
        return qobject_cast<const QMdiSubWindow*>(w) != nullptr || w == newsBar;
      }, true);
    } else {
      CheckWindow(row.name, window);
      if (std::find_if(std::begin(kFixedSizeDialogs), std::end(kFixedSizeDialogs), [&](const char* n) {
            return row.name == QLatin1String(n);
          }) != std::end(kFixedSizeDialogs))
        CheckFrame(row.name, window);
    }
    current.reset();
  }
  ExpectKnownFailuresStillFail();
}

// The news bar takes the room its lists need, and the catalogs below it keep
// theirs: on the maximised main window the document window fits the area of
// the child windows with its least size, and that area keeps most of the
// screen's height.
TEST_F(AllWindows, TheCatalogsKeepTheirRoomBelowTheNewsBar) {
  ASSERT_NE(doc, nullptr);
  const QMargins frame = s.main->windowHandle()->frameMargins();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  s.main->resize(screen.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
  ShowWithinScreen(s.main);
  ASSERT_TRUE(newsBar->isVisible());
  EXPECT_EQ(s.main->newsContainer()->height(), newsBar->height());
  const QSize area = s.main->mdiArea()->viewport()->size();
  auto* sub = qobject_cast<QMdiSubWindow*>(doc->parentWidget());
  ASSERT_NE(sub, nullptr);
  const QSize least = sub->minimumSizeHint();
  EXPECT_GE(area.width(), least.width());
  EXPECT_GE(area.height(), least.height());
  EXPECT_GE(area.height(), screen.height() * 3 / 5) << "news bar " << newsBar->height();
}

// The file dialog in each of its modes, with the information panel beside
// its list, and the question boxes.
TEST_F(AllWindows, FileDialogsAndMessagesFitALaptopScreen) {
  for (const char* mode : {"load", "save", "add"}) {
    SCOPED_TRACE(mode);
    FileDialogRequest request{*FileDialogModeFor(QLatin1String(mode)), s.fx.dir.path(), QString(), true};
    bool seen = false;
    OnNextModal([&](QWidget* m) {
      seen = true;
      CheckWindow(QStringLiteral("file dialog ") + QLatin1String(mode), m);
    });
    FileDialogHost::ShowQtDialog(s.main, request);
    EXPECT_TRUE(seen);
  }
  bool seen = false;
  OnNextModal([&](QWidget* m) {
    seen = true;
    CheckWindow(QStringLiteral("scanErrorBox"), m);
  });
  ShowScanErrorDialog(s.main, QStringLiteral("ZUV - Error!!!"), QStringLiteral("Access denied:\r/media/a/b.mp3"), true);
  EXPECT_TRUE(seen);
}

// Message boxes keep their size: a dialog's frame, no minimise or maximise
// button (a minimised question would leave the program blocked out of sight).
TEST_F(AllWindows, MessageBoxesHaveADialogsFrame) {
  QtPrompter zuvPrompter(s.main);
  quillset::MessagePrompter quillsetPrompter(s.main);
  const struct {
    const char* name;
    std::function<void()> show;
  } boxes[] = {
      {"zuv message", [&] { zuvPrompter.tell(QStringLiteral("ZUV"), QStringLiteral("Told."), MsgIcon::Information); }},
      {"zuv question",
       [&] { zuvPrompter.askYesNo(QStringLiteral("ZUV"), QStringLiteral("Asked?"), MsgIcon::Question); }},
      {"zuv question, No first",
       [&] { zuvPrompter.askYesNoDefaultNo(QStringLiteral("ZUV"), QStringLiteral("Asked?"), MsgIcon::Question); }},
      {"scanErrorBox",
       [&] { ShowScanErrorDialog(s.main, QStringLiteral("ZUV - Error!!!"), QStringLiteral("Gone."), false); }},
      {"Quillset message",
       [&] { quillsetPrompter.tell(QStringLiteral("Quillset"), QStringLiteral("Told."), MsgIcon::None); }},
      {"Quillset question",
       [&] { quillsetPrompter.askYesNo(QStringLiteral("Quillset"), QStringLiteral("Asked?"), MsgIcon::None); }},
  };
  for (const auto& box : boxes) {
    SCOPED_TRACE(box.name);
    bool seen = false;
    OnNextModal([&](QWidget* m) {
      seen = true;
      CheckFrame(QLatin1String(box.name), m);
    });
    box.show();
    EXPECT_TRUE(seen);
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenScreen(1366, 768);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
