// The CDDB dialogue without a socket: replies handled only once complete,
// however the bytes are split; every way a server can answer or fail.
#include "cddbdialogue.h"
#include "cddbtext.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tunefetch;
using Outcome = CddbDialogue::Outcome;

namespace {

const QString kId = QStringLiteral("7a0b3c0d");
const QString kQuery = QStringLiteral("cddb query 7a0b3c0d 3 150 18000 40000 800");

// Runs one dialogue and records what its callbacks deliver. The callbacks hold this object's
// address, so a Session has to stay where it was built; a moved one would leave them writing to
// the old place.
struct Session {
  QList<QByteArray> sent;
  QStringList info;    // "artist|title|category"
  QStringList tracks;  // "n:title"
  // A count instead of a flag, so a second finish would show. It also tells a finished lookup from
  // a running one, since outcome holds Done from the start.
  int finishedCount = 0;
  Outcome outcome = Outcome::Done;
  QString message;
  std::function<void(QString&, QString&, QString&)> onInfo;
  std::function<void(qint16&, QString&)> onTrack;
  std::unique_ptr<CddbDialogue> d;

  explicit Session(const QString& id = kId, const QString& query = kQuery) {
    CddbDialogue::Callbacks cb;
    cb.send = [this](const QByteArray& l) { sent << l; };
    cb.discInfo = [this](QString& a, QString& t, QString& c) {
      // The hook runs before the recording, so info shows the values as the handler left them,
      // which are also the ones the dialogue goes on with.
      if (onInfo) onInfo(a, t, c);
      info << a + u'|' + t + u'|' + c;
    };
    cb.track = [this](qint16& n, QString& t) {
      // Recorded before the hook runs, so tracks shows the number as the dialogue gave it; a
      // change made by the hook shows in the numbers that follow.
      tracks << QString::number(n) + u':' + t;
      if (onTrack) onTrack(n, t);
    };
    cb.finished = [this](Outcome o, const QString& m) {
      ++finishedCount;
      outcome = o;
      message = m;
    };
    d = std::make_unique<CddbDialogue>(id, query, std::move(cb));
  }
  // Feeds the bytes in chunks of the given size.
  void feed(const QByteArray& bytes, int chunk = 0) {
    if (chunk <= 0) return d->feed(bytes);
    for (qsizetype i = 0; i < bytes.size(); i += chunk) d->feed(bytes.mid(i, chunk));
  }
};

QByteArray banner() { return "201 fake.example CDDBP server v1.5.2 ready\r\n"; }
QByteArray hello() { return "200 Hello and welcome tester@host running TunefetchControl 1.0.\r\n"; }
// The lines are passed without their line ends. The 210 line says rock whatever category was asked
// for, and the tests that read from jazz or misc still expect their tracks, so the disc ID is what
// has to fit.
QByteArray entry(const QByteArray& id, const QList<QByteArray>& lines) {
  QByteArray r = "210 rock " + id + " CD database entry follows (until terminating `.')\r\n# xmcd\r\nDISCID=" + id + "\r\n";
  for (const QByteArray& l : lines) r += l + "\r\n";
  return r + ".\r\n";
}
// Holds all the replies in a row, although a real server would wait for each command. The dialogue
// has to send its commands in the right order even when the answers are already there.
QByteArray transcript() {
  return banner() + hello() + "200 rock 7a0b3c0d The Amber Rooks / First Album\r\n" +
         entry("7a0b3c0d", {"DTITLE=The Amber Rooks / First Album", "TTITLE0=Opening", "TTITLE1=Middle", "TTITLE2=End",
                            "EXTD=", "EXTT0=", "PLAYORDER="});
}

TEST(CddbDialogue, WholeDialogueHoweverTheBytesAreSplit) {
  const QByteArray all = transcript();
  // An ASSERT leaves only the function it stands in, so a bad split ends this lambda and the loops
  // go on to the next split.
  auto check = [](const Session& r) {
    ASSERT_EQ(r.finishedCount, 1);
    EXPECT_EQ(r.outcome, Outcome::Done);
    // The hello command is not among the sent lines: HelloCommand builds it separately, and the
    // dialogue begins by waiting for its answer. QUIT follows by itself once the entry is
    // complete.
    EXPECT_EQ(r.sent, (QList<QByteArray>{kQuery.toLatin1() + "\r\n", "CDDB READ rock 7a0b3c0d\r\n", "QUIT\r\n"}));
    EXPECT_EQ(r.info, QStringList{"The Amber Rooks|First Album|rock"});
    EXPECT_EQ(r.tracks, (QStringList{"1:Opening", "2:Middle", "3:End"}));
  };
  for (int chunk : {0, 1, 2, 3, 5, 7, 13, 64}) {
    SCOPED_TRACE(chunk);
    Session r;
    r.feed(all, chunk);
    check(r);
  }
  // Two chunks cut at every byte: CR and LF apart, a code cut in two, the
  // final "." alone.
  for (qsizetype cut = 1; cut < all.size(); ++cut) {
    Session r;
    r.d->feed(QByteArrayView(all).first(cut));
    r.d->feed(QByteArrayView(all).sliced(cut));
    SCOPED_TRACE(cut);
    check(r);
  }
}

TEST(CddbDialogue, RepliesWaitForTheirLineEnd) {
  Session r;
  r.feed(banner() + "200 Hello and welcome tester@host");
  EXPECT_TRUE(r.sent.isEmpty());
  r.feed(" running TunefetchControl 1.0.\r");
  EXPECT_TRUE(r.sent.isEmpty());
  r.feed("\n200 rock 7a0b3c0d A / B\r\n210 rock 7a0b3c0d entry\r\nTTITLE0=x\r\n");
  EXPECT_EQ(r.sent.size(), 2);
  EXPECT_TRUE(r.tracks.isEmpty()) << "an entry is handled once its \".\" is there";
  r.feed(".");
  // A lone "." could still be the start of a longer line, so it ends the entry only together with
  // its line end.
  EXPECT_TRUE(r.tracks.isEmpty());
  r.feed("\r\n");
  EXPECT_EQ(r.tracks, QStringList{"1:x"});
  EXPECT_EQ(r.outcome, Outcome::Done);
}

TEST(CddbDialogue, TheHelloAnswerIsFoundBesideTheGreeting) {
  Session r;
  r.feed(banner() + hello());
  // The 201 greeting must not pass for the answer to the hello, or the 200 line after it would be
  // read as the answer to the query.
  EXPECT_EQ(r.sent, QList<QByteArray>{kQuery.toLatin1() + "\r\n"});
  // A server without a banner line.
  Session bare;
  bare.feed(hello());
  EXPECT_EQ(bare.sent.size(), 1);
}

TEST(CddbDialogue, AnswersThatEndTheLookup) {
  struct Case {
    const char* name;
    QByteArray server;
    Outcome outcome;
    // QUIT is expected where the hello was accepted and the server then gave a proper reply. A
    // refusal with 433 or 431, or a line that is no CDDB reply, ends the lookup without it.
    bool quit;
    const char* inMessage;
  } cases[] = {
      {"no match", banner() + hello() + "202 No match for disc ID 7a0b3c0d.\r\n", Outcome::NoMatch, true, "does not know"},
      {"empty inexact list", banner() + hello() + "211 Found inexact matches, list follows\r\n.\r\n", Outcome::NoMatch,
       true, "does not know"},
      {"server error on query", banner() + hello() + "500 Command syntax error.\r\n", Outcome::ServerError, true,
       "500 Command syntax error."},
      {"corrupt entry", banner() + hello() + "403 Database entry is corrupt.\r\n", Outcome::ServerError, true, "403"},
      {"too many users", "433 No connections allowed: too many users\r\n", Outcome::ServerError, false, "433"},
      {"hello refused", banner() + "431 Handshake not successful, closing connection.\r\n", Outcome::ServerError,
       false, "431"},
      {"no entry on read", banner() + hello() + "200 rock 7a0b3c0d A / B\r\n401 rock 7a0b3c0d No such CD entry.\r\n",
       Outcome::NoMatch, true, "no entry"},
      {"server error on read", banner() + hello() + "200 rock 7a0b3c0d A / B\r\n402 Server error.\r\n",
       Outcome::ServerError, true, "402 Server error."},
      {"not a CDDB server", "HTTP/1.1 400 Bad Request\r\n", Outcome::Garbage, false, "HTTP/1.1 400"},
      {"garbage after hello", banner() + hello() + "<html>\r\n", Outcome::Garbage, false, "<html>"},
      {"binary", QByteArray("\x00\x01\x02\xff\n", 5), Outcome::Garbage, false, ""},
      {"status without its words", banner() + hello() + "200\r\n", Outcome::Garbage, false, ""},
      {"unusable category", banner() + hello() + "200 ../../etc 7a0b3c0d A / B\r\n", Outcome::BadCategory, true,
       "../../etc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session r;
    r.feed(c.server);
    ASSERT_EQ(r.finishedCount, 1);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(!r.sent.isEmpty() && r.sent.last() == "QUIT\r\n", c.quit);
    EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.inMessage))) << r.message.toStdString();
    // The message can quote server text, so control characters have to be gone from it; a line
    // break is the one exception.
    for (QChar ch : r.message) EXPECT_TRUE(ch == u'\n' || ch.unicode() >= 32);
    EXPECT_TRUE(r.tracks.isEmpty());
    // Nothing after the end counts.
    r.feed(entry("7a0b3c0d", {"TTITLE0=late"}));
    EXPECT_EQ(r.finishedCount, 1);
    EXPECT_TRUE(r.tracks.isEmpty());
  }
}

TEST(CddbDialogue, InexactMatchesTakeTheFirst) {
  // 210 heads a list of matches when it answers the query and an entry when it answers the READ,
  // so its meaning depends on how far the dialogue has come.
  for (const QByteArray& code : {QByteArray("211"), QByteArray("210")}) {
    Session r;
    r.feed(banner() + hello() + code + " Found inexact matches, list follows (until terminating `.')\r\n" +
           "not a match line\r\n" + "jazz 7a0b3c0e Near One / Best Of\r\n" + "rock 7a0b3c0f Near Two / Other\r\n.\r\n");
    EXPECT_EQ(r.info, QStringList{"Near One|Best Of|jazz"});
    ASSERT_EQ(r.sent.size(), 2);
    // The READ names the match's own ID, 7a0b3c0e, and no longer the 7a0b3c0d that was asked
    // about; the entry fed next carries that ID and is accepted.
    EXPECT_EQ(r.sent[1], "CDDB READ jazz 7a0b3c0e\r\n");
    r.feed(entry("7a0b3c0e", {"TTITLE0=Near"}));
    EXPECT_EQ(r.tracks, QStringList{"1:Near"});
    EXPECT_EQ(r.outcome, Outcome::Done);
  }
}

TEST(CddbDialogue, AnswersAboutAnotherDiscAreIgnored) {
  Session r;
  r.feed(banner() + hello() + "200 rock 11111111 Other / Disc\r\n");
  EXPECT_TRUE(r.info.isEmpty());
  EXPECT_EQ(r.sent.size(), 1);
  EXPECT_EQ(r.finishedCount, 0);
  r.feed("200 rock 7a0b3c0d Ours / Disc\r\n" + entry("22222222", {"TTITLE0=not ours"}));
  EXPECT_TRUE(r.tracks.isEmpty());
  // The foreign entry was read up to its "." and dropped as a whole, so the next 210 line is taken
  // as a fresh reply.
  EXPECT_EQ(r.finishedCount, 0);
  r.feed(entry("7a0b3c0d", {"TTITLE0=ours"}));
  EXPECT_EQ(r.tracks, QStringList{"1:ours"});
}

// The entry as the protocol writes it: a value too long for one line goes on
// in further lines of the same key, joined as they stand; only TTITLEn lines
// are track titles (not EXTD, EXTTn or a comment that quotes one); the artist
// ends at the first " / ".
TEST(CddbDialogue, TitleLinesAsTheEntryHasThem) {
  Session r;
  r.feed(banner() + hello() + "200 rock 7a0b3c0d Various / Hits / Vol. 2\r\n" +
         entry("7a0b3c0d", {"DTITLE=Various / Hits / Vol. 2", "TTITLE0=A long title that goes", "TTITLE0= on here",
                            "TTITLE1=x=y", "TTITLE2", "EXTD=quoting", "EXTD= TTITLE9=no track",
                            "EXTT1=quoting TTITLE1=inside", "# TTITLE3=in a comment", "TTITLE2=Third",
                            "TTITLE3=", "PLAYORDER="}));
  EXPECT_EQ(r.info, QStringList{"Various|Hits / Vol. 2|rock"});
  // The second TTITLE0 line brings its own leading space, so joining adds none. "TTITLE1=x=y" is
  // cut at the first "=" only. "TTITLE2" without "=" adds nothing, and the later line supplies
  // "Third". The empty TTITLE3 is still reported, as track 4, because a missing title is not a
  // missing track.
  EXPECT_EQ(r.tracks, (QStringList{"1:A long title that goes on here", "2:x=y", "3:Third", "4:"}));
  EXPECT_EQ(r.outcome, Outcome::Done);
}

// The disc title of the entry counts: continued over several DTITLE lines it
// is joined, and when it says more than the query answer did, the disc info
// is given again, before the titles.
TEST(CddbDialogue, AContinuedDiscTitleIsJoined) {
  Session r;
  r.feed(banner() + hello() + "200 rock 7a0b3c0d The Band / A Very Long Alb\r\n" +
         entry("7a0b3c0d", {"DTITLE=The Band / A Very Long Alb", "DTITLE=um / Part 2", "TTITLE0=One",
                            "TTITLE1=Two / Three"}));
  // "Alb" and "um / Part 2" are joined first and split afterwards, at the first " / " only, so the
  // second separator stays in the title.
  EXPECT_EQ(r.info, (QStringList{"The Band|A Very Long Alb|rock", "The Band|A Very Long Album / Part 2|rock"}));
  EXPECT_EQ(r.tracks, (QStringList{"1:One", "2:Two / Three"}));
  EXPECT_EQ(r.sent.last(), "QUIT\r\n");

  // The same title as the query answer: told once.
  Session same;
  same.feed(banner() + hello() + "200 rock 7a0b3c0d Artist Only\r\n" +
            entry("7a0b3c0d", {"DTITLE=Artist Only", "TTITLE0=x"}));
  // Without " / " the whole text is the artist and the title is left empty.
  EXPECT_EQ(same.info, QStringList{"Artist Only||rock"});
}

TEST(CddbDialogue, HandlersSteerCategoryAndNumbers) {
  Session r;
  r.onInfo = [](QString&, QString&, QString& c) { c = QStringLiteral("misc"); };
  r.onTrack = [](qint16& n, QString&) { n = qint16(n + 9); };
  r.feed(banner() + hello() + "200 rock 7a0b3c0d A / B\r\n");
  EXPECT_EQ(r.sent.last(), "CDDB READ misc 7a0b3c0d\r\n");
  r.feed(entry("7a0b3c0d", {"TTITLE0=a", "TTITLE1=b"}));
  // The dialogue counts on from what the handler left: 1 is raised to 10, so the next track comes
  // as 11 and not as 2.
  EXPECT_EQ(r.tracks, (QStringList{"1:a", "11:b"}));

  Session bad;
  bad.onInfo = [](QString&, QString&, QString& c) { c = QStringLiteral("two words"); };
  bad.feed(banner() + hello() + "200 rock 7a0b3c0d A / B\r\n");
  // A handler's category passes the same check as the server's, since it becomes one word of the
  // READ command.
  EXPECT_EQ(bad.outcome, Outcome::BadCategory);
  EXPECT_EQ(bad.sent.last(), "QUIT\r\n");
}

TEST(CddbDialogue, ServerTextIsCleaned) {
  Session r;
  // In the reply below, "ro\x01" and "ck" are separate literals because c is a hex digit and would
  // be read as part of the escape.
  const QByteArray longTitle(1000, 'x');
  // Each line is UTF-8 when it can be, else Windows-1252.
  r.feed(banner() + hello() + "200 ro\x01" "ck 7a0b3c0d Bj\xc3\xb6rk\x07 / Quoted\r\n" +
         entry("7a0b3c0d", {"TTITLE0=Tab\there\x1b[31m", "TTITLE1=" + longTitle, "TTITLE2=Caf\xe9 \x93x\x94"}));
  EXPECT_EQ(r.info, QStringList{QString::fromUtf8("Björk|Quoted|rock")});
  ASSERT_EQ(r.tracks.size(), 3);
  EXPECT_EQ(r.tracks[0], "1:Tabhere[31m");
  EXPECT_EQ(r.tracks[1].size(), 2 + kMaxServerText);
  // The byte e9 followed by a space is not valid UTF-8, so the line is read as Windows-1252, where
  // 93 and 94 are curly quotes; in Latin-1 they would be control characters.
  EXPECT_EQ(r.tracks[2], QString::fromUtf8("3:Café \u201cx\u201d"));
}

TEST(CddbDialogue, HugeRepliesEndTheLookup) {
  {
    Session r;
    r.feed(banner() + hello() + "200 rock 7a0b3c0d A / B\r\n210 rock 7a0b3c0d entry\r\n");
    const QByteArray line = "TTITLE0=" + QByteArray(1000, 'y') + "\r\n";
    // Each line is 1010 bytes, so 2000 of them make about 2 MB. The bound lets the test end and
    // fail if no limit stops the dialogue.
    for (int i = 0; i < 2000 && r.finishedCount == 0; ++i) r.feed(line);
    EXPECT_EQ(r.outcome, Outcome::TooMuchData);
    EXPECT_TRUE(r.tracks.isEmpty());
  }
  {
    Session r;
    r.feed(banner());
    // No line end comes at all, so the limit has to hold for an unfinished line too, here within
    // 40 * 65536 = 2621440 bytes.
    const QByteArray chunk(64 * 1024, 'z');
    for (int i = 0; i < 40 && r.finishedCount == 0; ++i) r.feed(chunk);
    EXPECT_EQ(r.outcome, Outcome::TooMuchData);
  }
  {
    // More title lines than any disc: the rest is not reported.
    Session r;
    QList<QByteArray> lines;
    for (int i = 0; i < 1500; ++i) lines << "TTITLE" + QByteArray::number(i) + "=t";
    r.feed(banner() + hello() + "200 rock 7a0b3c0d A / B\r\n" + entry("7a0b3c0d", lines));
    EXPECT_EQ(r.tracks.size(), CddbDialogue::kMaxTitleLines);
    EXPECT_EQ(r.outcome, Outcome::Done);
  }
}

TEST(CddbDialogue, ServerClosing) {
  {
    // The last "." without its line end still completes the entry.
    Session r;
    QByteArray all = transcript();
    all.chop(2);
    r.feed(all);
    EXPECT_EQ(r.finishedCount, 0);
    r.d->endOfStream();
    EXPECT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.tracks.size(), 3);
  }
  for (const QByteArray& cut : {QByteArray(), banner(), banner() + hello(), banner() + hello() + "200 rock 7a0b3c0d A / B\r\n210 rock"}) {
    Session r;
    r.feed(cut);
    r.d->endOfStream();
    EXPECT_EQ(r.finishedCount, 1);
    EXPECT_NE(r.outcome, Outcome::Done);
    r.d->endOfStream();
    EXPECT_EQ(r.finishedCount, 1);
  }
}

TEST(CddbDialogue, HelloCommandFields) {
  EXPECT_EQ(CddbDialogue::HelloCommand("myhost", "127.0.0.1"), "CDDB HELLO myhost 127.0.0.1 TunefetchControl 1.0\r\n");
  // Spaces and line breaks are removed, so a host name cannot add a field or a command of its own;
  // an empty address becomes "unknown" to keep the number of fields.
  EXPECT_EQ(CddbDialogue::HelloCommand("my host\r\nQUIT", ""), "CDDB HELLO myhostQUIT unknown TunefetchControl 1.0\r\n");
}

TEST(CddbText, Categories) {
  // Letters, digits, "_" and "-" are accepted; the category has to stay one word of the READ
  // command.
  for (const char* ok : {"rock", "misc", "new_age", "hip-hop", "R2"}) EXPECT_TRUE(IsUsableCategory(ok)) << ok;
  for (const char* bad : {"", "two words", "../x", "a/b", "rock;", "caf\xc3\xa9"})
    EXPECT_FALSE(IsUsableCategory(QString::fromUtf8(bad))) << bad;
}

}  // namespace
