// Ferrolink against a local HTTP server: request keys, refusals, completion
// and progress signals, failed downloads that free their key, and the rule
// that only the newest AsyncTransfer object hears the signals.
#include "asynctransfer.h"
#include "httptestserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

// QString lives in the global namespace, so gtest finds this overload by argument-dependent lookup
// only if it stays there, outside the anonymous namespace below. Without it a failed comparison
// would not show the string as readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Ferrolink::AsyncProp;
using Ferrolink::AsyncTransfer;
using zuvtest::HttpTestServer;
using zuvtest::WaitUntil;

namespace {

// QCoreApplication keeps references to argc and argv for its whole life, so they are static and
// not locals. The application is left to live until the process ends, and every later call finds
// it through instance() and does nothing.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "test_ferrolink";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// One signal, with its fields in the order of the signal's arguments, because the lambdas in
// Recorder fill it by position. The copy of prop can keep a result alive: a downloaded file lasts
// as long as the event that holds it.
struct Event {
  QString key;
  qint32 type;
  AsyncProp prop;
  QString data;
};

// One AsyncTransfer object with every signal it gets written down.
struct Recorder {
  // Creating a Recorder has a side effect: its object becomes the newest and takes the signals
  // from any earlier Recorder. The lambdas hold this, so a Recorder must not be moved after
  // construction. With obj as both sender and context, the connections end when it is destroyed.
  Recorder() : obj(std::make_unique<AsyncTransfer>()) {
    QObject::connect(obj.get(), &AsyncTransfer::FileReadComplete, obj.get(),
                     [this](const QString& k, qint32 t, const AsyncProp& p, const QString& d) {
                       complete.append({k, t, p, d});
                     });
    QObject::connect(obj.get(), &AsyncTransfer::FileReadProgress, obj.get(),
                     [this](const QString& k, qint32 t, const AsyncProp& p, const QString& d) {
                       progress.append({k, t, p, d});
                     });
  }
  // n counts all completions since the Recorder was made, not new ones, so a second download is
  // awaited with waitComplete(2). It returns false when the time runs out; callers assert on it
  // because they index into complete straight afterwards.
  bool waitComplete(int n, int ms = zuvtest::kPatienceMs) {
    return WaitUntil([&]() { return complete.size() >= n; }, ms);
  }
  std::unique_ptr<AsyncTransfer> obj;
  QList<Event> complete, progress;
};

// The application comes before the fixture's server, which needs its event
// loop to accept connections.
struct AppFirst {
  AppFirst() { EnsureApp(); }
};

// Base classes are constructed before members, so AppFirst has made the application by the time
// server is constructed.
class FerrolinkTest : public ::testing::Test, private AppFirst {
 protected:
  // The limits are shared by the whole process, not kept per object. TearDown resets them as well,
  // since a failed ASSERT leaves a test body at once, possibly before its own line that puts the
  // defaults back.
  void SetUp() override {
    Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{});
  }
  void TearDown() override { Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{}); }
  HttpTestServer server;
};

// The status stays at the Response default, which the first test sees arrive as 200.
HttpTestServer::Response Body(const QByteArray& body) {
  HttpTestServer::Response r;
  r.body = body;
  return r;
}

TEST_F(FerrolinkTest, CompletedDownloadReportsKeyTypeBytesAndData) {
  // The answer is set for the bare path and serves a request with a query too, while
  // server.requests records the whole target, query included.
  server.setResponse("/list", Body("line one\r\nline two\r\n"));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile(QStringLiteral("  News "), server.url("/list?x=1"), Ferrolink::AsByteArray,
                                    QStringLiteral("stamp")));
  ASSERT_TRUE(rec.waitComplete(1));
  const Event& e = rec.complete.at(0);
  EXPECT_EQ(e.key, QStringLiteral("News"));  // trimmed, case kept
  EXPECT_EQ(e.type, Ferrolink::AsByteArray);
  EXPECT_EQ(e.data, QStringLiteral("stamp"));
  // The property name is the trimmed key, a bar and the type number: "  News  " with AsByteArray,
  // which is 5, gives "News|5".
  EXPECT_EQ(e.prop.PropertyName(), QStringLiteral("News|5"));
  EXPECT_EQ(e.prop.AsyncType(), Ferrolink::AsyncReadType::ByteArray);
  EXPECT_TRUE(e.prop.Complete());
  EXPECT_FALSE(e.prop.Failed());
  EXPECT_EQ(e.prop.HttpStatus(), 200);
  QString error;
  // On success Value() leaves the error text empty. For a download still running, further down, it
  // returns an invalid QVariant and fills the error in.
  EXPECT_EQ(e.prop.Value(&error).toByteArray(), QByteArray("line one\r\nline two\r\n"));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(server.requests, QStringList{QStringLiteral("/list?x=1")});
  // Progress came with the same key, type and data, and has no value yet.
  ASSERT_FALSE(rec.progress.isEmpty());
  EXPECT_EQ(rec.progress.at(0).key, QStringLiteral("News"));
  EXPECT_EQ(rec.progress.at(0).data, QStringLiteral("stamp"));
  EXPECT_FALSE(rec.progress.at(0).prop.Complete());
  EXPECT_FALSE(rec.progress.at(0).prop.Value(&error).isValid());
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(FerrolinkTest, TwoKeysRunAtOnceAndEachCompletesWithItsOwnData) {
  HttpTestServer::Response a = Body("AAA"), b = Body("BBBB");
  // Held answers wait for release(). If the second download waited for the first to finish, its
  // request would never reach the server and the wait for two requests would time out.
  a.hold = b.hold = true;
  server.setResponse("/a", a);
  server.setResponse("/b", b);
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("first", server.url("/a"), Ferrolink::AsByteArray, "data A"));
  ASSERT_TRUE(rec.obj->DownloadFile("second", server.url("/b"), Ferrolink::AsByteArray, "data B"));
  // Both requests reach the server before either is answered.
  ASSERT_TRUE(WaitUntil([&]() { return server.requests.size() == 2; }));
  EXPECT_TRUE(rec.complete.isEmpty());
  server.release();
  ASSERT_TRUE(rec.waitComplete(2));
  // The two may complete in either order, so the results are looked up by key and not by position.
  QHash<QString, QPair<QByteArray, QString>> got;
  for (const Event& e : rec.complete) got.insert(e.key, {e.prop.Value().toByteArray(), e.data});
  EXPECT_EQ(got.value("first"), qMakePair(QByteArray("AAA"), QStringLiteral("data A")));
  EXPECT_EQ(got.value("second"), qMakePair(QByteArray("BBBB"), QStringLiteral("data B")));
}

TEST_F(FerrolinkTest, SameKeyAndTypeIsRefusedWhileRunningWhateverItsCaseOrBlanks) {
  HttpTestServer::Response held = Body("first body");
  held.hold = true;
  // A queued answer is used once and comes before the standing one. The first request therefore
  // gets "first body", and the request made after completion gets "second body".
  server.queueResponse("/n", held);
  server.setResponse("/n", Body("second body"));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("news", server.url("/n"), Ferrolink::AsByteArray, "first data"));
  EXPECT_FALSE(rec.obj->DownloadFile("NEWS", server.url("/n"), Ferrolink::AsByteArray, "other"));
  EXPECT_FALSE(rec.obj->DownloadFile("  News  ", server.url("/n"), Ferrolink::AsByteArray, "other"));
  // The request has to be at the server before release() is called, as that is what lets its held
  // answer go.
  ASSERT_TRUE(WaitUntil([&]() { return server.requests.size() == 1; }));
  server.release();
  ASSERT_TRUE(rec.waitComplete(1));
  // The refused calls changed nothing: the first request's data comes back.
  EXPECT_EQ(rec.complete.at(0).data, QStringLiteral("first data"));
  EXPECT_EQ(rec.complete.at(0).key, QStringLiteral("news"));
  // Once complete, the same key and type can run again.
  ASSERT_TRUE(rec.obj->DownloadFile("NEWS", server.url("/n"), Ferrolink::AsByteArray, "again"));
  ASSERT_TRUE(rec.waitComplete(2));
  EXPECT_EQ(rec.complete.at(1).prop.Value().toByteArray(), QByteArray("second body"));
  EXPECT_EQ(rec.complete.at(1).data, QStringLiteral("again"));
  QCoreApplication::processEvents();
  // Two requests are the first and the repeat; the refused calls sent none.
  EXPECT_EQ(server.requests.size(), 2);
}

// "logo" and "LOGO" count as the same key, so the type alone keeps these two requests apart. Each
// completion still carries the spelling its own caller used.
TEST_F(FerrolinkTest, SameKeyWithTwoTypesRunsAsTwoRequests) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.save(&buffer, "PNG"));
  server.setResponse("/pic", Body(png));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("logo", server.url("/pic"), Ferrolink::AsPicture, "p"));
  ASSERT_TRUE(rec.obj->DownloadFile("LOGO", server.url("/pic"), Ferrolink::AsByteArray, "b"));
  ASSERT_TRUE(rec.waitComplete(2));
  // Either request may finish first, so each event is checked by its type.
  for (const Event& e : rec.complete) {
    if (e.type == Ferrolink::AsPicture) {
      EXPECT_EQ(e.key, QStringLiteral("logo"));
      EXPECT_EQ(e.data, QStringLiteral("p"));
      EXPECT_EQ(e.prop.AsyncType(), Ferrolink::AsyncReadType::Picture);
      EXPECT_EQ(e.prop.Value().value<QImage>().size(), QSize(3, 2));
    } else {
      EXPECT_EQ(e.type, Ferrolink::AsByteArray);
      EXPECT_EQ(e.key, QStringLiteral("LOGO"));
      EXPECT_EQ(e.prop.Value().toByteArray(), png);
    }
  }
}

TEST_F(FerrolinkTest, RefusalsReturnFalseAndRaiseNothing) {
  server.setResponse("/x", Body("x"));
  // Type 6 lies one above AsByteArray, which is 5. The address rows cover schemes other than http
  // and https, and an address with no scheme at all.
  struct Case {
    const char* name;
    QString key;
    QString address;
    qint32 type;
  } cases[] = {
      {"empty key", "", server.url("/x"), Ferrolink::AsByteArray},
      {"blank key", "   ", server.url("/x"), Ferrolink::AsByteArray},
      {"type 0", "k", server.url("/x"), 0},
      {"type 6", "k", server.url("/x"), 6},
      {"type -1", "k", server.url("/x"), -1},
      {"empty address", "k", "", Ferrolink::AsByteArray},
      {"local file", "k", "file:///etc/passwd", Ferrolink::AsByteArray},
      {"ftp address", "k", "ftp://127.0.0.1/x", Ferrolink::AsByteArray},
      {"no scheme", "k", "127.0.0.1/x", Ferrolink::AsByteArray},
      {"data address", "k", "data:text/plain,hello", Ferrolink::AsByteArray},
  };
  Recorder rec;
  for (const Case& c : cases)
    EXPECT_FALSE(rec.obj->DownloadFile(c.key, c.address, c.type, "d")) << c.name;
  // A refused address took no key: the same key runs with a good address.
  EXPECT_TRUE(rec.obj->DownloadFile("k", server.url("/x"), Ferrolink::AsByteArray, "good"));
  ASSERT_TRUE(rec.waitComplete(1));
  // The condition is never true, so this runs the event loop for the full 200 ms and gives a late
  // signal from a refused call time to show up.
  WaitUntil([]() { return false; }, 200);
  ASSERT_EQ(rec.complete.size(), 1);
  EXPECT_EQ(rec.complete.at(0).data, QStringLiteral("good"));
  EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(FerrolinkTest, FailedDownloadsCompleteWithoutValueAndFreeTheirKey) {
  // Only the request that stalls has a short stall time: a busy machine may
  // hold any other transfer up for longer than that.
  Ferrolink::TransferLimits quickStall;
  // The expected reason below, "nothing for 0.4 seconds", is this value in seconds; change both
  // together.
  quickStall.stallMs = 400;

  // 4 MiB is 4194304 bytes, so this body of 4194305 is the smallest that must fail.
  // BodyOfExactlyFourMebibytesIsAccepted checks the other side of the limit.
  const QByteArray big(4 * 1024 * 1024 + 1, 'x');
  HttpTestServer::Response notFound;
  notFound.status = 404;
  HttpTestServer::Response serverError;
  serverError.status = 500;
  serverError.body = "broken";
  HttpTestServer::Response stall = Body(QByteArray(1000, 'y'));
  stall.stallAfter = 10;
  HttpTestServer::Response oversized = Body(big);
  HttpTestServer::Response oversizedNoLength = Body(big);
  // With no length announced, the excess can only be noticed by counting the bytes as they arrive,
  // so this covers a different path from /big.
  oversizedNoLength.noLength = true;
  HttpTestServer::Response toFile;
  toFile.status = 302;
  toFile.headers = "Location: file:///etc/passwd\r\n";
  server.setResponse("/404", notFound);
  server.setResponse("/500", serverError);
  server.setResponse("/stall", stall);
  server.setResponse("/big", oversized);
  server.setResponse("/bignolength", oversizedNoLength);
  server.setResponse("/tofile", toFile);
  server.setResponse("/ok", Body("fine"));

  const QString nobody = QStringLiteral("http://127.0.0.1:%1/x").arg(HttpTestServer::UnusedPort());
  struct Case {
    const char* name;
    QString address;
    const char* why;  // part of the reason
    bool stalls = false;
  } cases[] = {
      {"404", server.url("/404"), "404"},
      {"500", server.url("/500"), "500"},
      {"no listener", nobody, "refused"},
      {"stall", server.url("/stall"), "nothing for 0.4 seconds", true},
      {"body over 4 MiB", server.url("/big"), "larger than 4 MiB"},
      {"body over 4 MiB without a length", server.url("/bignolength"), "larger than 4 MiB"},
      {"redirect to a local file", server.url("/tofile"), ""},  // Qt or we refuse it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Recorder for each case starts the completion count at zero and makes its object the
    // one that hears the signals.
    Recorder rec;
    // A request keeps the limits it started with.
    Ferrolink::SetTransferLimits(c.stalls ? quickStall : Ferrolink::TransferLimits{});
    ASSERT_TRUE(rec.obj->DownloadFile("k", c.address, Ferrolink::AsByteArray, "d"));
    Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{});
    ASSERT_TRUE(rec.waitComplete(1));
    // This refers into rec.complete, and the next completion appends to that list and may move its
    // storage. Use e only before the next wait; the second result is indexed afresh.
    const Event& e = rec.complete.at(0);
    EXPECT_EQ(e.key, QStringLiteral("k"));
    EXPECT_EQ(e.data, QStringLiteral("d"));
    EXPECT_TRUE(e.prop.Failed());
    QString error;
    EXPECT_FALSE(e.prop.Value(&error).isValid());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
    // The key is free again at once.
    ASSERT_TRUE(rec.obj->DownloadFile("k", server.url("/ok"), Ferrolink::AsByteArray, "next"));
    ASSERT_TRUE(rec.waitComplete(2));
    EXPECT_EQ(rec.complete.at(1).prop.Value().toByteArray(), QByteArray("fine"));
  }
}

// A server that is never quite silent (a byte now and then, each one long
// before the stall timer runs out) still fails: every request has an overall
// deadline. The default is a minute; the key is free again at once.
TEST_F(FerrolinkTest, ADripFeedingServerFailsAtTheOverallDeadline) {
  // The test shortens the deadline for its own request, so the default is checked here separately.
  EXPECT_EQ(Ferrolink::TransferLimits{}.deadlineMs, 60000);
  // A byte every 100 ms against a stall time of 10 s: no busy machine holds
  // the server up that long. All 1000 bytes would take 100 s, longer than
  // the test waits for the end.
  Ferrolink::TransferLimits limits;
  limits.stallMs = 10000;
  // At a byte every 100 ms, about 20 of the 1000 bytes have arrived after 2000 ms, and no gap
  // comes near stallMs. That leaves the deadline as the limit that ends the request.
  limits.deadlineMs = 2000;
  Ferrolink::SetTransferLimits(limits);
  HttpTestServer::Response drip = Body(QByteArray(1000, 'd'));
  drip.dripMs = 100;
  server.setResponse("/drip", drip);
  server.setResponse("/ok", Body("fine"));
  Recorder rec;
  QElapsedTimer clock;
  // Started before the request, so the measured time cannot come out shorter than the request
  // really took.
  clock.start();
  ASSERT_TRUE(rec.obj->DownloadFile("k", server.url("/drip"), Ferrolink::AsByteArray, "d"));
  Ferrolink::SetTransferLimits(Ferrolink::TransferLimits{});  // for the next request
  ASSERT_TRUE(rec.waitComplete(1)) << "no end after " << clock.elapsed() << " ms";
  // Not before the deadline (a timer may fire a little early).
  EXPECT_GE(clock.elapsed(), 1800);
  const Event& e = rec.complete.at(0);
  EXPECT_TRUE(e.prop.Failed());
  // The deadline ended it, not the stall timer.
  EXPECT_TRUE(e.prop.Error().contains(QLatin1String("within 2 seconds"))) << e.prop.Error().toStdString();
  EXPECT_FALSE(e.prop.Value().isValid());
  ASSERT_TRUE(rec.obj->DownloadFile("k", server.url("/ok"), Ferrolink::AsByteArray, "next"));
  ASSERT_TRUE(rec.waitComplete(2));
  EXPECT_EQ(rec.complete.at(1).prop.Value().toByteArray(), QByteArray("fine"));
}

TEST_F(FerrolinkTest, BodyOfExactlyFourMebibytesIsAccepted) {
  const QByteArray body(4 * 1024 * 1024, 'z');
  server.setResponse("/edge", Body(body));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("edge", server.url("/edge"), Ferrolink::AsByteArray, ""));
  ASSERT_TRUE(rec.waitComplete(1));
  EXPECT_EQ(rec.complete.at(0).prop.Value().toByteArray().size(), body.size());
}

TEST_F(FerrolinkTest, FileDownloadLivesAsLongAsItsResult) {
  server.setResponse("/f", Body("file content"));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("f", server.url("/f"), Ferrolink::AsFile, ""));
  ASSERT_TRUE(rec.waitComplete(1));
  // For AsFile the value is the path of the downloaded file. This copy of the string outlives the
  // event but does not keep the file.
  const QString path = rec.complete.at(0).prop.Value().toString();
  ASSERT_FALSE(path.isEmpty());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("file content"));
  // Windows does not delete a file that is still open, so it is closed before the event is
  // dropped.
  f.close();
  // Dropping the completion event releases the result, and the file goes with it.
  rec.complete.clear();
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FerrolinkTest, OnlyTheNewestObjectHearsEveryDownload) {
  server.setResponse("/a", Body("a"));
  server.setResponse("/b", Body("b"));
  Recorder older;
  ASSERT_TRUE(older.obj->DownloadFile("one", server.url("/a"), Ferrolink::AsByteArray, ""));
  // There is no wait between the two starts, so "one" is still running when this object takes
  // over. Its completion then arrives here although older asked for it.
  Recorder newer;
  ASSERT_TRUE(newer.obj->DownloadFile("two", server.url("/b"), Ferrolink::AsByteArray, ""));
  ASSERT_TRUE(newer.waitComplete(2));
  EXPECT_TRUE(older.complete.isEmpty());
  EXPECT_TRUE(older.progress.isEmpty());
  QStringList keys{newer.complete.at(0).key, newer.complete.at(1).key};
  // The completions may come in either order, so the keys are sorted before the comparison.
  keys.sort();
  EXPECT_EQ(keys, (QStringList{"one", "two"}));
}

// The property name joins key and type with a bar, so this key gives "a|b|5". Cutting that at the
// first bar would return the key "a" and lose the type.
TEST_F(FerrolinkTest, KeyHoldingABarComesBackWhole) {
  server.setResponse("/p", Body("p"));
  Recorder rec;
  ASSERT_TRUE(rec.obj->DownloadFile("a|b", server.url("/p"), Ferrolink::AsByteArray, ""));
  ASSERT_TRUE(rec.waitComplete(1));
  EXPECT_EQ(rec.complete.at(0).key, QStringLiteral("a|b"));
  EXPECT_EQ(rec.complete.at(0).type, Ferrolink::AsByteArray);
}

}  // namespace
