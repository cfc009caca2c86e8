// The news bar in the main window: put into the strip at start-up, with the
// strip switched by SHOWNEWSCLIENT, sized with the bar, its servers from
// zuv.ini, and its minimised state written back at close.
#include "clicklink.h"
#include "mainwindow.h"
#include "newsbarhost.h"

#include "httptestserver.h"
#include "testsupport.h"
#include "webopen.h"
#include "zuvnews.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// QString lives in the global namespace, so googletest finds this overload there by
// argument-dependent lookup and a failed comparison shows the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using zuv::MainWindow;
using zuvtest::ClickLink;
using zuvtest::WaitUntil;

namespace {

// QApplication keeps references to argc and argv for its whole life, so both need static storage
// and cannot be locals of the constructor that passes them.
int argcStore = 1;
char arg0[] = "test_newsbarhost";
char* argvStore[] = {arg0, nullptr};

// Used as a base class because bases are constructed before members: the fixture's widgets need a
// QApplication to exist first. The qApp check keeps it to one application for the process, shared
// by the tests and not deleted between them.
struct AppFirst {
  AppFirst() {
    if (!qApp) new QApplication(argcStore, argvStore);
  }
};

class NewsBarHostTest : public ::testing::Test, private AppFirst {
 protected:
  // The settings go to disk before the window is built and loaded, so that start-up reads them; an
  // empty ini writes no file. The hook answers true so that a later close() is not held up by
  // documents. The bar is started last, on a window already shown, and the queued events are then
  // run so that sizes are settled when a test looks.
  void start(const QByteArray& ini, bool minimized = false) {
    if (!ini.isEmpty()) f.write(QStringLiteral("zuv.ini"), ini);
    w = std::make_unique<MainWindow>(*f.core);
    f.core->setPrompter(&f.prompter);
    w->closeAllDocumentsHook = []() { return true; };
    w->load();
    w->setWindowState(Qt::WindowNoState);
    w->resize(900, 600);
    w->show();
    bar = zuv::StartNewsBar(*w, minimized, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1085"));
    QApplication::processEvents();
  }
  // The default "<missing>" tells a key that was not written from one written with an empty value.
  QString ini(const char* key) const {
    return f.core->ReadIni(QString::fromLatin1(key), QStringLiteral("<missing>")).toString();
  }

  // Members are destroyed in reverse order, so the window goes before the core it was built on,
  // and the server outlasts both. The bar is a plain pointer because its parent widget is the
  // window's strip, which deletes it.
  zuvtest::HttpTestServer server;
  zuvtest::CoreFixture f;
  std::unique_ptr<MainWindow> w;
  ZUVNewsClient::ZUVNews* bar = nullptr;
};

TEST_F(NewsBarHostTest, BarFillsTheStripAndShowsItsWelcomeWithoutServers) {
  start(QByteArray());
  ASSERT_EQ(bar->parentWidget(), w->newsContainer());
  EXPECT_EQ(w->newsContainer()->objectName(), QStringLiteral("Picture5"));
  EXPECT_TRUE(w->newsContainer()->isVisible());
  EXPECT_EQ(w->newsContainer()->height(), bar->openHeight());
  EXPECT_EQ(bar->width(), w->newsContainer()->width());
  EXPECT_EQ(bar->statusLine()->text(), QStringLiteral("Welcome to the ZUV-news client"));
  EXPECT_TRUE(bar->URL_NEWS.isEmpty());
  EXPECT_EQ(bar->CURRENT_Release, QStringLiteral("1085"));
  // The condition is never true, so this waits out the full 200 ms and gives a retry timer the
  // chance to start.
  WaitUntil([]() { return false; }, 200);
  EXPECT_FALSE(bar->retryTimer()->isActive());
}

TEST_F(NewsBarHostTest, HiddenStripStillStartsTheBar) {
  start("SHOWNEWSCLIENT=NO\r\n");
  EXPECT_FALSE(w->newsContainer()->isVisible());
  EXPECT_EQ(bar->CURRENT_Major, QStringLiteral("1"));
  w->toggleNewsStrip();
  QApplication::processEvents();
  EXPECT_TRUE(w->newsContainer()->isVisible());
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(NewsBarHostTest, MinimisingShrinksTheStripAndIsSavedAtClose) {
  start(QByteArray());
  bar->minimizeButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(w->newsContainer()->height(), 22);
  EXPECT_TRUE(w->newsMinimized);
  ASSERT_TRUE(w->close());
  EXPECT_EQ(ini("NEWSCLIENTMINIMIZED"), QStringLiteral("YES"));
  EXPECT_EQ(ini("SHOWNEWSCLIENT"), QStringLiteral("YES"));
}

TEST_F(NewsBarHostTest, StartsMinimisedAndOpensAgain) {
  start(QByteArray(), true);
  EXPECT_TRUE(bar->minimized);
  EXPECT_EQ(w->newsContainer()->height(), 22);
  bar->minimizeButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(w->newsContainer()->height(), bar->openHeight());
  EXPECT_FALSE(w->newsMinimized);
  ASSERT_TRUE(w->close());
  EXPECT_EQ(ini("NEWSCLIENTMINIMIZED"), QStringLiteral("NO"));
}

TEST_F(NewsBarHostTest, ServersComeFromTheSettings) {
  zuvtest::HttpTestServer::Response news;
  news.body = "<news>\r\nHello\r\nhttp://example.org/\r\n</news>\r\n";
  // The answer is in place before the bar starts, because the bar may ask at once. Its single item
  // is what makes the tab read "News (1)".
  server.setResponse(QStringLiteral("/interactive/links.php3"), news);
  start("NEWSSERVER=" + server.base().toUtf8() + "\r\nBUILDSERVER=" + server.base().toUtf8() +
        "\r\nHOMEPAGE=https://zuv.example.org/\r\n");
  ASSERT_TRUE(WaitUntil([&]() { return bar->tabStrip()->tabText(0) == QLatin1String("News (1)"); }));
  EXPECT_TRUE(bar->URL_NEWS.startsWith(server.base() + "/interactive/links.php3?timestamp="));
  EXPECT_TRUE(bar->homeLink()->isEnabled());
}

}  // namespace

// A click in the bar that opened nothing is told by the program, once.
TEST_F(NewsBarHostTest, AnAddressTheBarCouldNotOpenIsTold) {
  // The opener is set for the whole process, so it is put back before the first ASSERT, which
  // could otherwise leave the test early with the stub still installed.
  ZUVNewsClient::SetWebOpener([](const QUrl&) { return false; });
  start("HOMEPAGE=https://zuv.example.org/\r\n");
  ClickLink(bar->homeLink());
  ZUVNewsClient::SetWebOpener(nullptr);
  ASSERT_EQ(f.prompter.told.size(), 1);
  EXPECT_EQ(f.prompter.told[0].title, QStringLiteral("Cannot Open"));
  EXPECT_EQ(f.prompter.told[0].text, QStringLiteral("The address \"https://zuv.example.org/\" could not be opened: no "
                                                    "program of the desktop could be started for it."));
}
