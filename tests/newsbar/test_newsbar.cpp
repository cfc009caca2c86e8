// The news bar against a local HTTP server: captions with counts, retries
// after failed downloads, the update window only for a higher release, the
// minimised strip and the Resize notification.
#include "clicklink.h"
#include "updatewindow.h"
#include "httptestserver.h"
#include "webopen.h"
#include "zuvnews.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using ZUVNewsClient::ZUVNews;
using zuvtest::HttpTestServer;
using zuvtest::ClickLink;
using zuvtest::WaitUntil;

namespace {

const QString kNewsPath = QStringLiteral("/interactive/links.php3");
const QString kBuildPath = QStringLiteral("/interactive/builds.php3");

void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_newsbar";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

HttpTestServer::Response Body(const QByteArray& body, int status = 200) {
  HttpTestServer::Response r;
  r.status = status;
  r.body = body;
  return r;
}

QByteArray NewsList(const QByteArray& release = QByteArray()) {
  QByteArray list =
      "<news>\r\nFirst news\r\nhttp://example.org/n1\r\n<b>Second</b> news\r\nfile:///etc/passwd\r\n</news>\r\n"
      "<links>\r\nForum\r\nTalk to other users\r\nhttp://example.org/forum\r\n</links>\r\n"
      "<updates>\r\nPack 1\r\nhttp://example.org/u1\r\nPack 2\r\nhttp://example.org/u2\r\n"
      "Pack 3\r\nhttp://example.org/u3\r\n</updates>\r\n";
  if (!release.isEmpty())
    list += "<autoupdate>\r\n1\r\n0\r\n" + release + "\r\nhttp://example.org/setup-" + release + "\r\n</autoupdate>\r\n";
  return list;
}

const QByteArray kBuildList =
    "<pre>\r\nNOOP2\r\n1086\r\n2003-05-01\r\nFaster search|New icons\r\n1085\r\n2003-04-20\r\nOne fix\r\n";

// The application comes before the fixture's server, which needs its event
// loop to accept connections.
struct AppFirst {
  AppFirst() { EnsureApp(); }
};

class NewsBarTest : public ::testing::Test, private AppFirst {
 protected:
  void SetUp() override {
    ZUVNewsClient::SetWebOpener([this](const QUrl& u) {
      opened.append(u.toString());
      return !unopenable.contains(u.toString());
    });
    bar = std::make_unique<ZUVNews>();
    QObject::connect(bar.get(), &ZUVNews::OpenFailed, [this](const QString& address, const QString& why) {
      failures << address + QStringLiteral(" | ") + why;
    });
    bar->setAddresses(server.base(), server.base(), server.url("/home"));
  }
  void TearDown() override {
    // Let the last answers arrive here rather than at the next test's bar.
    WaitUntil([]() { return false; }, 100);
    bar.reset();
    ZUVNewsClient::SetWebOpener(nullptr);
  }
  QStringList captions() const {
    QStringList c;
    for (int i = 0; i < 3; ++i) c << bar->tabStrip()->tabText(i);
    return c;
  }
  QStringList stripCaptions() const {
    QStringList c;
    for (int i = 0; i < 3; ++i) c << bar->stripButton(i)->text();
    return c;
  }
  bool waitForCaption(const QString& news) {
    return WaitUntil([&]() { return bar->tabStrip()->tabText(0) == news; });
  }

  HttpTestServer server;
  std::unique_ptr<ZUVNews> bar;
  QStringList opened;
  QStringList unopenable;  // the desktop has no program for these
  QStringList failures;    // OpenFailed: "address | why"
};

TEST_F(NewsBarTest, NewsListFillsTheListsAndTheCaptionsCount) {
  server.setResponse(kNewsPath, Body(NewsList()));
  EXPECT_EQ(captions(), (QStringList{"News (0)", "Links (0)", "Updates (0)"}));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(waitForCaption("News (2)"));
  EXPECT_EQ(captions(), (QStringList{"News (2)", "Links (1)", "Updates (3)"}));
  EXPECT_EQ(stripCaptions(), captions());
  ASSERT_EQ(server.requests.size(), 1);
  EXPECT_TRUE(server.requests.at(0).startsWith(kNewsPath + "?timestamp=")) << server.requests.at(0).toStdString();
  EXPECT_EQ(bar->URL_NEWS, server.base() + server.requests.at(0));

  // Texts stand as the list gives them; markup is not read.
  EXPECT_EQ(bar->newsList()->topLevelItem(1)->text(0), QStringLiteral("<b>Second</b> news"));
  EXPECT_EQ(bar->linksList()->topLevelItem(0)->text(1), QStringLiteral("Talk to other users"));
  // Only the selected tab's list shows.
  EXPECT_FALSE(bar->newsList()->isHidden());
  EXPECT_TRUE(bar->linksList()->isHidden());
  EXPECT_TRUE(bar->updatesList()->isHidden());
  bar->tabStrip()->setCurrentIndex(1);
  EXPECT_TRUE(bar->newsList()->isHidden());
  EXPECT_FALSE(bar->linksList()->isHidden());

  // A click opens a web address, and nothing else.
  Q_EMIT bar->newsList()->itemClicked(bar->newsList()->topLevelItem(0), 0);
  Q_EMIT bar->newsList()->itemClicked(bar->newsList()->topLevelItem(1), 0);
  Q_EMIT bar->linksList()->itemClicked(bar->linksList()->topLevelItem(0), 1);
  EXPECT_EQ(opened, (QStringList{"http://example.org/n1", "http://example.org/forum"}));
  EXPECT_FALSE(bar->retryTimer()->isActive());
  EXPECT_EQ(bar->updateWindow(), nullptr);
}

// A server's texts are plain text in the tooltips too: markup (a coloured
// headline, a table, a picture of a local file) reads exactly as it was sent.
TEST_F(NewsBarTest, TooltipsShowServerTextAsItIs) {
  const QByteArray headline = "<font color=red>Red</font> <table><tr><td>cell</td></tr></table>";
  const QByteArray picture = "<img src=\"file:///etc/hostname\"> &amp; more";
  server.setResponse(kNewsPath, Body("<news>\r\n" + headline + "\r\nhttp://example.org/n1\r\nplain\r\n"
                                     "http://example.org/n2\r\n</news>\r\n<links>\r\n" + picture +
                                     "\r\n<b>bold</b> info\r\nhttp://example.org/l\r\n</links>\r\n"));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(waitForCaption("News (2)"));
  auto shownAs = [](const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
  };
  EXPECT_EQ(shownAs(bar->newsList()->topLevelItem(0)->toolTip(0)), QString::fromUtf8(headline));
  EXPECT_EQ(bar->newsList()->topLevelItem(1)->toolTip(0), QStringLiteral("plain"));
  EXPECT_EQ(shownAs(bar->linksList()->topLevelItem(0)->toolTip(0)), QString::fromUtf8(picture));
  EXPECT_EQ(shownAs(bar->linksList()->topLevelItem(0)->toolTip(1)), QStringLiteral("<b>bold</b> info"));
}

// A click that opens nothing says so, once: a row whose address is refused,
// an address the desktop could not take, the update window's download button.
TEST_F(NewsBarTest, AClickThatOpensNothingSaysWhichAddressAndWhy) {
  server.setResponse(kNewsPath, Body(NewsList("1086")));
  server.setResponse(kBuildPath, Body(kBuildList));
  unopenable = {QStringLiteral("http://example.org/forum"), QStringLiteral("http://example.org/setup-1086")};
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(waitForCaption("News (2)"));
  Q_EMIT bar->newsList()->itemClicked(bar->newsList()->topLevelItem(0), 0);
  EXPECT_TRUE(failures.isEmpty());
  Q_EMIT bar->newsList()->itemClicked(bar->newsList()->topLevelItem(1), 0);
  Q_EMIT bar->linksList()->itemClicked(bar->linksList()->topLevelItem(0), 1);
  EXPECT_EQ(failures, (QStringList{"file:///etc/passwd | only http and https addresses are opened",
                                   "http://example.org/forum | no program of the desktop could be started for it"}));
  EXPECT_EQ(opened, (QStringList{"http://example.org/n1", "http://example.org/forum"}));
  ASSERT_TRUE(WaitUntil([&]() { return bar->updateWindow() && bar->updateWindow()->isVisible(); }));
  failures.clear();
  bar->updateWindow()->downloadButton()->click();
  EXPECT_EQ(failures,
            QStringList{"http://example.org/setup-1086 | no program of the desktop could be started for it"});
  // The home page link, too.
  failures.clear();
  unopenable = {QStringLiteral("https://zuv.example.org/")};
  bar->setAddresses(QString(), QString(), QStringLiteral("https://zuv.example.org/"));
  ClickLink(bar->homeLink());
  EXPECT_EQ(failures, QStringList{"https://zuv.example.org/ | no program of the desktop could be started for it"});
}

TEST_F(NewsBarTest, WithoutServersTheBarShowsItsWelcomeAndFetchesNothing) {
  bar->setAddresses(QString(), QString(), QString());
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  WaitUntil([]() { return false; }, 300);
  EXPECT_TRUE(bar->URL_NEWS.isEmpty());
  EXPECT_TRUE(server.requests.isEmpty());
  EXPECT_FALSE(bar->retryTimer()->isActive());
  EXPECT_EQ(bar->statusLine()->text(), QStringLiteral("Welcome to the ZUV-news client"));
  EXPECT_EQ(captions(), (QStringList{"News (0)", "Links (0)", "Updates (0)"}));
  // No home page: the link has nothing to do.
  EXPECT_FALSE(bar->homeLink()->isEnabled());
}

TEST_F(NewsBarTest, FailedDownloadIsRetriedEveryTenSeconds) {
  EXPECT_EQ(bar->retryTimer()->interval(), 10000);
  server.queueResponse(kNewsPath, Body("gone", 404));
  server.queueResponse(kNewsPath, Body("gone", 500));
  server.setResponse(kNewsPath, Body(NewsList()));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return bar->retryTimer()->isActive(); }));
  EXPECT_EQ(server.requestCount(kNewsPath), 1);
  EXPECT_EQ(captions(), (QStringList{"News (0)", "Links (0)", "Updates (0)"}));

  // The timer asks again and switches itself off; the second failure arms it
  // once more, the third request succeeds.
  bar->retryTimer()->setInterval(50);
  ASSERT_TRUE(waitForCaption("News (2)"));
  EXPECT_EQ(server.requestCount(kNewsPath), 3);
  EXPECT_FALSE(bar->retryTimer()->isActive());
}

// A news server that sends a byte now and then, never going quiet for the
// stall time, fails at the request's deadline and is asked again like any
// other failure.
TEST_F(NewsBarTest, ADripFeedingServerIsGivenUpAtTheDeadlineAndAskedAgain) {
  // A byte every 100 ms against a stall time of 10 s that no busy machine
  // reaches; the whole list would take half a minute.
  Ferrolink::TransferLimits limits;
  limits.stallMs = 10000;
  limits.deadlineMs = 1000;
  Ferrolink::SetTransferLimits(limits);
  HttpTestServer::Response drip = Body(NewsList());
  drip.dripMs = 100;
  server.queueResponse(kNewsPath, drip);
  server.setResponse(kNewsPath, Body(NewsList()));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{});  // for the request after it
  const bool retried = WaitUntil([&]() { return bar->retryTimer()->isActive(); });
  ASSERT_TRUE(retried);
  EXPECT_EQ(captions().at(0), QStringLiteral("News (0)"));
  bar->retryTimer()->setInterval(20);
  ASSERT_TRUE(waitForCaption("News (2)"));
  EXPECT_EQ(server.requestCount(kNewsPath), 2);
}

// "No news" and "server unreachable" look different: after any failed fetch
// the status line says the server could not be reached and that the bar
// tries again, until a fetch succeeds.
TEST_F(NewsBarTest, AFailedFetchIsToldOnTheStatusLineUntilOneSucceeds) {
  // Only the first request, which stalls, has a short stall time.
  Ferrolink::TransferLimits limits;
  limits.stallMs = 300;
  HttpTestServer::Response stalled = Body(NewsList());
  stalled.stallAfter = 5;
  struct Case {
    const char* name;
    bool refused;
    HttpTestServer::Response answer;
  } cases[] = {
      {"refused", true, Body(NewsList())},
      {"time-out", false, stalled},
      {"HTTP error", false, Body("gone", 503)},
      {"unreadable list", false, Body("<news>\r\nA\r\n")},
  };
  const QString welcome = QStringLiteral("Welcome to the ZUV-news client");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer s2;
    s2.queueResponse(kNewsPath, c.answer);
    s2.setResponse(kNewsPath, Body(NewsList()));
    auto b = std::make_unique<ZUVNews>();
    const QString base = c.refused ? QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::UnusedPort()) : s2.base();
    b->setAddresses(base, QString(), QString());
    EXPECT_EQ(b->statusLine()->text(), welcome);
    Ferrolink::SetTransferLimits(limits);
    b->NEWSCLIENT_Init(false, "1", "0", "1085");
    Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{});
    ASSERT_TRUE(WaitUntil([&]() { return b->retryTimer()->isActive(); }));
    const QString failed = b->statusLine()->text();
    EXPECT_TRUE(failed.contains(QLatin1String("news server could not be reached"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QLatin1String("tries again"))) << failed.toStdString();
    // A second failure keeps saying so.
    if (c.refused) {
      // The retry fires and fails again; the second failure may come back
      // within the same turn of the event loop, so the firing is counted.
      int retries = 0;
      QObject::connect(b->retryTimer(), &QTimer::timeout, [&retries] { ++retries; });
      b->retryTimer()->setInterval(20);
      ASSERT_TRUE(WaitUntil([&]() { return retries >= 1 && b->retryTimer()->isActive(); }));
      EXPECT_TRUE(b->statusLine()->text().contains(QLatin1String("could not be reached")));
      b->setAddresses(s2.base(), QString(), QString());
      b->NEWSCLIENT_Init(false, "1", "0", "1085");
    } else {
      b->retryTimer()->setInterval(20);
    }
    ASSERT_TRUE(WaitUntil([&]() { return b->tabStrip()->tabText(0) == QLatin1String("News (2)"); }));
    EXPECT_FALSE(b->statusLine()->text().contains(QLatin1String("could not be reached")))
        << b->statusLine()->text().toStdString();
  }
}

TEST_F(NewsBarTest, ListCutInsideAnEntryKeepsItsRowsAndRetries) {
  server.queueResponse(kNewsPath, Body("<news>\r\nA\r\nhttp://a.org\r\nB\r\n"));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return bar->retryTimer()->isActive(); }));
  EXPECT_EQ(bar->newsList()->topLevelItemCount(), 1);
  EXPECT_EQ(captions().at(0), QStringLiteral("News (1)"));
}

TEST_F(NewsBarTest, UpdateWindowOnlyForAHigherRelease) {
  struct Case {
    const char* name;
    QByteArray announced;
    QString running;
    bool window;
  } cases[] = {
      {"higher release", "1086", "1085", true},
      {"same release", "1085", "1085", false},
      {"running 12, announced 9", "9", "12", false},
      {"announced 12 followed by a letter, running 12", "12a", "12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server2;
    server2.setResponse(kNewsPath, Body(NewsList(c.announced)));
    server2.setResponse(kBuildPath, Body(kBuildList));
    auto b = std::make_unique<ZUVNews>();
    b->setAddresses(server2.base(), server2.base(), QString());
    b->NEWSCLIENT_Init(false, "1", "0", c.running);
    ASSERT_TRUE(WaitUntil([&]() { return b->tabStrip()->tabText(0) == QLatin1String("News (2)"); }));
    EXPECT_EQ(b->ACT_RELEASE, QString::fromLatin1(c.announced));
    EXPECT_EQ(b->ACT_URL, QStringLiteral("http://example.org/setup-") + QString::fromLatin1(c.announced));
    if (!c.window) {
      WaitUntil([]() { return false; }, 200);
      EXPECT_TRUE(b->updateWindow() == nullptr || !b->updateWindow()->isVisible());
      EXPECT_EQ(server2.requestCount(kBuildPath), 0);
      EXPECT_FALSE(b->AUTOUPDATE_ALREADYSHOWN);
      continue;
    }
    ASSERT_NE(b->updateWindow(), nullptr);
    ZUVNewsClient::UpdateWindow* w = b->updateWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ZUV-Automatic-Update"));
    EXPECT_TRUE(b->AUTOUPDATE_ALREADYSHOWN);
    EXPECT_EQ(w->yourVersionLabel()->text(), QStringLiteral("1.0.") + c.running);
    EXPECT_EQ(w->newVersionLabel()->text(), QStringLiteral("1.0.") + QString::fromLatin1(c.announced));
    EXPECT_EQ(w->newVersionLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(WaitUntil([&]() { return w->buildTree()->topLevelItemCount() == 2; }));
    EXPECT_EQ(server2.requests.last(), kBuildPath + "?current_build=" + c.running);
    QTreeWidgetItem* first = w->buildTree()->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("1086 (2003-05-01)"));
    ASSERT_EQ(first->childCount(), 2);
    EXPECT_EQ(first->child(1)->text(0), QStringLiteral("New icons"));
    EXPECT_TRUE(first->isExpanded());
    EXPECT_TRUE(w->buildTree()->topLevelItem(1)->isExpanded());

    // The download button opens the announced address and closes the window.
    w->downloadButton()->click();
    EXPECT_EQ(opened.last(), QStringLiteral("http://example.org/setup-1086"));
    EXPECT_FALSE(w->isVisible());
  }
}

TEST_F(NewsBarTest, UpdateWindowIsShownOncePerInit) {
  server.setResponse(kNewsPath, Body(NewsList("1086")));
  server.setResponse(kBuildPath, Body(kBuildList));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return server.requestCount(kBuildPath) == 1 && bar->updateWindow() &&
                                       bar->updateWindow()->buildTree()->topLevelItemCount() == 2; }));
  bar->updateWindow()->close();

  // A later news list with a still newer release updates the texts only.
  server.setResponse(kNewsPath, Body(NewsList("1090")));
  bar->retryNewsList();
  ASSERT_TRUE(WaitUntil([&]() { return bar->ACT_RELEASE == QLatin1String("1090"); }));
  WaitUntil([]() { return false; }, 200);
  EXPECT_EQ(server.requestCount(kBuildPath), 1);
  EXPECT_FALSE(bar->updateWindow()->isVisible());
  EXPECT_EQ(bar->updateWindow()->newVersionLabel()->text(), QStringLiteral("1.0.1090"));
  bar->updateWindow()->downloadButton()->click();
  EXPECT_EQ(opened.last(), QStringLiteral("http://example.org/setup-1090"));

  // A new start shows it again.
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return server.requestCount(kBuildPath) == 2; }));
  EXPECT_TRUE(bar->updateWindow()->isVisible());
  WaitUntil([&]() { return bar->updateWindow()->buildTree()->topLevelItemCount() == 2; });
}

// While the host shows a modal window (the start window at start-up) the
// update window waits: shown under it, it could be neither used nor closed.
TEST_F(NewsBarTest, UpdateWindowWaitsForTheHostsModalWindow) {
  server.setResponse(kNewsPath, Body(NewsList("1086")));
  server.setResponse(kBuildPath, Body(kBuildList));
  auto modal = std::make_unique<QDialog>();
  modal->setModal(true);
  modal->show();
  ASSERT_EQ(QApplication::activeModalWidget(), modal.get());
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return server.requestCount(kBuildPath) == 1; }));
  WaitUntil([]() { return false; }, 700);
  EXPECT_TRUE(bar->updateWindow() == nullptr || !bar->updateWindow()->isVisible());
  EXPECT_TRUE(bar->AUTOUPDATE_ALREADYSHOWN);

  modal->close();
  ASSERT_TRUE(WaitUntil([&]() { return bar->updateWindow() && bar->updateWindow()->isVisible(); }));
  EXPECT_EQ(bar->updateWindow()->newVersionLabel()->text(), QStringLiteral("1.0.1086"));
}

TEST_F(NewsBarTest, BrokenBuildListKeepsItsBuildsAndRetriesOnlyTheNews) {
  server.setResponse(kNewsPath, Body(NewsList("1086")));
  server.setResponse(kBuildPath, Body("NOOP2\r\nb1\r\nt\r\nc\r\nb1\r\nt\r\nc\r\n"));
  bar->NEWSCLIENT_Init(false, "1", "0", "1085");
  ASSERT_TRUE(WaitUntil([&]() { return bar->retryTimer()->isActive(); }));
  ASSERT_NE(bar->updateWindow(), nullptr);
  EXPECT_EQ(bar->updateWindow()->buildTree()->topLevelItemCount(), 1);
  bar->retryTimer()->setInterval(20);
  ASSERT_TRUE(WaitUntil([&]() { return server.requestCount(kNewsPath) == 2; }));
  WaitUntil([]() { return false; }, 200);
  EXPECT_EQ(server.requestCount(kBuildPath), 1);
}

TEST_F(NewsBarTest, MinimiseButtonShrinksTheBarAndRaisesResize) {
  bar->resize(700, bar->height());
  bar->show();
  int resized = 0;
  QObject::connect(bar.get(), &ZUVNews::Resize, [&resized]() { ++resized; });
  // The designed 1500 twips, or more where the font needs it.
  const int open = bar->openHeight();
  EXPECT_GE(open, 100);
  EXPECT_EQ(bar->height(), open);
  EXPECT_EQ(bar->Height(), open * 15);
  EXPECT_EQ(bar->minimizeButton()->text(), QStringLiteral("X"));
  EXPECT_EQ(bar->minimizeButton()->geometry(), QRect(678, 0, 22, 22));
  EXPECT_EQ(bar->tabStrip()->width(), 678);

  bar->minimizeButton()->click();
  EXPECT_TRUE(bar->minimized);
  EXPECT_EQ(bar->Height(), 330);
  EXPECT_EQ(bar->minimizeButton()->text(), QStringLiteral("<"));
  EXPECT_TRUE(bar->mainPanel()->isHidden());
  EXPECT_FALSE(bar->minimizedStrip()->isHidden());
  EXPECT_EQ(resized, 1);

  bar->minimizeButton()->click();
  EXPECT_FALSE(bar->minimized);
  EXPECT_EQ(bar->height(), open);
  EXPECT_EQ(bar->minimizeButton()->text(), QStringLiteral("X"));
  EXPECT_FALSE(bar->mainPanel()->isHidden());
  EXPECT_TRUE(bar->minimizedStrip()->isHidden());
  EXPECT_EQ(resized, 2);

  // A width change lays the bar out once and raises Resize once.
  bar->resize(500, bar->height());
  EXPECT_EQ(resized, 3);
  EXPECT_EQ(bar->minimizeButton()->x(), 478);
  EXPECT_EQ(bar->newsList()->width(), 500);
}

// The open bar gives its lists room for their header and a few rows, and
// grows for a larger font instead of squeezing them.
TEST(NewsBarLayout, ListsKeepRoomForTheirHeaderAndRows) {
  EnsureApp();
  for (const int pixels : {12, 20}) {
    SCOPED_TRACE(pixels);
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    const QFont before = QApplication::font();
    QApplication::setFont(font);
    ZUVNews bar;
    QApplication::setFont(before);
    bar.resize(700, bar.height());
    bar.show();
    EXPECT_GE(bar.height(), 100);
    for (QTreeWidget* list : {bar.newsList(), bar.linksList(), bar.updatesList()}) {
      const QHeaderView* header = list->header();
      EXPECT_GE(list->height(), header->sizeHint().height() + 3 * list->fontMetrics().height());
      EXPECT_GE(list->height(), list->minimumSizeHint().height());
    }
    // The status line below the list, inside the bar.
    const QWidget* status = bar.statusLine()->parentWidget();
    EXPECT_GE(status->y(), bar.newsList()->geometry().bottom() + 1);
    EXPECT_LE(status->geometry().bottom(), bar.height() - 1);
    EXPECT_GE(status->height(), bar.statusLine()->sizeHint().height());
  }
}

TEST_F(NewsBarTest, InitMinimisedShowsTheStripAndRaisesResize) {
  int resized = 0;
  QObject::connect(bar.get(), &ZUVNews::Resize, [&resized]() { ++resized; });
  bar->setAddresses(QString(), QString(), QString());
  bar->NEWSCLIENT_Init(true, "1", "0", "1085");
  EXPECT_TRUE(bar->minimized);
  EXPECT_EQ(bar->Height(), 330);
  EXPECT_EQ(bar->minimizeButton()->text(), QStringLiteral("<"));
  EXPECT_FALSE(bar->minimizedStrip()->isHidden());
  EXPECT_GE(resized, 1);
}

TEST_F(NewsBarTest, CountButtonOfTheStripOpensTheBarOnItsList) {
  server.setResponse(kNewsPath, Body(NewsList()));
  bar->show();
  bar->NEWSCLIENT_Init(true, "1", "0", "1085");
  ASSERT_TRUE(waitForCaption("News (2)"));
  EXPECT_EQ(bar->stripButton(1)->text(), QStringLiteral("Links (1)"));
  bar->stripButton(1)->click();
  EXPECT_FALSE(bar->minimized);
  EXPECT_EQ(bar->height(), bar->openHeight());
  EXPECT_EQ(bar->tabStrip()->currentIndex(), 1);
  EXPECT_TRUE(bar->linksList()->isVisible());
  EXPECT_FALSE(bar->newsList()->isVisible());
}

TEST_F(NewsBarTest, HomeLinkOpensTheHomePage) {
  bar->setAddresses(QString(), QString(), QStringLiteral("https://zuv.example.org/"));
  bar->NEWSCLIENT_Init(true, "1", "0", "1085");
  bar->resize(700, bar->height());
  bar->show();
  ASSERT_TRUE(bar->homeLink()->isEnabled());
  EXPECT_EQ(bar->homeLink()->textFormat(), Qt::RichText);
  ClickLink(bar->homeLink());
  EXPECT_EQ(opened, QStringList{"https://zuv.example.org/"});
  // Reached with the Tab key, the link itself is highlighted and Enter opens it.
  opened.clear();
  QApplication::setActiveWindow(bar.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get(), zuvtest::kPatienceMs));
  bar->stripButton(0)->setFocus();
  QTest::keyClick(bar->stripButton(0), Qt::Key_Backtab);
  ASSERT_TRUE(bar->homeLink()->hasFocus());
  EXPECT_EQ(bar->homeLink()->selectedText(), QStringLiteral("ZUV on the Web"));
  QTest::keyClick(bar->homeLink(), Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{"https://zuv.example.org/"});
  // No page that can be opened: plain text that does nothing.
  opened.clear();
  bar->setAddresses(QString(), QString(), QStringLiteral("file:///etc/passwd"));
  EXPECT_FALSE(bar->homeLink()->isEnabled());
  EXPECT_EQ(bar->homeLink()->textFormat(), Qt::PlainText);
  EXPECT_EQ(bar->homeLink()->text(), QStringLiteral("ZUV on the Web"));
  ClickLink(bar->homeLink());
  EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
