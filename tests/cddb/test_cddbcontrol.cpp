// The lookup control against CDDB servers on 127.0.0.1 that answer well,
// badly, slowly or not at all: every lookup ends with one Disconnected.
#include "cddb.h"
#include "cddbaboutbox.h"
#include "desktoplauncher.h"
#include "fakecddbserver.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tunefetch;
using cddbtest::FakeCddbServer;
using cddbtest::WaitFor;

namespace {

// The arguments are static because QApplication keeps references to them for as long as it lives.
// The application is made once and left standing until the process ends, so a second call does
// nothing.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "cddb-tests";
  static char* argv[] = {name, nullptr};
  if (!qApp) new QApplication(argc, argv);
}

// Three tracks: ID 7a0b3c0d is not what this table gives, so the fixture
// reads its ID from the control.
const QList<qint64> kStarts = {150, 18000, 40000};
// In frames, of which a CD has 75 a second: 60000 / 75 = 800, the total length that ends the query
// line.
constexpr qint64 kLeadOut = 60000;

// Joins one control to a scripted server and a fake disc reader. Signals of a normal lookup go
// into one list in the order they come, so a test can compare the whole sequence. Failure texts
// and warnings are kept apart.
class ControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureApplication(); }
  ControlTest() {
    // Shared with the control, so a test can swap the result or read the list of devices after
    // handing it over.
    reader = std::make_shared<FakeTocReader>(FakeTocReader::AudioDisc(kStarts, kLeadOut));
    c.setTocReader(reader);
    // Only the first of the three servers has a host, so Server1 can be used and Server2 is there
    // to be refused.
    c.setServers({QStringLiteral("127.0.0.1"), QString(), QString()});
    // The server asked the system for a free port in its own constructor. It is a member, so it is
    // already listening when this body runs.
    c.setPort(server.port());
    c.warn = [this](const QString& t, const QString& m) { warnings << t + ": " + m; };
    QObject::connect(&c, &CDDB::DiskLoaded, [this] { events << "DiskLoaded"; });
    QObject::connect(&c, &CDDB::Connected, [this] { events << "Connected"; });
    QObject::connect(&c, &CDDB::CDInfo, [this](QString& a, QString& t, QString& g) {
      events << "CDInfo " + a + " | " + t + " | " + g;
    });
    QObject::connect(&c, &CDDB::Tracks, [this](qint16& n, QString& t) { events << QString("Tracks %1 %2").arg(n).arg(t); });
    QObject::connect(&c, &CDDB::Failed, [this](const QString& m) { failures << m; });
    // Counted as well as logged, because the number of these signals is what the tests wait for
    // and what shows that a lookup ended once.
    QObject::connect(&c, &CDDB::Disconnected, [this] {
      events << "Disconnected";
      ++disconnects;
    });
  }
  // Has a real ID between a successful LoadDisk and the arrival of the titles. After a whole
  // lookup it is empty.
  QByteArray id() const { return c.DiskID().toLatin1(); }
  // True says that the lookup was accepted. How it ends comes later through the signals.
  bool loadAndConnect() {
    if (!c.LoadDisk(QStringLiteral("/dev/sr0"))) return false;
    return c.Connect(Server1);
  }
  // Returns at once when a Disconnected has already been counted, so a test that starts another
  // lookup must set disconnects back to 0 first.
  bool waitDone(int ms = zuvtest::kPatienceMs) { return WaitFor([this] { return disconnects > 0; }, ms); }

  FakeCddbServer server;
  std::shared_ptr<FakeTocReader> reader;
  CDDB c;
  QStringList events, failures, warnings;
  int disconnects = 0;
};

TEST_F(ControlTest, WholeLookupInSmallChunks) {
  // The disc comes first because the script needs the ID the control works out from it.
  ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  EXPECT_EQ(reader->devicesRead, QStringList{"/dev/sr0"});
  const QByteArray discId = id();
  ASSERT_EQ(discId.size(), 8);
  // Chunks of 1, 2 and then 3 bytes to the end cut lines and line ends at arbitrary places, so the
  // control has to gather bytes until a line is whole.
  server.playDisc(discId, "The Amber Rooks / First Album", {"Opening", "Middle", "End"}, {1, 2, 3});
  ASSERT_TRUE(c.Connect(Server1));
  ASSERT_TRUE(waitDone());
  // The genre is the category of the query answer, rock in small letters, not the DGENRE=Rock of
  // the entry. The disc title is split into artist and album at the slash.
  EXPECT_EQ(events, (QStringList{"DiskLoaded", "Connected", "CDInfo The Amber Rooks | First Album | rock", "Tracks 1 Opening",
                                 "Tracks 2 Middle", "Tracks 3 End", "Disconnected"}));
  EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
  // The control may report its end before the server has read the last command, so the fourth line
  // is waited for.
  ASSERT_TRUE(WaitFor([this] { return server.received.size() >= 4; }));
  const QList<QByteArray> got = server.received;
  EXPECT_TRUE(got[0].startsWith("CDDB HELLO ")) << got[0].toStdString();
  EXPECT_TRUE(got[0].endsWith(" 127.0.0.1 TunefetchControl 1.0")) << got[0].toStdString();
  // Five blanks make six words: CDDB, HELLO, a user name, the host, the program and its version. A
  // user name with a blank in it would break this count.
  EXPECT_EQ(got[0].count(' '), 5);
  // The disc ID, the number of tracks, the start frame of each track, then the length in seconds:
  // 60000 / 75 = 800.
  EXPECT_EQ(got[1], "cddb query " + discId + " 3 150 18000 40000 800");
  // The category is taken from the answer to the query, since an entry is found by category and ID
  // together.
  EXPECT_EQ(got[2], "CDDB READ rock " + discId);
  EXPECT_EQ(got[3], "QUIT");
  EXPECT_TRUE(WaitFor([this] { return server.clientClosed; }));
  // The titles are in: the disc must be read again for the next lookup.
  EXPECT_EQ(c.DiskID(), "");
  // Returns true although no lookup starts. The warning and the unchanged count of Disconnected
  // signals tell the difference.
  EXPECT_TRUE(c.Connect(Server1));
  EXPECT_EQ(warnings, QStringList{"Tunefetch Control: You must load a CD."});
  // Something that must not happen cannot be waited for, so the events get a fixed time to bring
  // it.
  cddbtest::Spin(50);
  EXPECT_EQ(disconnects, 1);
}

TEST_F(ControlTest, LoadDiskWithoutDriveOrDisc) {
  // An empty device name stands for no drive and leaves the ID empty, while a drive that fails to
  // read gives the text (unavailable).
  EXPECT_FALSE(c.LoadDisk(QString()));
  EXPECT_EQ(c.DiskID(), "");
  EXPECT_TRUE(events.isEmpty());
  reader->result = FakeTocReader::Failure(CdError::NoDisc);
  EXPECT_FALSE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  EXPECT_EQ(c.DiskID(), "(unavailable)");
  EXPECT_EQ(c.lastError(), CdErrorText(CdError::NoDisc));
  EXPECT_TRUE(events.isEmpty());
  // After a failed read Connect returns false, unlike the case where no disc was ever loaded,
  // which warns and returns true.
  EXPECT_FALSE(c.Connect(Server1));
  EXPECT_EQ(server.connections, 0);
}

TEST_F(ControlTest, ConnectWithoutDiscOnlyWarns) {
  // True means here that the call was dealt with by a warning, not that a lookup began.
  EXPECT_TRUE(c.Connect(Server1));
  EXPECT_EQ(warnings, QStringList{"Tunefetch Control: You must load a CD."});
  cddbtest::Spin(50);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(server.connections, 0);
}

TEST_F(ControlTest, ServersWithoutAHostRefuseToStart) {
  ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  EXPECT_FALSE(c.Connect(Server2));
  EXPECT_FALSE(c.lastError().isEmpty());
  // A number that matches none of the servers is refused in the same way as one with an empty
  // host.
  EXPECT_FALSE(c.Connect(CDDB_Server(7)));
  EXPECT_FALSE(c.isLookupRunning());
}

TEST_F(ControlTest, SecondConnectWhileRunningIsRefused) {
  ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  server.playDisc(id(), "A / B", {"x"}, {});
  ASSERT_TRUE(c.Connect(Server1));
  // No events have run since the first call, so that lookup has barely begun. The refusal must
  // leave it alone: it still ends once, over its single connection.
  EXPECT_FALSE(c.Connect(Server1));
  EXPECT_EQ(c.lastError(), "A CDDB lookup is already running.");
  ASSERT_TRUE(waitDone());
  cddbtest::Spin(100);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(server.connections, 1);
}

// Each case gets its own server and control, so a changed banner or a left-over connection cannot
// reach the next one. What they share is the outcome: one Disconnected, one failure text, no
// tracks.
TEST_F(ControlTest, LookupsThatEndWithoutTitles) {
  struct Case {
    const char* name;
    // Called between LoadDisk and Connect: it needs the disc's ID and must be in place before the
    // server is asked.
    std::function<void(FakeCddbServer&, const QByteArray& id)> script;
    // A piece of the failure text, enough to tell the causes apart.
    const char* inMessage;
    // Whether the ID survives the failure. It does in each case here, so the same disc can be
    // looked up again without reading it anew.
    bool discIdKept;
  };
  const Case cases[] = {
      {"no match",
       [](FakeCddbServer& s, const QByteArray&) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         s.on("cddb query", {"202 No match found.\r\n"});
       },
       "does not know", true},
      {"server error",
       [](FakeCddbServer& s, const QByteArray&) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         // Chunks of 4 bytes cut the status line, yet its text must reach the message whole.
         s.on("cddb query", {"500 Internal error\r\n", {4}});
       },
       "500 Internal error", true},
      {"closes after the banner", [](FakeCddbServer& s, const QByteArray&) { s.on("cddb hello", {"", {}, 0, true}); },
       "closed the connection", true},
      {"closes at once", [](FakeCddbServer& s, const QByteArray&) { s.closeOnConnect = true; }, "closed the connection",
       true},
      {"closes inside the entry",
       [](FakeCddbServer& s, const QByteArray& id) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         s.on("cddb query", {FakeCddbServer::QueryAnswer("rock", id, "A / B")});
         // The connection ends before the line with the single dot that closes an entry. The one
         // title that did arrive must not be reported.
         s.on("cddb read", {"210 rock " + id + " entry follows\r\nTTITLE0=x\r\n", {}, 0, true});
       },
       "closed the connection", true},
      {"garbage",
       [](FakeCddbServer& s, const QByteArray&) { s.banner = {"HTTP/1.1 400 Bad Request\r\n\r\n"}; },
       "not part of the CDDB dialogue", true},
      {"binary",
       [](FakeCddbServer& s, const QByteArray&) { s.banner = {QByteArray("\x00\xff\x13\x10garbage\n", 12)}; },
       "not part of the CDDB dialogue", true},
      {"huge entry",
       [](FakeCddbServer& s, const QByteArray& id) {
         s.on("cddb hello", {FakeCddbServer::Hello()});
         s.on("cddb query", {FakeCddbServer::QueryAnswer("rock", id, "A / B")});
         QByteArray big = "210 rock " + id + " entry follows\r\n";
         // Each line has 8 + 1000 + 2 = 1010 bytes, so 1200 of them make about 1.2 million. No
         // closing dot follows, so the lookup has to end by the amount of data.
         for (int i = 0; i < 1200; ++i) big += "TTITLE0=" + QByteArray(1000, 'x') + "\r\n";
         s.on("cddb read", {big, {256 * 1024}});
       },
       "more data", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FakeCddbServer s;
    CDDB control;
    control.setTocReader(reader);
    control.setServers({QStringLiteral("127.0.0.1")});
    control.setPort(s.port());
    int disc = 0, connected = 0, tracks = 0;
    QStringList failed;
    QObject::connect(&control, &CDDB::Disconnected, [&] { ++disc; });
    QObject::connect(&control, &CDDB::Connected, [&] { ++connected; });
    QObject::connect(&control, &CDDB::Tracks, [&](qint16&, QString&) { ++tracks; });
    QObject::connect(&control, &CDDB::Failed, [&](const QString& m) { failed << m; });
    ASSERT_TRUE(control.LoadDisk(QStringLiteral("/dev/sr0")));
    const QByteArray discId = control.DiskID().toLatin1();
    k.script(s, discId);
    ASSERT_TRUE(control.Connect(Server1));
    ASSERT_TRUE(WaitFor([&] { return disc > 0; }));
    // Gives a second Disconnected or a late track the chance to show up before the counts are
    // compared.
    cddbtest::Spin(50);
    EXPECT_EQ(disc, 1);
    EXPECT_EQ(tracks, 0);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(QString::fromLatin1(k.inMessage))) << failed[0].toStdString();
    EXPECT_EQ(control.DiskID() == QString::fromLatin1(discId), k.discIdKept);
    EXPECT_FALSE(control.isLookupRunning());
  }
}

TEST_F(ControlTest, InexactMatchesTakeTheFirst) {
  ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  server.on("cddb hello", {FakeCddbServer::Hello()});
  // Code 211 opens a list of near matches, ended by a line with a dot. The control has to read to
  // that dot before it goes on, even though it takes the first line.
  server.on("cddb query", {"211 Found inexact matches, list follows (until terminating `.')\r\n"
                           "jazz 0b0c0d03 Near / One\r\nrock 0b0c0d04 Other / Two\r\n.\r\n",
                           {5}});
  server.on("cddb read", {FakeCddbServer::ReadAnswer("jazz", "0b0c0d03", {"a", "b", "c"}), {7}});
  server.on("quit", {"230 bye\r\n", {}, 0, true});
  ASSERT_TRUE(c.Connect(Server1));
  ASSERT_TRUE(waitDone());
  // Artist and album come from the chosen line of the list: the entry itself says Artist / Album,
  // and that does not appear.
  EXPECT_TRUE(events.contains("CDInfo Near | One | jazz"));
  EXPECT_TRUE(events.contains("Tracks 3 c"));
  // The ID in the list belongs to the matching entry and differs from the disc's own, so it is the
  // one to ask for.
  EXPECT_TRUE(server.received.contains("CDDB READ jazz 0b0c0d03"));
}

TEST_F(ControlTest, StalledServerTimesOut) {
  // One step's time-out, and a pause well inside it: a busy machine that
  // stretches the pause still leaves it inside, while three such pauses
  // together last longer than one time-out.
  constexpr int kStepTimeoutMs = 5000;
  constexpr int kPauseMs = 2000;
  // With these numbers three pauses make 6000 ms, more than the 5000 ms of one step, and a single
  // pause leaves 3000 ms to spare. The check keeps both true when either number is changed.
  static_assert(3 * kPauseMs > kStepTimeoutMs && kStepTimeoutMs - kPauseMs >= 3000);
  c.setReplyTimeout(kStepTimeoutMs);
  ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
  server.on("cddb hello", {FakeCddbServer::Hello()});
  // The last argument makes the server take the command and say nothing while the connection stays
  // open, so just the time-out can end the lookup.
  server.on("cddb query", {QByteArray(), {}, 0, false, true});
  ASSERT_TRUE(c.Connect(Server1));
  ASSERT_TRUE(waitDone());
  // Connected has been reported by the time the query stalls, so a listener may see it without any
  // disc data after it.
  EXPECT_EQ(events, (QStringList{"DiskLoaded", "Connected", "Disconnected"}));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains("did not answer within")) << failures[0].toStdString();
  EXPECT_TRUE(WaitFor([this] { return server.clientClosed; }));
  // Each step has the whole time: three slow replies (each sent in two
  // halves with a pause between) take longer together.
  auto halves = [](const QByteArray& b, int pause) { return FakeCddbServer::Reply{b, {int(b.size() / 2 + 1)}, pause}; };
  {
    FakeCddbServer slow;
    c.setPort(slow.port());
    ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
    // The chunk size of half plus one gives exactly two chunks, for example 32 and 31 bytes out of
    // 63. The first goes out at once and the second after the pause.
    slow.on("cddb hello", halves(FakeCddbServer::Hello(), kPauseMs));
    slow.on("cddb query", halves(FakeCddbServer::QueryAnswer("rock", id(), "A / B"), kPauseMs));
    // One title for a disc of three tracks is enough for the lookup to succeed.
    slow.on("cddb read", halves(FakeCddbServer::ReadAnswer("rock", id(), {"x"}), kPauseMs));
    // Without this waitDone would see the count of the lookup before and return at once.
    disconnects = 0;
    failures.clear();
    events.clear();
    ASSERT_TRUE(c.Connect(Server1));
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();
    EXPECT_TRUE(events.contains("Tracks 1 x"));
  }
  // A reply that trickles in does not hold the lookup open: its pieces come
  // faster than the time-out, all of them together take longer. (A busy
  // machine only makes them take longer still.)
  {
    FakeCddbServer trickle;
    c.setReplyTimeout(400);
    c.setPort(trickle.port());
    // The lookup before this one succeeded and thereby cleared the ID, so the disc must be read
    // again.
    ASSERT_TRUE(c.LoadDisk(QStringLiteral("/dev/sr0")));
    trickle.on("cddb hello", {FakeCddbServer::Hello()});
    trickle.on("cddb query", {FakeCddbServer::QueryAnswer("rock", id(), "A / B")});
    // The entry has over 200 bytes, so in pieces of 10 with 100 ms between them it takes about two
    // seconds. Each piece comes well within 400 ms, so the time must run from the start of the
    // step and not from the last piece.
    trickle.on("cddb read", {FakeCddbServer::ReadAnswer("rock", id(), {"x"}), {10}, 100});
    disconnects = 0;
    failures.clear();
    ASSERT_TRUE(c.Connect(Server1));
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("did not answer within")) << failures[0].toStdString();
  }
}

TEST_F(ControlTest, UnreachableServer) {
  quint16 closedPort;
  {
    // Listens just long enough to be given a free port. When the block ends the port is closed
    // again, and a connection to it is refused.
    QTcpServer gone;
    gone.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    closedPort = gone.serverPort();
  }
  c.setPort(closedPort);
  ASSERT_TRUE(loadAndConnect());
  ASSERT_TRUE(waitDone());
  // No Connected here, because the connection never came about.
  EXPECT_EQ(events, (QStringList{"DiskLoaded", "Disconnected"}));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains("could not be reached")) << failures[0].toStdString();
  EXPECT_FALSE(c.DiskID().isEmpty());
}

TEST_F(ControlTest, KeepsTheLogoSize) {
  // The control shows a logo of fixed size, so a resize from outside must have no effect.
  c.resize(300, 200);
  EXPECT_EQ(c.size(), QSize(58, 40));
  EXPECT_EQ(TunefetchLogo().size(), QSize(58, 40));
}

TEST_F(ControlTest, AboutBoxAndItsLinks) {
  // A click on the logo opens it, as About does.
  QTest::mouseClick(&c, Qt::LeftButton);
  AboutBox* box = c.aboutBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), "About Box");
  EXPECT_FALSE(box->isModal());
  EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(box->creditsText->toPlainText().isEmpty());
  EXPECT_FALSE(box->noticeLabel->text().isEmpty());
  EXPECT_EQ(box->okButton->text(), "OK");
  QStringList opened;
  // Takes the place of the desktop's browser, so the test starts none. Returning true says that
  // the address was accepted.
  box->launcher.openUrl = [&](const QString& u) {
    opened << u;
    return true;
  };
  // The addresses are links, not flat push buttons: OK is the box's only
  // button.
  EXPECT_EQ(box->findChildren<QPushButton*>(), QList<QPushButton*>{box->okButton});
  // The tool tip holds the plain address, so the test reads it from there and repeats no address
  // of its own.
  const QString address = box->articleLink->toolTip();
  EXPECT_TRUE(address.startsWith("https://"));
  EXPECT_EQ(box->articleLink->text(), QStringLiteral("<a href=\"%1\">%1</a>").arg(address));
  // A click on the link opens it and closes the box.
  QTest::mouseClick(box->articleLink, Qt::LeftButton, {},
                    QPoint(box->articleLink->contentsRect().left() + 8, box->articleLink->height() / 2));
  EXPECT_EQ(opened, QStringList{address});
  EXPECT_FALSE(box->isVisible());
  // So does Enter on a link reached with the Tab key: the link itself is
  // highlighted at once.
  opened.clear();
  box->show();
  // A widget has the keyboard focus only in the active window, so the checks on hasFocus below
  // depend on this.
  QApplication::setActiveWindow(box);
  box->creditsText->setFocus();
  QTest::keyClick(box->creditsText, Qt::Key_Tab);  // read-only: Tab leaves it
  ASSERT_TRUE(box->databaseLink->hasFocus());
  EXPECT_EQ(box->databaseLink->selectedText(), box->databaseLink->toolTip());
  QTest::keyClick(box->databaseLink, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{box->databaseLink->toolTip()});
  EXPECT_FALSE(box->isVisible());
  // OK closes it too; the box goes away with its last close.
  c.About();
  ASSERT_TRUE(c.aboutBox());
  c.aboutBox()->okButton->click();
  // The box is deleted from the event loop after its close, so its pointer turns null a little
  // later and has to be waited for.
  EXPECT_TRUE(WaitFor([this] { return c.aboutBox() == nullptr; }));
}

// A link whose address cannot be opened says which address and why, through
// the control's warning, and the box stays open for another try.
TEST_F(ControlTest, AboutBoxLinkThatCannotOpenSaysWhyAndStays) {
  // Goes through three reasons for a refusal, then a real click that fails, then a success on the
  // same box.
  c.About();
  AboutBox* box = c.aboutBox();
  ASSERT_NE(box, nullptr);
  const QString link = box->databaseLink->toolTip();
  const struct {
    const char* name;
    QString address;
    // True for the two malformed addresses, so their failure can come only from the launcher's own
    // check and not from the desktop.
    bool desktopTakesIt;
    QString why;
  } cases[] = {
      {"no browser", link, false, "no program of the desktop could be started for it"},
      {"not a web address", "ftp://example.org/", true, "only http and https addresses are opened"},
      {"no server", "https://", true, "it names no server"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    warnings.clear();
    QStringList opened;
    box->launcher.openUrl = [&](const QString& u) {
      opened << u;
      return k.desktopTakesIt;
    };
    box->openLink(k.address);
    // The reason is set into a fixed sentence. For the last case it ends with: could not be
    // opened: it names no server.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Cannot Open: The address \"%1\" could not be opened: %2.")
                                        .arg(k.address, k.why)});
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->launcher.lastUrlFailure(), k.why);
  }
  // Through a click too, and a working browser then closes the box.
  warnings.clear();
  box->launcher.openUrl = [](const QString&) { return false; };
  QTest::mouseClick(box->databaseLink, Qt::LeftButton, {},
                    QPoint(box->databaseLink->contentsRect().left() + 8, box->databaseLink->height() / 2));
  // The wording was compared above. What counts here is that a click leads to one warning as well.
  EXPECT_EQ(warnings.size(), 1);
  EXPECT_TRUE(box->isVisible());
  box->launcher.openUrl = [](const QString&) { return true; };
  box->openLink(link);
  // A success clears the reason left by the failure before it.
  EXPECT_TRUE(box->launcher.lastUrlFailure().isEmpty());
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(warnings.size(), 1);
}

TEST(ShellExecute, OpensOnlyWebAddressesAndFolders) {
  EnsureApplication();
  DesktopLauncher sh;
  QStringList opened;
  sh.openUrl = [&](const QString& u) {
    opened << u;
    return true;
  };
  QTemporaryDir dir;
  // The launcher returns -1 for success; the failures have named codes.
  EXPECT_EQ(sh.LaunchURL("https://gnudb.org/"), -1);
  EXPECT_EQ(sh.LaunchURL("HTTP://example.org/x?y=1"), -1);
  // Other schemes, a bare path, an empty text and an address without a host all get the same code,
  // as if no program were there to open them.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b", "/etc/passwd", "", "http://"})
    EXPECT_EQ(sh.LaunchURL(refused), DesktopLauncher::kNoAssociation) << refused;
  EXPECT_EQ(sh.LaunchFolder(dir.path()), -1);
  EXPECT_EQ(sh.Explore(dir.path()), -1);
  // A missing folder is told apart from an address of the wrong kind, and nothing is opened for
  // it.
  EXPECT_EQ(sh.LaunchFolder(dir.filePath("missing")), DesktopLauncher::kPathNotFound);
  // Four entries for four successes, so none of the refused ones got as far as the desktop. The
  // scheme arrives in small letters, and both folder calls hand over the same file address.
  EXPECT_EQ(opened, (QStringList{"https://gnudb.org/", "http://example.org/x?y=1",
                                 QUrl::fromLocalFile(dir.path()).toString(), QUrl::fromLocalFile(dir.path()).toString()}));
  // An address or folder is left to the desktop, so there is no program to keep watch on.
  EXPECT_FALSE(sh.StillExecuting());
}

TEST(ShellExecute, ProgramsStartWithAnArgumentList) {
  DesktopLauncher sh;
  QTemporaryDir dir;
  // A file name with a blank and a semicolon in it. A shell would read it as two commands and make
  // a file called injected.
  const QString marker = dir.filePath("a b; touch injected");
  // The argument reaches the program whole: no launcher splits it.
  ASSERT_EQ(sh.LaunchProgram("touch", {marker}), -1);
  // The call returns once the program has started, so its result has to be waited for.
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(marker); }));
  EXPECT_FALSE(QFile::exists(dir.filePath("injected")));
  // A second command would have run in the current folder, so that place is looked at as well as
  // the temporary one.
  EXPECT_FALSE(QFile::exists("injected"));

  // A program that runs as long as this test program does, however slowly
  // the machine gets to the next line (tail ends once this process is gone).
  ASSERT_EQ(sh.LaunchProgram("tail", {"-f", QStringLiteral("--pid=%1").arg(QCoreApplication::applicationPid()),
                                      "/dev/null"},
                             dir.path()),
            -1);
  EXPECT_TRUE(sh.StillExecuting());
  // A launch of an address forgets the program.
  sh.openUrl = [](const QString&) { return true; };
  sh.LaunchURL("https://gnudb.org/");
  EXPECT_FALSE(sh.StillExecuting());

  ASSERT_EQ(sh.LaunchProgram("true"), -1);
  // The end of the program is noticed some time after it happens, so the state is asked for
  // repeatedly while events run.
  EXPECT_TRUE(WaitFor([&] { return !sh.StillExecuting(); }));
  EXPECT_EQ(sh.LaunchProgram("no-such-program-here"), DesktopLauncher::kFileNotFound);
  // sleep itself exists, so the code can come only from the missing working folder. It differs
  // from the code for a missing program.
  EXPECT_EQ(sh.LaunchProgram("sleep", {"1"}, dir.filePath("missing")), DesktopLauncher::kPathNotFound);
}

}  // namespace
